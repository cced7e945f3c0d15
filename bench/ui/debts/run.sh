#!/bin/sh
# Debts benchmark: builds the page with Vite, serves it on 127.0.0.1 and runs it in headless
# chromium with 10,000 debts over 400 contacts. Exit status 1 when a new debt or a settlement
# takes 100 ms or more (median) to show on the debts screen and in the banners.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
ui=$(cd "$here/../../../ui" && pwd)
node "$ui/node_modules/vite/bin/vite.js" build --config "$here/vite.config.mjs"
exec node "$here/run.mjs"
