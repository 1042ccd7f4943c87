// Windows half of the lock: a slim reader/writer lock, taken exclusively.
// It needs no clean-up.
#include <windows.h>

#include <new>

#include "sim/base/Mutex.h"

namespace pelmora::sim::base {

namespace {
static_assert(sizeof(SRWLOCK) <= Mutex::StorageSize, "the native lock fits the storage");
SRWLOCK* Native(unsigned char* storage) { return std::launder(reinterpret_cast<SRWLOCK*>(storage)); }
}  // namespace

Mutex::Mutex() { InitializeSRWLock(::new (static_cast<void*>(storage)) SRWLOCK); }
Mutex::~Mutex() = default;
void Mutex::lock() { AcquireSRWLockExclusive(Native(storage)); }
void Mutex::unlock() { ReleaseSRWLockExclusive(Native(storage)); }

}  // namespace pelmora::sim::base
