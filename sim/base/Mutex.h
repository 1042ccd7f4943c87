// A lock of the operating system's for the simulated bench, which must
// build everywhere, the simulated DLL among it: the Windows cross compilers
// this project uses come without std::mutex.  Usable with std::lock_guard
// and std::scoped_lock (lock and unlock).
#pragma once

#include <cstddef>

namespace pelmora::sim::base {

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();

    static constexpr std::size_t StorageSize = 64;

private:
    alignas(std::max_align_t) unsigned char storage[StorageSize];
};

}  // namespace pelmora::sim::base
