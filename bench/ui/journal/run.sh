#!/bin/sh
# Journal benchmark: builds the page with Vite, serves it on 127.0.0.1 and runs it in headless
# chromium with 200,000 entries. Exit status 1 when a period change or a search keystroke on the
# day's list takes 100 ms or more to show its totals and rows (median).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
ui=$(cd "$here/../../../ui" && pwd)
node "$ui/node_modules/vite/bin/vite.js" build --config "$here/vite.config.mjs"
exec node "$here/run.mjs"
