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
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
