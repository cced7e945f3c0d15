#!/usr/bin/env bash
# Sets up what is missing, builds and starts VELORANE (under Xvfb when there is no display).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
source "$ROOT/scripts/env.sh"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$ROOT/build/velorane"
fi
exec "$ROOT/build/velorane"
