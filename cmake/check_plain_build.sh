#!/usr/bin/env bash
# Checks that a plain configure works on a machine without the test packages: GoogleTest
# and libvterm are hidden from CMake, which then leaves the tests out and says in one line
# which packages they need; asked for the tests with -DZENTREL_TESTS=ON, it stops instead.
# Run by ctest (plain_cmake_without_test_packages).
#   check_plain_build.sh SOURCE_DIR
set -uo pipefail
source_dir="${1:-$(dirname "$0")/..}"
work="$(mktemp -d "${TMPDIR:-/tmp}/zentrel-plain.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# A pkg-config search path holding terminfo alone: libvterm is not there.
mkdir "$work/pkgconfig"
tinfo="$(pkg-config --variable=pcfiledir tinfo)/tinfo.pc"
ln -s "$tinfo" "$work/pkgconfig/tinfo.pc"
configure() {
  PKG_CONFIG_LIBDIR="$work/pkgconfig" cmake -S "$source_dir" -B "$work/$1" -G Ninja \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "${@:2}" >"$work/$1.log" 2>&1
}
status=0
fail() { echo "FAILED: $*"; status=1; }

if ! configure auto; then
  fail "plain configure without the test packages"; cat "$work/auto.log"
else
  lines="$(grep -c 'Tests not built: they need libgtest-dev, libgmock-dev and libvterm-dev' "$work/auto.log")"
  [ "$lines" = 1 ] || { fail "the line naming the test packages (seen $lines times)"; cat "$work/auto.log"; }
  grep -q 'zentrel-setup' "$work/auto/build.ninja" || fail "no zentrel-setup target"
  [ ! -e "$work/auto/tests" ] || fail "the tests were configured"
fi
if configure on -DZENTREL_TESTS=ON; then
  fail "-DZENTREL_TESTS=ON configured without GoogleTest"
elif ! grep -q 'GTest' "$work/on.log"; then
  fail "-DZENTREL_TESTS=ON failed without naming GoogleTest"; cat "$work/on.log"
fi
[ "$status" -eq 0 ] && echo "plain configure: tests left out and named; ZENTREL_TESTS=ON requires them"
exit "$status"
