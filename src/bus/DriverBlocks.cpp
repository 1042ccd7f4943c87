#include "src/bus/DriverBlocks.h"

#include <algorithm>

namespace pelmora::bus {

namespace {
void PutPlace(std::span<uint8_t> bytes, const PciPlace& place) {
    const std::array<uint32_t, 3> words{place.bus, place.slot, place.function};
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t i = 0; i < 4; ++i) bytes[4 * w + i] = static_cast<uint8_t>(words[w] >> (8 * i));
    }
}
PciPlace PlaceIn(std::span<const uint8_t> bytes) {
    std::array<uint32_t, 3> words{};
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t i = 0; i < 4; ++i) words[w] |= static_cast<uint32_t>(bytes[4 * w + i]) << (8 * i);
    }
    return PciPlace{words[0], words[1], words[2]};
}
}  // namespace

TransferBlock::TransferBlock(uint32_t command, uint32_t port) {
    SetWord(0, command);
    SetWord(4, port);
}

std::size_t CardBlock::ItemCount() const { return std::min<std::size_t>(Word(0), MaxItems); }

// The caller keeps `index` below MaxItems: the last item, 19, starts at 4 + 19 * 28 = 536 and ends
// at 564, where the check-only flag begins.
CardItem CardBlock::Item(std::size_t index) const {
    const std::size_t at = ItemsOffset + index * ItemSize;
    return CardItem{Word(at), Word(at + 4), Word(at + 8), Word(at + 12)};
}

// Only the first 16 of the item's 28 bytes are written; further words from a card description stay
// as delivered.
void CardBlock::SetItem(std::size_t index, const CardItem& item) {
    const std::size_t at = ItemsOffset + index * ItemSize;
    SetWord(at, item.type);
    SetWord(at + 4, item.notSharable);
    SetWord(at + 8, item.base);
    SetWord(at + 12, item.length);
}

void CardBlock::SetDescription(std::span<const uint8_t> description) {
    // At most 564 bytes are copied, so the check-only flag and the card handle behind them
    // survive.
    const std::size_t n = std::min(description.size(), DescriptionSize);
    std::copy_n(description.begin(), n, bytes.begin());
}

ScanBlock::ScanBlock(uint32_t vendorId, uint32_t deviceId) {
    SetWord(0, vendorId);
    SetWord(4, deviceId);
}

std::size_t ScanBlock::CardCount() const { return std::min<std::size_t>(Word(CountOffset), MaxCards); }

PciPlace ScanBlock::Card(std::size_t index) const {
    const std::size_t at = PlacesOffset + index * 12;
    return PciPlace{Word(at), Word(at + 4), Word(at + 8)};
}

void ScanBlock::SetCard(std::size_t index, const PciPlace& place) {
    SetWord(IdsOffset + index * 8, VendorId());
    SetWord(IdsOffset + index * 8 + 4, DeviceId());
    PutPlace(std::span<uint8_t>(bytes).subspan(PlacesOffset + index * 12), place);
}

CardInfoBlock::CardInfoBlock(const PciPlace& place) { PutPlace(bytes, place); }

PciPlace CardInfoBlock::Place() const { return PlaceIn(bytes); }

void CardInfoBlock::SetDescription(const CardBlock& card) {
    const std::span<const uint8_t> description = card.Bytes().first(CardBlock::DescriptionSize);
    std::copy(description.begin(), description.end(), bytes.begin() + DescriptionOffset);
}

PciPlace ConfigBlock::Place() const { return PlaceIn(bytes); }

ConfigBlock::ConfigBlock(const PciPlace& place, uint32_t bufferAddress, uint32_t offset, uint32_t length) {
    PutPlace(bytes, place);
    SetWord(12, bufferAddress);
    SetWord(16, offset);
    SetWord(20, length);
    SetWord(24, 1);  // read
}

}  // namespace pelmora::bus
