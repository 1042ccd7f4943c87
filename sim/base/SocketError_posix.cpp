// POSIX half: the socket calls set errno.
#include <cerrno>
#include <cstring>

#include "sim/base/SocketError.h"

namespace pelmora::sim::base {

std::string LastSocketErrorText() { return std::strerror(errno); }

}  // namespace pelmora::sim::base
