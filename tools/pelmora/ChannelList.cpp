/*
 * Splits a channel list at commas and reads each item as a number or a range. A set collects the
 * channels, which sorts them and drops repeats. Failures come in two kinds: Channel sets the error
 * text for a number beyond the board, but returns nothing with the text still empty for a
 * malformed one, which the caller then reports by quoting the whole list.
 */
#include "tools/pelmora/ChannelList.h"

#include <set>

#include "tools/pelmora/Options.h"

namespace pelmora::tool {

namespace {

// A channel number of the list: a plain decimal number, checked against the board.
std::optional<int> Channel(const std::string& text, int channelCount, int typeCode, std::string& error) {
    // Digits only, so signs, spaces and prefixes such as 0x are refused before ParseInteger sees
    // them; this also rules out negative numbers.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const auto value = digits ? ParseInteger(text) : std::nullopt;
    if (!value) return std::nullopt;
    if (*value >= channelCount) {
        error = "channel '";
        error += text;
        error += "' is outside 0 to ";
        error += std::to_string(channelCount - 1);
        error += " for type ";
        error += std::to_string(typeCode);
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

}  // namespace

std::optional<std::vector<int16_t>> ParseChannelList(const std::string& text, int channelCount, int typeCode,
                                                     std::string& error) {
    std::set<int16_t> channels;
    std::size_t pos = 0;
    // A message left from an earlier call would make the test in the loop reject a good list.
    error.clear();
    for (;;) {
        const std::size_t comma = text.find(',', pos);
        const std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        const std::size_t dash = item.find('-');
        const auto first = Channel(item.substr(0, dash), channelCount, typeCode, error);
        // A single number is a range of one. In "1-2-3" the second half is "2-3", which fails the
        // digit test, as does the empty half of "3-".
        const auto last = dash == std::string::npos ? first : Channel(item.substr(dash + 1), channelCount, typeCode, error);
        if (!error.empty()) return std::nullopt;
        if (!first || !last || *last < *first) {
            error.assign(1, '\'');
            error += text;
            error += "' is not a channel list such as 0-3,8 (numbers and ascending ranges)";
            return std::nullopt;
        }
        // "2-4,3,0" ends as 0, 2, 3, 4.
        for (int ch = *first; ch <= *last; ++ch) channels.insert(static_cast<int16_t>(ch));
        if (comma == std::string::npos) break;
        // After a trailing comma this equals the text's length, so the next item is empty and the
        // list is refused.
        pos = comma + 1;
    }
    return std::vector<int16_t>(channels.begin(), channels.end());
}

}  // namespace pelmora::tool
