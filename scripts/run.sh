#!/usr/bin/env bash
# Installs what is missing, builds against the local stand-in of the service, starts the stand-in and
# then the program's window against it; closing the window ends the stand-in too. The stand-in writes
# the verification codes and reset links it would mail to this terminal.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"

PORT="${LUMAROQ_DEVSERVICE_PORT:-8787}"
BASE_URL="http://127.0.0.1:$PORT"

# A Secret Service that answers on this session's bus (activating it when it is only activatable).
has_secret_service() {
    command -v dbus-send >/dev/null || return 1
    # Without a bus of the session's own, dbus-send would start one of its own for the X display.
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ] || return 1
    timeout 10 dbus-send --session --print-reply --reply-timeout=5000 --dest=org.freedesktop.secrets \
        /org/freedesktop/secrets org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1
}

# A speech daemon that the program's speech engine reaches: its socket in this session, with a
# daemon of this user behind it.
has_speech_daemon() {
    [ -S "${XDG_RUNTIME_DIR:-$HOME/.cache}/speech-dispatcher/speechd.sock" ] || return 1
    pgrep -u "$(id -u)" -f "(^|/)speech-dispatcher( |$)" >/dev/null 2>&1
}

launch() {
    service_pid=
    speech_pid=
    cleanup() {
        local pid
        for pid in "$service_pid" "$speech_pid"; do
            [ -n "$pid" ] || continue
            kill "$pid" 2>/dev/null || true
            # A speech daemon stuck on its audio output may not end by itself.
            for _ in $(seq 1 30); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        done
    }
    trap cleanup EXIT INT TERM

    # The stand-in takes its port alone. The program starts only once it listens: against another
    # stand-in on the port, the program would be answered from that one's accounts.
    local service_out first=
    exec {service_out}< <(exec "$ROOT/build-run/devservice/devservice" --port "$PORT" 2>&1)
    service_pid=$!
    IFS= read -r -u "$service_out" first || true
    if [[ "$first" != "devservice: listening on "* ]]; then
        { [ -z "$first" ] || echo "$first"; cat <&"$service_out"; } >&2
        wait "$service_pid" 2>/dev/null || true
        service_pid=
        if [[ "$first" == *" is in use" ]]; then
            echo "run.sh: port $PORT is in use (another stand-in?); stopping. LUMAROQ_DEVSERVICE_PORT chooses another." >&2
        else
            echo "run.sh: the stand-in service did not start; stopping." >&2
        fi
        exit 1
    fi
    echo "$first"
    # The rest of its log goes on to this terminal.
    cat <&"$service_out" &
    exec {service_out}<&-

    # Read aloud speaks through the speech daemon: where none runs, one runs for the program, in the
    # foreground so that its pid is ours to end, and without ending itself while no one speaks.
    if command -v speech-dispatcher >/dev/null && ! has_speech_daemon; then
        speech-dispatcher --run-single --timeout 0 >/dev/null 2>&1 &
        speech_pid=$!
    fi

    # The program's arguments (a vexarin-ai: link, for one) are passed on.
    "$ROOT/build-run/runner/vexarin_ai" "$@"
}

if [ "${LUMAROQ_RUN_LAUNCH:-}" = 1 ]; then
    launch "$@"
    exit
fi

lumaroq_install
# Only what this command runs: the program, its application library and the stand-in, optimised
# with debug information (the test command keeps its sanitized build of its own).
lumaroq_build "$ROOT/build-run" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXARIN_BASE_URL="$BASE_URL" \
    -- vexarin_ai_runner app devservice_app

# The program is the handler of its own links for this user: xdg-open (a browser returning from an
# authorisation, a reset link in a mail) starts it or hands the link to the running instance.
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
cp "$ROOT/build-run/runner/vexarin-ai.desktop" "$applications/vexarin-ai.desktop"
if command -v xdg-mime >/dev/null; then
    xdg-mime default vexarin-ai.desktop x-scheme-handler/vexarin-ai || true
fi
if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$applications" || true
fi

if has_secret_service; then
    launch "$@"
else
    # The program keeps the sign-in only in a keyring, never in the clear: where this session has
    # none, it runs inside a private session bus with a keyring of its own, gone when it ends.
    echo "No keyring answers on this session's bus: running inside a private session with a keyring of its own."
    # The private session has a home of its own; the X display's authority stays the user's.
    if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
        export XAUTHORITY="$HOME/.Xauthority"
    fi
    LUMAROQ_RUN_LAUNCH=1 exec "$ROOT/scripts/with-session.sh" "$ROOT/scripts/run.sh" "$@"
fi
