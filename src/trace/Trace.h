// The field trace: with PELMORA_TRACE=FILE (or =stderr) the library writes
// one line per export call, per kernel-driver request and per datagram, so
// that a bench that misbehaves can be read back afterwards:
//
//   <ms> <thread> <what> <text>
//
// <ms> is the platform's monotonic millisecond count, <thread> the system's
// thread id.  The setting is read once, when the library is loaded; off, a
// call costs one test of a flag that never changes while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "src/platform/Platform.h"

namespace pelmora::trace {

namespace detail {
extern std::atomic<bool> enabled;
}

inline bool On() noexcept { return detail::enabled.load(std::memory_order_relaxed); }

// Starts the trace for one load of the library: `setting` is a path,
// "stderr", or empty for no trace.  The file opens with the first line.
void Start(platform::Platform& platform, const std::string& setting);
void Stop() noexcept;

// One line: `what` is "call", "request", "send", "receive", ...
void Line(std::string_view what, std::string_view text) noexcept;

// Bytes as "01 00 0A", at most `limit` of them and then "... (N bytes)".
std::string HexBytes(std::span<const uint8_t> bytes, std::size_t limit = 64);

}  // namespace pelmora::trace
