// The parts of a socket's ownership that are the same on every system:
// a socket is closed once, by whoever owns it last.
#include <utility>

#include "platform/Socket.h"

namespace pelmora::platform {

Socket::~Socket() { Close(); }

Socket::Socket(Socket&& other) noexcept : handle(std::exchange(other.handle, InvalidHandle)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        handle = std::exchange(other.handle, InvalidHandle);
    }
    return *this;
}

}  // namespace pelmora::platform
