#!/usr/bin/env bash
# Installs what is missing, builds, and shows Hoofmark against the stand-in game
# server: writes the demo's results files into build-run/demo, starts the server on a
# free port of 127.0.0.1, and opens the window there (stopping the server when the
# window closes). Without a display it runs a week search on the command line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
root=$(pwd)
demo="$root/build-run/demo"

# Weeks below, at and above week 1000, and those a search from 601 steps to on
# its way to 1000.
walk=$(seq -s, 657 7 986)
"$root/build-run/tools/gameserver/hoofmark-gameserver" --write-results "$demo" \
  --weeks "596-650,$walk,993-1010,1601-1630" >/dev/null

# A delay a request, as a server far away would answer: long searches take long
# enough to watch their progress and stop them with Esc.
log=$(mktemp)
"$root/build-run/tools/gameserver/hoofmark-gameserver" --port 0 --delay 100 >"$log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -f "$log"' EXIT
server=""
for _ in $(seq 100); do
  server=$(sed -n 's/^listening on //p' "$log")
  [ -n "$server" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$server" ] || { echo "The stand-in game server did not start:" >&2; cat "$log" >&2; exit 1; }
echo "Stand-in game server at $server; results files in $demo"

cd "$demo"
export HOOFMARK_SERVER="$server"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$root/build-run/app/hoofmark"
else
  echo "No display: a week search of weeks 601 to 615 on the command line instead."
  echo
  "$root/build-run/cli/hoofmark-cli" --format table week 601 615
  echo
  echo "On a machine with a display, scripts/run.sh opens the window."
fi
