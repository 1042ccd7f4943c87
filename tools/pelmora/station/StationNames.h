// The names of stations, boards and channels.  They become CSV columns
// ("board.channel"), MQTT topic levels and SQL values, so they keep to
// letters, digits, '_', '-' and '.': never '/', '+' or '#', which are
// topic separators and wildcards, nor spaces, quotes or commas.
#pragma once

#include <string>
#include <string_view>

namespace pelmora::tool::station {

inline constexpr std::size_t LongestName = 64;

// Empty when `name` is a good name; else why it is not.
std::string NameProblem(std::string_view name);

}  // namespace pelmora::tool::station
