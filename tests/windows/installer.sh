#!/usr/bin/env bash
# The Windows installer under wine: installed silently, its files, Start menu
# entry and uninstall entry in place, the installed window started (it opens a
# window titled "Hoofmark - ..." and closes when asked), then uninstalled
# silently, leaving nothing behind. Needs WINEPREFIX with a waiting wineserver
# and DISPLAY (an X server such as Xvfb).
#
#   tests/windows/installer.sh SETUP.EXE
set -euo pipefail
setup=$1
folder="$WINEPREFIX/drive_c/Program Files/Hoofmark"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Hoofmark"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Hoofmark'
. "$(dirname "$0")/start-server.sh"
fail() {
  echo "installer: $*" >&2
  exit 1
}

wine "$setup" /S
for file in hoofmark.exe hoofmark-cli.exe Uninstall.exe LICENSE README.md QT-NOTICE.txt \
  LGPL-3.txt GPL-3.txt QT-COPYRIGHT.txt; do
  [ -f "$folder/$file" ] || fail "no $file in Program Files\\Hoofmark"
done
[ -f "$menu/Hoofmark.lnk" ] || fail "no Start menu entry"
wine reg query "$key" /v DisplayName 2>/dev/null | grep -q Hoofmark || fail "no uninstall entry"

# The installed window, started from a folder of results files (so that a first
# start asks for no other folder): its window opens, titled after the program,
# and the program ends when the window is closed.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: >"$scratch/601.zip"
(cd "$scratch" && exec wine "C:\\Program Files\\Hoofmark\\hoofmark.exe") &
program=$!
within 60 xdotool search --name '^Hoofmark - ' >/dev/null || fail "the installed window did not open"
window=$(xdotool search --name '^Hoofmark - ' | head -1)
echo "installer: the installed program opened \"$(xdotool getwindowname "$window")\""
# File > Close, by its keys.
xdotool windowfocus --sync "$window" key --clearmodifiers alt+f c
within 30 bash -c "! kill -0 $program 2>/dev/null" || fail "closing the window did not end the program"

wine "C:\\Program Files\\Hoofmark\\Uninstall.exe" /S
# The uninstaller runs on from a copy of itself: waited for.
within 60 bash -c "[ ! -e \"$folder/hoofmark.exe\" ]" || fail "uninstalling left hoofmark.exe"
within 30 bash -c "[ ! -e \"$menu/Hoofmark.lnk\" ]" || fail "uninstalling left the Start menu entry"
if wine reg query "$key" >/dev/null 2>&1; then fail "uninstalling left the uninstall entry"; fi
echo "installer: installed, started, closed and uninstalled silently"
