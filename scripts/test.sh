#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"

lumaroq_install
lumaroq_build "$ROOT/build" -DLUMAROQ_SANITIZE=ON

export QT_QPA_PLATFORM=offscreen
# Qt keeps some allocations until exit on purpose; leaks are not what these runs look for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
cd "$ROOT/build"

# The Win32 tests run under wine. Its prefix is made once (wineboot takes some 15-20 s) before the
# tests; its server is ended again so that the tests start their own on their own displays.
if command -v wine >/dev/null && command -v wineserver >/dev/null; then
    export WINEPREFIX="$ROOT/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        started=$(date +%s)
        mkdir -p "$WINEPREFIX"
        if ! { wineboot -i && wineserver -w; } >"$ROOT/build/wineboot.log" 2>&1 </dev/null; then
            echo "Making the wine prefix failed:" >&2
            tail -n 40 "$ROOT/build/wineboot.log" >&2
            df -h "$ROOT/build" >&2
            exit 1
        fi
        echo "Made the wine prefix in $(( $(date +%s) - started )) s"
    fi
    unset WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
fi

ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
