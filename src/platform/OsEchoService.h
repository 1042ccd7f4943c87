// The operating system's echo service for users who may not open a raw
// ICMP socket (SocketKind::EchoService): a socket-like object, or nullptr
// when the system refuses that too.
#pragma once

#include <memory>

#include "src/platform/DatagramSocket.h"

namespace pelmora::platform {

std::unique_ptr<DatagramSocket> OpenOsEchoService();

}  // namespace pelmora::platform
