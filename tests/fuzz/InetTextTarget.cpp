// Any text through InetAtoN, and any address through InetNtoA: the text
// written is four decimal octets and a NUL within the 16 bytes the header
// promises, and it reads back as the same address.
#include <cstdint>
#include <cstring>
#include <string>

#include "pelmora.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

bool IsDottedQuad(const char* text) {
    int dots = 0, digits = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == '.') {
            if (digits == 0) return false;
            ++dots, digits = 0;
        } else if (*c >= '0' && *c <= '9') {
            if (++digits > 3) return false;
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0;
}

void CheckFormatted(uint32_t address) {
    char buffer[32];
    std::memset(buffer, 0x5A, sizeof buffer);
    FUZZ_CHECK(InetNtoA(buffer, address) == 0, "InetNtoA answers 0");
    FUZZ_CHECK(std::memchr(buffer, 0, 16) != nullptr, "the text and its NUL fit 16 bytes");
    for (std::size_t i = std::strlen(buffer) + 1; i < sizeof buffer; ++i)
        FUZZ_CHECK(buffer[i] == 0x5A, "nothing is written after the NUL");
    FUZZ_CHECK(IsDottedQuad(buffer), "the text is four decimal octets joined by dots");
    FUZZ_CHECK(InetAtoN(buffer) == address, "the text reads back as the same address");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated, cut at the first NUL
    CheckFormatted(InetAtoN(text.c_str()));
    if (size >= 4) CheckFormatted(uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3]);
    return 0;
}
