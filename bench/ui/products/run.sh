#!/bin/sh
# Products screen benchmark: builds the page with Vite, serves it on 127.0.0.1 and runs it in
# headless chromium. Exit status 1 when the screen's search answers in 50 ms or more (median).
# BENCH_ROUNDS sets the number of tab switches timed on each side (default 5).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
ui=$(cd "$here/../../../ui" && pwd)
node "$ui/node_modules/vite/bin/vite.js" build --config "$here/vite.config.mjs"
exec node "$here/run.mjs"
