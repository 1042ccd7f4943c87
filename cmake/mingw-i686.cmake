# 32-bit Windows: Pelmora.dll as applications load it.
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PELMORA_MINGW_TRIPLE i686-w64-mingw32)
# Arithmetic in SSE2 registers, not on the x87 unit: the x87 unit's precision
# and exception masks are the host program's (a Delphi program runs it with
# 64-bit precision and exceptions unmasked), SSE2 rounds every result to
# double whatever the host has set.  Every processor that runs a supported
# Windows has SSE2.  The test programs are built the same way.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
