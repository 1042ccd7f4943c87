// Objects in memory from the library's platform, made without throwing:
// running out of memory must turn into a failed call, never into an
// exception through the C interface.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "src/platform/Platform.h"

namespace pelmora::platform {

// Destroys an object and gives its memory back to the platform it came from.
template <class T>
struct PlatformDeleter {
    Platform* host = nullptr;
    void operator()(T* object) const noexcept {
        void* block = dynamic_cast<void*>(object);  // the most derived object's start
        object->~T();
        host->Free(block);
    }
};

template <class T>
using PlatformPtr = std::unique_ptr<T, PlatformDeleter<T>>;

// A new T built with `args`, held as a `Base`, or an empty pointer when the
// platform has no memory for it.
template <class T, class Base = T, class... Args>
PlatformPtr<Base> MakeOnPlatform(Platform& host, Args&&... args) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "platform memory is aligned like operator new's");
    void* block = host.Allocate(sizeof(T));
    if (block == nullptr) return PlatformPtr<Base>(nullptr, PlatformDeleter<Base>{&host});
    return PlatformPtr<Base>(::new (block) T(std::forward<Args>(args)...), PlatformDeleter<Base>{&host});
}

}  // namespace pelmora::platform
