// The echo probe behind SetBoardAttr(0xFFFFFFFF, 4, address), through
// Windows Sockets raw ICMP sockets, to this machine's own loopback address.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/windows/LoadedModule.h"

namespace pelmora::wintest {
namespace {

constexpr uint32_t ProbeIndex = 0xFFFFFFFFu;
constexpr int32_t ProbeType = 4;
constexpr uint32_t Loopback = 0x7F000001u;  // 127.0.0.1
constexpr int32_t HostAnswered = 0;
constexpr int32_t NoRawSocket = 3;

// Whether this process may open a raw ICMP socket at all (Wine maps it to
// a raw socket of the Linux process, which needs the privilege for it).
bool RawIcmpAllowed() {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
    const SOCKET s = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    const bool allowed = s != INVALID_SOCKET;
    if (allowed) closesocket(s);
    WSACleanup();
    return allowed;
}

using EchoProbe = LoadedModule;

TEST_F(EchoProbe, LoopbackAnswersWhenRawSocketsAreAllowed) {
    const int32_t expected = RawIcmpAllowed() ? HostAnswered : NoRawSocket;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Fn().SetBoardAttr(ProbeIndex, ProbeType, Loopback), expected) << "probe " << round;
    }
    // The probe touches no slot.
    for (int32_t slot = 0; slot < SlotCount; ++slot) {
        EXPECT_EQ(Fn().GetFaultFlags(slot), PlaceholderFaults) << "slot " << slot;
    }
}

}  // namespace
}  // namespace pelmora::wintest
