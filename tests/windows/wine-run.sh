#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix:
#   wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# Without a program it only makes the prefix ready. Making a prefix takes seconds to a minute
# on a busy machine: it is done once, under a lock, so that programs started at the same time
# wait for the one prefix instead of each making its own.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: the test programs need neither, and fetching them would need the network.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Console programs only: Wine stays off any display the test command runs.
unset DISPLAY WAYLAND_DISPLAY

if [ ! -e "$prefix/.velorane-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -e "$prefix/.velorane-ready" ]; then
      wineboot --init >/dev/null 2>&1
      wineserver --wait
      touch "$prefix/.velorane-ready"
    fi
  ) 9>"$prefix.lock"
fi
[ $# -eq 0 ] && exit 0

# A test program always prints before its verdict. Rarely, on a loaded machine, Wine ends one at
# its start with nothing printed and a failure: that start, and only that, is tried again.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  rc=0
  wine "$@" >"$out" 2>&1 || rc=$?
  if [ "$rc" -eq 0 ] || [ -s "$out" ]; then break; fi
  echo "wine-run: Wine ended the program at its start without a word (exit code $rc)" >&2
done
cat "$out"
exit "$rc"
