#!/usr/bin/env bash
# Builds the Qt-free layers, hoofmark-cli and their tests for 64-bit Windows with
# mingw-w64 into build-windows/, and runs the tests under wine.
#
#   scripts/test-windows.sh
#
# Wine keeps its own Windows in build-windows/wineprefix; one wineserver serves
# every test program and is stopped at the end. Tests that need the stand-in game
# server use the Linux build's (build-ci/tools/gameserver/hoofmark-gameserver),
# plain and with --gzip, named in HOOFMARK_TEST_SERVER and HOOFMARK_TEST_GZIP_SERVER:
# wine programs reach servers on the host's 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=build-windows

scripts/install-packages.sh cmake make g++-mingw-w64-x86-64-posix wine wine64 \
  libz-mingw-w64-dev googletest libcli11-dev locales python3 unzip
# Wine takes the Windows locale from LANG, and only for a locale the C library has.
for locale in de_DE fr_FR; do
  if ! locale -a | grep -x "$locale.utf8" >/dev/null; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" localedef -i $locale -f UTF-8 $locale.UTF-8
  fi
done

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
fi
# Line tables only (-g1): enough for a backtrace under wine, and a quarter less
# time to build than full debug information.
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DHOOFMARK_BUILD_APP=OFF -DHOOFMARK_BUILD_BENCH=OFF -DHOOFMARK_WERROR=ON "${launcher[@]}"
cmake --build "$dir" -j2

# The window stays portable: app/ calls neither POSIX nor Win32 itself, and every
# source of it compiles with mingw-w64 against Qt's headers (the Linux ones: a
# check of our code, not of Qt's Windows build).
if grep -nE '#include <(unistd|fcntl|malloc|poll|signal|windows|io)\.h>|#include <sys/' app/*; then
  echo "app/ includes a platform's own header" >&2
  exit 1
fi
if pkg-config --exists Qt6Widgets; then
  # Two at a time, one a core. Qt's Linux headers declare their exports without
  # dllimport, which mingw-w64 warns of in every source: those warnings are left out.
  read -ra qt_flags <<<"$(pkg-config --cflags Qt6Widgets)"
  printf '%s\n' app/*.cpp | xargs -P2 -n1 x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only \
    -Wno-attributes -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII \
    -DQT_NO_NARROWING_CONVERSIONS_IN_CONNECT "${qt_flags[@]}" -Iapp -Isearch -Iloader -Inet \
    -Ilocale -I"$dir"/generated
  echo "app/: $(ls app/*.cpp | wc -l) sources compile with mingw-w64"
fi

export WINEPREFIX=$root/$dir/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# One wineserver for every test program (a wine process without one waiting costs
# seconds), started before the prefix is made or looked at, and stopped at the end.
mkdir -p "$WINEPREFIX"
wineserver --kill 2>/dev/null || true
wineserver --persistent
trap 'wineserver --kill' EXIT
# The first run makes the prefix; later runs find it made.
wineboot --init >/dev/null 2>&1

# The Linux build's stand-in game server, for the tests that need one: plain and
# with --gzip, each on a free port.
if [ ! -x build-ci/cli/hoofmark-cli ] || [ ! -x build-ci/tools/gameserver/hoofmark-gameserver ]; then
  scripts/setup.sh ci
fi
servers=$(mktemp -d)
server_pids=()
trap 'kill "${server_pids[@]}" 2>/dev/null || true; rm -rf "$servers"; wineserver --kill' EXIT
. tests/windows/start-server.sh
start_server "$servers/plain" build-ci/tools/gameserver/hoofmark-gameserver --port 0
HOOFMARK_TEST_SERVER=http://127.0.0.1:$port
start_server "$servers/gzip" build-ci/tools/gameserver/hoofmark-gameserver --port 0 --gzip
HOOFMARK_TEST_GZIP_SERVER=http://127.0.0.1:$port
export HOOFMARK_TEST_SERVER HOOFMARK_TEST_GZIP_SERVER
ctest --test-dir "$dir" --output-on-failure -j2

# hoofmark-cli.exe against the Linux build's, byte for byte, on the Linux stand-in
# game server.
tests/windows/compare-cli.sh build-ci "$dir"

# The ZIP for Windows: hoofmark-cli.exe, README and licence.
rm -f "$dir"/hoofmark-cli-*-windows-x64.zip
(cd "$dir" && cpack -G ZIP >/dev/null)
unzip -l "$dir"/hoofmark-cli-*-windows-x64.zip | grep '/hoofmark-cli\.exe$' >/dev/null
