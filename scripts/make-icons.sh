#!/usr/bin/env bash
# Redraws the icon artwork (icon group images, the .ico, the page icon and the
# decoded 16-px window icon). The output is committed; run this only when the
# drawing in shell/tools/make_icons.cpp changes.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build" --target velorane-make-icons
"$ROOT/build/shell/velorane-make-icons" "$ROOT"
