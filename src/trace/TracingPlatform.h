// The platform as the library uses it while the trace is on: the platform it
// was loaded with, with every kernel-driver request and every datagram
// written to the trace on its way through.  The boards see no difference.
#pragma once

#include <memory>

#include "src/platform/Platform.h"

namespace pelmora::trace {

class TracingPlatform final : public platform::Platform {
public:
    explicit TracingPlatform(platform::Platform& inner);
    ~TracingPlatform() override;

    int64_t NowMs() override { return inner.NowMs(); }
    void SleepMs(uint32_t ms) override;
    uint32_t ProcessId() override { return inner.ProcessId(); }
    uint64_t ThreadId() override { return inner.ThreadId(); }
    std::string TraceSetting() override { return inner.TraceSetting(); }
    platform::DriverDevice& Driver() override;
    platform::SocketLayerGrant StartSocketLayer() override { return inner.StartSocketLayer(); }
    void EndSocketLayer() override { inner.EndSocketLayer(); }
    std::unique_ptr<platform::DatagramSocket> OpenSocket(platform::SocketKind kind) override;
    void* Allocate(std::size_t bytes) noexcept override { return inner.Allocate(bytes); }
    void Free(void* block) noexcept override { inner.Free(block); }

private:
    class TracingDriver;
    platform::Platform& inner;
    std::unique_ptr<TracingDriver> driver;
};

}  // namespace pelmora::trace
