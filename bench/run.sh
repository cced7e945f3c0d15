#!/usr/bin/env bash
# Runs the shell benchmarks: asset serving against a raw Brotli decode of the same streams,
# the cold start against a bare Qt WebEngine view, and the largest file reads the page
# takes (time and memory of host and page). Not part of the test command.
# Needs a build (scripts/build.sh); starts its own Xvfb + openbox when there is no display.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELORANE_BUILD_DIR:-$ROOT/build}"
source "$ROOT/scripts/env.sh"
cmake --build "$BUILD" --target velorane velorane_asset_bench velorane-bare-view -j"$(nproc)" >/dev/null

echo "== asset serving"
status=0
"$BUILD/bench/velorane_asset_bench" || status=1

echo "== cold start"
source "$ROOT/bench/virtualDisplay.sh"
export VELORANE_BINARY="$BUILD/velorane" VELORANE_BUILD_DIR="$BUILD"
node "$ROOT/bench/cold_start.mjs" "${1:-7}"

echo "== large file reads"
node "$ROOT/bench/read_answer.mjs"
exit $status
