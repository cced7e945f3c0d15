#!/bin/sh
# Backup benchmark: builds the page with Vite, serves it on 127.0.0.1 and runs it in headless chromium.
# Exit status 1 when the export or the restore takes more than 1.5 times raw IndexedDB.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
ui=$(cd "$here/../../../ui" && pwd)
node "$ui/node_modules/vite/bin/vite.js" build --config "$here/vite.config.mjs"
exec node "$here/run.mjs"
