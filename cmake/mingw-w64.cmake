# Debian's mingw-w64 cross compiler, posix flavour (std::thread and std::mutex need it), for the
# Windows program. The libraries cross-built by scripts/dependencias-windows are found through
# VANTEL_MINGW_DEPS (a cache folder outside the clone).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VANTEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VANTEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTEL_MINGW}-windres)
set(CMAKE_AR ${VANTEL_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VANTEL_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_NM ${VANTEL_MINGW}-nm CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/${VANTEL_MINGW} $ENV{VANTEL_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests and tools run the programs they build under Wine (Debian's `wine` starts a 64-bit program with wine64).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
