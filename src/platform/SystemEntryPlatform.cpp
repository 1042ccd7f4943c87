// The product loads itself on the operating system.
#include "platform/EntryPlatform.h"
#include "platform/OsPlatform.h"

namespace pelmora::platform {

Platform& EntryPlatform() { return SystemPlatform(); }

}  // namespace pelmora::platform
