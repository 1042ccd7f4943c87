// The ICMP echo probe: the request it sends, how it reads what a raw ICMP
// socket receives, and a real probe of 127.0.0.1 (raw sockets need root
// or CAP_NET_RAW; without them the probe answers 3 and the test says so).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <fcntl.h>
#include <vector>

#include "DirectIoNetBoard.h"
#include "net/EchoPacket.h"
#include "net/NetUtilities.h"
#include "pelmora.h"
#include "platform/ProcessId.h"

namespace pelmora::test {
namespace {

using icmp::Verdict;

constexpr uint32_t Localhost = 0x7F000001;

TEST(EchoRequest, TheFirstRequestOfProcess0x1234) {
    const icmp::EchoRequest r = icmp::BuildEchoRequest(0x1234, 0);
    EXPECT_EQ(HexText(std::span(r).first(8)), "08 00 3F 59 34 12 00 00");
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(r[8 + i], 'A' + i % 16) << i;
}

TEST(EchoRequest, ChecksumOfTheWholeRequestVerifies) {
    for (uint16_t id : {uint16_t{0}, uint16_t{0x1234}, uint16_t{0xFFFF}}) {
        for (uint16_t seq : {uint16_t{0}, uint16_t{1}, uint16_t{0xBEEF}}) {
            const icmp::EchoRequest r = icmp::BuildEchoRequest(id, seq);
            EXPECT_EQ(icmp::InternetChecksum(r), 0) << id << " " << seq;
            EXPECT_EQ(r[4] | r[5] << 8, id);
            EXPECT_EQ(r[6] | r[7] << 8, seq);
        }
    }
}

TEST(EchoRequest, InternetChecksumOfKnownBytes) {
    // RFC 1071's example words 0001 f203 f4f5 f6f7 sum to ddf2; the checksum is its complement.
    const std::array<uint8_t, 8> words{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    EXPECT_EQ(icmp::InternetChecksum(words), 0x220D);
    const std::array<uint8_t, 3> odd{0x01, 0x02, 0x03};  // the odd byte is padded with zero
    EXPECT_EQ(icmp::InternetChecksum(odd), static_cast<uint16_t>(~(0x0102 + 0x0300)));
}

// `head` followed by `tail`, appended byte by byte: GCC 12 at -O3 warns
// falsely (-Warray-bounds) on vector::insert at the end here.
std::vector<uint8_t> Joined(std::vector<uint8_t> head, const std::vector<uint8_t>& tail) {
    head.reserve(head.size() + tail.size());
    for (uint8_t b : tail) head.push_back(b);
    return head;
}

// An IPv4 header (20 bytes, or longer with options) from `source` to
// `destination`, followed by `icmp`.
std::vector<uint8_t> Packet(uint32_t source, uint32_t destination, std::vector<uint8_t> icmpPart,
                            std::size_t headerBytes = 20) {
    std::vector<uint8_t> p(headerBytes, 0);
    p[0] = static_cast<uint8_t>(0x40 | headerBytes / 4);
    p[9] = 1;  // ICMP
    for (int i = 0; i < 4; ++i) {
        p[static_cast<std::size_t>(12 + i)] = static_cast<uint8_t>(source >> (24 - 8 * i));
        p[static_cast<std::size_t>(16 + i)] = static_cast<uint8_t>(destination >> (24 - 8 * i));
    }
    return Joined(std::move(p), icmpPart);
}

std::vector<uint8_t> EchoOf(uint16_t id, uint8_t type) {
    icmp::EchoRequest r = icmp::BuildEchoRequest(id, 7);
    r[0] = type;
    return {r.begin(), r.end()};
}

std::vector<uint8_t> UnreachableAbout(uint32_t probed, uint16_t id) {
    std::vector<uint8_t> quoted = Packet(0x0A000001, probed, EchoOf(id, 8));
    quoted.resize(20 + 8);  // the quoted header and the first 8 bytes behind it
    return Joined({3, 1, 0, 0, 0, 0, 0, 0}, quoted);
}

struct PacketCase {
    const char* name;
    std::vector<uint8_t> packet;
    Verdict verdict;
};
void PrintTo(const PacketCase& c, std::ostream* os) { *os << c.name; }


class EchoPacketVerdict : public ::testing::TestWithParam<PacketCase> {};

TEST_P(EchoPacketVerdict, Classifies) {
    EXPECT_EQ(icmp::ClassifyPacket(GetParam().packet, Localhost, 0x1234), GetParam().verdict);
}

std::vector<uint8_t> Longer(std::vector<uint8_t> p) {
    p.push_back(0);
    return p;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> p, std::size_t n) {
    p.resize(n);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Packets, EchoPacketVerdict,
    ::testing::Values(
        PacketCase{"OurReply", Packet(Localhost, Localhost, EchoOf(0x1234, 0)), Verdict::EchoReply},
        PacketCase{"OurReplyBehindHeaderOptions", Packet(Localhost, Localhost, EchoOf(0x1234, 0), 24),
                   Verdict::EchoReply},
        // On loopback the raw socket also sees our own request go out.
        PacketCase{"OurOwnRequest", Packet(Localhost, Localhost, EchoOf(0x1234, 8)), Verdict::Unrelated},
        PacketCase{"AnotherProcessesReply", Packet(Localhost, Localhost, EchoOf(0x4321, 0)), Verdict::Unrelated},
        PacketCase{"ReplyFromAnotherHost", Packet(0x7F000009, Localhost, EchoOf(0x1234, 0)), Verdict::Unrelated},
        PacketCase{"ReplyOneByteLong", Longer(Packet(Localhost, Localhost, EchoOf(0x1234, 0))), Verdict::Unrelated},
        PacketCase{"UnreachableAboutOurRequest", Packet(0x0A000001, Localhost, UnreachableAbout(Localhost, 0x1234)),
                   Verdict::Unreachable},
        PacketCase{"UnreachableAboutAnotherProcess",
                   Packet(0x0A000001, Localhost, UnreachableAbout(Localhost, 0x4321)), Verdict::Unrelated},
        PacketCase{"UnreachableAboutAnotherAddress",
                   Packet(0x0A000001, Localhost, UnreachableAbout(0x7F000009, 0x1234)), Verdict::Unrelated},
        PacketCase{"UnreachableCutShort",
                   Truncated(Packet(0x0A000001, Localhost, UnreachableAbout(Localhost, 0x1234)), 20 + 8 + 20 + 4),
                   Verdict::Unrelated},
        PacketCase{"HeaderOnly", Packet(Localhost, Localhost, {}), Verdict::Unrelated},
        PacketCase{"Empty", {}, Verdict::Unrelated},
        PacketCase{"BadHeaderLength", Truncated(Packet(Localhost, Localhost, EchoOf(0x1234, 0)), 16),
                   Verdict::Unrelated}),
    [](const ::testing::TestParamInfo<PacketCase>& p) { return std::string(p.param.name); });

// The real probe.  A probe that could not open its raw socket answers 3.
int32_t ProbeOrSkip(uint32_t address, bool& skipped) {
    const int32_t code = SetBoardAttr(PELMORA_PROBE_INDEX, 4, address);
    skipped = code == 3;
    return code;
}

TEST(EchoProbe, LocalhostAnswers) {
    bool skipped = false;
    const uint16_t before = NextProbeSequence();
    const int32_t code = ProbeOrSkip(Localhost, skipped);
    if (skipped) GTEST_SKIP() << "no raw ICMP socket for this process (needs root or CAP_NET_RAW): probe answered 3";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(NextProbeSequence(), static_cast<uint16_t>(before + 1));
    // Again, and at another loopback address, which the host answers too.
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 0);
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, 0x7F000042), 0);
    EXPECT_EQ(NextProbeSequence(), static_cast<uint16_t>(before + 3));
}

TEST(EchoProbe, OnlyType4AtTheProbeIndexProbes) {
    const uint16_t before = NextProbeSequence();
    for (int32_t type : {0, 3, 5, 210, 430, -1}) {
        EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, type, Localhost), 0) << type;
    }
    EXPECT_EQ(NextProbeSequence(), before) << "no request was sent";
}

// Without a free descriptor no socket can be created: the probe answers 3
// and takes no sequence number.
TEST(EchoProbe, NoSocketAnswers3AndTakesNoNumber) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = fcntl(0, F_DUPFD, 0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const uint16_t before = NextProbeSequence();
    const int32_t code = EchoProbe(Localhost);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(NextProbeSequence(), before);
}

TEST(EchoProbe, ProcessIdentifierIsTheLow16BitsOfThePid) {
    EXPECT_EQ(platform::CurrentProcessId(), static_cast<uint32_t>(getpid()));
}

}  // namespace
}  // namespace pelmora::test
