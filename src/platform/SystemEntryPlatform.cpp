// The product loads itself on the operating system.
#include "src/platform/EntryPlatform.h"
#include "src/platform/OsPlatform.h"

namespace pelmora::platform {

Platform& EntryPlatform() { return SystemPlatform(); }

}  // namespace pelmora::platform
