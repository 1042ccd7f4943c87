// The echo probe of a user without raw sockets, on Windows: the platform
// refuses the raw ICMP socket (as Windows does to a user who is not an
// administrator), and the probe of this machine's loopback address answers
// 0 through the system's ICMP echo function, IcmpSendEcho.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pelmora.h"
#include "src/api/Library.h"
#include "src/platform/OsPlatform.h"

namespace pelmora::wintest {
namespace {

constexpr uint32_t Loopback = 0x7F000001u;  // 127.0.0.1

class NoRawSockets final : public platform::OsPlatform {
public:
    std::unique_ptr<platform::DatagramSocket> OpenSocket(platform::SocketKind kind) override {
        asked.push_back(kind);
        if (kind == platform::SocketKind::RawIcmp) return nullptr;
        return OsPlatform::OpenSocket(kind);
    }
    std::vector<platform::SocketKind> asked;
};

class EchoService : public ::testing::Test {
protected:
    void SetUp() override { LibraryLoad(platform); }
    void TearDown() override { LibraryUnload(); }
    NoRawSockets platform;
};

TEST_F(EchoService, LoopbackAnswersThroughIcmpSendEcho) {
    for (int round = 0; round < 3; ++round) {
        platform.asked.clear();
        EXPECT_EQ(SetBoardAttr(PELMORA_PROBE_INDEX, 4, Loopback), 0) << "probe " << round;
        EXPECT_EQ(platform.asked,
                  (std::vector<platform::SocketKind>{platform::SocketKind::RawIcmp, platform::SocketKind::EchoService}));
    }
}

}  // namespace
}  // namespace pelmora::wintest
