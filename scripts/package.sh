#!/usr/bin/env bash
# Builds the Debian packages of zentrel-setup with cpack, for the build machine's
# architecture or, with Debian's cross compilers, for another one:
#   scripts/package.sh [--arch amd64|arm64|armhf] [BUILD_DIR]
# (BUILD_DIR: build/package, or build/package-ARCH for another architecture) and prints the
# paths of zentrel-setup_3.04-1_ARCH.deb and of its debugging symbols,
# zentrel-setup-dbgsym_3.04-1_ARCH.ddeb.
# The program is built with Debian's hardening flags (dpkg-buildflags) and the shared C++
# run time (package/README.md says why). The same commit
# gives the same bytes wherever and whenever it is built: file times are those of the last
# commit (SOURCE_DATE_EPOCH; without git, the changelog's date), the compiler writes no
# directory of the build into the program, and the archives are sorted. The build shows its
# progress on a terminal and its errors when it fails.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native="$(dpkg --print-architecture)"
arch="$native"
if [ "${1:-}" = --arch ]; then
  arch="${2:?--arch needs an architecture}"
  shift 2
fi
toolchain=()
case "$arch" in
  "$native") ;;
  arm64) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/aarch64-linux-gnu.cmake") ;;
  armhf) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/arm-linux-gnueabihf.cmake") ;;
  *)
    echo "scripts/package.sh: no cross compiler is set up for $arch (amd64, arm64, armhf)" >&2
    exit 2
    ;;
esac
default_build="$repo/build/package"
[ "$arch" = "$native" ] || default_build="$repo/build/package-$arch"
build="$(mkdir -p "${1:-$default_build}" && cd "${1:-$default_build}" && pwd)"
source "$repo/scripts/build_steps.sh"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$repo" log -1 --format=%ct 2>/dev/null ||
    dpkg-parsechangelog -l "$repo/package/changelog" -S Timestamp)"
fi
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_HOST_ARCH="$arch"
# dpkg-buildflags maps the source directory (the one it runs in) to "."; the build
# directory is mapped as well.
flags() { (cd "$repo" && dpkg-buildflags --get "$1"); }
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS) -ffile-prefix-map=$build=."
ldflags="$(flags LDFLAGS)"
build_step "configuring the package build ($arch)" "$build/logs/configure.log" \
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTREL_TESTS=OFF \
  -DZENTREL_STATIC_CXX_RUNTIME=OFF "${toolchain[@]}" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
build_step "building the package ($arch)" "$build/logs/build.log" \
  cmake --build "$build" --target zentrel-setup compressed_docs
rm -f "$build"/zentrel-setup_*.deb "$build"/zentrel-setup-dbgsym_*.ddeb
build_step "making the package ($arch)" "$build/logs/cpack.log" \
  bash -c 'cd "$1" && cpack -G DEB' - "$build"
deb="$build/zentrel-setup_3.04-1_$arch.deb"

ddeb="$build/zentrel-setup-dbgsym_3.04-1_$arch.ddeb"

# What cpack cannot do is done on the unpacked packages, which are then packed again
# (dpkg-deb keeps the file times and owners, and sorts the archive's members):
unpacked="$build/unpacked"
repack() {  # package fix-up-function
  rm -rf "$unpacked"
  dpkg-deb --raw-extract "$1" "$unpacked"
  "$2"
  # The sums of the files as they are now, by their paths in the package.
  (cd "$unpacked" && find . -path ./DEBIAN -prune -o -type f -print | LC_ALL=C sort |
    sed 's|^\./||' | xargs -r md5sum) >"$unpacked/DEBIAN/md5sums"
  build_step "packing $(basename "$1")" "$build/logs/dpkg-deb.log" \
    dpkg-deb --root-owner-group -Zxz --build "$unpacked" "$1"
  rm -rf "$unpacked"
}
# The program: Multi-Arch (one architecture's program serves another's packages), which
# cpack has no setting for; and lintian is told that this first upload closes no bug of
# Debian's on purpose (the package is not meant for Debian's archive).
fix_program() {
  sed -i '/^Architecture: /a Multi-Arch: foreign' "$unpacked/DEBIAN/control"
  install -D -m 644 "$repo/package/lintian-overrides" \
    "$unpacked/usr/share/lintian/overrides/zentrel-setup"
}
# The debugging symbols: cpack lists them under the path where it built them and leaves
# them executable and uncompressed; their documentation is the program's, as Debian's -dbgsym packages have it.
fix_symbols() {
  find "$unpacked/usr/lib/debug" -type f -exec chmod 644 {} + \
    -exec "$(sed -n 's/^CMAKE_OBJCOPY:FILEPATH=//p' "$build/CMakeCache.txt")" \
    --compress-debug-sections {} \;
  mkdir -p "$unpacked/usr/share/doc"
  ln -s zentrel-setup "$unpacked/usr/share/doc/zentrel-setup-dbgsym"
}
repack "$deb" fix_program
repack "$ddeb" fix_symbols
ls "$deb" "$ddeb"
