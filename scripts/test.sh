#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"

lumaroq_install
lumaroq_build "$ROOT/build"

export QT_QPA_PLATFORM=offscreen
cd "$ROOT/build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
