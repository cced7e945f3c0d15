#!/bin/sh
# Big backup benchmark: builds the page with Vite, then saves and restores a shop of several years
# in headless chromium and in the real shell (needs the built velorane-testshell and an X display).
# Usage: ./run.sh [browser|shell|both] [reading]; BENCH_YEARS=1,3,5 sets the shops' ages (default 5).
# With "reading": only the file reader beside JSON.parse, without the store.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
node "$root/ui/node_modules/vite/bin/vite.js" build --config "$here/vite.config.mjs"
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
exec node "$here/run.mjs" "$@"
