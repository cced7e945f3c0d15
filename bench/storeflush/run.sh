#!/usr/bin/env bash
# What putting the store on the disk before each commit costs a posting in the real shell: sales
# posted by the same page with the flush and without it, in alternating rounds
# (ui/e2e/kill/flushCost.run.ts). Prints milliseconds per posting for each.
#
# Usage: bench/storeflush/run.sh [rounds [sales]]   (default 3 rounds of 100 sales each way)
# VELORANE_BINARY: the shell build to measure (default build/velorane, built first).
set -uo pipefail
# No window is placed or moved here: a bare virtual display will do.
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${VELORANE_BUILD_DIR:-$ROOT/build}"
source "$ROOT/scripts/env.sh"
[ -n "${VELORANE_BINARY:-}" ] || { cmake --build "$BUILD" --target velorane -j"$(nproc)" >/dev/null && export VELORANE_BINARY="$BUILD/velorane"; } || exit 1
cd "$ROOT/ui" || exit 1
mkdir -p "$BUILD/bench-storeflush"
log="$BUILD/bench-storeflush/storeflush.log"
FLUSH_ROUNDS=${1:-3} FLUSH_SALES=${2:-100} npx vitest run --config ../bench/storeflush/vitest.config.mjs >"$log" 2>&1
status=$?
grep -E "^flush cost:|failed" "$log"
exit $status
