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
XVFB_PID="" WM_PID=""
cleanup() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  return 0
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 150 199); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  WM_PID=$!
  sleep 0.5
fi
export VELORANE_BINARY="$BUILD/velorane" VELORANE_BUILD_DIR="$BUILD"
node "$ROOT/bench/cold_start.mjs" "${1:-7}"

echo "== large file reads"
node "$ROOT/bench/read_answer.mjs"
exit $status
