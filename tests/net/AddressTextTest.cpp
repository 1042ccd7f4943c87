// InetAtoN and InetNtoA: dotted IPv4 text to and from host-order
// addresses, in every form the C library's inet_addr and inet_ntoa take.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <array>
#include <cstring>

#include "pelmora.h"

namespace {

struct TextCase {
    const char* text;
    uint32_t address;  // host byte order; 0xFFFFFFFF also for text that does not parse
};

constexpr uint32_t NoAddress = 0xFFFFFFFFu;

const TextCase TextCases[] = {
    {"192.168.1.10", 0xC0A8010A},
    {"0.0.0.0", 0x00000000},
    {"127.0.0.1", 0x7F000001},
    {"255.255.255.255", NoAddress},
    {"255.255.255.254", 0xFFFFFFFE},
    // Fewer parts: the last one fills the remaining bytes.
    {"127.1", 0x7F000001},
    {"10.1.258", 0x0A010102},
    {"3232235786", 0xC0A8010A},
    // Hexadecimal and octal parts.
    {"0x7f.0.0.1", 0x7F000001},
    {"0XC0.0xa8.0x1.0xA", 0xC0A8010A},
    {"010.0.0.1", 0x08000001},
    {"0300.0250.01.012", 0xC0A8010A},
    // Not addresses.
    {"", NoAddress},
    {"256.1.1.1", NoAddress},
    {"1.2.3.4.5", NoAddress},
    {"1..2.3", NoAddress},
    {"abc", NoAddress},
    {"08.1.1.1", NoAddress},
    {"1.2.3.-4", NoAddress},
    {"4294967296", NoAddress},
};

TEST(InetAtoN, AgreesWithInetAddrOnEveryForm) {
    for (const TextCase& c : TextCases) {
        EXPECT_EQ(InetAtoN(c.text), c.address) << '"' << c.text << '"';
        EXPECT_EQ(InetAtoN(c.text), ntohl(inet_addr(c.text))) << '"' << c.text << '"';
    }
}

TEST(InetAtoN, ANullTextIsNoAddress) { EXPECT_EQ(InetAtoN(nullptr), NoAddress); }

TEST(InetNtoA, WritesTheDottedTextAndItsNulOnly) {
    struct Case { uint32_t address; const char* text; };
    const Case cases[] = {
        {0xC0A8010A, "192.168.1.10"}, {0, "0.0.0.0"}, {0xFFFFFFFF, "255.255.255.255"},
        {0x7F000001, "127.0.0.1"},    {0x01020304, "1.2.3.4"},
    };
    for (const Case& c : cases) {
        std::array<char, 20> buffer;
        buffer.fill('#');
        EXPECT_EQ(InetNtoA(buffer.data(), c.address), 0);
        EXPECT_STREQ(buffer.data(), c.text);
        const std::size_t n = std::strlen(c.text) + 1;
        for (std::size_t i = n; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << c.text << " byte " << i;

        in_addr a{};
        a.s_addr = htonl(c.address);
        EXPECT_STREQ(buffer.data(), inet_ntoa(a));
    }
}

TEST(InetNtoA, ANullBufferIsLeftAlone) { EXPECT_EQ(InetNtoA(nullptr, 0x01020304), 0); }

TEST(InetText, RoundTrip) {
    for (uint32_t a : {0x00000001u, 0x0A000001u, 0x7F7F7F7Fu, 0xC0A8FFFEu, 0xFEFFFFFFu}) {
        std::array<char, 16> text{};
        InetNtoA(text.data(), a);
        EXPECT_EQ(InetAtoN(text.data()), a) << text.data();
    }
}

}  // namespace
