// The time of a bench: milliseconds from a source the bench is given (the
// platform's clock, whose zero is the library's load, or a test's clock),
// read as seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace pelmora::sim {

using TimeSource = std::function<int64_t()>;

class BenchClock {
public:
    explicit BenchClock(TimeSource source) : now(std::move(source)) {}
    double Seconds() const { return static_cast<double>(now()) / 1000.0; }

private:
    TimeSource now;
};

}  // namespace pelmora::sim
