#!/usr/bin/env bash
# Runs the end-to-end tests: the real program and small probes of its terminal backend in
# a tmux server of their own, detached, so no terminal needs to be attached.
#   ZENTREL_BINARY       the built zentrel-setup (required)
#   ZENTREL_FRAME_PROBE  the frame probe; by default tests/e2e/frame_probe of the same build
#   ZENTREL_LAYOUT_PROBE the program's own screens; by default tests/e2e/layout_probe there
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
: "${ZENTREL_BINARY:?set ZENTREL_BINARY to the built zentrel-setup}"
build="$(cd "$(dirname "$ZENTREL_BINARY")" && pwd)"
export ZENTREL_BINARY
export ZENTREL_FRAME_PROBE="${ZENTREL_FRAME_PROBE:-$build/tests/e2e/frame_probe}"
export ZENTREL_LAYOUT_PROBE="${ZENTREL_LAYOUT_PROBE:-$build/tests/e2e/layout_probe}"
if ! command -v tmux >/dev/null; then
  echo "end-to-end tests need tmux" >&2
  exit 1
fi
for probe in "$ZENTREL_FRAME_PROBE" "$ZENTREL_LAYOUT_PROBE"; do
  [ -x "$probe" ] || echo "note: $probe is not built; its tests are skipped" >&2
done
# The tests start their own tmux server even when run from inside a tmux session.
unset TMUX

# One line for each test file; the whole output of a file that fails.
logs="$(mktemp -d "${TMPDIR:-/tmp}/zentrel-e2e.XXXXXX")"
trap 'rm -rf "$logs"' EXIT
failed=()
total=0 skipped=0 files=0
shopt -s nullglob
# On a terminal (or when ZENTREL_PROGRESS is set, by ./test on one), the file that runs is
# named until its line comes.
progress=""
[ -t 1 ] || [ -n "${ZENTREL_PROGRESS:-}" ] && progress=1
clear_line=""
[ -n "$progress" ] && clear_line="$(tput el 2>/dev/null || true)"
for test in "$here"/test_*.py "$here"/test_*.sh; do
  name="$(basename "$test")"
  files=$((files + 1))
  log="$logs/$name.log"
  started="$EPOCHREALTIME"
  [ -n "$progress" ] && printf '%s: running...\r' "$name"
  status=0
  case "$test" in
    *.py) python3 "$test" >"$log" 2>&1 || status=$? ;;
    *.sh) bash "$test" >"$log" 2>&1 || status=$? ;;
  esac
  seconds="$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')"
  # unittest ends with "Ran N tests in Xs" and "OK", "OK (skipped=S)" or "FAILED (...)".
  ran="$(sed -n 's/^Ran \([0-9]*\) tests\{0,1\} in .*/\1/p' "$log" | tail -n 1)"
  skips="$(sed -n 's/.*skipped=\([0-9]*\).*/\1/p' "$log" | tail -n 1)"
  total=$((total + ${ran:-0})) skipped=$((skipped + ${skips:-0}))
  [ "${ran:-}" = 1 ] && counted="1 test" || counted="${ran:-?} tests"
  counted+="${skips:+, $skips skipped}"
  if [ "$status" -eq 0 ]; then
    echo "$clear_line$name: passed, $counted in $seconds s"
  else
    failed+=("$name")
    echo "$clear_line$name: FAILED (status $status), $counted in $seconds s; its output:"
    sed 's/^/  | /' "$log"
  fi
done
echo "end-to-end: $total tests in $files files, $skipped skipped, ${#failed[@]} files failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "end-to-end tests failed: ${failed[*]}" >&2
  exit 1
fi
