#!/bin/bash
# Runs veltrip-bench-shelf-follow on a desktop of its own: Xvfb, openbox, a session bus that starts
# GNOME Files, and a temporary home; all of it ends with the run. See bench/README.md.
set -euo pipefail
bench=${1:?usage: shelf-follow.sh PATH/TO/veltrip-bench-shelf-follow}
work=$(mktemp -d)
server=""
manager=""
finish() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

# Every program started below keeps its settings, caches and logs (openbox's among them) in this home.
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

mkfifo "$work/ready"
exec {ready}<>"$work/ready"
Xvfb -displayfd "$ready" -nolisten tcp -screen 0 1920x1080x24 >"$work/xvfb.log" 2>&1 &
server=$!
read -r -t 20 number <&"$ready"
export DISPLAY=":$number"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
manager=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
    sleep 0.1
done

# GNOME Files keeps its settings in memory and talks to no accessibility bus.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
# The bus and the services it starts write to the log; only the bench speaks on the terminal.
dbus-run-session -- sh -c 'exec "$0" 1>&3 2>&4' "$bench" 3>&1 4>&2 >"$work/session.log" 2>&1
