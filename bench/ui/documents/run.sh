#!/bin/sh
# Documents benchmark: builds the page with Vite, serves it on 127.0.0.1 and runs it in headless
# chromium. Exit status 1 when building the A4 invoice of a 10-line sale takes 100 ms or more, or
# its thermal ticket 50 ms or more (medians). BENCH_ROUNDS sets the rounds (default 30).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
ui=$(cd "$here/../../../ui" && pwd)
node "$ui/node_modules/vite/bin/vite.js" build --config "$here/vite.config.mjs"
exec node "$here/run.mjs"
