// Network utilities: dotted IPv4 text to and from 32-bit addresses (host
// byte order, first octet in the most significant byte), and the ICMP echo
// probe behind SetBoardAttr(0xFFFFFFFF, 4, address).
#pragma once

#include <cstdint>

#include "src/platform/Platform.h"

namespace pelmora::net {

uint32_t InetAtoN(const char* text);
int32_t InetNtoA(char* buffer, uint32_t address);

// Results of the echo probe.
enum ProbeResult : int32_t {
    ProbeHostAnswered = 0,     // an echo reply of ours came back from the host
    ProbeLayerFailed = 2,      // the socket layer did not start
    ProbeSocketFailed = 3,     // no raw ICMP socket (the process lacks the right)
    ProbeTimeoutFailed = 4,    // the socket time-outs could not be set
    ProbeSendFailed = 5,       // the request was not sent whole
    ProbeNoAnswer = 6,         // nothing within 500 ms, a failed receive, or unreachable
};

// One ICMP echo request to `address` and its answer, on the platform's
// socket layer and clock.
int32_t EchoProbe(platform::Platform& host, uint32_t address);

}  // namespace pelmora::net
