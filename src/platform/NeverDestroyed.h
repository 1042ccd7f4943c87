// An object built on first use and never destroyed.  At process exit the
// loader runs the library's unload hook and the C++ static destructors in
// no fixed order; whatever that hook still reaches (the board table, the
// platform and its devices) must not have been destroyed before it.
#pragma once

#include <new>
#include <utility>

namespace pelmora::platform {

template <class T>
class NeverDestroyed {
public:
    template <class... Args>
    explicit NeverDestroyed(Args&&... args) {
        ::new (static_cast<void*>(storage)) T(std::forward<Args>(args)...);
    }
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;
    ~NeverDestroyed() = default;  // deliberately leaves the object alone

    T& operator*() { return *std::launder(reinterpret_cast<T*>(storage)); }
    T* operator->() { return &**this; }

private:
    alignas(T) unsigned char storage[sizeof(T)];
};

}  // namespace pelmora::platform
