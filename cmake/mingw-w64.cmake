# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix): the
# "-posix" compilers carry std::thread and std::mutex (winpthreads). See docs/windows.md.
#
#   cmake -S . -B build-win32 -G Ninja --toolchain cmake/mingw-w64.cmake

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SV_MINGW_TRIPLET}-windres)

# Headers and libraries come only from the mingw-w64 tree, never from the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${SV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically, so the executables need none of the compiler's DLLs (libstdc++,
# libwinpthread) beside them on Windows or under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
