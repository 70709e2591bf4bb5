#!/usr/bin/env bash
# with-session.sh [--xvfb] COMMAND [ARGS...]
# Runs COMMAND inside a private D-Bus session with an unlocked gnome-keyring (the Secret Service),
# its own home and temporary folders, and with --xvfb also a private X server. Everything it starts
# it ends again, by pid. The exit code is COMMAND's.
set -u

if [ "${1:-}" != "--inner" ]; then
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumaroq-session.XXXXXX")
    mkdir -p "$tmp/home" "$tmp/run" "$tmp/tmp"
    chmod 700 "$tmp/run"
    # A temporary folder of its own too: a program starting in a test beside it clears the user's folders there.
    HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp/tmp" dbus-run-session -- "$0" --inner "$@"
    rc=$?
    rm -rf "$tmp"
    exit $rc
fi
shift

xvfb=0
if [ "${1:-}" = "--xvfb" ]; then
    xvfb=1
    shift
fi

pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
}
trap cleanup EXIT

# The keyring daemon stays in the foreground so that its pid is ours to end.
printf 'lumaroq-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
pids+=($!)

has_secrets() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 1 200); do
    has_secrets && break
    sleep 0.02
done

if [ $xvfb = 1 ]; then
    displayfile=$(mktemp "${TMPDIR:-/tmp}/lumaroq-display.XXXXXX")
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 250); do
        [ -s "$displayfile" ] && break
        sleep 0.02
    done
    export DISPLAY=":$(head -n1 "$displayfile")"
    rm -f "$displayfile"
    export QT_QPA_PLATFORM=xcb
fi

"$@"
