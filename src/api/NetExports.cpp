// The address conversions.
#include "src/net/NetUtilities.h"
#include "pelmora.h"

extern "C" {

// Takes no slot index, so unlike the board exports it skips WithBoard and the table.
uint32_t PELMORA_CALL InetAtoN(const char* text) { return pelmora::InetAtoN(text); }

int32_t PELMORA_CALL InetNtoA(char* buffer, uint32_t address) { return pelmora::InetNtoA(buffer, address); }

}  // extern "C"
