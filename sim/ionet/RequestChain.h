// A request datagram parsed into its sequence number and chain of
// sub-commands, with every RepeatBegin paired with its RepeatEnd.  A
// request that is cut short, holds an unknown code, does not open with the
// preamble or leaves a repeat unpaired is not a request the unit runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pelmora::sim {

struct ChainStep {
    uint8_t code = 0;
    uint32_t operand = 0;  // port, count or value (whatever the code takes)
    uint8_t extra = 0;     // WritePort's value, WaitPort's mask
    std::size_t pair = 0;  // RepeatBegin: index of its RepeatEnd, and back
};

struct RequestChain {
    uint16_t sequence = 0;
    uint16_t preamble = 0;
    std::vector<ChainStep> steps;  // after the preamble
};

std::optional<RequestChain> ParseRequest(std::span<const uint8_t> datagram);

}  // namespace pelmora::sim
