// A kernel-driver request in words, for the trace: the request's name and
// the words of its block that matter, as the block went in and as the
// driver answered it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pelmora::bus {

// `before`: the block as sent; `after`: as answered; `accepted`: the
// device's own report.
std::string DescribeDriverRequest(uint32_t code, std::span<const uint8_t> before, std::span<const uint8_t> after,
                                  bool accepted);

}  // namespace pelmora::bus
