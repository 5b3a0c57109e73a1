#!/usr/bin/env bash
# run-drive.sh INSTALL_DIR FIXTURE_INSTALL_DIR SCRIPT
# Runs one driver script headless against the stand-in content server. Lines "#@ NAME VALUE" at
# the top of the script set up the run:
#   #@ install app|fixtures      module folder: the app's own (default) or the shell test fixtures
#   #@ store empty|complete|marker|complete-except PATH
#                                content store before the start (default empty; marker = only the
#                                main menu background)
#   #@ server up|down            the stand-in server serves the pack (default) or nothing listens
#   #@ fault PATH=MODE           a fault of the stand-in server (404, 500, chunked, drop, drop-before,
#                                slow, hang, html, badjson, null)
#   #@ manifest VARIANT          a broken manifest variant of the stand-in server
#   #@ reply PATH=FILE           the stand-in server answers PATH with FILE's bytes (FILE beside the
#                                script), e.g. a school-data reply such as {"success":"true"}
#   #@ moderate                  the school-data server holds new works as pending
#   #@ check-store               after the script, the store must equal the pack byte for byte
#   #@ env NAME=VALUE            an environment variable of the app (e.g. a fixture module's setting)
# The school-data routes run over a fresh data folder for each script; its request log records
# method, path and form fields (tools/devserver/RequestLog.h).
# Screenshots ("shot NAME.png") land in drive-shots/<script>/ beside the install folder: test
# artefacts, never part of the source tree. The stage is drawn every 15th frame (and for every
# shot), which keeps long lesson runs at seconds of real time.
set -euo pipefail
install=$(realpath -m "$1")
fixtures=$(realpath -m "$2")
script=$(realpath -m "$3")
work=$(mktemp -d /tmp/velunta-drive-run-XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

directive() { sed -n "s/^#@ $1 //p" "$script"; }
module_install=$install
[ "$(directive install)" = "fixtures" ] && module_install=$fixtures
store_mode=$(directive store); store_mode=${store_mode:-empty}
server_mode=$(directive server); server_mode=${server_mode:-up}

# One pack per build, made once even when several scripts start together.
pack="$install/../drive-pack"
(
  flock 9
  "$install/velunta-content" "$pack" >"$work/content.log" 2>&1 || { cat "$work/content.log"; exit 1; }
) 9>"$install/../drive-pack.lock"
content="$pack/struktur/content"

mkdir -p "$work/store/content"
case "$store_mode" in
  empty) ;;
  complete) cp -r "$content/." "$work/store/content/" ;;
  marker) mkdir -p "$work/store/content/image/menu"
          cp "$content/image/menu/bg_menu_clean.png" "$work/store/content/image/menu/" ;;
  complete-except*) cp -r "$content/." "$work/store/content/"
          rm -f "$work/store/content/${store_mode#complete-except }" ;;
  *) echo "run-drive: unknown store mode $store_mode"; exit 2 ;;
esac

args=()
while read -r f; do [ -n "$f" ] && args+=(--fault "$f"); done < <(directive fault)
m=$(directive manifest); [ -n "$m" ] && args+=(--manifest "$m")
while read -r r; do
  [ -n "$r" ] && args+=(--reply "${r%%=*}=$(dirname "$script")/${r#*=}")
done < <(directive reply)
grep -q "^#@ moderate" "$script" && args+=(--moderate)

url=""
if [ "$server_mode" = "up" ]; then
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 20000))
    : >"$work/requests.log"
    "$install/velunta-devserver" --pack "$pack" --data "$work/data" --port "$port" --log "$work/requests.log" \
      "${args[@]}" \
      >"$work/server.log" 2>&1 &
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
  [ -n "$url" ] || { echo "run-drive: the stand-in server did not come up"; cat "$work/server.log"; exit 1; }
else
  # A loopback port with nothing listening: every request is refused at once.
  url="http://127.0.0.1:9"
fi

while read -r e; do [ -n "$e" ] && export "${e?}"; done < <(directive env)
shots="$install/../drive-shots/$(basename "$script" .drive)"
rm -rf "$shots"
mkdir -p "$shots"
(cd "$shots" && "$install/velunta-drive" --install "$module_install" --storage "$work/store" --server "$url" \
  --server-log "$work/requests.log" --draw-every 15 "$script")
if grep -q "^#@ check-store" "$script"; then
  diff -r "$content" "$work/store/content"
  echo "run-drive: the store matches the pack"
fi
