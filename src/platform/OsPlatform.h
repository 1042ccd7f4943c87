// The operating system as the library's platform: its monotonic clock and
// sleep, its kernel driver (on Windows; nowhere else), its socket layer and
// sockets, and the C++ free store.  The shared library's entry point loads
// the library with SystemPlatform(); platforms of simulated hardware derive
// from OsPlatform and replace what they simulate.
#pragma once

#include <cstdint>
#include <memory>

#include "src/platform/Platform.h"

namespace pelmora::platform {

class OsPlatform : public Platform {
public:
    OsPlatform();

    int64_t NowMs() override;
    void SleepMs(uint32_t ms) override;
    uint32_t ProcessId() override;
    uint64_t ThreadId() override;
    std::string TraceSetting() override;
    DriverDevice& Driver() override;
    SocketLayerGrant StartSocketLayer() override;
    void EndSocketLayer() override;
    std::unique_ptr<DatagramSocket> OpenSocket(SocketKind kind) override;

private:
    int64_t epochMs;  // the clock counts from the platform's creation
};

// The process's OS platform, made at first use (the library's load) and
// never destroyed.
OsPlatform& SystemPlatform();

}  // namespace pelmora::platform
