// The product loads itself on the operating system.
#include "src/api/EntryPlatform.h"
#include "src/platform/OsPlatform.h"

namespace pelmora {

platform::Platform& EntryPlatform() { return platform::SystemPlatform(); }

}  // namespace pelmora
