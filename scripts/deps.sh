#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing.
# Usage: scripts/deps.sh run|test
set -euo pipefail
need=(cmake ninja-build g++ pkg-config libncurses-dev)
if [ "${1:-run}" = test ]; then
  need+=(libgtest-dev libgmock-dev libvterm-dev tmux clang libclang-rt-14-dev python3 python3-pyte)
  # The terminfo entries beyond the basic ones (xterm-direct, xterm-16color, ...).
  need+=(ncurses-term)
  # Real terminals for the end-to-end tests: GNU screen, mosh, and xterm and rxvt-unicode
  # on an X server of their own, typed into with xdotool.
  need+=(screen mosh xvfb xterm rxvt-unicode xdotool)
  # The Debian package and its manual page: built, checked and installed into a scratch root.
  need+=(dpkg-dev lintian man-db)
fi
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "zentrel-setup needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]} ..." >&2
export DEBIAN_FRONTEND=noninteractive
log="$(mktemp "${TMPDIR:-/tmp}/zentrel-deps.XXXXXX")"
trap 'rm -f "$log"' EXIT
if ! apt-get -o DPkg::Lock::Timeout=600 install -y -q "${missing[@]}" >"$log" 2>&1 &&
   ! { apt-get update -q && apt-get -o DPkg::Lock::Timeout=600 install -y -q "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "Installing ${missing[*]} failed." >&2
  exit 1
fi
echo "Installed ${missing[*]}." >&2
