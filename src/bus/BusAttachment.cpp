#include "src/bus/BusAttachment.h"

namespace pelmora::bus {

BusAttachment::~BusAttachment() {
    if (driver.IsOpen() && card.CardHandle() != 0) driver.UnregisterCard(card);
}

bool BusAttachment::RegisterPortRange(uint32_t base, uint32_t length) {
    card = CardBlock{};
    card.SetItemCount(1);
    card.SetItem(0, CardItem{IoRangeItem, 1, base, length});
    return RegisterCard();
}

bool BusAttachment::RegisterCard() {
    card.SetCheckOnly(false);
    // Zeroed first, so a request that brings no handle back reads as refused.
    card.SetCardHandle(0);
    driver.RegisterCard(card);
    return card.CardHandle() != 0;
}

}  // namespace pelmora::bus
