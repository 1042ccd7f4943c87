// The blocks of the kernel driver's requests, byte for byte as the driver
// reads them (32-bit little-endian words), and the request codes.
//
//   transfer block (24): command @0, port @4, data @20 (byte, or dword for
//                        the dword write); the words between are zero
//   card block (572):    item count @0, 20 items of 28 bytes @4 (type @0,
//                        not-sharable @4, base @8, length @12, further
//                        words), check-only flag @564, card handle @568
//   card description:    the card block less its last two words (564)
//   scan block (612):    vendor @0, device @4 searched for; count @8;
//                        30 found ids (vendor, device) @12; 30 found
//                        places (bus, slot, function) @252
//   card-info block (576): bus, slot, function @0; card description @12
//   config block (32):   bus, slot, function @0; buffer address @12;
//                        offset @16; length @20; read flag @24; result @28
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pelmora::bus {

// Request codes.
inline constexpr uint32_t TransferRequest = 0x9538240F;
inline constexpr uint32_t RegisterCardRequest = 0x95382433;
inline constexpr uint32_t UnregisterCardRequest = 0x95382437;
inline constexpr uint32_t ScanPciCardsRequest = 0x9538243B;
inline constexpr uint32_t PciCardInfoRequest = 0x9538243F;
inline constexpr uint32_t PciConfigRequest = 0x9538246B;

// Commands of the transfer block.
inline constexpr uint32_t ReadByteCommand = 10;
inline constexpr uint32_t WriteByteCommand = 13;
inline constexpr uint32_t WriteDwordCommand = 15;

// Item type of an I/O port range in a card description.
inline constexpr uint32_t IoRangeItem = 3;

struct PciPlace {
    uint32_t bus = 0;
    uint32_t slot = 0;
    uint32_t function = 0;
};

// A fixed-size block of little-endian 32-bit words.
template <std::size_t N>
class DriverBlock {
public:
    static constexpr std::size_t Size = N;
    std::span<uint8_t> Bytes() { return bytes; }
    std::span<const uint8_t> Bytes() const { return bytes; }
    // For a device answering a request: takes the block it was handed;
    // false (and the block unchanged) when that is not N bytes long.
    bool Load(std::span<const uint8_t> received) {
        if (received.size() != N) return false;
        std::copy(received.begin(), received.end(), bytes.begin());
        return true;
    }
    // Hands the answered block back into the request's own bytes.
    void Store(std::span<uint8_t> received) const { std::copy(bytes.begin(), bytes.end(), received.begin()); }

protected:
    uint32_t Word(std::size_t offset) const {
        return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
               static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
    }
    void SetWord(std::size_t offset, uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::array<uint8_t, N> bytes{};
};

class TransferBlock : public DriverBlock<24> {
public:
    TransferBlock(uint32_t command, uint32_t port);
    void SetDataByte(uint8_t value) { bytes[DataOffset] = value; }
    void SetDataDword(uint32_t value) { SetWord(DataOffset, value); }
    uint8_t DataByte() const { return bytes[DataOffset]; }
    uint32_t Command() const { return Word(0); }
    uint32_t Port() const { return Word(4); }
    uint32_t DataDword() const { return Word(DataOffset); }

private:
    static constexpr std::size_t DataOffset = 20;
};

struct CardItem {
    uint32_t type = 0;
    uint32_t notSharable = 0;
    uint32_t base = 0;
    uint32_t length = 0;
};

class CardBlock : public DriverBlock<572> {
public:
    static constexpr std::size_t MaxItems = 20;
    static constexpr std::size_t DescriptionSize = Size - 8;

    // Items as the count says, never more than the block holds.
    std::size_t ItemCount() const;
    void SetItemCount(std::size_t count) { SetWord(0, static_cast<uint32_t>(count)); }
    CardItem Item(std::size_t index) const;
    void SetItem(std::size_t index, const CardItem& item);
    void SetCheckOnly(bool on) { SetWord(CheckOnlyOffset, on ? 1 : 0); }
    bool CheckOnly() const { return Word(CheckOnlyOffset) != 0; }
    uint32_t CardHandle() const { return Word(HandleOffset); }
    void SetCardHandle(uint32_t handle) { SetWord(HandleOffset, handle); }
    // The item count and the items, as a card-info request delivers them.
    void SetDescription(std::span<const uint8_t> description);

private:
    static constexpr std::size_t ItemsOffset = 4;
    static constexpr std::size_t ItemSize = 28;
    static constexpr std::size_t CheckOnlyOffset = 564;
    static constexpr std::size_t HandleOffset = 568;
};

class ScanBlock : public DriverBlock<612> {
public:
    static constexpr std::size_t MaxCards = 30;
    ScanBlock(uint32_t vendorId, uint32_t deviceId);
    // Cards found, as the count says, never more than the block holds.
    std::size_t CardCount() const;
    PciPlace Card(std::size_t index) const;
    // The device's side: what is searched for, and the cards found.
    uint32_t VendorId() const { return Word(0); }
    uint32_t DeviceId() const { return Word(4); }
    void SetCard(std::size_t index, const PciPlace& place);
    void SetCardCount(std::size_t count) { SetWord(CountOffset, static_cast<uint32_t>(count)); }

private:
    static constexpr std::size_t CountOffset = 8;
    static constexpr std::size_t IdsOffset = 12;
    static constexpr std::size_t PlacesOffset = 252;
};

class CardInfoBlock : public DriverBlock<576> {
public:
    explicit CardInfoBlock(const PciPlace& place);
    std::span<const uint8_t> Description() const {
        return std::span<const uint8_t>(bytes).subspan(DescriptionOffset, CardBlock::DescriptionSize);
    }
    // The device's side: the function asked about, and its description
    // (the item count and items of `card`).
    PciPlace Place() const;
    void SetDescription(const CardBlock& card);

private:
    static constexpr std::size_t DescriptionOffset = 12;
};

class ConfigBlock : public DriverBlock<32> {
public:
    ConfigBlock(const PciPlace& place, uint32_t bufferAddress, uint32_t offset, uint32_t length);
    uint32_t Result() const { return Word(ResultOffset); }
    // The device's side of the request.
    PciPlace Place() const;
    uint32_t BufferAddress() const { return Word(12); }
    uint32_t Offset() const { return Word(16); }
    uint32_t Length() const { return Word(20); }
    bool IsRead() const { return Word(24) == 1; }
    void SetResult(uint32_t result) { SetWord(ResultOffset, result); }

private:
    static constexpr std::size_t ResultOffset = 28;
};

}  // namespace pelmora::bus
