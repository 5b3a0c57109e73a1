#!/usr/bin/env bash
# run_stages_test.sh SOURCE_DIR DEVSERVER
# The stages of ./run.sh: one line of progress each, their output kept in the log, a failing
# stage's log end printed; and the server stage uses only the stand-in server serving this pack,
# starts it when nothing listens, and refuses whatever else answers on the port.
set -uo pipefail
source "$1/tools/run/stages.sh"
devserver=$2
work=$(mktemp -d /tmp/velunta-run-stages-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() { # what, then a command that must succeed
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
contains() { grep -qF -- "$2" <<<"$1"; }
lacks() { ! grep -qF -- "$2" <<<"$1"; }

# A stage that works prints one line; its output is only in the log.
out=$(run_stage "build" "$work/ok.log" bash -c 'for i in $(seq 200); do echo "[$i/200] compiling $i"; done')
check "a stage that works prints one line" test "$(wc -l <<<"$out")" -eq 1
check "... saying it is done" contains "$out" "build: done"
check "... and keeps its output in the log" test "$(wc -l <"$work/ok.log")" -eq 200
check "... not on the screen" lacks "$out" "compiling"

# A failing stage says so with its status and prints the end of its log.
status=0
out=$(run_stage "content" "$work/bad.log" bash -c 'for i in $(seq 100); do echo "line $i"; done; echo "no space left" >&2; exit 3') || status=$?
check "a failing stage returns its status" test "$status" -eq 3
check "... names itself, the status and the log" contains "$out" "content: failed (status 3); the end of $work/bad.log:"
check "... and prints the log's end" contains "$out" "  no space left"
check "... not all of it" lacks "$out" "line 50"

# A free loopback port: nothing listens on it now.
free_port() {
  local p
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % 20000))
    curl -s -m 1 -o /dev/null "http://127.0.0.1:$p/" 2>/dev/null
    [ $? -eq 7 ] && { echo "$p"; return; }
  done
  return 1
}
mkdir -p "$work/pack/struktur/content" "$work/other/struktur/content"
echo '{"files": []}' >"$work/pack/struktur/manifest.json"

# Nothing on the port: the stand-in server is started, and answers for this pack.
port=$(free_port)
out=$(stand_in_server "$port" "$work/pack" "$work/data" "$work/server.log" "$devserver"; echo "pid=$SERVER_PID")
pid=${out##*pid=}
[ -n "$pid" ] && pids+=("$pid")
check "nothing on the port: the server is started" contains "$out" "server: the stand-in server runs on port $port"
check "... and serves the pack" test "$(curl -s "http://127.0.0.1:$port/struktur/manifest.json")" = '{"files": []}'

# The same server for the same pack is used as it is.
out=$(stand_in_server "$port" "$work/pack" "$work/data" "$work/server2.log" "$devserver"; echo "pid=$SERVER_PID")
check "our server already there is used" contains "$out" "already on port $port is used"
check "... without starting another" test "${out##*pid=}" = ""

# The stand-in server of another pack (another checkout) is refused.
status=0
out=$(stand_in_server "$port" "$work/other" "$work/data" "$work/server3.log" "$devserver" 2>&1) || status=$?
check "another pack's server is refused" test "$status" -ne 0
check "... saying whose it is" contains "$out" "port $port is taken by another stand-in server (pack $(realpath "$work/pack"))"

# Something else on the port (here a server that does not know the identifying route) is refused.
port2=$(free_port)
"$devserver" --pack "$work/pack" --port "$port2" --fault /velunta-devserver=404 >"$work/foreign.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q serving "$work/foreign.log" && break; sleep 0.1; done
status=0
out=$(stand_in_server "$port2" "$work/pack" "$work/data" "$work/server4.log" "$devserver" 2>&1) || status=$?
check "something else on the port is refused" test "$status" -ne 0
check "... saying so" contains "$out" "something that is not the stand-in server answers on port $port2"

[ "$failures" -eq 0 ]
