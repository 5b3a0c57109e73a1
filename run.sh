#!/usr/bin/env bash
# Sets up, builds, generates the stand-in content, starts the stand-in server on loopback (content
# and school-data routes; the school data live in $BUILD/school-data, beside the pack, so sent
# scores and works survive restarts) and starts VELUNTA against it. The server is stopped when the
# app exits.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
BUILD=build-release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

PACK="$BUILD/pack"
DATA="$BUILD/school-data"
"$BUILD/install/velunta-content" "$PACK"

PORT=$(sed -n 's/^VELUNTA_DEVSERVER_PORT:STRING=//p' "$BUILD/CMakeCache.txt")
SERVER_PID=""
if ! curl -s -o /dev/null "http://127.0.0.1:$PORT/struktur/manifest.json"; then
  "$BUILD/install/velunta-devserver" --pack "$PACK" --data "$DATA" --port "$PORT" >"$BUILD/devserver.log" 2>&1 &
  SERVER_PID=$!
  up=""
  for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$PORT/struktur/manifest.json" && { up=1; break; }
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$up" ]; then
    echo "run.sh: the content server did not start on port $PORT:" >&2
    cat "$BUILD/devserver.log" >&2
    kill "$SERVER_PID" 2>/dev/null || true
    exit 1
  fi
fi
cleanup() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true; }
trap cleanup EXIT
status=0
"$BUILD/install/velunta" "$@" || status=$?
exit $status
