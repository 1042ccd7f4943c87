#include "tools/pelmora/SlotHolders.h"

#include <array>

#include "pelmora.h"
#include "src/bus/PortTransport.h"

namespace pelmora::tool {

namespace {

// A port board (and an alternate-set board) claims its data port and the
// status port after it.

struct Held {
    const BoardTypeInfo* type = nullptr;
    uint32_t address = 0;
};

std::array<Held, PELMORA_SLOT_COUNT>& Slots() {
    static std::array<Held, PELMORA_SLOT_COUNT> slots;
    return slots;
}

bool OnPorts(BoardKind kind) { return kind == BoardKind::Port || kind == BoardKind::Alt; }

bool Holds(const Held& held, const BoardTypeInfo& type, uint32_t address) {
    if (held.type == nullptr) return false;
    if (OnPorts(type.kind) && OnPorts(held.type->kind)) {
        return held.address < address + bus::PortRangeLength && address < held.address + bus::PortRangeLength;
    }
    if (type.kind == BoardKind::Pci && held.type->kind == BoardKind::Pci) {
        return address == 0 ? held.type->typeCode == type.typeCode : held.address == address;
    }
    return false;
}

}  // namespace

void NoteSlot(int32_t slot, const BoardTypeInfo* type, uint32_t address) {
    if (slot < 0 || slot >= PELMORA_SLOT_COUNT) return;
    Slots()[static_cast<std::size_t>(slot)] = Held{type, address};
}

std::vector<int32_t> SlotsHolding(int32_t slot, const BoardTypeInfo& type, uint32_t address) {
    std::vector<int32_t> out;
    for (int32_t other = 0; other < PELMORA_SLOT_COUNT; ++other) {
        if (other != slot && Holds(Slots()[static_cast<std::size_t>(other)], type, address)) out.push_back(other);
    }
    return out;
}

}  // namespace pelmora::tool
