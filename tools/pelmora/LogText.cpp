/*
 * Formats the numbers, times and fault words of a log, each function on its own and without shared
 * state.
 */
#include "tools/pelmora/LogText.h"

#include <charconv>
#include <cstdio>

namespace pelmora::tool {

std::string ShortestNumber(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero; `ptr` marks the end.
    return std::string(text, result.ptr);
}

std::string Iso8601Utc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor, not a cast, so that times before 1970 also leave a time of day that is not negative.
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss clock{ms - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

double ElapsedSeconds(std::chrono::nanoseconds elapsed) {
    // 1234567 ns becomes 1235 us, then 0.001235.
    const auto us = std::chrono::round<std::chrono::microseconds>(elapsed);
    return static_cast<double>(us.count()) / 1e6;
}

std::string FaultWordText(uint32_t faults) {
    char text[16];
    // Two digits at least: 0x158 is written whole.
    std::snprintf(text, sizeof text, "0x%02X", faults);
    return text;
}

}  // namespace pelmora::tool
