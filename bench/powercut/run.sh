#!/usr/bin/env bash
# Simulated power cuts of the shell's store: sales posted in the real shell under strace, the
# order of each sale's log write, sync and acknowledgement checked, then every state of the store
# that a power cut could leave opened in the shell (ui/e2e/kill/powerCut.run.ts). Prints the
# figures; exit status 1 when a sale was told posted before its sync or a state lost one.
#
# Usage: bench/powercut/run.sh [lanes [sales]]   (default 4 lanes, at most 4; 180 sales: some 1,400 cut points
# and, with each unsynced write lost in place as zeros or stale bytes, some 15,000 states in all)
# VELORANE_BINARY: the shell build to measure (default build/velorane, built first).
# POWERCUT_MINUTES: open states for this long at most, in a random order (the figures say how many).
# The trace and the results go to build/bench-powercut/.
set -uo pipefail
# No window is placed or moved here: a bare virtual display will do.
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${VELORANE_BUILD_DIR:-$ROOT/build}"
OUT="$BUILD/bench-powercut"
mkdir -p "$OUT"
source "$ROOT/scripts/env.sh"
command -v strace >/dev/null || { echo "strace is needed: apt-get install strace" >&2; exit 2; }
[ -n "${VELORANE_BINARY:-}" ] || { cmake --build "$BUILD" --target velorane -j"$(nproc)" >/dev/null && export VELORANE_BINARY="$BUILD/velorane"; } || exit 1

lanes=${1:-4} sales=${2:-180}
[ "$lanes" -gt 4 ] && lanes=4
log="$OUT/powercut-${lanes}x${sales}.log"
cd "$ROOT/ui" || exit 1
VELORANE_BUILD_DIR="$BUILD" POWERCUT_LANES=$lanes POWERCUT_SALES=$sales POWERCUT_MINUTES=${POWERCUT_MINUTES:-Infinity} \
  npx vitest run --config ../bench/powercut/vitest.config.mjs >"$log" 2>&1
status=$?
grep -E "^(recorded|order|log writes|cut points|power cuts|repairs|time per open[^:]*):|states opened|failed" "$log" | grep -v "^ *$"
exit $status
