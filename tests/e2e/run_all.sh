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

failed=()
shopt -s nullglob
for test in "$here"/test_*.py "$here"/test_*.sh; do
  echo "== $(basename "$test")"
  case "$test" in
    *.py) python3 "$test" || failed+=("$(basename "$test")") ;;
    *.sh) bash "$test" || failed+=("$(basename "$test")") ;;
  esac
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "end-to-end tests failed: ${failed[*]}" >&2
  exit 1
fi
echo "end-to-end tests passed"
