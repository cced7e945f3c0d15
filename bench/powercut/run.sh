#!/usr/bin/env bash
# Simulated power cuts of the shell's store: sales posted in the real shell under strace, the
# order of each sale's log write, sync and acknowledgement checked, then every state of the store
# that a power cut could leave opened in the shell (ui/e2e/kill/powerCut.run.ts). Prints the
# figures; exit status 1 when a sale was told posted before its sync or a state lost one.
#
# Usage: bench/powercut/run.sh [lanes [sales]]   (default 4 lanes, at most 4; 600 sales)
# VELORANE_BINARY: the shell build to measure (default build/velorane, built first).
# The trace and the results go to build/bench-powercut/.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${VELORANE_BUILD_DIR:-$ROOT/build}"
OUT="$BUILD/bench-powercut"
mkdir -p "$OUT"
source "$ROOT/scripts/env.sh"
command -v strace >/dev/null || { echo "strace is needed: apt-get install strace" >&2; exit 2; }
if [ -z "${VELORANE_BINARY:-}" ]; then
  cmake --build "$BUILD" --target velorane -j"$(nproc)" >/dev/null || exit 1
  export VELORANE_BINARY="$BUILD/velorane"
fi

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

lanes=${1:-4} sales=${2:-600}
[ "$lanes" -gt 4 ] && lanes=4
log="$OUT/powercut-${lanes}x${sales}.log"
cd "$ROOT/ui" || exit 1
VELORANE_BUILD_DIR="$BUILD" POWERCUT_LANES=$lanes POWERCUT_SALES=$sales \
  npx vitest run --config ../bench/powercut/vitest.config.mjs >"$log" 2>&1
status=$?
grep -E "^(recorded|order|cut points|power cuts):|states opened|failed" "$log" | grep -v "^ *$"
exit $status
