// Dotted IPv4 text of a bench file ("127.0.0.2"), strictly: four decimal
// numbers 0 to 255 without signs, spaces or leading zeros.  Addresses are
// in host byte order, the first number in the top byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora::sim {

std::optional<uint32_t> ParseIpv4Text(std::string_view text);
std::string Ipv4Text(uint32_t address);

}  // namespace pelmora::sim
