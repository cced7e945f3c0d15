#!/usr/bin/env bash
# Kills while posting, long runs: sales posted while the engine is killed with SIGKILL at random
# moments and started again on the same profile, in the real shell (Qt WebEngine) and in headless
# Debian chromium. Prints, per run, the kills, the kills after which the store's log ended inside
# a record, and the starts at which the engine had deleted the store. Not part of the test command.
#
# Usage: bench/kill/run.sh [shell-lanes kills-per-lane [browser-lanes kills-per-lane …]]
#   default: the shell 4 × 55, then chromium 8 × 25 and 2 × 100; 0 lanes skips a run.
# VELORANE_BINARY: the shell build to measure (default build/velorane, built first).
# SHELL_KILL_MINUTES: the shell run kills no more after this many minutes (its figures count what it did).
# Full logs go to build/bench-kill/.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${VELORANE_BUILD_DIR:-$ROOT/build}"
OUT="$BUILD/bench-kill"
mkdir -p "$OUT"
source "$ROOT/scripts/env.sh"
if [ -z "${VELORANE_BINARY:-}" ]; then
  cmake --build "$BUILD" --target velorane -j"$(nproc)" >/dev/null || exit 1
  export VELORANE_BINARY="$BUILD/velorane"
fi

source "$ROOT/bench/virtualDisplay.sh"

shell_lanes=${1:-4} shell_kills=${2:-55}
shift $(( $# >= 2 ? 2 : $# ))
browser_runs=("$@")
[ ${#browser_runs[@]} -eq 0 ] && browser_runs=(8 25 2 100)

summary() { grep -E "kills: [0-9]+|posted sales missing|store kept in|deleted the store|discarded its database|ends inside a record|damaged before its end|cut the unfinished record" "$1"; }

status=0
cd "$ROOT/ui" || exit 1
if [ "$shell_lanes" -gt 0 ]; then
  log="$OUT/shell-$(basename "$VELORANE_BINARY")-${shell_lanes}x${shell_kills}.log"
  echo "== shell ($VELORANE_BINARY): $shell_lanes lanes × $shell_kills kills"
  SHELL_KILL_LANES=$shell_lanes SHELL_KILL_PER_LANE=$shell_kills \
    npx vitest run --config vitest.e2e.config.ts e2e/shell/salesKill.e2e.ts -t "kills of the shell" >"$log" 2>&1 || status=1
  summary "$log"
fi
for ((i = 0; i + 1 < ${#browser_runs[@]}; i += 2)); do
  lanes=${browser_runs[i]} kills=${browser_runs[i + 1]}
  [ "$lanes" -gt 0 ] || continue
  log="$OUT/browser-${lanes}x${kills}.log"
  echo "== chromium ($(chromium --version 2>/dev/null)): $lanes lanes × $kills kills"
  KILL_LANES=$lanes KILL_PER_LANE=$kills \
    npx vitest run --config vitest.e2e.config.ts e2e/browser/salesKill.e2e.ts >"$log" 2>&1 || status=1
  summary "$log"
done
exit $status
