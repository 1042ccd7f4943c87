// Finding a PCI card of the board's type and registering its I/O ranges.
#include "src/board/FaultFlags.h"
#include "src/bus/PciTransport.h"
#include "src/bus/PciIdentity.h"

namespace pelmora::bus {

namespace {

// The card's ranges, told apart by their lengths.
constexpr uint32_t StatusRangeLength = 32;
constexpr uint32_t BridgeRangeLength = 128;
constexpr uint32_t MailboxRangeLength = 256;

}  // namespace

void PciTransport::Discover(uint32_t busAndSlot) {
    PciCardList candidates;
    if (busAndSlot != 0) {
        candidates.places[0] = PciPlace{busAndSlot >> 16, busAndSlot & 0xFFFFu, 0};  // a given place: function 0
        candidates.count = 1;
    } else {
        candidates = bus.Driver().ScanPciCards(BridgeVendorId, BridgeDeviceId);
    }
    for (const PciPlace& place : candidates.Cards()) {
        if (TakeCandidate(place)) return;
    }
    state.SetFault(FaultFlags::AttachFault);
}

bool PciTransport::TakeCandidate(const PciPlace& place) {
    CardBlock& card = bus.Card();
    bus.Driver().GetPciCardInfo(place, card);
    card.SetCardHandle(0);

    std::array<uint8_t, 4> ids{};
    if (!bus.Driver().ReadPciConfig(place, SubsystemIdsOffset, ids)) return false;
    const uint32_t subsystemVendor = static_cast<uint32_t>(ids[0] | ids[1] << 8);
    const uint32_t subsystemId = static_cast<uint32_t>(ids[2] | ids[3] << 8);
    if (subsystemVendor != SubsystemVendorId || subsystemId != static_cast<uint32_t>(boardType)) return false;

    for (std::size_t i = 0; i < card.ItemCount(); ++i) {
        CardItem item = card.Item(i);
        item.notSharable = 1;
        card.SetItem(i, item);
    }
    if (!bus.RegisterCard()) return false;

    for (std::size_t i = 0; i < card.ItemCount(); ++i) {
        const CardItem item = card.Item(i);
        if (item.type != IoRangeItem) continue;
        if (item.length == StatusRangeLength) statusBase = item.base;
        if (item.length == BridgeRangeLength) bridgeBase = item.base;
        if (item.length == MailboxRangeLength) mailboxBase = item.base;
    }
    state.address = place.bus << 16 | (place.slot & 0xFFFFu);
    return true;
}

}  // namespace pelmora::bus
