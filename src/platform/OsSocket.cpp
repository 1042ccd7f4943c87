// The parts of an OS socket that are the same on every system: a socket is
// closed once, by whoever owns it last.
#include <utility>

#include "src/platform/OsSocket.h"

namespace pelmora::platform {

OsSocketLayer::OsSocketLayer() : grant(Start()) {}

OsSocketLayer::~OsSocketLayer() {
    if (grant.started) End();
}

OsSocket::~OsSocket() { Close(); }

OsSocket::OsSocket(OsSocket&& other) noexcept
    : handle(std::exchange(other.handle, InvalidHandle)),
      receiveTimeoutUs(std::exchange(other.receiveTimeoutUs, NoTimeoutSet)) {}

OsSocket& OsSocket::operator=(OsSocket&& other) noexcept {
    if (this != &other) {
        Close();
        handle = std::exchange(other.handle, InvalidHandle);
        receiveTimeoutUs = std::exchange(other.receiveTimeoutUs, NoTimeoutSet);
    }
    return *this;
}

}  // namespace pelmora::platform
