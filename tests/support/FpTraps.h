// Runs library code with the invalid-operation, division-by-zero and
// overflow exceptions unmasked, as a host program may run it, and tells
// whether any was raised.  Only the code under test runs trapped: the
// checks of its results run afterwards, with every exception masked again.
#pragma once

#include <functional>

namespace pelmora::test {

// True when `code` ran to its end without raising one of the three
// exceptions; false when one was raised (`code` is then cut short).
bool RunsWithoutFpTrap(const std::function<void()>& code);

}  // namespace pelmora::test
