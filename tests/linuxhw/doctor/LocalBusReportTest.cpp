// pelmora doctor's local-bus section and info's reason, on a fake root:
// what it finds and what it tells the administrator to do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "src/board/BoardTypes.h"
#include "src/platform/linux/LinuxDriverDevice.h"
#include "tests/linuxhw/FakeRoot.h"
#include "tests/linuxhw/SimPortSpace.h"
#include "tools/pelmora/LocalBus.h"

namespace pelmora::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test shapes the fake root's files and the port space's answers, then checks the report made
// from them. The report is built anew on each call, so a test can change either one between two
// calls.
class LocalBusReport : public ::testing::Test {
protected:
    // A family card with its I/O decoding on or off.
    void AddCard(const std::string& name, uint16_t subsystemVendor, uint16_t type, bool ioEnabled) {
        root.AddPciFunction(name, 0x10B5, 0x9050, subsystemVendor, type, {{0xD000, 32}, {0xD100, 128}, {0xD200, 256}});
        const std::filesystem::path config = root / ("sys/bus/pci/devices/" + name + "/config");
        std::string bytes = FakeRoot::ReadFile(config);
        // Byte 4 is the low byte of the PCI command register, and its bit 0 turns on I/O decoding.
        bytes[4] = ioEnabled ? '\x01' : '\x00';
        FakeRoot::WriteFile(config, bytes);
    }
    std::string Text() { return tool::LocalBusText(root.Path(), device); }

    FakeRoot root;
    SimPortSpace ports;
    // Members are initialised in declaration order, and this one uses root and ports, so it has to
    // stay below them.
    platform::linuxhw::LinuxDriverDevice device{root.Path(), ports};
};

TEST_F(LocalBusReport, DeclaredRangesBadLinesAndTheFixForNoAccess) {
    root.WritePortsConf("0x300 2\nport 2\n\n0x310\n");
    ports.Refuse(true);
    const std::string text = Text();
    EXPECT_THAT(text, HasSubstr("1 declared range(s), 2 bad line(s)"));
    EXPECT_THAT(text, HasSubstr("line 2 ignored: 'port 2': the first port 'port' is not a number"));
    EXPECT_THAT(text, HasSubstr("line 4 ignored: '0x310': expected two numbers"));
    EXPECT_THAT(text, HasSubstr("ports 0x300..0x301 (2 ports): not reachable"));
    EXPECT_THAT(text, HasSubstr("sudo setcap cap_sys_rawio+ep PROGRAM"));

    // The same device now reaches the range, so an earlier refusal is not remembered.
    ports.Refuse(false);
    EXPECT_THAT(Text(), HasSubstr("ports 0x300..0x301 (2 ports): reachable"));
    // Two reports were made but one opening is recorded, so the refused attempt left no entry.
    EXPECT_TRUE(ports.Opened().size() == 1 && ports.Opened()[0].base == 0x300) << "the check opened the range once";
}

TEST_F(LocalBusReport, ARangeHeldElsewhereIsNamedAsSuch) {
    root.WritePortsConf("0x300 2\n");
    // This set holds only port 0x301, the second of the declared pair, so a partial overlap is
    // enough to block the range. It has to stay alive until the report is made.
    platform::linuxhw::RangeLockSet other(root.Path());
    ASSERT_EQ(other.Hold(0x301, 1), platform::linuxhw::LockOutcome::Held);
    EXPECT_THAT(Text(), HasSubstr("held by another registration: another program holds it"));
}

TEST_F(LocalBusReport, CardsWithIdsBarsDecodingDriverAndDomain) {
    AddCard("0000:02:07.0", 0x5A17, 321, false);
    // Sysfs shows a bound driver as a link named driver, and the report takes the driver's name
    // from the link's target.
    std::filesystem::create_directories(root / "sys/bus/pci/drivers/plx_pci");
    std::filesystem::create_directory_symlink(root / "sys/bus/pci/drivers/plx_pci",
                                              root / "sys/bus/pci/devices/0000:02:07.0/driver");
    // The bridge ids match but the subsystem vendor does not, so the card is counted among the
    // bridges and then reported as foreign.
    AddCard("0000:03:00.0", 0x1234, 0x0001, true);
    AddCard("0001:00:01.0", 0x5A17, 320, true);
    // The brackets mark the active mode among those the kernel lists.
    FakeRoot::WriteFile(root / "sys/kernel/security/lockdown", "none [integrity] confidentiality\n");
    const std::string text = Text();
    EXPECT_THAT(text, HasSubstr("3 PLX 9050 bridge(s)"));
    // Type 321 is 0x141, the subsystem id in hexadecimal.
    EXPECT_THAT(text, HasSubstr("0000:02:07.0 (bus 2, slot 7): subsystem 0x5A17:0x0141 (type 321), I/O space disabled, "
                                "kernel driver plx_pci"));
    EXPECT_THAT(text, HasSubstr("BAR1 I/O 0xD100, 128 bytes"));
    // The value is followed by a mask, so the command sets bit 0 and leaves the register's other
    // bits as they are.
    EXPECT_THAT(text, HasSubstr("sudo setpci -s 0000:02:07.0 COMMAND=0x1:0x1"));
    EXPECT_THAT(text, HasSubstr("echo 0000:02:07.0 | sudo tee /sys/bus/pci/devices/0000:02:07.0/driver/unbind"));
    EXPECT_THAT(text, HasSubstr("not a board of this family (subsystem vendor 0x1234)"));
    EXPECT_THAT(text, HasSubstr("skipped: it is in PCI domain 1"));
    EXPECT_THAT(text, HasSubstr("lockdown        integrity: blocks port and BAR access even for root"));

    const tool::Json json = tool::LocalBusJson(root.Path(), device);
    ASSERT_EQ(json["pci_cards"].size(), 3u);
    const tool::Json& card = json["pci_cards"][0];
    EXPECT_EQ(card["bus"], 2);
    EXPECT_EQ(card["slot"], 7);
    EXPECT_EQ(card["subsystem_vendor"], 0x5A17);
    EXPECT_EQ(card["subsystem_id"], 321);
    EXPECT_EQ(card["io_enabled"], false);
    EXPECT_EQ(card["kernel_driver"], "plx_pci");
    EXPECT_EQ(card["reachable"], false);
    EXPECT_EQ(json["lockdown"], "integrity");
}

TEST_F(LocalBusReport, AReachableCardAndTheFixForItsFiles) {
    AddCard("0000:02:07.0", 0x5A17, 321, true);
    // resourceN is the file of BAR N, so the bases repeat those given in AddCard.
    ports.MapBarFile(root / "sys/bus/pci/devices/0000:02:07.0/resource0", 0xD000);
    ports.MapBarFile(root / "sys/bus/pci/devices/0000:02:07.0/resource1", 0xD100);
    ports.MapBarFile(root / "sys/bus/pci/devices/0000:02:07.0/resource2", 0xD200);
    EXPECT_THAT(Text(), HasSubstr("      reachable\n"));
    // A refused card calls for another remedy than a refused port range: its files open by group
    // permission, whereas ports need a capability.
    ports.Refuse(true);
    EXPECT_THAT(Text(), HasSubstr("install pelmora-udev and join its group: sudo adduser $USER pelmora"));
}

TEST_F(LocalBusReport, InfoNamesWhyABoardCannotBeReached) {
    const BoardTypeInfo& port = *FindBoardType(213);
    const BoardTypeInfo& pci = *FindBoardType(321);
    // No ports.conf exists yet, so the reason names the file and the exact line to add. Writing
    // that line below clears the reason.
    EXPECT_THAT(tool::LocalBusWhy(root.Path(), device, port, 0x300),
                HasSubstr("no port range is declared in " + (root / "etc/pelmora/ports.conf").string() +
                          " for 0x300..0x301 (2 ports): add the line '0x300 2'"));
    EXPECT_THAT(tool::LocalBusWhy(root.Path(), device, pci, 0),
                HasSubstr("no PCI card of type 321 in /sys/bus/pci/devices (vendor 0x10B5, device 0x9050, "
                          "subsystem 0x5A17:0x0141)"));
    root.WritePortsConf("0x300 2\n");
    EXPECT_EQ(tool::LocalBusWhy(root.Path(), device, port, 0x300), "") << "nothing stands in the way";
    EXPECT_EQ(tool::LocalBusWhy(root.Path(), device, *FindBoardType(431), 0x7F000001), "");
}

}  // namespace
}  // namespace pelmora::test
