// The operating system's own words for why the last socket call on this
// thread failed ("Cannot assign requested address"), for messages that
// tell a user what to mend.  Read it straight after the failed call.
#pragma once

#include <string>

namespace pelmora::sim::base {

std::string LastSocketErrorText();
// Whether that call failed because the address is in use by another socket.
bool LastSocketErrorWasAddressInUse();

}  // namespace pelmora::sim::base
