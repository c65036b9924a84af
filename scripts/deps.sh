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
  # on an X server of their own, typed into with xdotool, their windows read with xwd.
  need+=(screen mosh xvfb xterm rxvt-unicode xdotool x11-apps)
  # The Debian package and its manual page: built, checked and installed into a scratch root.
  need+=(dpkg-dev lintian man-db file)
  # The packages and unit tests for arm64 and armhf: Debian's cross compilers, the target's
  # libraries by multiarch, and qemu-user to run what they build.
  need+=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user)
  for arch in arm64 armhf; do
    need+=("libncurses-dev:$arch" "libstdc++6:$arch" "libgtest-dev:$arch" "libgmock-dev:$arch"
      "libvterm-dev:$arch")
  done
fi
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# The other architectures' libraries come once dpkg knows the architectures (apt-get update
# below then fetches their lists).
foreign=()
for p in "${missing[@]}"; do
  [[ "$p" != *:* ]] || [ "${p#*:}" = "$(dpkg --print-architecture)" ] ||
    dpkg --print-foreign-architectures | grep -qx "${p#*:}" ||
    [[ " ${foreign[*]} " == *" ${p#*:} "* ]] || foreign+=("${p#*:}")
done
if [ "$(id -u)" -ne 0 ]; then
  echo "zentrel-setup needs these Debian packages: ${missing[*]}" >&2
  for arch in "${foreign[@]}"; do
    echo "First let dpkg take $arch packages: sudo dpkg --add-architecture $arch && sudo apt-get update" >&2
  done
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
for arch in "${foreign[@]}"; do dpkg --add-architecture "$arch"; done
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
