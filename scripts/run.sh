#!/usr/bin/env bash
# Installs what is missing, builds against the local stand-in of the service and starts it.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"

PORT="${LUMAROQ_DEVSERVICE_PORT:-8787}"
BASE_URL="http://127.0.0.1:$PORT"

lumaroq_install
lumaroq_build "$ROOT/build-run" -DVEXARIN_BASE_URL="$BASE_URL"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

"$ROOT/build-run/devservice/devservice" --port "$PORT" &
pids+=($!)

program="$ROOT/build-run/runner/vexarin_ai"
if [ -x "$program" ]; then
    "$program" &
    pids+=($!)
    wait "${pids[-1]}"
else
    echo "The stand-in service runs at $BASE_URL. The program has no window yet; press Ctrl+C to stop."
    wait "${pids[0]}"
fi
