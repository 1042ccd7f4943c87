// POSIX half of the lock: the C++ library's mutex, which is pthread's.
#include <mutex>
#include <new>

#include "sim/base/Mutex.h"

namespace pelmora::sim::base {

namespace {
static_assert(sizeof(std::mutex) <= Mutex::StorageSize, "the native mutex fits the storage");
std::mutex& Native(unsigned char* storage) { return *std::launder(reinterpret_cast<std::mutex*>(storage)); }
}  // namespace

Mutex::Mutex() { ::new (static_cast<void*>(storage)) std::mutex(); }
Mutex::~Mutex() { Native(storage).~mutex(); }
void Mutex::lock() { Native(storage).lock(); }
void Mutex::unlock() { Native(storage).unlock(); }

}  // namespace pelmora::sim::base
