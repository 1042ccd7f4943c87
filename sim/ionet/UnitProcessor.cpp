/*
 * Runs a parsed chain step by step against the bus while the reply grows behind its sequence
 * number. Repeats move the program counter along the pairs the parser made, and a stack holds the
 * passes left for each open repeat. A failed wait, a spent budget or an oversized reply discards
 * the reply, but bus writes made up to then remain. The wait limit and the restart flag carry over
 * from one request to the next.
 */
#include "sim/ionet/UnitProcessor.h"

#include "sim/ionet/UnitProtocol.h"

namespace pelmora::sim {

using namespace unit;

namespace {

constexpr uint32_t BudgetCheckSteps = 256;
constexpr std::size_t ReplyReserve = 128;  // room for most replies without regrowing

// `remaining` counts the passes left, including the one under way.
struct RepeatFrame {
    std::size_t begin;
    uint32_t remaining;
};

void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

void UnitProcessor::Restart() {
    timeoutTicks = DefaultTimeoutTicks;
    restarted = true;
}

std::optional<std::vector<uint8_t>> UnitProcessor::Run(std::span<const uint8_t> request) {
    const std::optional<RequestChain> chain = ParseRequest(request);
    if (!chain) return std::nullopt;
    std::vector<uint8_t> reply;
    reply.reserve(ReplyReserve);
    PutLe16(reply, chain->sequence);
    if (!Execute(*chain, reply)) return std::nullopt;
    return reply;
}

bool UnitProcessor::WaitFor(uint16_t port, uint8_t mask, Clock::time_point chainDeadline) {
    // Mostly the bit is there at once: the clock is read only when it is not.
    if ((bus.Read(port) & mask) != 0) return true;
    const Clock::time_point deadline = Clock::now() + Tick * timeoutTicks;
    for (;;) {
        // The port is read before the clock, so a bit that is there after a long pause counts even
        // when the limit has passed. A mask of 0 can never match and waits out the limit.
        if ((bus.Read(port) & mask) != 0) return true;
        const Clock::time_point now = Clock::now();
        if (now > deadline || now > chainDeadline) return false;
    }
}

bool UnitProcessor::Execute(const RequestChain& chain, std::vector<uint8_t>& reply) {
    const Clock::time_point chainDeadline = Clock::now() + Tick * chain.preamble;
    std::vector<RepeatFrame> repeats;
    std::size_t pc = 0;
    uint32_t stepsRun = 0;
    while (pc < chain.steps.size()) {
        // Repeats can make a short chain run very long: the budget is
        // checked every so many steps.
        if (++stepsRun % BudgetCheckSteps == 0 && Clock::now() > chainDeadline) return false;
        const ChainStep& step = chain.steps[pc];
        const auto port = static_cast<uint16_t>(step.operand);
        switch (step.code) {
            case SetTimeout: timeoutTicks = step.operand; break;
            case ReadPort: reply.push_back(bus.Read(port)); break;
            case WritePort: bus.Write(port, step.extra); break;
            case WaitPort:
                if (!WaitFor(port, step.extra, chainDeadline)) return false;
                break;
            case UnitVersion: PutLe16(reply, version); break;
            case ResetCheck:
                reply.push_back(static_cast<uint8_t>(restarted ? 1 : 0));
                restarted = false;
                break;
            case RepeatBegin:
                if (step.operand == 0) {
                    pc = step.pair;  // past the paired RepeatEnd below
                    break;
                }
                repeats.push_back({pc, step.operand});
                break;
            case RepeatEnd:
                // A count of 3 goes 3, 2, 1, 0 and so runs the body three times. The jump lands on
                // the RepeatBegin and the ++pc below steps past it, so no second frame is pushed.
                if (--repeats.back().remaining > 0) {
                    pc = repeats.back().begin;
                } else {
                    repeats.pop_back();
                }
                break;
            default: return false;
        }
        // A reply the unit cannot send in one datagram is no reply.
        if (reply.size() > MaxReply) return false;
        ++pc;
    }
    return true;
}

}  // namespace pelmora::sim
