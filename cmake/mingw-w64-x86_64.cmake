# Cross-compiles the Qt-free layers and hoofmark-cli for 64-bit Windows with
# mingw-w64 (Debian's g++-mingw-w64-x86-64-posix: C++ threads need the posix
# flavour). Programs are linked with a static runtime, so that a .exe runs without
# DLLs next to it, and the tests run under wine.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DHOOFMARK_BUILD_APP=OFF -DHOOFMARK_BUILD_BENCH=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HOOFMARK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HOOFMARK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HOOFMARK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${HOOFMARK_MINGW_PREFIX}-windres)

# Headers and libraries of the target (zlib of libz-mingw-w64-dev) only; programs
# of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${HOOFMARK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs (and gtest_discover_tests) run under wine.
find_program(HOOFMARK_WINE NAMES wine wine64)
if(HOOFMARK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HOOFMARK_WINE})
endif()
