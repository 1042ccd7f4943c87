// The platform a shared library of this project loads itself with, from
// its loader entry point.  The product's is the operating system's
// (SystemEntryPlatform.cpp); the simulated library's is a platform of
// simulated hardware.  Each shared library links exactly one definition.
#pragma once

#include "src/platform/Platform.h"

namespace pelmora {

platform::Platform& EntryPlatform();

}  // namespace pelmora
