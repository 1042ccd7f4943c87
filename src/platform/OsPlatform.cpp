#include "src/platform/OsPlatform.h"

#include <new>

#include "src/platform/NeverDestroyed.h"
#include "src/platform/OsDriverDevice.h"
#include "src/platform/OsProcess.h"
#include "src/platform/OsEchoService.h"
#include "src/platform/OsSocket.h"

namespace pelmora::platform {

OsPlatform::OsPlatform() : epochMs(MonotonicMs()) {}

int64_t OsPlatform::NowMs() { return MonotonicMs() - epochMs; }

void OsPlatform::SleepMs(uint32_t ms) { SleepMilliseconds(ms); }

uint32_t OsPlatform::ProcessId() { return CurrentProcessId(); }

uint64_t OsPlatform::ThreadId() { return CurrentThreadId(); }

std::string OsPlatform::TraceSetting() { return SecureEnvironmentVariable("PELMORA_TRACE"); }

DriverDevice& OsPlatform::Driver() { return OsDriverDevice(); }

SocketLayerGrant OsPlatform::StartSocketLayer() { return OsSocketLayer::Start(); }

void OsPlatform::EndSocketLayer() { OsSocketLayer::End(); }

std::unique_ptr<DatagramSocket> OsPlatform::OpenSocket(SocketKind kind) {
    if (kind == SocketKind::EchoService) return OpenOsEchoService();
    OsSocket s = OsSocket::Open(kind);
    if (!s.Valid()) return nullptr;
    return std::unique_ptr<DatagramSocket>(new (std::nothrow) OsSocket(std::move(s)));
}

OsPlatform& SystemPlatform() {
    static NeverDestroyed<OsPlatform> platform;
    return *platform;
}

}  // namespace pelmora::platform
