/*
 * Plays the port side of a PCI card in front of a board's firmware. The config space and the
 * description items tell a driver what the card is and where its ranges lie. A command is gathered
 * byte by byte in the command area and runs when the handshake register is written; the reply is
 * then read from the low mailbox offsets, and reading the handshake register acknowledges it. Byte
 * accesses that fit none of this are only counted. One mutex guards the changing state and stays
 * held during calls into the firmware.
 */
#include "sim/pci/SimPciCard.h"

#include "sim/driver/DriverRequestCodes.h"

namespace pelmora::sim {

namespace {

constexpr uint16_t PlxVendorId = 0x10B5;
constexpr uint16_t Plx9050DeviceId = 0x9050;
constexpr uint16_t FamilySubsystemVendor = 0x5A17;
constexpr uint32_t SubsystemIdsOffset = 0x2C;

constexpr uint32_t StatusRegister = 0x1C;
constexpr uint32_t BridgeControl = 0x50;
constexpr uint32_t HandshakeRegister = 0xEB;
constexpr uint32_t CommandArea = 0xF0;
constexpr uint32_t BoardResetLine = 0x02000000;

// PCI config space is little-endian: 0x9050 is stored as 50 90.
void Put16(std::array<uint8_t, 256>& space, uint32_t at, uint16_t v) {
    space[at] = static_cast<uint8_t>(v & 0xFF);
    space[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint16_t Get16(const std::array<uint8_t, 256>& space, uint32_t at) {
    return static_cast<uint16_t>(space[at] | space[at + 1] << 8);
}

}  // namespace

SimPciCard::SimPciCard(PciLocation cardPlace, BoardFirmware& processor, PciCardLayout ranges)
    : place(cardPlace), firmware(processor), layout(ranges) {
    Put16(config, 0x00, PlxVendorId);
    Put16(config, 0x02, Plx9050DeviceId);
    Put16(config, SubsystemIdsOffset, FamilySubsystemVendor);
    // The subsystem id carries the board's type code, the one value set here that depends on the
    // board.
    Put16(config, SubsystemIdsOffset + 2, static_cast<uint16_t>(processor.TypeCode()));
}

std::vector<PciCardItem> SimPciCard::Description() const {
    std::lock_guard lock(mutex);
    std::vector<PciCardItem> items{
        {IoRangeItemType, layout.statusBase, StatusRangeLength},
        {IoRangeItemType, layout.bridgeBase, BridgeRangeLength},
        {IoRangeItemType, layout.mailboxBase, MailboxRangeLength},
    };
    // The card's own three ranges come first, then the added items in the order they were added.
    items.insert(items.end(), extraItems.begin(), extraItems.end());
    return items;
}

void SimPciCard::AddDescriptionItem(const PciCardItem& item) {
    std::lock_guard lock(mutex);
    extraItems.push_back(item);
}

void SimPciCard::SetSubsystemIds(uint16_t vendor, uint16_t id) {
    std::lock_guard lock(mutex);
    Put16(config, SubsystemIdsOffset, vendor);
    Put16(config, SubsystemIdsOffset + 2, id);
}

bool SimPciCard::ReadConfig(uint32_t offset, std::span<uint8_t> out) const {
    std::lock_guard lock(mutex);
    // Comparing with the space left avoids a sum that could wrap. At offset 254 two bytes fit and
    // three fail, with `out` left untouched.
    if (offset > config.size() || out.size() > config.size() - offset) return false;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = config[offset + i];
    return true;
}

uint16_t SimPciCard::VendorId() const {
    std::lock_guard lock(mutex);
    return Get16(config, 0x00);
}

uint16_t SimPciCard::DeviceId() const {
    std::lock_guard lock(mutex);
    return Get16(config, 0x02);
}

// Holds each value written to the bridge control register in order, including those that caused no
// reset.
std::vector<uint32_t> SimPciCard::BridgeWrites() const {
    std::lock_guard lock(mutex);
    return bridgeWrites;
}

int SimPciCard::Handshakes() const {
    std::lock_guard lock(mutex);
    return handshakes;
}

std::size_t SimPciCard::LongestCommand() const {
    std::lock_guard lock(mutex);
    return longestCommand;
}

int SimPciCard::StrayAccesses() const {
    std::lock_guard lock(mutex);
    return strayAccesses;
}

int SimPciCard::GappedCommands() const {
    std::lock_guard lock(mutex);
    return gappedCommands;
}

// Takes no lock, as it reads only the layout, which no method here changes.
bool SimPciCard::Claims(uint32_t port) const {
    return Within(port, layout.statusBase, StatusRangeLength) || Within(port, layout.bridgeBase, BridgeRangeLength) ||
           Within(port, layout.mailboxBase, MailboxRangeLength);
}

uint8_t SimPciCard::In(uint32_t port) {
    std::lock_guard lock(mutex);
    if (port == layout.statusBase + StatusRegister) return firmware.ReadStatus();
    if (Within(port, layout.mailboxBase, MailboxRangeLength)) {
        const uint32_t offset = port - layout.mailboxBase;
        if (offset == HandshakeRegister) {
            // This read has a side effect: it tells the firmware that the reply has been taken.
            firmware.AcknowledgeReply();
            return 0;
        }
        if (offset < HandshakeRegister) return firmware.ReplyByte(offset);
    }
    // Being claimed is not enough: reads of the command area, or of status ports other than the
    // status register, count as stray too.
    ++strayAccesses;
    return 0;
}

void SimPciCard::Out(uint32_t port, uint8_t value) {
    std::lock_guard lock(mutex);
    if (Within(port, layout.mailboxBase, MailboxRangeLength)) {
        const uint32_t offset = port - layout.mailboxBase;
        if (offset >= CommandArea) {
            commandArea[offset - CommandArea] = value;
            // One bit for each byte written: mailbox offset 0xF2 sets bit 2. The order of the
            // writes does not matter.
            writtenMask |= 1u << (offset - CommandArea);
            return;
        }
        if (offset == HandshakeRegister) {
            Handshake();
            return;
        }
    }
    ++strayAccesses;
}

// The command is the command area up to its last byte written since the
// previous handshake.
void SimPciCard::Handshake() {
    ++handshakes;
    // Finds the highest written byte plus one: bytes 0, 1 and 3 give a mask of 0xB and a length of
    // 4. With nothing written the length is 0 and the firmware gets an empty command.
    std::size_t length = 0;
    while (length < CommandAreaSize && (writtenMask >> length) != 0) ++length;
    // Length 4 without gaps would be 0xF, so 0xB counts as gapped. The command still runs, with
    // byte 2 as an earlier write left it.
    if (writtenMask != (1u << length) - 1) ++gappedCommands;
    if (length > longestCommand) longestCommand = length;
    firmware.RunCommand(std::span<const uint8_t>(commandArea.data(), length));
    // Only the mask is cleared; the bytes stay in the command area.
    writtenMask = 0;
}

bool SimPciCard::OutDword(uint32_t port, uint32_t value) {
    std::lock_guard lock(mutex);
    // A dword to another port is refused through the return value and not counted as stray.
    if (port != layout.bridgeBase + BridgeControl) return false;
    bridgeWrites.push_back(value);
    // Only the rise of the line resets: writing 0x02000000 twice resets the board once, and the
    // bit must be written as 0 before it can do so again.
    const bool resetRises = (value & BoardResetLine) != 0 && (bridgeControl & BoardResetLine) == 0;
    bridgeControl = value;
    if (resetRises) firmware.WriteControl(0);
    return true;
}

}  // namespace pelmora::sim
