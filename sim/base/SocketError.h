// The operating system's own words for why the last socket call on this
// thread failed ("Cannot assign requested address"), for messages that
// tell a user what to mend.  Read it straight after the failed call.
#pragma once

#include <string>

namespace pelmora::sim::base {

std::string LastSocketErrorText();

}  // namespace pelmora::sim::base
