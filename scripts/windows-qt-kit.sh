#!/usr/bin/env bash
# Makes the Qt kit that the Windows window is built with, and prints its folder:
# Qt 6.4.2's qtbase (Core, Gui, Widgets and Test; the windows, offscreen and
# minimal platform plugins), cross-built for 64-bit Windows with mingw-w64 from
# Debian's qt6-base source package: static, release, no OpenGL, network, SQL or
# D-Bus. The host tools (moc, rcc, uic) are Debian's qt6-base-dev-tools 6.4.2.
#
#   scripts/windows-qt-kit.sh        # the kit's folder, made when it is not there
#
# The kit lives outside the tree, in $HOOFMARK_QT_KIT_HOME (default
# ~/.cache/hoofmark/windows-qt), in a folder named by Qt's version and a digest of
# this script's options, the patch and the toolchain file; it is reused while they
# are unchanged. When HOOFMARK_QT_KIT_ARCHIVE names a .tar.xz of the same kit, it
# is unpacked instead of built (its sha256 checked against HOOFMARK_QT_KIT_SHA256,
# or a SHA256SUMS file beside it). Else the kit is built from source: the source
# package is fetched with `apt-get source` through an apt configuration of its own
# (the system's apt set-up is never changed), and the build takes about 35 to 40
# minutes on two free cores, 66 minutes of processor time; the time it took is
# printed. Everything but the folder's name goes to standard error.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
qt_version=6.4.2
debian_version=6.4.2+dfsg-10
patch_file=$here/cmake/windows-qt/qwindowswindow-no-opengl.patch
toolchain=$here/cmake/windows-qt/mingw-w64-x86_64.cmake
options=(
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF -DFEATURE_openssl=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_icu=OFF
)
say() { echo "windows-qt-kit: $*" >&2; }

digest=$( { printf '%s\n' "$debian_version" "${options[@]}"; cat "$patch_file" "$toolchain"; } |
  sha256sum | cut -c1-12)
home=${HOOFMARK_QT_KIT_HOME:-${XDG_CACHE_HOME:-$HOME/.cache}/hoofmark/windows-qt}
kit=$home/qt-$qt_version-mingw-w64-static-$digest
stamp=$kit/hoofmark-kit.txt
if [ -f "$stamp" ]; then
  echo "$kit"
  exit 0
fi

"$here"/scripts/install-packages.sh g++-mingw-w64-x86-64-posix cmake ninja-build perl \
  qt6-base-dev qt6-base-dev-tools xz-utils >&2
mkdir -p "$home"
rm -rf "$kit" "$kit.partial"
started=$SECONDS

if [ -n "${HOOFMARK_QT_KIT_ARCHIVE:-}" ]; then
  archive=$HOOFMARK_QT_KIT_ARCHIVE
  want=${HOOFMARK_QT_KIT_SHA256:-}
  sums=$(dirname "$archive")/SHA256SUMS
  if [ -z "$want" ] && [ -f "$sums" ]; then
    want=$(awk -v name="$(basename "$archive")" '$2 == name || $2 == "*" name {print $1}' "$sums")
  fi
  if [ -z "$want" ]; then
    say "no sha256 for $archive (HOOFMARK_QT_KIT_SHA256 or SHA256SUMS beside it)"
    exit 1
  fi
  if [ "$(sha256sum <"$archive" | cut -c1-64)" != "$want" ]; then
    say "$archive does not have the sha256 $want"
    exit 1
  fi
  mkdir -p "$kit.partial"
  tar -xJf "$archive" -C "$kit.partial"
  top=$(find "$kit.partial" -mindepth 1 -maxdepth 1 -type d)
  if [ ! -f "$top/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    say "$archive holds no Qt kit"
    exit 1
  fi
  mv "$top" "$kit"
  rm -rf "$kit.partial"
  echo "unpacked from $archive in $((SECONDS - started)) s" >"$stamp"
  say "kit unpacked from $archive into $kit in $((SECONDS - started)) s"
  echo "$kit"
  exit 0
fi

# Built from source in a scratch folder beside the kit, removed afterwards.
work=$(mktemp -d "$home/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts" "$work/src"
# A deb-src entry for the archive the system's own apt sources name.
uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
[ -n "$uri" ] || uri=$(awk '$1=="deb"{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$uri" ] || uri=http://deb.debian.org/debian
cat >"$work/apt/parts/src.sources" <<SOURCES
Types: deb-src
URIs: $uri
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt=(-o Dir::State::Lists="$work/apt/lists" -o Dir::Etc::SourceList=/dev/null
  -o Dir::Etc::SourceParts="$work/apt/parts" -o Dir::Cache="$work/apt/cache")
say "fetching qt6-base $debian_version's source from $uri"
apt-get "${apt[@]}" update >&2
(cd "$work/src" && apt-get "${apt[@]}" source --download-only "qt6-base=$debian_version" >&2)
tar -xf "$work/src/qt6-base_${debian_version%-*}.orig.tar.xz" -C "$work/src"
src=$work/src/qtbase-everywhere-src-$qt_version
# With OpenGL off, 6.4.2's windows platform plugin still reads an OpenGL-only type.
patch -d "$src" -p1 <"$patch_file" >&2
say "building Qt $qt_version for mingw-w64 (about 35 to 40 minutes on two cores)"
cmake -G Ninja -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$kit.partial" "${options[@]}" >&2
cmake --build "$work/build" --parallel 2 >&2
cmake --install "$work/build" >&2
# The kit finds its toolchain file beside Qt's own, wherever it is moved.
cp "$toolchain" "$kit.partial/lib/cmake/Qt6/"
sed -i 's#^set(__qt_initially_configured_toolchain_file ".*")#set(__qt_initially_configured_toolchain_file "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake")#' \
  "$kit.partial/lib/cmake/Qt6/qt.toolchain.cmake"
# The prefix recorded in the kit's files is where it was installed: moved, it is
# found relative to its own folder (Qt's CMake files are relocatable).
mv "$kit.partial" "$kit"
took=$((SECONDS - started))
echo "built from source in $took s" >"$stamp"
say "Qt $qt_version built from source into $kit in $((took / 60)) min $((took % 60)) s"
echo "$kit"
