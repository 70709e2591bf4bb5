#!/usr/bin/env bash
# Installs what is missing, builds against the local stand-in of the service, starts the stand-in and
# then the program's window against it; closing the window ends the stand-in too. The stand-in writes
# the verification codes and reset links it would mail to this terminal.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"

PORT="${LUMAROQ_DEVSERVICE_PORT:-8787}"
BASE_URL="http://127.0.0.1:$PORT"

lumaroq_install
# Only what this command runs: the program, its application library and the stand-in.
lumaroq_build "$ROOT/build-run" -DVEXARIN_BASE_URL="$BASE_URL" -- vexarin_ai_runner app devservice_app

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

service_pid=
cleanup() {
    if [ -n "$service_pid" ]; then
        kill "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT INT TERM

"$ROOT/build-run/devservice/devservice" --port "$PORT" &
service_pid=$!

# The program's arguments (a vexarin-ai: link, for one) are passed on.
"$ROOT/build-run/runner/vexarin_ai" "$@"
