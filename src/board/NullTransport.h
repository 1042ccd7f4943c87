// The transport of a placeholder: it reaches nothing, so nothing moves and
// nothing fails; every status and register reads 0.  It holds no state, so
// one serves every placeholder.
#pragma once

#include "src/board/Transport.h"

namespace pelmora {

class NullTransport final : public Transport {
public:
    void Put(uint8_t) override {}
    void Receive(int16_t) override {}
    void Send() override {}
    uint8_t ReadStatus() override { return 0; }
    void Reset() override {}
    uint8_t ReadRegister(int16_t) override { return 0; }
    void WriteRegister(int16_t, uint8_t) override {}
};

// The one null transport.
NullTransport& TheNullTransport();

}  // namespace pelmora
