#!/usr/bin/env bash
# The unit tests built for arm64 and armhf with Debian's cross compilers and run under
# qemu-user, for what differs between architectures (char signedness, word sizes, byte
# order in the record's words, the C library's behaviour):
#   tests/cross/test_cross.sh [BUILD_ROOT]     (default build; trees BUILD_ROOT/cross-ARCH)
# Each test program runs once, whole, under qemu: every program on armhf, a part of them on
# arm64 (see below). The file-system tests (tests/platform/system)
# are left out: they fork children that drop root, which qemu-user does not carry through
# (they hang), and the calls they test are the C library's on every architecture. The
# tests are built without optimisation or debugging information, which halves their
# compile time; the packages (tests/package) are the optimised builds, and their programs
# run under qemu there.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
root="${1:-$repo/build}"
# armhf, 32 bits with unsigned char, differs the most and runs every program; arm64 (64
# bits, unsigned char as well) runs those of the record, the commands, the text and the
# keys, which keeps the build short.
programs_armhf=(text_tests input_tests machine_tests terminal_tests screen_tests windows_tests
  forms_tests popups_tests app_tests commands_tests)
programs_arm64=(text_tests input_tests machine_tests app_tests commands_tests)
status=0 total=0 runs=0

for arch in arm64 armhf; do
  case "$arch" in
    arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 ;;
    armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm ;;
  esac
  declare -n programs="programs_$arch"
  dir="$root/cross-$arch"
  mkdir -p "$dir"
  if ! cmake -S "$repo" -B "$dir" -G Ninja -DZENTREL_TESTS=ON -DCMAKE_BUILD_TYPE=Debug \
         -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/$triplet.cmake" \
         >"$dir/configure.log" 2>&1 ||
     ! cmake --build "$dir" --target "${programs[@]}" >"$dir/build.log" 2>&1; then
    grep -E 'error|Error' "$dir/configure.log" "$dir/build.log" | head -n 40
    echo "cross ($arch): the build FAILED (the whole output is in $dir/)"
    status=1
    continue
  fi
  for program in "${programs[@]}"; do
    log="$dir/$program.log"
    runs=$((runs + 1))
    if ZENTREL_SOURCE_DIR="$repo" "$qemu" -L "/usr/$triplet" "$dir/tests/$program" \
         --gtest_brief=1 >"$log" 2>&1; then
      count="$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?.*/\1/p' "$log" | tail -n 1)"
      total=$((total + ${count:-0}))
    else
      echo "cross ($arch): $program FAILED:"
      sed 's/^/    | /' "$log" | tail -n 60
      status=1
    fi
  done
done
if [ "$status" -eq 0 ]; then
  echo "cross: $total tests in $runs runs passed under qemu-user (arm64, armhf)"
else
  echo "cross: some tests FAILED under qemu-user (arm64, armhf)"
fi
exit "$status"
