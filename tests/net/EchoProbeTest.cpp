// The ICMP echo probe: the request it sends, how it reads what a raw ICMP
// socket receives, and its window and result codes on a stepping clock.
// The real probe of this host is a real-time test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <memory>
#include <vector>

#include "tests/net/DirectIoNetBoard.h"
#include "tests/support/ScriptedSocket.h"
#include "src/net/EchoPacket.h"
#include "src/net/NetUtilities.h"
#include "pelmora.h"
#include "src/platform/OsPlatform.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/NoFreeDescriptor.h"

namespace pelmora::test {
namespace {

using net::Verdict;

constexpr uint32_t Localhost = 0x7F000001;

TEST(EchoRequest, TheFirstRequestOfProcess0x1234) {
    const net::EchoRequest r = net::BuildEchoRequest(0x1234, 0);
    EXPECT_EQ(HexText(std::span(r).first(8)), "08 00 3F 59 34 12 00 00");
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(r[8 + i], 'A' + i % 16) << i;
}

TEST(EchoRequest, ChecksumOfTheWholeRequestVerifies) {
    for (uint16_t id : {uint16_t{0}, uint16_t{0x1234}, uint16_t{0xFFFF}}) {
        for (uint16_t seq : {uint16_t{0}, uint16_t{1}, uint16_t{0xBEEF}}) {
            const net::EchoRequest r = net::BuildEchoRequest(id, seq);
            EXPECT_EQ(net::InternetChecksum(r), 0) << id << " " << seq;
            EXPECT_EQ(r[4] | r[5] << 8, id);
            EXPECT_EQ(r[6] | r[7] << 8, seq);
        }
    }
}

TEST(EchoRequest, InternetChecksumOfKnownBytes) {
    // RFC 1071's example words 0001 f203 f4f5 f6f7 sum to ddf2; the checksum is its complement.
    const std::array<uint8_t, 8> words{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    EXPECT_EQ(net::InternetChecksum(words), 0x220D);
    const std::array<uint8_t, 3> odd{0x01, 0x02, 0x03};  // the odd byte is padded with zero
    EXPECT_EQ(net::InternetChecksum(odd), static_cast<uint16_t>(~(0x0102 + 0x0300)));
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
    net::EchoRequest r = net::BuildEchoRequest(id, 7);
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
    EXPECT_EQ(net::ClassifyPacket(GetParam().packet, Localhost, 0x1234), GetParam().verdict);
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

// The probe's raw ICMP socket, scripted on a stepping clock that stands
// still between arrivals: it records the requests sent and hands out the
// packets of the script, each when the clock has reached its time.
class ScriptedIcmp {
public:
    explicit ScriptedIcmp(TestPlatform& p) : platform(p) {
        platform.UseClock(&clock);
        socket.onSend = [this](std::span<const uint8_t> bytes) {
            sent.emplace_back(bytes.begin(), bytes.end());
            return sendResult == -2 ? static_cast<int32_t>(bytes.size()) : sendResult;
        };
        socket.acceptTimeout = [this](uint32_t ms) { return !refuseTimeouts && ms == 500; };
        platform.socketMaker = [this](platform::SocketKind kind) -> std::unique_ptr<platform::DatagramSocket> {
            ++opened;
            if (refuseSocket || kind != platform::SocketKind::RawIcmp) return nullptr;
            return socket.Open();
        };
    }
    ~ScriptedIcmp() {
        platform.socketMaker = nullptr;
        platform.UseClock(nullptr);
    }
    ScriptedIcmp(const ScriptedIcmp&) = delete;
    ScriptedIcmp& operator=(const ScriptedIcmp&) = delete;

    // A packet of the script, and when it arrives.
    struct Timed {
        std::vector<uint8_t> packet;
        int64_t atMs = 0;
    };
    void Script(const std::vector<Timed>& packets) {
        for (const Timed& t : packets) socket.incoming.emplace_back(t.packet, Localhost, t.atMs);
    }

    uint16_t SequenceSent(std::size_t n) const { return static_cast<uint16_t>(sent.at(n)[6] | sent.at(n)[7] << 8); }

    SteppingClock clock{0, 0};
    ScriptedSocket socket{clock};
    std::vector<std::vector<uint8_t>> sent;
    int opened = 0;
    bool refuseSocket = false;
    bool refuseTimeouts = false;
    int32_t sendResult = -2;  // -2: the whole request is taken

private:
    TestPlatform& platform;
};

uint16_t OurIdentifier() { return static_cast<uint16_t>(platform::SystemPlatform().ProcessId() & 0xFFFF); }

using EchoProbe = LoadedLibrary;

TEST_F(EchoProbe, SequenceNumbersCountUpAndFailedStartsTakeNone) {
    ScriptedIcmp icmp(platform);
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 6);
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 6);
    ASSERT_EQ(icmp.sent.size(), 2u);
    EXPECT_EQ(icmp.SequenceSent(1), static_cast<uint16_t>(icmp.SequenceSent(0) + 1));
    EXPECT_EQ(HexText(std::span(icmp.sent[0]).subspan(4, 2)),
              HexText(std::array<uint8_t, 2>{static_cast<uint8_t>(OurIdentifier() & 0xFF),
                                             static_cast<uint8_t>(OurIdentifier() >> 8)}));

    // Probes that end with 2, 3 or 4 send no request and take no number.
    platform.layerGrant = platform::SocketLayerGrant{};
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 2);
    platform.layerGrant.reset();
    icmp.refuseSocket = true;
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 3);
    icmp.refuseSocket = false;
    icmp.refuseTimeouts = true;
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 4);
    icmp.refuseTimeouts = false;
    ASSERT_EQ(icmp.sent.size(), 2u);
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 6);
    ASSERT_EQ(icmp.sent.size(), 3u);
    EXPECT_EQ(icmp.SequenceSent(2), static_cast<uint16_t>(icmp.SequenceSent(1) + 1));
    EXPECT_EQ(platform.LayerStarts(), platform.LayerEnds() + 1) << "only the refused start is not ended";
}

TEST_F(EchoProbe, ASendThatIsRefusedOrCutShortAnswers5) {
    ScriptedIcmp icmp(platform);
    for (int32_t taken : {-1, 0, 39}) {
        icmp.sendResult = taken;
        EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 5) << taken;
    }
}

TEST_F(EchoProbe, OnlyType4AtTheProbeIndexProbes) {
    ScriptedIcmp icmp(platform);
    for (int32_t type : {0, 3, 5, 210, 430, -1}) {
        EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, type, Localhost), 0) << type;
    }
    EXPECT_EQ(icmp.opened, 0) << "no socket was opened";
    EXPECT_TRUE(icmp.sent.empty());
}

// What arrives in the 500 ms window, and when, decides the answer.
TEST_F(EchoProbe, TheWindowReadsPastUnrelatedPacketsAndEndsAt500Ms) {
    struct Case {
        const char* name;
        std::vector<ScriptedIcmp::Timed> arrivals;
        int32_t code;
        int64_t endsAtMs;  // on the stepping clock, which stands still between arrivals
    };
    const std::vector<uint8_t> ours = Packet(Localhost, Localhost, EchoOf(OurIdentifier(), 0));
    const std::vector<uint8_t> ownRequest = Packet(Localhost, Localhost, EchoOf(OurIdentifier(), 8));
    const std::vector<uint8_t> othersReply = Packet(Localhost, Localhost, EchoOf(static_cast<uint16_t>(OurIdentifier() ^ 0x5555), 0));
    const std::vector<uint8_t> unreachable = Packet(0x0A000001, Localhost, UnreachableAbout(Localhost, OurIdentifier()));
    const Case cases[] = {
        {"nothing", {}, 6, 501},
        {"our reply at once", {{ours, 0}}, 0, 0},
        {"our reply after our own request and another process's reply", {{ownRequest, 0}, {othersReply, 100}, {ours, 300}}, 0, 300},
        {"our reply at the end of the window", {{ours, 500}}, 0, 500},
        {"our reply just too late", {{ours, 501}}, 6, 501},
        {"unreachable first", {{unreachable, 10}, {ours, 20}}, 6, 10},
        {"unrelated packets only", {{othersReply, 100}, {ownRequest, 200}}, 6, 501},
    };
    for (const Case& c : cases) {
        ScriptedIcmp icmp(platform);
        icmp.Script(c.arrivals);
        EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), c.code) << c.name;
        EXPECT_EQ(icmp.clock.Peek(), c.endsAtMs) << c.name;
    }
}

// Where the raw socket is refused, the system's echo service: it takes the
// same request, picks the identifier itself (its local port, 0xBEEF here)
// and hands back bare ICMP messages.
TEST_F(EchoProbe, WithoutARawSocketTheEchoServiceAnswers) {
    struct Case {
        const char* name;
        std::vector<uint8_t> message;
        uint32_t from;
        int32_t code;
    };
    std::vector<uint8_t> reply = EchoOf(0, 0);
    reply[4] = 0xBE;  // the service's identifier, high byte first
    reply[5] = 0xEF;
    std::vector<uint8_t> longer = reply;
    longer.push_back(0x41);
    std::vector<uint8_t> request = reply;
    request[0] = 8;
    const Case cases[] = {
        {"the service's reply", reply, Localhost, 0},
        {"a reply under the process's own identifier", EchoOf(OurIdentifier(), 0), Localhost, 6},
        {"a reply from another host", reply, 0x7F000002, 6},
        {"one byte too long", longer, Localhost, 6},
        {"an echo request", request, Localhost, 6},
    };
    for (const Case& c : cases) {
        ScriptedIcmp icmp(platform);
        std::vector<platform::SocketKind> asked;
        platform.socketMaker = [&](platform::SocketKind kind) -> std::unique_ptr<platform::DatagramSocket> {
            asked.push_back(kind);
            return kind == platform::SocketKind::EchoService ? icmp.socket.Open() : nullptr;
        };
        icmp.socket.local = {0, 0xBEEF};
        icmp.socket.incoming.emplace_back(c.message, c.from, 0);
        EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), c.code) << c.name;
        EXPECT_EQ(asked, (std::vector<platform::SocketKind>{platform::SocketKind::RawIcmp,
                                                            platform::SocketKind::EchoService}));
        platform.socketMaker = nullptr;
    }
}

TEST_F(EchoProbe, TheServiceIsSentTheSpecifiedRequest) {
    ScriptedIcmp icmp(platform);
    std::vector<std::vector<uint8_t>> sent;
    icmp.socket.onSend = [&](std::span<const uint8_t> bytes) {
        sent.emplace_back(bytes.begin(), bytes.end());
        return static_cast<int32_t>(bytes.size());
    };
    platform.socketMaker = [&](platform::SocketKind kind) -> std::unique_ptr<platform::DatagramSocket> {
        return kind == platform::SocketKind::EchoService ? icmp.socket.Open() : nullptr;
    };
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 6);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 40u);
    EXPECT_EQ(sent[0][0], 8);
    EXPECT_EQ(sent[0][4] | sent[0][5] << 8, OurIdentifier());
    EXPECT_EQ(HexText(std::span(sent[0]).subspan(8, 4)), "41 42 43 44");
    platform.socketMaker = nullptr;
}

TEST_F(EchoProbe, RawSocketAndServiceBothRefusedAnswers3) {
    ScriptedIcmp icmp(platform);
    int asked = 0;
    platform.socketMaker = [&](platform::SocketKind) -> std::unique_ptr<platform::DatagramSocket> {
        ++asked;
        return nullptr;
    };
    EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost), 3);
    EXPECT_EQ(asked, 2);
    platform.socketMaker = nullptr;
}

// Without a free descriptor no socket can be created: the probe answers 3.
TEST_F(EchoProbe, NoSocketAnswers3) {
    // One probe beforehand: the undefined-behaviour checker of the sanitizer
    // build needs a descriptor the first time it checks the dynamic type of
    // the platform, and there will be none.
    SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost);
    int32_t code = 0;
    {
        const NoFreeDescriptor none;
        ASSERT_TRUE(none.Holds());
        code = SetBoardAttr(PELMORA_PROBE_INDEX, 4, Localhost);
    }
    EXPECT_EQ(code, 3);
}

TEST(EchoProbeIdentity, ProcessIdentifierIsTheLow16BitsOfThePid) {
    EXPECT_EQ(platform::SystemPlatform().ProcessId(), static_cast<uint32_t>(getpid()));
}

}  // namespace
}  // namespace pelmora::test
