#!/usr/bin/env bash
# Builds Hoofmark for 64-bit Windows with mingw-w64 and the Qt kit of
# scripts/windows-qt-kit.sh into build-windows/ (the windows-qt preset): the
# window hoofmark.exe, hoofmark-cli.exe and every test program; runs the tests
# under wine, the window's on the offscreen platform; compares hoofmark-cli.exe
# with the Linux build's; makes the ZIP and the installer, and installs, starts
# and uninstalls the installer under wine on an X server of its own (Xvfb).
#
#   scripts/test-windows.sh
#   HOOFMARK_QT_KIT_ARCHIVE=../shared/windows-qt/qt-6.4.2-mingw-w64-static.tar.xz scripts/test-windows.sh
#
# The kit is made once and kept in ~/.cache/hoofmark (about 35 to 40 minutes from
# source on two cores, or unpacked from the archive HOOFMARK_QT_KIT_ARCHIVE names).
# Wine keeps its own Windows in build-windows/wineprefix; one wineserver serves
# every test program and is stopped at the end. Tests that need the stand-in game
# server use the Linux build's (build-ci/tools/gameserver/hoofmark-gameserver),
# plain and with --gzip, named in HOOFMARK_TEST_SERVER and HOOFMARK_TEST_GZIP_SERVER:
# wine programs reach servers on the host's 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=build-windows

# wine and its fonts; icotool for the window's icon; NSIS for the installer; an X
# server and xdotool for the installed window; Liberation Sans for the window's
# tests, which read the fonts of the offscreen platform from a folder.
scripts/install-packages.sh cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 fonts-wine \
  libz-mingw-w64-dev googletest libcli11-dev locales python3 unzip icoutils nsis xvfb xdotool xclip \
  fonts-liberation2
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
# The window stays portable: app/ calls neither POSIX nor Win32 itself.
if grep -nE '#include <(unistd|fcntl|malloc|poll|signal|windows|io)\.h>|#include <sys/' app/*; then
  echo "app/ includes a platform's own header" >&2
  exit 1
fi

# The Qt kit, made or restored once; its time is said when it is made.
HOOFMARK_QT_KIT=$(scripts/windows-qt-kit.sh)
export HOOFMARK_QT_KIT
# A build folder of another kit or generator (an earlier Qt-free build) is made anew.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qF "$HOOFMARK_QT_KIT/" "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
# Line tables only (-g1): enough for a backtrace under wine, and a quarter less
# time to build than full debug information.
cmake --preset windows-qt -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DHOOFMARK_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build --preset windows-qt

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
# The window's tests read the offscreen platform's fonts from this folder (no
# variable starting with QT_ reaches a program under wine).
HOOFMARK_TEST_FONTS=Z:/usr/share/fonts/truetype/liberation2
export HOOFMARK_TEST_SERVER HOOFMARK_TEST_GZIP_SERVER HOOFMARK_TEST_FONTS
ctest --test-dir "$dir" --output-on-failure -j2

# hoofmark-cli.exe against the Linux build's, byte for byte, on the Linux stand-in
# game server.
tests/windows/compare-cli.sh build-ci "$dir"

# The ZIP (both programs, README and the licences, Qt's included) and the
# installer.
rm -f "$dir"/hoofmark-*-windows-x64.zip "$dir"/hoofmark-*-setup.exe
(cd "$dir" && cpack >/dev/null)
listing=$(unzip -l "$dir"/hoofmark-*-windows-x64.zip)
for file in hoofmark.exe hoofmark-cli.exe LICENSE QT-NOTICE.txt LGPL-3.txt QT-COPYRIGHT.txt; do
  grep -q "/$file\$" <<<"$listing" || { echo "the ZIP holds no $file" >&2; exit 1; }
done

# The installer, installed, started and uninstalled silently, on an X server of
# its own.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$servers/display" >/dev/null 2>&1 &
server_pids+=($!)
until [ -s "$servers/display" ]; do
  kill -0 "${server_pids[-1]}" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=:$(cat "$servers/display")
tests/windows/installer.sh "$(ls "$dir"/hoofmark-*-setup.exe)"
# The window as a player meets it: the five searches against the command line.
tests/windows/window-under-wine.sh "$dir" build-ci
