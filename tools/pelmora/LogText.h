// The text of a log's fields, the same in CSV and JSON Lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace pelmora::tool {

// The shortest decimal text that reads back to exactly `value` (std::to_chars):
// 0.617, 1234, -16.384, 1e-05.
std::string ShortestNumber(double value);
// ISO 8601 in UTC with milliseconds: 2025-03-04T05:06:07.089Z.
std::string Iso8601Utc(std::chrono::system_clock::time_point time);
// Seconds, rounded to the microsecond.
double ElapsedSeconds(std::chrono::nanoseconds elapsed);
// "0x00", "0x58": the fault word as the tool writes it everywhere.
std::string FaultWordText(uint32_t faults);

}  // namespace pelmora::tool
