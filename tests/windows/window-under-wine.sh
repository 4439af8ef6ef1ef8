#!/usr/bin/env bash
# hoofmark.exe as a player meets it, under wine on an X server: its window opens
# titled "Hoofmark - ..."; each of the five searches, typed into its boxes and
# started from the Search menu, shows the boxes and prompts the command line shows
# (in the same order) and lists the rows hoofmark-cli.exe prints (copied from the
# grid with Ctrl+A, Ctrl+C and read back from the clipboard); Esc stops a search
# at once; File > Close ends the program. Needs WINEPREFIX with a waiting
# wineserver and DISPLAY (Xvfb); the stand-in game server of the Linux build.
#
#   tests/windows/window-under-wine.sh BUILD_WINDOWS BUILD_LINUX
set -euo pipefail
windows=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
server_pids=()
program=
trap 'kill "${server_pids[@]}" $program 2>/dev/null || true; rm -rf "$scratch"' EXIT
. "$here/start-server.sh"
fail() {
  echo "window-under-wine: $*" >&2
  exit 1
}

results=$scratch/results
mkdir -p "$results"
"$linux/tools/gameserver/hoofmark-gameserver" --write-results "$results" --weeks 601-700 >/dev/null
start_server "$scratch/server" "$linux/tools/gameserver/hoofmark-gameserver" --port 0
fast=http://127.0.0.1:$port
# A far server, for a search to be stopped while it runs.
start_server "$scratch/slow" "$linux/tools/gameserver/hoofmark-gameserver" --port 0 --delay 1500
slow=http://127.0.0.1:$port
export HOOFMARK_CACHE_DIR=off
# A race and a horse of the made-up game, and a track, as the command line finds them.
cli="$windows/cli/hoofmark-cli.exe"
race=$(cd "$results" && HOOFMARK_SERVER=$fast wine "$cli" --format tsv week 601 615 2>/dev/null |
  sed -n 2p | cut -f1 | tr -d '\r')
horse=$(cd "$results" && HOOFMARK_SERVER=$fast wine "$cli" --format tsv week 601 615 2>/dev/null |
  awk -F'\t' 'NR > 1 && $8 != "" && !found {print $8; found = 1}' | tr -d '\r')
[ -n "$race" ] && [ -n "$horse" ] || fail "the command line found no race or horse"

# Starts the window against a server, in the results folder; sets `program` and `window`.
start_window() {
  (cd "$results" && HOOFMARK_SERVER=$1 exec wine "$windows/app/hoofmark.exe") >/dev/null 2>&1 &
  program=$!
  within 60 xdotool search --name '^Hoofmark - ' >/dev/null || fail "the window did not open"
  window=$(xdotool search --name '^Hoofmark - ' | head -1)
}
# The names of the windows of the program other than the main one: its boxes and prompts.
boxes() {
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [ "$w" = "$window" ] && continue
    local name
    name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
    case $name in "" | "Default IME" | "Hoofmark - "*) continue ;; esac
    echo "$w $name"
  done
}
# Clicks the grid (the lower middle of the window), which then has the focus.
click_grid() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT * 3 / 4)) click 1
}
# Types the three boxes (Tab from the grid wraps to the first week box) and
# starts a search from the Search menu by its access key; answers each prompt
# with the next of the answers given, presses Enter on the last box; prints
# the titles of the boxes and prompts in the order shown.
run_search() {
  local key=$1 first=$2 last=$3 term=$4
  shift 4
  local answers=("$@") seen=()
  click_grid
  xdotool key --clearmodifiers Tab
  local text
  for text in "$first" "$last" "$term"; do
    xdotool key ctrl+a BackSpace
    [ -z "$text" ] || xdotool type --delay 20 "$text"
    xdotool key Tab
  done
  xdotool key --clearmodifiers alt+s "$key"
  while :; do
    within 60 bash -c "[ -n \"\$(boxes_of $window)\" ]" || fail "no box after the search ${seen[*]}"
    local shown name
    shown=$(boxes | head -1)
    name=${shown#* }
    seen+=("$name")
    if [ "$name" = Done ] || [ "$name" = Hoofmark ] || [ "$name" = "ERROR!!" ]; then
      xdotool key Return
      within 10 bash -c "[ -z \"\$(boxes_of $window)\" ]" || fail "the box $name stayed open"
      break
    fi
    ((${#answers[@]})) || fail "an unexpected box: \"$name\" after ${seen[*]}"
    xdotool type --delay 20 "${answers[0]}"
    answers=("${answers[@]:1}")
    xdotool key Return
    within 10 bash -c "! xdotool getwindowname ${shown%% *} >/dev/null 2>&1" ||
      fail "the prompt $name stayed open"
  done
  printf '%s\n' "${seen[@]}"
}
export -f boxes
boxes_of() {
  window=$1
  boxes
}
export -f boxes_of

start_window "$fast"
echo "window-under-wine: opened \"$(xdotool getwindowname "$window")\""
compared=0
check() {
  local key=$1 verb=$2 first=$3 last=$4 term=$5
  shift 5
  local shown expected rows
  shown=$(run_search "$key" "$first" "$last" "$term" "$@")
  # The command line's boxes and prompts, as TITLE: TEXT lines on standard error.
  expected=$(cd "$results" && printf '%s\n' "$@" |
    HOOFMARK_SERVER=$fast wine "$cli" --format tsv "$verb" "$first" "$last" "$term" \
      2>"$scratch/said" >"$scratch/printed"; sed 's/:.*//' "$scratch/said" | tr -d '\r')
  [ "$shown" = "$expected" ] || fail "$verb: the window showed [$shown], the command line [$expected]"
  click_grid
  xdotool key ctrl+a ctrl+c
  sleep 0.5
  rows=$(xclip -o -selection clipboard | tr -d '\r')
  [ "$rows" = "$(tr -d '\r' <"$scratch/printed")" ] || {
    diff <(echo "$rows") <(tr -d '\r' <"$scratch/printed") | head >&2
    fail "$verb: the grid's rows differ from the command line's"
  }
  echo "window-under-wine: $verb $first $last $term: $(($(wc -l <"$scratch/printed") - 1)) rows," \
    "boxes $(echo $shown)"
  compared=$((compared + 1))
}
check w week 601 615 ""
check g g1 601 615 ""
check t track 601 615 3
check n race "" "" "$race" 601 615
check h horse 601 615 "$horse" 601 615

# File > Close ends the program.
xdotool key --clearmodifiers alt+f c
within 30 bash -c "! kill -0 $program 2>/dev/null" || fail "closing the window did not end the program"

# Esc during a search on a far server (15 weeks, 1.5 s a page) stops it at once;
# the title says where.
start_window "$slow"
click_grid
xdotool key --clearmodifiers Tab ctrl+a
xdotool type --delay 20 601
xdotool key Tab ctrl+a
xdotool type --delay 20 700
xdotool key Return
sleep 1.5
xdotool key Escape
within 5 bash -c "xdotool getwindowname $window | grep -q ' - stopped at week '" ||
  fail "Esc did not stop the search: $(xdotool getwindowname "$window")"
echo "window-under-wine: Esc stopped the search: \"$(xdotool getwindowname "$window")\""
xdotool key --clearmodifiers alt+f c
within 30 bash -c "! kill -0 $program 2>/dev/null" || fail "closing the window did not end the program"
echo "window-under-wine: $compared searches listed the command line's rows with its boxes"
