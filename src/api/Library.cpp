#include "src/api/Library.h"

#include "src/api/BoardTable.h"
#include "src/trace/Trace.h"
#include "src/trace/TracingPlatform.h"

namespace pelmora {

namespace {
// With the trace on, the boards are built on a platform that writes each
// driver request and datagram on its way to the one the library was loaded
// with.  Made and dropped only at load and unload; a plain pointer, since a
// shared library's unload runs after its static objects are destroyed.
trace::TracingPlatform* tracing = nullptr;
}  // namespace

void LibraryLoad(platform::Platform& platform) {
    trace::Start(platform, platform.TraceSetting());
    if (!trace::On()) {
        TheBoardTable().Load(platform);
        return;
    }
    tracing = new trace::TracingPlatform(platform);
    trace::Line("load", "the library is loaded; trace to " + platform.TraceSetting());
    TheBoardTable().Load(*tracing);
}

void LibraryUnload() {
    TheBoardTable().Unload();
    if (trace::On()) trace::Line("unload", "the library is unloaded");
    trace::Stop();
    delete tracing;
    tracing = nullptr;
}

}  // namespace pelmora
