# 32-bit Windows: Pelmora.dll as applications load it.
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PELMORA_MINGW_TRIPLE i686-w64-mingw32)
# The project's CMakeLists.txt has every 32-bit target compute with SSE2.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
