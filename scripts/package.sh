#!/usr/bin/env bash
# Builds the Debian package of zentrel-setup with cpack:
#   scripts/package.sh [BUILD_DIR]     (default build/package)
# and prints the path of the .deb (zentrel-setup_3.04-1_<architecture>.deb in BUILD_DIR).
# The program is built with Debian's hardening flags (dpkg-buildflags); the build shows its
# progress on a terminal and its errors when it fails.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/build/package}"
source "$repo/scripts/build_steps.sh"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(cd "$repo" && dpkg-buildflags --get CPPFLAGS) $(cd "$repo" && dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
build_step "configuring the package build" "$build/logs/configure.log" \
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTREL_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
build_step "building the package" "$build/logs/build.log" cmake --build "$build"
rm -f "$build"/zentrel-setup_*.deb
build_step "making the package" "$build/logs/cpack.log" \
  bash -c 'cd "$1" && cpack -G DEB' - "$build"
ls "$build"/zentrel-setup_*.deb
