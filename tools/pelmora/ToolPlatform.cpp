#include "tools/pelmora/ToolPlatform.h"

#include "src/platform/NeverDestroyed.h"

namespace pelmora::tool {

sim::BenchPlatform& ToolPlatform() {
    // Never destroyed: the library's boards may still reach it while the
    // program's static objects go.
    static platform::NeverDestroyed<sim::BenchPlatform> platform;
    return *platform;
}

}  // namespace pelmora::tool
