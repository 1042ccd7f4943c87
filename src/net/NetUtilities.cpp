// Placeholder answers until the socket layer is in: every conversion fails
// and the probe reports that the socket layer did not start.
#include "net/NetUtilities.h"

namespace pelmora {

uint32_t InetAtoN(const char*) { return 0xFFFFFFFFu; }
int32_t InetNtoA(char*, uint32_t) { return 0; }
int32_t EchoProbe(uint32_t) { return 2; }

}  // namespace pelmora
