#!/usr/bin/env bash
# Runs the same searches with the Linux hoofmark-cli and with hoofmark-cli.exe under
# wine against the Linux stand-in game server, and checks that both print the same
# bytes on standard output and standard error and end with the same status: every
# search in CSV, TSV and table, in the C, German and French locales, a week whose
# results file is missing in the middle of a range, and every kind of failed fetch.
#
#   tests/windows/compare-cli.sh LINUX_BUILD WINDOWS_BUILD
#
# Needs WINEPREFIX set (and a wineserver waiting, or each run costs seconds), and the
# de_DE.UTF-8 and fr_FR.UTF-8 locales of the C library: wine takes the Windows
# locale from LANG when it starts.
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
cli=$linux/cli/hoofmark-cli
exe=$windows/cli/hoofmark-cli.exe
gameserver=$linux/tools/gameserver/hoofmark-gameserver

work=$(mktemp -d)
server_pids=()
stalled=()
cleanup() {
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

. "$here/start-server.sh"

# Week 622 has no results file: a week or horse search over 601 to 650 stops there.
mkdir -p "$work/lin" "$work/win"
"$gameserver" --write-results "$work/lin" --weeks 601-615,623-650,993-1010,1601-1630 >/dev/null
cp "$work/lin"/* "$work/win"
start_server "$work/game.log" "$gameserver" --port 0
game=http://127.0.0.1:$port
start_server "$work/fault.log" python3 "$here/fault_server.py"
fault=http://127.0.0.1:$port

export HOOFMARK_CACHE_DIR=off
# The time-out takes its 60 s on both platforms at once, while the rest runs.
for kind in lin win; do
  if [ $kind = lin ]; then run=("$cli"); else run=(wine "$exe"); fi
  (cd "$work/$kind" && status=0 && "${run[@]}" --server "$fault/stall" week 601 601 \
    >/dev/null 2>"$work/stall-$kind.err" || status=$? && echo $status >"$work/stall-$kind.status") &
  stalled+=($!)
done
compared=0
differed=0
# compare NAME LOCALE ARG...: one run on each platform.
compare() {
  local name=$1 locale=$2
  shift 2
  local l=$work/linux-out w=$work/windows-out
  local lstatus=0 wstatus=0
  (cd "$work/lin" && LC_ALL=$locale "$cli" "$@" >"$l" 2>"$l.err" </dev/null) || lstatus=$?
  (cd "$work/win" && LANG=$locale wine "$exe" "$@" >"$w" 2>"$w.err" </dev/null) || wstatus=$?
  compared=$((compared + 1))
  if [ "$lstatus" != "$wstatus" ] || ! cmp -s "$l" "$w" || ! cmp -s "$l.err" "$w.err"; then
    differed=$((differed + 1))
    echo "DIFFERS: $name ($locale): exit $lstatus / $wstatus"
    diff <(head -c 2000 "$l.err") <(head -c 2000 "$w.err") || true
    cmp "$l" "$w" || true
  else
    printf 'same: %-44s exit %s, %6s bytes\n' "$name ($locale)" "$lstatus" "$(wc -c <"$l")"
  fi
}

for locale in C de_DE.UTF-8 fr_FR.UTF-8; do
  for format in csv tsv table; do
    compare "week 601-650 $format" $locale --server "$game" --format $format week 601 650
    compare "g1 1601-1630 $format" $locale --server "$game" --format $format g1 1601 1630
    compare "track 993-1010 5 $format" $locale --server "$game" --format $format track 993 1010 5
    compare "horse 1601-1630 $format" $locale --server "$game" --format $format \
      horse 1601 1630 "Majestic Wonder"
    compare "race 601-650 $format" $locale --server "$game" --format $format \
      race 601 650 "Magnolia Stakes"
  done
done
# Arguments reach the program as typed, whatever the ANSI code page (wine reads
# the Unix command line as UTF-8 in a UTF-8 locale).
compare "unknown search Łódź" C.UTF-8 --server "$game" Łódź 601 650

# Every kind of failed fetch, hostile answers among them; the TLS library's own
# words in brackets differ. (wine's WinHTTP reads an interim answer as a broken
# one, and header lines without end until the page's deadline, so those two are
# left out here.)
for server in http://127.0.0.1:1 http://nohost.invalid "$fault/cut" "$fault/large" \
  "$fault/ftp" "$fault/notweb" "$fault/status" "$fault/gzipbad" "$fault/gzipbig" \
  "$fault/coding" "$fault/data" "$fault/javascript" "$fault/fileslash" "$fault/nul" \
  "$fault/longlocation" "$fault/longline" "$fault/lengths" "$fault/status0" "$fault/bidi" \
  'http://[::1'; do
  compare "failure $server" C --server "$server" week 601 601
done
for kind in lin win; do
  if [ $kind = lin ]; then run=("$cli"); else run=(wine "$exe"); fi
  (cd "$work/$kind" && "${run[@]}" --server "https://127.0.0.1:${fault##*:}/tls" week 601 601 \
    2>&1 >/dev/null | sed 's/game server (.*/game server (.../' >"$work/tls-$kind") || true
done
compared=$((compared + 1))
if cmp -s "$work/tls-lin" "$work/tls-win"; then
  echo "same: failure TLS (up to the TLS library's words)"
else
  differed=$((differed + 1))
  echo "DIFFERS: failure TLS"
  diff "$work/tls-lin" "$work/tls-win" || true
fi

# The time-out.
wait "${stalled[@]}"
compared=$((compared + 1))
if cmp -s "$work/stall-lin.err" "$work/stall-win.err" &&
  cmp -s "$work/stall-lin.status" "$work/stall-win.status"; then
  echo "same: failure time-out: $(cut -c1-60 "$work/stall-lin.err")..."
else
  differed=$((differed + 1))
  echo "DIFFERS: failure time-out"
  cat "$work/stall-lin.err" "$work/stall-win.err"
fi

# A reader that stops early ends the run quietly on both (135 kB of rows, more
# than a pipe holds).
for kind in lin win; do
  if [ $kind = lin ]; then run=("$cli"); else run=(wine "$exe"); fi
  (cd "$work/$kind" && { "${run[@]}" --server "$game" --format table week 1601 1630 2>"$work/head-$kind.err" |
    head -c 10 >/dev/null; }) || true
done
compared=$((compared + 1))
if [ -s "$work/head-lin.err" ] || [ -s "$work/head-win.err" ]; then
  differed=$((differed + 1))
  echo "DIFFERS: a reader that stops early is not quiet:"
  cat "$work/head-lin.err" "$work/head-win.err"
else
  echo "same: | head -c 10 ends both quietly"
fi

echo "$compared compared, $differed differed"
[ "$differed" -eq 0 ]
