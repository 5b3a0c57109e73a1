#!/usr/bin/env bash
# run-drive.sh INSTALL_DIR FIXTURE_INSTALL_DIR SCRIPT
# Runs one driver script headless against the stand-in content server. Lines "#@ NAME VALUE" at
# the top of the script set up the run:
#   #@ install app|fixtures      module folder: the app's own (default) or the shell test fixtures
#   #@ store empty|complete|marker|complete-except PATH|only PATH...
#                                content store before the start (default empty; marker = only the
#                                main menu background; only = just these files or folders of the
#                                pack, e.g. the menus a module is opened from and nothing of its own)
#   #@ server up|down            the stand-in server serves the pack (default) or nothing listens;
#                                the steps "server down" and "server up" stop and start it mid-run
#   #@ fault PATH=MODE           a fault of the stand-in server (velunta-devserver lists the modes)
#   #@ manifest VARIANT          a broken manifest variant of the stand-in server
#   #@ reply PATH=FILE           the stand-in server answers PATH with FILE's bytes (FILE beside the
#                                script), e.g. a school-data reply such as {"success":"true"}
#   #@ moderate                  the school-data server holds new works as pending
#   #@ damage PATH KIND          damages the store at PATH before the start: folder (a folder there),
#                                fifo, zero-link (a link to /dev/zero), outside-link (a link to a
#                                picture outside the store), outside-folder-link (a link to a folder
#                                outside the store), huge-png (a PNG claiming 65535 x 65535 pixels),
#                                empty (a file of no bytes), picture (a menu picture under that name);
#                                after the run, nothing outside the store may have changed
#   #@ check-store               after the script, the store must equal the pack byte for byte
#   #@ check-file PATH           after the script, the store holds PATH as the pack has it
#   #@ check-no-file PATH        after the script, nothing at all is at PATH in the store
#   #@ env NAME=VALUE            an environment variable of the app (e.g. a fixture module's setting)
#   #@ cover NAME W H [BYTES]    a stand-in cover picture of W x H pixels (padded to BYTES) in the run's
#                                folder of files to pick, which `pick-file NAME` picks from
#   #@ works N                   N works, each with its cover, sent to the school-data server before
#                                the app starts (the request log then starts empty)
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
supervisor_pid=""
cleanup() {
  if [ -n "$supervisor_pid" ]; then kill "$supervisor_pid" 2>/dev/null || true; wait "$supervisor_pid" 2>/dev/null || true; fi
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
  only\ *) for path in ${store_mode#only }; do
            mkdir -p "$(dirname "$work/store/content/$path")"
            cp -r "$content/$path" "$work/store/content/$path"
          done ;;
  *) echo "run-drive: unknown store mode $store_mode"; exit 2 ;;
esac

# Damage, with whatever a link points at kept outside the store in $work/outside.
mkdir -p "$work/outside/folder"
cp "$content/image/menu/bg_menu_clean.png" "$work/outside/picture.png"
outside_before=$(cd "$work/outside" && find . | sort && cat picture.png | md5sum)
while read -r path kind; do
  [ -n "$path" ] || continue
  at="$work/store/content/$path"
  mkdir -p "$(dirname "$at")"
  rm -rf "$at"
  case "$kind" in
    folder) mkdir -p "$at/inner" ;;
    fifo) mkfifo "$at" ;;
    zero-link) ln -s /dev/zero "$at" ;;
    outside-link) ln -s "$work/outside/picture.png" "$at" ;;
    outside-folder-link) ln -s "$work/outside/folder" "$at" ;;
    empty) : >"$at" ;;
    picture) cp "$content/image/menu/bg_menu_clean.png" "$at" ;;
    huge-png) printf '\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\xff\xff\x00\x00\xff\xff\x08\x06\x00\x00\x00\xb6\x05\xd9\x50\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\x60\x18\xe1\x00\x00\x01\x01\x00\x01\x19\xb4\xf6\xb8\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82' >"$at" ;;
    *) echo "run-drive: unknown damage $kind"; exit 2 ;;
  esac
done < <(directive damage)

args=()
while read -r f; do [ -n "$f" ] && args+=(--fault "$f"); done < <(directive fault)
m=$(directive manifest); [ -n "$m" ] && args+=(--manifest "$m")
while read -r r; do
  [ -n "$r" ] && args+=(--reply "${r%%=*}=$(dirname "$script")/${r#*=}")
done < <(directive reply)
grep -q "^#@ moderate" "$script" && args+=(--moderate)

# Starts the stand-in server on port $1 and waits until it serves; sets server_pid.
start_server() {
  local before
  before=$(wc -l <"$work/server.log")
  "$install/velunta-devserver" --pack "$pack" --data "$work/data" --port "$1" --log "$work/requests.log" \
    "${args[@]}" \
    >>"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    if tail -n +$((before + 1)) "$work/server.log" | grep -q "serving"; then return 0; fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  return 1
}
# Stops the server at once, as a crash or a pulled cable would (its kept-alive connections break
# too), and waits until it has let go of its port (also when another shell started it and only
# that one can reap it: a zombie holds no socket). What it stored is committed already.
stop_server() {
  if [ -n "$server_pid" ]; then
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    for _ in $(seq 250); do
      [ -e "/proc/$server_pid" ] || break
      grep -q '^[0-9]* ([^)]*) Z' "/proc/$server_pid/stat" 2>/dev/null && break
      sleep 0.02
    done
  fi
  server_pid=""
}

url=""
: >"$work/requests.log"
: >"$work/server.log"
if [ "$server_mode" = "up" ]; then
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 20000))
    if start_server "$port"; then url="http://127.0.0.1:$port"; break; fi
  done
  [ -n "$url" ] || { echo "run-drive: the stand-in server did not come up"; cat "$work/server.log"; exit 1; }
elif grep -q "^server " "$script"; then
  # Down for now, on a port the script's "server up" step starts it on.
  port=$((20000 + RANDOM % 20000))
  url="http://127.0.0.1:$port"
else
  # A loopback port with nothing listening: every request is refused at once.
  url="http://127.0.0.1:9"
fi

# Files to pick, and works already sent.
mkdir -p "$work/files"
while read -r name w h bytes; do
  [ -n "$name" ] || continue
  "$install/velunta-content" --cover "$work/files/$name" "$w" "$h" ${bytes:+"$bytes"}
done < <(directive cover)
works=$(directive works)
if [ -n "$works" ]; then
  [ "$server_mode" = "up" ] || { echo "run-drive: works need the server up"; exit 2; }
  for k in $(seq "$works"); do
    "$install/velunta-content" --cover "$work/seed-$k.png" 400 300
    reply=$(curl -s -F "file=@$work/seed-$k.png;filename=sampul-$k.png" -F "filename=sampul-$k.png" \
      "$url/server_api/lho/upload_cover.php")
    cover=$(sed -n 's/.*"filename":"\([^"]*\)".*/\1/p' <<<"$reply")
    [ -n "$cover" ] || { echo "run-drive: seeding cover $k failed: $reply"; exit 1; }
    curl -s -o /dev/null --data-urlencode "user=Siswa $k" --data-urlencode "nama_sekolah=SMA Negeri $k" \
      --data-urlencode "nama_kelompok=Kelompok $k" --data-urlencode "nama_anggota=Anggota kelompok $k" \
      --data-urlencode "judul_cerita=Karya Contoh $k" \
      --data-urlencode "isi_cerita=Teks laporan hasil observasi contoh nomor $k." \
      --data-urlencode "cover_url=$cover" "$url/server_api/lho/save_lho.php"
  done
  : >"$work/requests.log"
fi

# The script's "server down" and "server up" steps: the driver writes the wanted state into
# control/want, and this loop stops or starts the server on the same port with the same data and
# log, then writes control/state.
control="$work/control"
mkdir -p "$control"
supervisor_pid=""
if grep -q "^server " "$script"; then
  state=$([ -n "$server_pid" ] && echo up || echo down)
  echo "$state" >"$control/state"
  (
    trap 'stop_server; exit 0' TERM
    while :; do
      want=$(cat "$control/want" 2>/dev/null || echo "$state")
      if [ "$want" != "$state" ]; then
        if [ "$want" = down ]; then stop_server; state=down
        elif start_server "$port"; then state=up
        else state=failed; fi
        echo "$state" >"$control/state.new" && mv "$control/state.new" "$control/state"
      fi
      sleep 0.02
    done
  ) &
  supervisor_pid=$!
  # The loop owns the server from here on (and this shell says nothing when it is killed).
  [ -n "$server_pid" ] && disown "$server_pid" 2>/dev/null || true
  server_pid=""
fi

while read -r e; do [ -n "$e" ] && export "${e?}"; done < <(directive env)
shots="$install/../drive-shots/$(basename "$script" .drive)"
rm -rf "$shots"
mkdir -p "$shots"
(cd "$shots" && "$install/velunta-drive" --install "$module_install" --storage "$work/store" --server "$url" \
  --server-log "$work/requests.log" --server-control "$control" --files "$work/files" --draw-every 15 "$script")
if grep -q "^#@ check-store" "$script"; then
  diff -r "$content" "$work/store/content"
  echo "run-drive: the store matches the pack"
fi
while read -r path; do
  [ -n "$path" ] || continue
  cmp "$content/$path" "$work/store/content/$path"
  echo "run-drive: the store holds $path whole"
done < <(directive check-file)
while read -r path; do
  [ -n "$path" ] || continue
  if [ -e "$work/store/content/$path" ] || [ -L "$work/store/content/$path" ]; then
    echo "run-drive: the store should hold nothing at $path:"; ls -la "$work/store/content/$path"; exit 1
  fi
  echo "run-drive: nothing at $path"
done < <(directive check-no-file)
outside_after=$(cd "$work/outside" && find . | sort && cat picture.png | md5sum)
if [ "$outside_before" != "$outside_after" ]; then
  echo "run-drive: the app changed files outside the store:"; (cd "$work/outside" && find . -ls); exit 1
fi
