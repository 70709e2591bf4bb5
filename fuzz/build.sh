#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer into build-fuzz/ at the repository's root.
# Not part of the main build or of CI; see fuzz/README.md for running them.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"

lumaroq_install
if ! command -v clang++ >/dev/null; then
    lumaroq_as_root apt-get update -qq
    # clang's own package brings the libFuzzer and sanitizer runtimes.
    lumaroq_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang
fi

cmake -S "$ROOT/fuzz" -B "$ROOT/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=
cmake --build "$ROOT/build-fuzz" -j "${LUMAROQ_FUZZ_JOBS:-3}"
echo "Fuzz targets in $ROOT/build-fuzz: markdown_fuzz sse_parser_fuzz text_diff_fuzz"
