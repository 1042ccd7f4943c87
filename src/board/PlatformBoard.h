// The board kinds that reach hardware run on the library's platform: its
// clock is their time base (every wait of theirs reads it through Now) and
// its sleep is their pause.  One place for what every kind would otherwise
// repeat.
#pragma once

#include <cstdint>
#include <utility>

#include "src/platform/Platform.h"

namespace pelmora {

template <class Base>
class PlatformBoard : public Base {
public:
    template <class... Args>
    explicit PlatformBoard(platform::Platform& platform, Args&&... args)
        : Base(std::forward<Args>(args)...), onPlatform(platform) {}

    void SleepMs(uint32_t ms) override { onPlatform.SleepMs(ms); }
    double Now() override { return onPlatform.Now(); }

private:
    platform::Platform& onPlatform;
};

}  // namespace pelmora
