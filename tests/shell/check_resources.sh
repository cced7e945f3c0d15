#!/usr/bin/env bash
# Compiles shell/resources/velorane.rc with the MinGW resource compiler, as a .res
# and as a COFF object (what a Windows link takes), and checks what it holds.
# Exit 77 (skipped) when the compiler is not installed.
set -euo pipefail
RC_DIR="$1"
OUT="$2"
WINDRES="$(command -v x86_64-w64-mingw32-windres || true)"
if [ -z "$WINDRES" ]; then
  echo "x86_64-w64-mingw32-windres not installed: skipped"
  exit 77
fi
mkdir -p "$OUT"
# The .rc needs no SDK header, so the host's preprocessor serves.
"$WINDRES" --preprocessor=cpp -I "$RC_DIR" "$RC_DIR/velorane.rc" -O res -o "$OUT/velorane.res"
"$WINDRES" --preprocessor=cpp -I "$RC_DIR" "$RC_DIR/velorane.rc" -O coff -o "$OUT/velorane_rc.o"
test -s "$OUT/velorane_rc.o"
node "$(dirname "$0")/check_resources.mjs" "$OUT/velorane.res"
