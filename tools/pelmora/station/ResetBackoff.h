// When a faulted board is reset next: 1 s after the fault, then after each
// reset that did not bring it back twice the pause before, up to a limit,
// so that a unit that is gone costs a reset now and then, not every sweep.
#pragma once

#include <algorithm>
#include <chrono>

namespace pelmora::tool::station {

class ResetBackoff {
public:
    explicit ResetBackoff(std::chrono::nanoseconds longest) : limit(std::max(longest, First)) {}

    // A fault was seen at `now` on a healthy board.
    void Fault(std::chrono::nanoseconds now) {
        pause = std::min(First, limit);
        next = now + pause;
    }
    // A reset at `now` did not bring the board back.
    void StillFaulted(std::chrono::nanoseconds now) {
        pause = std::min(pause * 2, limit);
        next = now + pause;
    }
    bool Due(std::chrono::nanoseconds now) const { return now >= next; }
    std::chrono::nanoseconds Pause() const { return pause; }
    std::chrono::nanoseconds NextAt() const { return next; }

private:
    static constexpr std::chrono::nanoseconds First = std::chrono::seconds(1);
    std::chrono::nanoseconds limit;
    std::chrono::nanoseconds pause = First;
    std::chrono::nanoseconds next{0};
};

}  // namespace pelmora::tool::station
