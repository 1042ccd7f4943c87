// POSIX half: the socket calls set errno.
#include <cerrno>
#include <cstring>

#include "sim/base/SocketError.h"

namespace pelmora::sim::base {

std::string LastSocketErrorText() { return std::strerror(errno); }

bool LastSocketErrorWasAddressInUse() { return errno == EADDRINUSE; }

}  // namespace pelmora::sim::base
