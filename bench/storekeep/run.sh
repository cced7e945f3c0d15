#!/usr/bin/env bash
# What a start costs on the five-year shop's record store before the engine opens it (the log
# repair, the copy of the store kept at each start, its confirmation), and what that copy costs
# the disk. Runs on a copy of the shell's prepared five-year profile (bench/ui/shop/run.sh makes
# it, once a day), or on the profile folder given.
#
# Usage: bench/storekeep/run.sh [profile folder]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${VELORANE_BUILD_DIR:-$ROOT/build}"
cmake --build "$BUILD" --target velorane-store-keep-bench -j"$(nproc)" >/dev/null
profile="${1:-}"
if [ -z "$profile" ]; then
  profile=$(ls -d "$ROOT"/bench/ui/shop/.cache/shell-*/profile/.local/share/com.tarkelo.velorane/EBWebView 2>/dev/null | tail -1)
  [ -n "$profile" ] || { echo "no prepared five-year profile: run bench/ui/shop/run.sh start first" >&2; exit 2; }
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$profile" "$work/EBWebView"
"$BUILD/bench/velorane-store-keep-bench" "$work/EBWebView"
