# Cross build for Windows with Debian's mingw-w64 toolchain.  Included by the
# per-architecture toolchain files, which set PELMORA_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)

# Debian ships each compiler twice: with the win32 thread model and with the
# posix one, which pulls in libwinpthread.  The library starts no thread, so
# the win32 model keeps the DLL free of any DLL but the system's own.
foreach(tool gcc g++)
  find_program(PELMORA_MINGW_${tool} NAMES ${PELMORA_MINGW_TRIPLE}-${tool}-win32 ${PELMORA_MINGW_TRIPLE}-${tool}
               REQUIRED NO_CACHE)
endforeach()
set(CMAKE_C_COMPILER ${PELMORA_MINGW_gcc})
set(CMAKE_CXX_COMPILER ${PELMORA_MINGW_g++})
set(CMAKE_RC_COMPILER ${PELMORA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELMORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross-built programs run on this machine under Wine.
find_program(PELMORA_WINE NAMES wine NO_CACHE)
if(PELMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PELMORA_WINE})
endif()
