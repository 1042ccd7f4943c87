#include "tests/support/TestPlatform.h"

namespace pelmora::test {

int64_t TestPlatform::NowMs() {
    // Loaded once, so the null check and the call use the same pointer even if another thread
    // changes the clock.
    SteppingClock* clock = stepping.load();
    return clock != nullptr ? clock->NowMs() : OsPlatform::NowMs();
}

void TestPlatform::SleepMs(uint32_t ms) {
    SteppingClock* clock = stepping.load();
    if (clock != nullptr) {
        clock->SleepMs(ms);
    } else {
        OsPlatform::SleepMs(ms);
    }
}

void TestPlatform::FailAllocations(int skip, int count) {
    std::lock_guard lock(mutex);
    skipAllocations = skip;
    failAllocations = count;
}

void* TestPlatform::Allocate(std::size_t bytes) noexcept {
    {
        std::lock_guard lock(mutex);
        if (failAllocations > 0) {
            // Skips are used up only while failures are pending: after FailAllocations(2, 1) two
            // calls succeed, the third returns null and the fourth succeeds.
            if (skipAllocations > 0) {
                --skipAllocations;
            } else {
                --failAllocations;
                return nullptr;
            }
        }
    }
    return OsPlatform::Allocate(bytes);
}

std::unique_ptr<platform::DatagramSocket> TestPlatform::OpenSocket(platform::SocketKind kind) {
    return socketMaker ? socketMaker(kind) : OsPlatform::OpenSocket(kind);
}

platform::SocketLayerGrant TestPlatform::StartSocketLayer() {
    const platform::SocketLayerGrant grant = layerGrant ? *layerGrant : OsPlatform::StartSocketLayer();
    std::lock_guard lock(mutex);
    ++layerStarts;
    return grant;
}

void TestPlatform::EndSocketLayer() {
    // A granted layer never started the system's, so there is none to end.
    if (!layerGrant) OsPlatform::EndSocketLayer();
    std::lock_guard lock(mutex);
    ++layerEnds;
}

int TestPlatform::LayerStarts() const {
    std::lock_guard lock(mutex);
    return layerStarts;
}

int TestPlatform::LayerEnds() const {
    std::lock_guard lock(mutex);
    return layerEnds;
}

}  // namespace pelmora::test
