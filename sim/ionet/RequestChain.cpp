/*
 * Turns a datagram into a chain in a single pass, so that the processor can run the steps without
 * length or pairing checks of its own. The operand length of each code decides both whether the
 * sub-command is complete and where the next one starts. Open repeats wait on a stack until their
 * end arrives. The first broken rule gives up the whole request, never a partial chain.
 */
#include "sim/ionet/RequestChain.h"

#include "sim/ionet/UnitProtocol.h"

namespace pelmora::sim {

namespace {

using namespace unit;

// Operand bytes after each code; -1 for a code the unit does not know.
int OperandBytes(uint8_t code) {
    switch (code) {
        case SetTimeout: return 3;
        case ReadPort: return 2;
        case RepeatBegin: return 2;
        case WritePort: return 3;
        case RepeatEnd: return 0;
        case WaitPort: return 3;
        case UnitVersion: return 0;
        case ResetCheck: return 0;
        case Preamble: return 2;
        default: return -1;
    }
}

// Low byte first: B0 02 with count 2 gives 0x02B0. The caller must have checked that p holds count
// bytes from `at`.
uint32_t Le(std::span<const uint8_t> p, std::size_t at, std::size_t count) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < count; ++i) v |= static_cast<uint32_t>(p[at + i]) << (8 * i);
    return v;
}

}  // namespace

std::optional<RequestChain> ParseRequest(std::span<const uint8_t> datagram) {
    if (datagram.size() < SequenceBytes) return std::nullopt;
    RequestChain chain;
    chain.sequence = static_cast<uint16_t>(Le(datagram, 0, 2));

    chain.steps.reserve(datagram.size() / 3);  // most sub-commands take 3 or 4 bytes
    std::vector<std::size_t> open;             // indices of unpaired RepeatBegins
    bool first = true;
    std::size_t at = SequenceBytes;
    while (at < datagram.size()) {
        const uint8_t code = datagram[at];
        const int operands = OperandBytes(code);
        // A WritePort at index 5 needs bytes 5 to 8, so a datagram of 8 bytes is refused here,
        // before its operands are read.
        if (operands < 0 || at + 1 + static_cast<std::size_t>(operands) > datagram.size()) return std::nullopt;
        ChainStep step;
        step.code = code;
        switch (code) {
            case SetTimeout: step.operand = Le(datagram, at + 1, 3); break;
            case ReadPort:
            case RepeatBegin:
            case Preamble: step.operand = Le(datagram, at + 1, 2); break;
            case WritePort:
            case WaitPort:
                step.operand = Le(datagram, at + 1, 2);
                step.extra = datagram[at + 3];
                break;
            default: break;
        }
        at += 1 + static_cast<std::size_t>(operands);

        if (first) {
            // Every request opens with the preamble, and only there.
            if (code != Preamble) return std::nullopt;
            // The preamble is not stored as a step, so pair indices count from the sub-command
            // after it.
            chain.preamble = static_cast<uint16_t>(step.operand);
            first = false;
            continue;
        }
        if (code == Preamble) return std::nullopt;
        if (code == RepeatBegin) open.push_back(chain.steps.size());
        if (code == RepeatEnd) {
            if (open.empty()) return std::nullopt;
            // The innermost open repeat closes first, which lets repeats nest. For RepeatBegin,
            // ReadPort, RepeatEnd the begin gets pair 2 and the end pair 0.
            step.pair = open.back();
            chain.steps[open.back()].pair = chain.steps.size();
            open.pop_back();
        }
        chain.steps.push_back(step);
    }
    // `first` is still set when nothing follows the sequence number.
    if (first || !open.empty()) return std::nullopt;
    return chain;
}

}  // namespace pelmora::sim
