/*
 * Default board memory from the global heap: nothrow new yields nullptr on exhaustion, and
 * deleting nullptr does nothing.
 */
#include "src/platform/Platform.h"

#include <new>

namespace pelmora::platform {

void* Platform::Allocate(std::size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }

void Platform::Free(void* block) noexcept { ::operator delete(block); }

}  // namespace pelmora::platform
