#!/bin/sh
# Dashboard benchmark: builds the page with Vite, serves it on 127.0.0.1 and runs it in headless
# chromium over a large shop (100,000 sales, 250,000 lines, 100,000 movements, 10,000 debts).
# Exit status 1 when any opening takes 1 s or more or a sale takes 150 ms or more to show (median).
# BENCH_ROUNDS sets the number of openings timed (default 5; twice as many sales).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
ui=$(cd "$here/../../../ui" && pwd)
node "$ui/node_modules/vite/bin/vite.js" build --config "$here/vite.config.mjs"
exec node "$here/run.mjs"
