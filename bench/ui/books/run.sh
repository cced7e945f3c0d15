#!/usr/bin/env bash
# The property run of the books at length: seeded sequences of the shop's own operations on a real
# store (ui/test/books/), every invariant of the books checked after each step, a failing sequence
# shrunk to its shortest form and printed step by step. The test command runs four short seeds.
#
# Usage: bench/ui/books/run.sh [seeds [steps [first seed]]]   (default 20 seeds of 200 steps from seed 1)
# BOOKS_JOBS: how many runs side by side, the seeds split between them (default 1).
# Exit status 1 when any seed breaks the books.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../../.." && pwd)"
seeds=${1:-20}
steps=${2:-200}
first=${3:-1}
jobs=${BOOKS_JOBS:-1}
(( jobs > seeds )) && jobs=$seeds
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
cd "$ROOT/ui" || exit 1

start=$SECONDS
pids=()
share=$(( (seeds + jobs - 1) / jobs ))
for (( job = 0, from = first; from < first + seeds; job++, from += share )); do
  count=$(( first + seeds - from < share ? first + seeds - from : share ))
  BOOKS_FIRST_SEED=$from BOOKS_SEEDS=$count BOOKS_STEPS=$steps BOOKS_REPORT="$logs/$job.report" \
    npx vitest run --config ../bench/ui/books/vitest.config.mjs >"$logs/$job.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

# Each run's summary line and the report of every seed that failed; a run that could not report
# (it did not start, or crashed) shows its whole output.
for (( job = 0; job < ${#pids[@]}; job++ )); do
  if [ -s "$logs/$job.report" ]; then cat "$logs/$job.report"; else cat "$logs/$job.log"; status=1; fi
done
echo "books: $seeds seeds × $steps steps in $(( SECONDS - start )) s on $jobs run(s), $( ((status == 0)) && echo 'all true' || echo 'FAILED')"
exit $status
