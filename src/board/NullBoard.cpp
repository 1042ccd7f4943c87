#include "src/board/NullBoard.h"

#include "src/board/NullTransport.h"
#include "src/platform/AbsentDriverDevice.h"
#include "src/platform/NeverDestroyed.h"

namespace pelmora {

namespace {

// A placeholder's row: no channels, no command bytes, no sensor codes, no
// product id.  Its kind is never looked at: no transport is made for it.
constexpr BoardTypeInfo PlaceholderRow{0,           BoardKind::Port,   0, 1, &NullOpcodes, &NullSensorCodes,
                                       &StandardCommands, ProductIdentity::None};

// The platform of a placeholder: it never waits, opens or allocates
// anything through it, so no clock moves and nothing is there.
class InertPlatform final : public platform::Platform {
public:
    int64_t NowMs() override { return 0; }
    void SleepMs(uint32_t) override {}
    uint32_t ProcessId() override { return 0; }
    platform::DriverDevice& Driver() override { return platform::AbsentDriverDevice(); }
    platform::SocketLayerGrant StartSocketLayer() override { return {}; }
    void EndSocketLayer() override {}
    std::unique_ptr<platform::DatagramSocket> OpenSocket(platform::SocketKind) override { return nullptr; }
};

InertPlatform& Inert() {
    static platform::NeverDestroyed<InertPlatform> inert;
    return *inert;
}

}  // namespace

NullBoard::NullBoard(uint32_t faultWord) : Board(PlaceholderRow, 0, Inert(), TheNullTransport()) {
    state.faultFlags = faultWord;
}

}  // namespace pelmora
