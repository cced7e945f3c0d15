#!/bin/sh
# The five-year shop benchmark, in the program's own engine (the shell's web view) and in
# headless chromium. Rebuilds the program with the present interface and the in-page side, starts a virtual display when
# none is set, prepares the five-year database once a day per engine (minutes), then prints both
# engines' versions and a table of figures, targets and ratios against bare passes.
# Exit status 1 when the shop's engine misses a target.
#   BENCH_ENGINES=shell,headless  BENCH_SCREENS=products,accounting  BENCH_SCALE=1  BENCH_SEED=20261216
# `run.sh start`: the start alone, on the store as filled, after days of use and after a hard
# stop, against a bare Qt WebEngine view opening the same store (START_ROUNDS=3 START_DAYS=5).
# `run.sh soak`: the soak run instead, 10,000 sales through the quick sale in the shell
# (SOAK_SALES=10000); exit status 1 when memory grows by 50 MB or the last sales slow down.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
ui="$root/ui"
[ -f "$root/build/CMakeCache.txt" ] || { echo "configure and build the program first: scripts/build.sh" >&2; exit 2; }
if [ -z "${BENCH_SKIP_BUILD:-}" ]; then
  # The shell embeds the built interface: both executables are rebuilt with the present ui/.
  cmake --build "$root/build" --target velorane velorane-testshell velorane-bare-view -j"$(nproc)" >/dev/null
  node "$ui/node_modules/vite/bin/vite.js" build --config "$here/vite.config.mjs" --logLevel warn
fi
. "$root/scripts/env.sh"
. "$root/bench/virtualDisplay.sh"
case "${1:-}" in
  soak) node "$here/soak.mjs" ;;
  start) node "$here/start.mjs" ;;
  *) node "$here/run.mjs" ;;
esac
