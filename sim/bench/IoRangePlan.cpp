#include "sim/bench/IoRangePlan.h"

#include "sim/bench/BenchBoardKinds.h"

namespace pelmora::sim {

namespace {

constexpr uint32_t Step = 0x400;
constexpr uint32_t FirstBase = 0xE000;
constexpr uint32_t HighestBase = 0xFC00;
constexpr uint32_t LowestBase = 0x1000;

bool IsPci(const BoardConfig& b) { return KindOfType(b.type) == BenchKind::Pci; }

bool Overlaps(uint32_t base, uint32_t length, uint32_t otherBase, uint32_t otherLength) {
    // The end of each range is exclusive: for base 0xE000 a port board at 0xE2FF clashes, one at
    // 0xE300 does not.
    return base < otherBase + otherLength && otherBase < base + length;
}

bool Free(const std::vector<BoardConfig>& boards, uint32_t base) {
    for (const BoardConfig& b : boards) {
        const bool taken = IsPci(b) ? b.ioBase != 0 && Overlaps(base, PciPortsTaken, b.ioBase, PciPortsTaken)
                                    : Overlaps(base, PciPortsTaken, b.address, 2);
        if (taken) return false;
    }
    return true;
}

std::vector<uint32_t> Candidates() {
    std::vector<uint32_t> bases;
    for (uint32_t b = FirstBase; b <= HighestBase; b += Step) bases.push_back(b);
    // LowestBase must stay at least one Step above zero, or the unsigned counter would wrap
    // instead of ending the loop.
    for (uint32_t b = FirstBase - Step; b >= LowestBase; b -= Step) bases.push_back(b);
    return bases;
}

}  // namespace

std::optional<std::size_t> PlanIoRanges(std::vector<BoardConfig>& boards) {
    const std::vector<uint32_t> candidates = Candidates();
    for (std::size_t i = 0; i < boards.size(); ++i) {
        BoardConfig& card = boards[i];
        if (!IsPci(card) || card.ioBase != 0) continue;
        for (uint32_t base : candidates) {
            if (Free(boards, base)) {
                card.ioBase = base;
                break;
            }
        }
        if (card.ioBase == 0) return i;
    }
    return std::nullopt;
}

}  // namespace pelmora::sim
