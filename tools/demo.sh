#!/usr/bin/env bash
# Opens the program on the demo store, the way a store's clerk would see it start.
# Called by ./run demo as: tools/demo.sh <root> [--fresh | --shot FILE] [program arguments...]
#
#   <root>/demo-store/          the store drive, mapped as drive C: (built once and kept;
#                               --fresh builds it again, and forgets the demo's settings)
#   <root>/demo-store/.demo/drives.conf    the drive map (TORNBELLE_DRIVES): "C: <root>/demo-store"
#   <root>/demo-store/.demo/settings.ini   the program's settings (TORNBELLE_SETTINGS)
#   <root>/demo-store/QDQD/COMPANION.LOG   what the companion program did, one line per run
#
# The store is laid out by the demo-store builder of the build (TORNBELLE_BUILD, default <root>/build):
# 320 price lists in every state, 36 catalogues, bulletins, and a parts file of 50,000 parts.
#
# The demo's transfer server: for each run the builder lays out the server's folder for the store (a
# price list for every list, every catalogue, the index archive, both program updates, newer versions
# and UPDATE.EXE), update-signer makes a fresh key pair (never kept), and transfer-server serves the
# folder on 127.0.0.1 on a free port, signing UPDATE.EXE with the fresh secret key. The settings get
# IP, Port and UpdateKey (the fresh public key); the server is stopped when the demo ends.
# Without a display, a virtual one (Xvfb :99) is started for the run and stopped after it.
#
# --shot FILE saves a picture of the main window to FILE (PNG) and ends: the program starts on a
# virtual display of its own, over a fresh demo store whose price-list table is already converted
# (so no question waits), takes the picture once its window is shown (TORNBELLE_SHOT) and quits.
# It gives up after 60 seconds with a message saying what it waited on.
set -euo pipefail

root=$(cd "$1" && pwd); shift
build=${TORNBELLE_BUILD:-$root/build}
store=$root/demo-store
config=$store/.demo

fresh=0
shot=
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --fresh) fresh=1 ;;
        --shot)
            [ $# -ge 2 ] || { echo "demo: --shot takes the file to save the picture to" >&2; exit 2; }
            shot=$2; shift ;;
        --shot=*) shot=${1#--shot=} ;;
        *) args+=("$1") ;;
    esac
    shift
done
if [ -n "$shot" ]; then
    case "$shot" in
        /*) ;;
        *) shot=${DEMO_CALLER_DIR:-$PWD}/$shot ;;
    esac
fi

builder=$build/tools/demo-store/demo-store
app=$build/src/app/tornbelle
companion_name=$(sed -n 's/^0\t"\([^"]*\)".*/\1/p' "$root/resources/hidden-strings.txt")
companion=$build/tools/$companion_name
server=$build/tools/transfer-server/transfer-server
signer=$build/tools/update-signer/update-signer
for f in "$builder" "$app" "$companion" "$server" "$signer"; do
    [ -x "$f" ] || { echo "demo: $f is not built (./run demo builds it)" >&2; exit 1; }
done


# start_server <store> <work folder>: lays out the server's folder, makes a key pair and starts the
# server; sets server_pid, server_port and update_key.
server_pid=
start_server() {
    local for_store=$1 work=$2
    "$builder" "$for_store" --server "$work/served" >/dev/null
    "$signer" keygen "$work/keys" >/dev/null
    update_key=$(tr -d ' \n' < "$work/keys/update.pub")
    "$server" --root "$work/served" --port 0 --sign-key "$work/keys/update.key" \
        --transcript "$work/transcript.txt" > "$work/server.out" 2> "$work/server.err" &
    server_pid=$!
    server_port=
    for _ in $(seq 100); do
        server_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.out" 2>/dev/null)
        [ -n "$server_port" ] && break
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$server_port" ] || { echo "demo: the transfer server did not start: $(cat "$work/server.err")" >&2; exit 1; }
    # The secret key is needed no more once the server has read it.
    rm -f "$work/keys/update.key"
}

# set_settings <settings file>: points the program at the demo's server and its key.
set_settings() {
    python3 - "$1" "$server_port" "$update_key" <<'PY'
import os, sys
path, port, key = sys.argv[1], sys.argv[2], sys.argv[3]
section = "[software\\ferrowick]"
wanted = {"IP": "127.0.0.1", "Port": port, "UpdateKey": key}
lines = open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else []
out, inside, seen, found = [], False, set(), False
def rest():
    return ["%s=%s" % (n, v) for n, v in wanted.items() if n not in seen]
for line in lines:
    if line.startswith("["):
        if inside:
            out += rest(); seen.update(wanted)
        inside = line.strip().lower() == section
        found = found or inside
    elif inside and "=" in line and line.split("=", 1)[0] in wanted:
        name = line.split("=", 1)[0]
        line = "%s=%s" % (name, wanted[name]); seen.add(name)
    out.append(line)
if inside:
    out += rest()
elif not found:
    out += ["[Software\\Ferrowick]"] + rest()
tmp = path + ".tmp"
with open(tmp, "w", encoding="utf-8") as f:
    f.write("\n".join(out) + "\n")
os.replace(tmp, path)
PY
}

if [ -n "$shot" ]; then
    command -v Xvfb >/dev/null || { echo "demo: --shot needs Xvfb (apt-get install xvfb)" >&2; exit 1; }
    work=$(mktemp -d)
    xvfb_pid=
    trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
    trap 'exit 130' INT TERM HUP
    display=
    for n in $(seq 100 199); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
    done
    [ -n "$display" ] || { echo "demo: no free display number for Xvfb" >&2; exit 1; }
    "$builder" "$work/store" --converted >/dev/null
    cp "$companion" "$work/store/PRG/$companion_name"
    mkdir -p "$work/store/.demo"
    printf 'C: %s\n' "$work/store" > "$work/store/.demo/drives.conf"
    start_server "$work/store" "$work"
    set_settings "$work/store/.demo/settings.ini"
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
    [ -e "/tmp/.X11-unix/X$display" ] || { echo "demo: the virtual display :$display did not start" >&2; exit 1; }
    echo "demo: taking a picture of the main window on the virtual display :$display"
    status=0
    (
        cd "$work/store"
        unset TORNBELLE_COMPANION_LOG
        export DISPLAY=":$display" QT_QPA_PLATFORM=xcb TORNBELLE_SHOT="$shot"
        export TORNBELLE_DRIVES="$work/store/.demo/drives.conf" TORNBELLE_SETTINGS="$work/store/.demo/settings.ini"
        # The program gives up by itself after 60 s; this bounds a program that hangs before that.
        exec timeout 90 "$app" "${args[@]}"
    ) || status=$?
    if [ $status -ne 0 ] || [ ! -s "$shot" ]; then
        [ $status -eq 124 ] && echo "demo: the program neither showed its window nor ended within 90 s" >&2
        echo "demo: no picture taken (the program ended with status $status)" >&2
        exit 1
    fi
    echo "demo: saved $shot"
    exit 0
fi

if [ $fresh -eq 1 ]; then
    rm -rf "$store" "$store.tmp"
fi
if [ ! -d "$store" ]; then
    echo "demo: laying out the demo store in $store"
    rm -rf "$store.tmp"
    "$builder" "$store.tmp"
    mv "$store.tmp" "$store"
fi

# The store keeps the companion program of this build: its master copy in PRG is refreshed, and a
# stale working copy in QDQD is removed, so the program copies the master there at start-up.
if ! cmp -s "$companion" "$store/PRG/$companion_name"; then
    cp "$companion" "$store/PRG/$companion_name"
fi
if [ -e "$store/QDQD/$companion_name" ] && ! cmp -s "$companion" "$store/QDQD/$companion_name"; then
    rm -f "$store/QDQD/$companion_name"
fi

mkdir -p "$config"
printf '# Drive map of the demo store\nC: %s\n' "$store" > "$config/drives.conf"
export TORNBELLE_DRIVES=$config/drives.conf
export TORNBELLE_SETTINGS=$config/settings.ini
unset TORNBELLE_COMPANION_LOG

serving=$(mktemp -d)
xvfb_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$serving"' EXIT
trap 'exit 130' INT TERM HUP
start_server "$store" "$serving"
set_settings "$config/settings.ini"
echo "demo: the transfer server listens on 127.0.0.1:$server_port (its transcript: $serving/transcript.txt)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    if [ -e /tmp/.X99-lock ] && kill -0 "$(tr -d ' ' < /tmp/.X99-lock)" 2>/dev/null; then
        echo "demo: no display; using the virtual display :99 that is already running"
    else
        command -v Xvfb >/dev/null || { echo "demo: no display and no Xvfb (apt-get install xvfb)" >&2; exit 1; }
        echo "demo: no display; starting a virtual one (Xvfb :99)"
        Xvfb :99 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            [ -e /tmp/.X11-unix/X99 ] && break
            sleep 0.1
        done
    fi
    export DISPLAY=:99
fi

echo "demo: drive C: is $store; settings in $TORNBELLE_SETTINGS"
cd "$store"
status=0
"$app" "${args[@]}" || status=$?
exit $status
