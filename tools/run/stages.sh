# The stages of ./run.sh, sourced by it (and by its test): each prints one line of progress and
# keeps its own output in a log file, whose end it prints when it fails.

# run_stage NAME LOG COMMAND...: runs COMMAND with its output in LOG. On a terminal the line shows
# the latest "[n/m]" step the command printed (the build's). Returns the command's status.
run_stage() {
  local name=$1 log=$2
  shift 2
  local start=$SECONDS status=0
  : >"$log"
  if [ -t 1 ]; then
    "$@" >"$log" 2>&1 &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null; do
      printf '\r\033[K%s... %s' "$name" "$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" | tail -n 1)"
      sleep 1
    done
    wait "$pid" || status=$?
    printf '\r\033[K'
  else
    "$@" >"$log" 2>&1 || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    echo "$name: failed (status $status); the end of $log:"
    tail -n 30 "$log" | sed 's/^/  /'
    return "$status"
  fi
  echo "$name: done ($((SECONDS - start)) s)"
}

# stand_in_server PORT PACK DATA LOG DEVSERVER: makes sure the stand-in server serving PACK answers
# on PORT, starting DEVSERVER (with DATA for the school data, its output in LOG) when nothing
# listens there. Whatever else answers on the port is reported and refused. Sets SERVER_PID to the
# server it started (empty when one was running already).
stand_in_server() {
  local port=$1 pack=$2 data=$3 log=$4 devserver=$5
  local url="http://127.0.0.1:$port/velunta-devserver"
  local want answer status=0
  want="velunta-devserver"$'\n'"pack $(realpath -m "$pack")"
  SERVER_PID=""
  answer=$(curl -s -f -m 3 "$url") || status=$?
  if [ "$status" -eq 0 ] && [ "$answer" = "$want" ]; then
    echo "server: the stand-in server already on port $port is used"
    return 0
  fi
  if [ "$status" -eq 0 ] && [ "${answer%%$'\n'*}" = "velunta-devserver" ]; then
    echo "server: port $port is taken by another stand-in server (${answer#*$'\n'}); stop it, or build with" \
      "-DVELUNTA_DEVSERVER_PORT=N -DVELUNTA_SERVER_HOST=http://127.0.0.1:N" >&2
    return 1
  fi
  if [ "$status" -ne 7 ]; then # 7: nothing listens on the port
    echo "server: something that is not the stand-in server answers on port $port; stop it, or build with" \
      "-DVELUNTA_DEVSERVER_PORT=N -DVELUNTA_SERVER_HOST=http://127.0.0.1:N" >&2
    return 1
  fi
  "$devserver" --pack "$pack" --data "$data" --port "$port" >"$log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 100); do
    if [ "$(curl -s -f -m 3 "$url" 2>/dev/null)" = "$want" ]; then
      echo "server: the stand-in server runs on port $port"
      return 0
    fi
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "server: the stand-in server did not start on port $port; the end of $log:" >&2
  tail -n 30 "$log" | sed 's/^/  /' >&2
  kill "$SERVER_PID" 2>/dev/null || true
  SERVER_PID=""
  return 1
}
