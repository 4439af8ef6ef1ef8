# Sourced by the Windows test scripts.
#
# start_server LOG COMMAND...: starts a server that prints its port at the end of
# its first line, waits for that line, and sets `port`; the server's process id is
# added to `server_pids`, for the caller to stop.
start_server() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 &
  server_pids+=($!)
  until [ -s "$log" ]; do
    kill -0 "${server_pids[-1]}" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.05
  done
  port=$(grep -o '[0-9]*$' "$log" | head -1)
}

# within SECONDS COMMAND...: runs the command every twentieth of a second until it
# succeeds, for at most SECONDS; fails when it never does.
within() {
  local seconds=$1
  shift
  for ((i = 0; i < seconds * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
