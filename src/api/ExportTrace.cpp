/*
 * Turns an export's arguments and result into text and joins them, with the board's fault word,
 * into one trace line. The Of overloads format the single pieces and the bracketed lists;
 * WriteCallLine assembles them and swallows exceptions, so tracing cannot fail a call.
 */
#include "src/api/ExportTrace.h"

#include <cstdio>

#include "src/api/ExportFrame.h"

namespace pelmora {

namespace trace_text {

std::string Of(double v) {
    char text[40];
    // Seventeen significant digits read back as the same double; 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string Of(const char* text) {
    // Tested first, since append needs a real string.
    if (text == nullptr) return "null";
    std::string quoted;
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

std::string Of(NoResult) { return "done"; }

template <class T>
std::string List(std::span<const T> values) {
    std::string text(1, '[');
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text.append(1, ' ');
        text.append(Of(values[i]));
    }
    return text.append(1, ']');
}

std::string Of(std::span<const double> values) { return List(values); }
std::string Of(std::span<const int16_t> values) { return List(values); }
std::string Of(std::span<const uint8_t> bytes) { return std::string(1, '[').append(trace::HexBytes(bytes)).append(1, ']'); }

}  // namespace trace_text

void WriteCallLine(const char* name, const std::string& arguments, const std::string& result, int32_t index,
                   bool hasBoard) noexcept {
    try {
        std::string text(name);
        text.append(1, '(').append(arguments).append(") = ").append(result);
        if (hasBoard) {
            char faults[24];
            // Read now, through a new lookup of the slot, so it shows the state after the
            // operation.
            std::snprintf(faults, sizeof faults, "; faults 0x%02X",
                          static_cast<unsigned>(WithBoard(index, [](Board& b) { return b.FaultWord(); })));
            text += faults;
        }
        trace::Line("call", text);
    } catch (...) {
    }
}

}  // namespace pelmora
