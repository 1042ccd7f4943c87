// The Linux driver device's own file paths, on plain files of a fake root:
// /dev/port (one byte at the port number) for port ranges, and a card's
// resourceN files (1 or 4 bytes at the offset within the BAR).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "pelmora.h"
#include "src/api/Library.h"
#include "src/bus/DriverBlocks.h"
#include "src/platform/linux/LinuxDriverDevice.h"
#include "src/platform/linux/SystemPortSpace.h"
#include "tests/linuxhw/FakeRoot.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestPlatform.h"

namespace pelmora::test {
namespace {

class FileAccess : public ::testing::Test {
protected:
    void SetUp() override {
        platform.UseDriver(&device);
        LibraryLoad(platform);
    }
    void TearDown() override { LibraryUnload(); }

    static std::string Hex(const std::string& bytes) {
        std::string out;
        char b[4];
        for (char ch : bytes) {
            const auto c = static_cast<unsigned char>(ch);
            std::snprintf(b, sizeof b, "%02X ", c);
            out += b;
        }
        if (!out.empty()) out.pop_back();
        return out;
    }

    FakeRoot root;
    platform::linuxhw::FilePortSpace files{root.Path()};
    platform::linuxhw::LinuxDriverDevice device{root.Path(), files};
    TestPlatform platform;
    SteppingClock clock;
    ScopedClock useClock{platform, clock};
};

TEST_F(FileAccess, APortBoardResetWritesZeroToTheControlPortOfDevPort) {
    root.WritePortsConf("0x300 2\n");
    root.MakePortDevice(0xEE);
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    EXPECT_EQ(FakeRoot::ReadFile(root / "dev/port"), std::string(0x10000, '\xEE')) << "attaching moves no byte";
    ResetBoard(0);
    const std::string ports = FakeRoot::ReadFile(root / "dev/port");
    ASSERT_EQ(ports.size(), 0x10000u);
    EXPECT_EQ(Hex(ports.substr(0x2FF, 4)), "EE EE 00 EE");  // only 0x301 was written
    EXPECT_EQ(ports.find_first_not_of('\xEE'), 0x301u);
    EXPECT_EQ(ports.find_first_not_of('\xEE', 0x302), std::string::npos);
    // In a plain file the status port is the byte the reset just wrote
    // (0x00): no reset seen and not ready, read back through the file.
    EXPECT_EQ(GetFaultFlags(0), 0x04u | 0x02u);
}

TEST_F(FileAccess, APciResetWritesTheBridgeControlDwordIntoResource1) {
    root.AddPciFunction("0000:05:02.0", 0x10B5, 0x9050, 0x5A17, 321,
                        {{0xD000, 32}, {0xD100, 128}, {0xD200, 256}}, 0x00);
    ASSERT_EQ(SetBoardAttr(0, 321, 0x00050002), 1);
    ResetBoard(0);
    const std::string bridge = FakeRoot::ReadFile(root / "sys/bus/pci/devices/0000:05:02.0/resource1");
    ASSERT_EQ(bridge.size(), 128u);
    // The last of the four control words, 0x00684042, little-endian at 0x50.
    EXPECT_EQ(Hex(bridge.substr(0x50, 4)), "42 40 68 00");
    EXPECT_EQ(bridge.substr(0, 0x50), std::string(0x50, '\0'));
    EXPECT_EQ(bridge.substr(0x54), std::string(128 - 0x54, '\0'));
    EXPECT_EQ(FakeRoot::ReadFile(root / "sys/bus/pci/devices/0000:05:02.0/resource0"), std::string(32, '\0'))
        << "the status BAR is only read";
    EXPECT_EQ(FakeRoot::ReadFile(root / "sys/bus/pci/devices/0000:05:02.0/resource2"), std::string(256, '\0'));
    // Status 0x00 (file of zeros): no reset seen, and not ready.
    EXPECT_EQ(GetFaultFlags(0), 0x04u | 0x02u);
}

TEST_F(FileAccess, ACommandWritesItsBytesIntoTheMailboxBar) {
    root.AddPciFunction("0000:05:02.0", 0x10B5, 0x9050, 0x5A17, 321,
                        {{0xD000, 32}, {0xD100, 128}, {0xD200, 256}}, 0x00);
    ASSERT_EQ(SetBoardAttr(0, 321, 0x00050002), 1);
    // Status reads 0x80 (ready for a command) and 0x40 (a reply waits).
    FakeRoot::WriteFile(root / "sys/bus/pci/devices/0000:05:02.0/resource0", std::string(32, '\xC0'));
    DiagFunc2(0, 5);
    const std::string mailbox = FakeRoot::ReadFile(root / "sys/bus/pci/devices/0000:05:02.0/resource2");
    EXPECT_EQ(Hex(mailbox.substr(0xF0, 1)), "05");  // the single-channel read of channel 5
    EXPECT_EQ(Hex(mailbox.substr(0xEB, 1)), "00");  // the handshake that announces it
}

TEST_F(FileAccess, WithoutAccessToTheFilesNothingRegisters) {
    root.WritePortsConf("0x300 2\n");  // but no dev/port to open
    EXPECT_EQ(SetBoardAttr(0, 213, 0x300), 0);
    EXPECT_EQ(GetFaultFlags(0), 0x10u);
    root.AddPciFunction("0000:05:02.0", 0x10B5, 0x9050, 0x5A17, 321, {{0xD000, 32}, {0xD100, 128}, {0xD200, 256}});
    std::filesystem::remove(root / "sys/bus/pci/devices/0000:05:02.0/resource2");
    EXPECT_EQ(SetBoardAttr(1, 321, 0), 0);
    EXPECT_EQ(GetFaultFlags(1), 0x10u);
}

TEST_F(FileAccess, AConfigurationWriteIsRefusedAndTheFileLeftAlone) {
    root.AddPciFunction("0000:05:02.0", 0x10B5, 0x9050, 0x5A17, 321, {{0xD000, 32}});
    const std::string before = FakeRoot::ReadFile(root / "sys/bus/pci/devices/0000:05:02.0/config");
    platform::DriverDevice::Handle h = 0;
    ASSERT_TRUE(device.Open(h));
    std::array<uint8_t, 4> buffer{1, 2, 3, 4};
    bus::ConfigBlock write(bus::PciPlace{5, 2, 0}, device.BufferAddress(h, buffer), 0x2C, 4);
    write.Bytes()[24] = 0;  // the read flag cleared: a write
    ASSERT_TRUE(device.Control(h, bus::PciConfigRequest, write.Bytes()));
    EXPECT_NE(write.Result(), 0u);
    bus::ConfigBlock read(bus::PciPlace{5, 2, 0}, device.BufferAddress(h, buffer), 0x2C, 4);
    ASSERT_TRUE(device.Control(h, bus::PciConfigRequest, read.Bytes()));
    EXPECT_EQ(read.Result(), 0u);
    EXPECT_EQ(buffer, (std::array<uint8_t, 4>{0x17, 0x5A, 0x41, 0x01}));
    device.Close(h);
    EXPECT_EQ(FakeRoot::ReadFile(root / "sys/bus/pci/devices/0000:05:02.0/config"), before);
}

}  // namespace
}  // namespace pelmora::test
