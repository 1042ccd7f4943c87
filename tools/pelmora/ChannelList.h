// --channels LIST: channel numbers and ranges such as "0-3,8".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::tool {

// The channels of `text`, ascending and each once, all below the
// `channelCount` of board type `typeCode`; or nothing, with `error` set
// ("channel '16' is outside 0 to 15 for type 213", "'0-x' is not a
// channel list such as 0-3,8 ...").
std::optional<std::vector<int16_t>> ParseChannelList(const std::string& text, int channelCount, int typeCode,
                                                     std::string& error);

}  // namespace pelmora::tool
