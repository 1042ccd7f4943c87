// What the exports tell about the 16 slots, to compare the table before and
// after something that must not change it.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>

#include "tests/windows/PelmoraModule.h"

namespace pelmora::wintest {

struct SlotAnswers {
    uint32_t faults = 0;
    uint32_t address = 0;
    int32_t status = 0;
    bool operator==(const SlotAnswers&) const = default;
};

using SlotSnapshot = std::array<SlotAnswers, 16>;

inline SlotSnapshot TakeSnapshot(const Exports& f) {
    SlotSnapshot s{};
    for (int32_t slot = 0; slot < static_cast<int32_t>(s.size()); ++slot) {
        s[static_cast<std::size_t>(slot)] = {f.GetFaultFlags(slot), f.GetBoardAdrs(slot), f.GetStatusFlags(slot)};
    }
    return s;
}

inline std::ostream& operator<<(std::ostream& out, const SlotAnswers& a) {
    return out << "{faults 0x" << std::hex << a.faults << ", address 0x" << a.address << ", status 0x"
               << a.status << std::dec << "}";
}

}  // namespace pelmora::wintest
