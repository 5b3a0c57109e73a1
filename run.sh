#!/usr/bin/env bash
# Sets up, builds, generates the stand-in content, starts the stand-in server on loopback (content
# and school-data routes; the school data live in $BUILD/school-data, beside the pack, so sent
# scores and works survive restarts) and starts VELUNTA against it. One line of progress per
# stage; the output of each stage and the app's own trace go to log files in $BUILD/logs/. The
# server is stopped when the app exits, if this script started it.
set -euo pipefail
cd "$(dirname "$0")"
source tools/run/stages.sh

BUILD=build-release
LOGS="$BUILD/logs"
PACK="$BUILD/pack"
DATA="$BUILD/school-data"
mkdir -p "$LOGS"
echo "run.sh: the output of every stage goes to $LOGS/ (setup.log, build.log, content.log, server.log, app.log)"

build() {
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$BUILD" -j "$(nproc)"
}

run_stage "set-up" "$LOGS/setup.log" ./setup.sh
run_stage "build" "$LOGS/build.log" build
run_stage "content" "$LOGS/content.log" "$BUILD/install/velunta-content" "$PACK"

PORT=$(sed -n 's/^VELUNTA_DEVSERVER_PORT:STRING=//p' "$BUILD/CMakeCache.txt")
SERVER_PID=""
cleanup() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true; }
trap cleanup EXIT
stand_in_server "$PORT" "$PACK" "$DATA" "$LOGS/server.log" "$BUILD/install/velunta-devserver"

echo "app: VELUNTA runs (its trace: $LOGS/app.log)"
status=0
"$BUILD/install/velunta" "$@" >"$LOGS/app.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "app: ended with status $status; the end of $LOGS/app.log:"
  tail -n 30 "$LOGS/app.log" | sed 's/^/  /'
fi
exit "$status"
