// InetAtoN and InetNtoA through Windows Sockets: host byte order, first
// octet in the most significant byte.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tests/windows/LoadedModule.h"

namespace pelmora::wintest {
namespace {

using NetUtilities = LoadedModule;

struct TextAddress {
    const char* text;
    uint32_t address;
};

constexpr std::array<TextAddress, 5> RoundTrips = {{
    {"192.168.1.10", 0xC0A8010Au},
    {"127.0.0.1", 0x7F000001u},
    {"0.0.0.0", 0x00000000u},
    {"10.20.30.40", 0x0A141E28u},
    {"255.255.255.254", 0xFFFFFFFEu},
}};

TEST_F(NetUtilities, DottedTextAndAddressConvertBothWays) {
    const Exports& f = Fn();
    for (const TextAddress& c : RoundTrips) {
        EXPECT_EQ(f.InetAtoN(c.text), c.address) << c.text;
        std::array<char, 20> buffer;
        buffer.fill('#');
        EXPECT_EQ(f.InetNtoA(buffer.data(), c.address), 0) << c.text;
        EXPECT_STREQ(buffer.data(), c.text);
        // The text and its NUL, nothing beyond.
        EXPECT_EQ(buffer[std::strlen(c.text) + 1], '#') << c.text;
    }
}

TEST_F(NetUtilities, TextThatDoesNotParseGivesTheBroadcastValue) {
    const Exports& f = Fn();
    for (const char* text : {"255.255.255.255", "not an address", "1.2.3.4.5", "300.1.1.1"}) {
        EXPECT_EQ(f.InetAtoN(text), 0xFFFFFFFFu) << text;
    }
}

}  // namespace
}  // namespace pelmora::wintest
