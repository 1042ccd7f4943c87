/*
 * Hands every caller the same NullTransport, constructed on the first call.
 */
#include "src/board/NullTransport.h"

#include "src/platform/NeverDestroyed.h"

namespace pelmora {

NullTransport& TheNullTransport() {
    static platform::NeverDestroyed<NullTransport> transport;
    return *transport;
}

}  // namespace pelmora
