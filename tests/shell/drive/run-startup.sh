#!/usr/bin/env bash
# run-startup.sh INSTALL_DIR SCRIPT
# Generates the stand-in content pack, serves it on loopback, runs the driver script headless
# against an empty content store, then checks that the store holds every file of the pack, byte
# for byte, and nothing else.
set -euo pipefail
install=$1
script=$2
work=$(mktemp -d /tmp/velunta-startup-XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$install/velunta-content" "$work/pack" >"$work/content.log" 2>&1 || { cat "$work/content.log"; exit 1; }

url=""
for _ in $(seq 20); do
  port=$((20000 + RANDOM % 20000))
  "$install/velunta-devserver" --pack "$work/pack" --port "$port" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    if grep -q "serving" "$work/server.log"; then url="http://127.0.0.1:$port"; break; fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$url" ] && break
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
done
[ -n "$url" ] || { echo "run-startup: the stand-in server did not come up"; cat "$work/server.log"; exit 1; }

"$install/velunta-drive" --install "$install" --storage "$work/store" --server "$url" "$script"
diff -r "$work/pack/struktur/content" "$work/store/content"
echo "run-startup: the store matches the pack"
