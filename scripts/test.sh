#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test suite: C++ unit and shell
# integration tests (ctest), interface unit and component tests (Vitest), and the
# end-to-end tests in Debian's chromium and in the real shell. Ends with one line
# "total: N passed, M failed".
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/build/test-results"

"$ROOT/scripts/setup.sh" || { echo "total: 0 passed, 1 failed"; exit 1; }
"$ROOT/scripts/build.sh" || { echo "build failed"; echo "total: 0 passed, 1 failed"; exit 1; }
source "$ROOT/scripts/env.sh"
rm -rf "$OUT" && mkdir -p "$OUT"

# One virtual display with a window manager for everything that opens a window:
# window-state checks (maximise, centring, dragging) need the manager.
XVFB_PID="" WM_PID=""
cleanup() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
}
trap cleanup EXIT
if [ -z "${VELORANE_TEST_KEEP_DISPLAY:-}" ]; then
  for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  openbox >"$OUT/openbox.log" 2>&1 &
  WM_PID=$!
  sleep 0.5
fi
export VELORANE_BINARY="$ROOT/build/velorane"
export VELORANE_BUILD_DIR="$ROOT/build"

TOTAL_PASS=0 TOTAL_FAIL=0 STATUS=0
record() { # suite passed failed
  echo "suite $1: $2 passed, $3 failed"
  TOTAL_PASS=$((TOTAL_PASS + $2)); TOTAL_FAIL=$((TOTAL_FAIL + $3))
  [ "$3" -ne 0 ] && STATUS=1
  return 0
}

# C++ unit tests and shell integration tests.
( cd "$ROOT/build" && ctest --output-on-failure -j"$(nproc)" --timeout 300 ) >"$OUT/ctest.log" 2>&1
rc=$?
tail -n 40 "$OUT/ctest.log"
line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$OUT/ctest.log" | tail -1)
if [ -n "$line" ]; then
  failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  all=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  record ctest $((all - failed)) "$failed"
else
  record ctest 0 1
fi
[ $rc -ne 0 ] && STATUS=1

vitest_suite() { # name, extra args...
  local name=$1; shift
  ( cd "$ROOT/ui" && npx vitest run --passWithNoTests "$@" --reporter=default --reporter=json \
      --outputFile.json="$OUT/$name.json" ) >"$OUT/$name.log" 2>&1
  local rc=$?
  tail -n 25 "$OUT/$name.log"
  if [ -f "$OUT/$name.json" ]; then
    read -r p f < <(node -e '
      const r = require(process.argv[1]);
      const failedSuites = (r.testResults || []).filter(t => t.status === "failed" && (t.assertionResults || []).length === 0).length;
      console.log(r.numPassedTests, r.numFailedTests + failedSuites);' "$OUT/$name.json")
    record "$name" "$p" "$f"
  else
    record "$name" 0 1
  fi
  [ $rc -ne 0 ] && STATUS=1
  return 0
}

vitest_suite ui
vitest_suite e2e-browser --config vitest.e2e.config.ts e2e/browser
vitest_suite e2e-shell --config vitest.e2e.config.ts e2e/shell

echo "total: $TOTAL_PASS passed, $TOTAL_FAIL failed"
exit $STATUS
