// Everything the library asks of the system it runs on, in one interface:
// the clock and the pause, the process's id, the kernel driver's device, the
// socket layer and its sockets, and the memory for board objects.
//
// The library is given one platform when it is loaded (LibraryLoad): the
// shared library's entry point passes the operating system's (OsPlatform),
// the simulated bench passes one of simulated hardware, and tests that link
// the static core pass one of their own, for instance with a clock that
// moves on by itself.  Every board's transport, its command set's pauses and
// the echo probe use that platform and nothing else of the system; there is
// no other way to change what the library sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "src/platform/DatagramSocket.h"
#include "src/platform/Deadline.h"
#include "src/platform/DriverDevice.h"

namespace pelmora::platform {

class Platform {
public:
    virtual ~Platform() = default;

    // Milliseconds since the library was loaded: 64 bits, monotonic, never
    // wrapping and never stepping back in a process's life.
    virtual int64_t NowMs() = 0;
    // Pauses the calling thread.
    virtual void SleepMs(uint32_t ms) = 0;
    // The calling process's id as the system numbers it (the echo probe
    // marks its requests with the low 16 bits).
    virtual uint32_t ProcessId() = 0;
    // The calling thread's id as the system numbers it (the trace's lines
    // carry it); 0 where unknown.
    virtual uint64_t ThreadId() { return 0; }

    // The kernel driver's device (see DriverDevice.h for its contract).
    virtual DriverDevice& Driver() = 0;

    // One use of the socket layer, asking for version 1.1.  Every start
    // that reports `started` is ended by exactly one EndSocketLayer.
    virtual SocketLayerGrant StartSocketLayer() = 0;
    virtual void EndSocketLayer() = 0;
    // A new socket, or nullptr when the system refused one.
    virtual std::unique_ptr<DatagramSocket> OpenSocket(SocketKind kind) = 0;

    // What the trace is to be written to (a path, "stderr"), read once when
    // the library is loaded; empty: no trace.  The operating system's
    // platform takes it from PELMORA_TRACE.
    virtual std::string TraceSetting() { return {}; }

    // Memory for one board object (aligned for any object), or nullptr when
    // there is none; every block is given back through Free.  Neither throws.
    virtual void* Allocate(std::size_t bytes) noexcept;
    virtual void Free(void* block) noexcept;
};

// One use of the socket layer, ended when the object goes.
class SocketLayerUse {
public:
    explicit SocketLayerUse(Platform& p) : platform(p), grant(p.StartSocketLayer()) {}
    ~SocketLayerUse() {
        if (grant.started) platform.EndSocketLayer();
    }
    SocketLayerUse(const SocketLayerUse&) = delete;
    SocketLayerUse& operator=(const SocketLayerUse&) = delete;

    const SocketLayerGrant& Grant() const { return grant; }

private:
    Platform& platform;
    SocketLayerGrant grant;
};

}  // namespace pelmora::platform
