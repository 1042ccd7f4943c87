// The trace line of one export call: its name, its arguments, its result
// and the board's fault word after it.  With the trace off (the usual case)
// a call pays one test of a flag set at load; nothing is formatted.
#pragma once

#include <concepts>
#include <cstdio>
#include <type_traits>
#include <cstdint>
#include <span>
#include <string>

#include "src/trace/Trace.h"

namespace pelmora {

// The result of an export that returns nothing.
struct NoResult {};

namespace trace_text {

// Signed numbers in decimal; unsigned ones (addresses, fault words, bytes)
// in hexadecimal.
template <std::integral T>
std::string Of(T v) {
    if constexpr (std::is_signed_v<T>) {
        return std::to_string(v);
    } else {
        char text[24];
        std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
        return text;
    }
}
std::string Of(double v);
// A result already in words.
inline const std::string& Of(const std::string& text) { return text; }
std::string Of(const char* text);
std::string Of(NoResult);
std::string Of(std::span<const double> values);
std::string Of(std::span<const int16_t> values);
std::string Of(std::span<const uint8_t> bytes);

}  // namespace trace_text

// Writes "call NAME(ARGUMENTS) = RESULT; faults 0xNN"; without a board
// (`index` < 0 for the functions that take none) the fault word is left out.
void WriteCallLine(const char* name, const std::string& arguments, const std::string& result, int32_t index,
                   bool hasBoard) noexcept;

template <class... Args>
std::string ArgumentText(const Args&... args) {
    std::string text;
    ((text += text.empty() ? "" : ", ", text += trace_text::Of(args)), ...);
    return text;
}

// For an export on the board of slot `index`.
template <class Result, class... Args>
inline void TraceCall(const char* name, const Result& result, int32_t index, const Args&... args) noexcept {
    if (!trace::On()) [[likely]] return;
    try {
        WriteCallLine(name, ArgumentText(index, args...), trace_text::Of(result), index, true);
    } catch (...) {
    }
}

// For an export that takes no board.
template <class Result, class... Args>
inline void TraceFreeCall(const char* name, const Result& result, const Args&... args) noexcept {
    if (!trace::On()) [[likely]] return;
    try {
        WriteCallLine(name, ArgumentText(args...), trace_text::Of(result), -1, false);
    } catch (...) {
    }
}

}  // namespace pelmora
