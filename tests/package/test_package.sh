#!/usr/bin/env bash
# The Debian packages, as a sysop gets them: built with scripts/package.sh for the build
# machine's architecture and, with Debian's cross compilers, for arm64 and armhf; checked by
# lintian; unpacked into a scratch root with dpkg -x (and, as root, the build machine's
# package installed there and removed again with a real dpkg --root), where the program
# runs (the other architectures' under qemu-user) and man finds its page. A build of the
# same sources in another directory, later, must give the same bytes.
#   tests/package/test_package.sh [BUILD_DIR]     (default build/package; the other
#                                                  architectures in BUILD_DIR-arm64 and -armhf)
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-$repo/build/package}"
work="$(mktemp -d "${TMPDIR:-/tmp}/zentrel-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
native="$(dpkg --print-architecture)"
# Every build takes its file times from the last commit, as scripts/package.sh does alone.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$repo" log -1 --format=%ct 2>/dev/null ||
  dpkg-parsechangelog -l "$repo/package/changelog" -S Timestamp)}"

checks=0 failures=0
pass() { checks=$((checks + 1)); echo "  ok: $*"; }
fail() { checks=$((checks + 1)) failures=$((failures + 1)); echo "  FAILED: $*"; }
check() {  # description command...
  local what="$1"
  shift
  if "$@" >"$work/out" 2>&1; then pass "$what"; else fail "$what"; sed 's/^/    | /' "$work/out"; fi
}

# The program of an architecture, run here: under qemu-user for another one.
qemu_for() {
  case "$1" in
    "$native") ;;
    arm64) echo "qemu-aarch64 -L /usr/aarch64-linux-gnu" ;;
    armhf) echo "qemu-arm -L /usr/arm-linux-gnueabihf" ;;
  esac
}

# Builds and checks the packages of one architecture; the program's path in its scratch
# root is left in $program.
check_packages() {  # architecture build-dir
  local arch="$1" dir="$2" deb ddeb status
  echo "package ($arch):"
  if ! "$repo/scripts/package.sh" --arch "$arch" "$dir" >"$work/paths" 2>"$work/build.err"; then
    cat "$work/build.err"
    fail "building the $arch packages"
    return 1
  fi
  deb="$dir/zentrel-setup_3.04-1_$arch.deb"
  ddeb="$dir/zentrel-setup-dbgsym_3.04-1_$arch.ddeb"
  check "the packages are zentrel-setup_3.04-1_$arch.deb and zentrel-setup-dbgsym_3.04-1_$arch.ddeb" \
    bash -c '[ "$(cat "$1")" = "$(printf "%s\n" "$3" "$2" | LC_ALL=C sort)" ]' - "$work/paths" "$deb" "$ddeb"

  # Every tag lintian has, the pedantic ones too; an error or a warning fails.
  lintian -I -E --pedantic --fail-on error,warning "$deb" "$ddeb" >"$work/lintian" 2>&1
  status=$?
  grep -v 'running with root privileges is not recommended' "$work/lintian" | sed 's/^/    lintian: /'
  if [ "$status" -eq 0 ]; then
    pass "lintian -I -E --pedantic reports no error or warning"
  else
    fail "lintian reports errors or warnings"
  fi

  field() { dpkg-deb --field "$deb" "$1"; }
  check "Package zentrel-setup, Version 3.04-1, Architecture $arch, Multi-Arch foreign" \
    test "$(field Package) $(field Version) $(field Architecture) $(field Multi-Arch)" = \
    "zentrel-setup 3.04-1 $arch foreign"
  local depends
  depends="$(field Depends)"
  check "Depends from the libraries the program links: $depends" \
    bash -c '[[ "$1" == *"libc6 ("* && "$1" == *"libtinfo6"* && "$1" == *"libstdc++6 ("* ]]' - "$depends"

  local root="$work/root-$arch"
  check "dpkg -x unpacks both into a scratch root" \
    bash -c 'dpkg -x "$1" "$3" && dpkg -x "$2" "$3"' - "$deb" "$ddeb" "$root"
  program="$root/usr/bin/zentrel-setup"
  [ "$arch" != "$native" ] || native_program="$program"
  check "/usr/bin/zentrel-setup is executable by everyone" \
    test "$(stat -c %a "$program" 2>&1)" = 755
  check "/usr/bin/zentrel-setup is stripped" \
    bash -c '! readelf -S --wide "$1" | grep -Eq "\.symtab|\.debug_|\.comment"' - "$program"
  # The debugging information is where gdb looks for it: by the program's build id.
  local id
  id="$(readelf -n "$program" 2>/dev/null | sed -n 's/.*Build ID: //p')"
  check "the -dbgsym package holds the debugging information of build id ${id:-(none)}" \
    bash -c '[ -n "$2" ] && readelf -S --wide "$1/usr/lib/debug/.build-id/${2:0:2}/${2:2}.debug" |
      grep -q "\.debug_info"' - "$root" "$id"
  local doc="$root/usr/share/doc/zentrel-setup"
  check "/usr/share/doc/zentrel-setup has the copyright, README.md and NEWS.md" \
    bash -c 'grep -q "^License: Expat" "$1/copyright" && test -s "$1/README.md" && test -s "$1/NEWS.md"' \
    - "$doc"
  check "the changelog is version 3.04-1" bash -c \
    'zcat "$1" > "$2/changelog" && test "$(dpkg-parsechangelog -l "$2/changelog" -S Version)" = 3.04-1' \
    - "$doc/changelog.Debian.gz" "$work"
  check "the manual page is compressed" gzip -t "$root/usr/share/man/man1/zentrel-setup.1.gz"
  check "the bash completion is where bash-completion looks for it" \
    test -s "$root/usr/share/bash-completion/completions/zentrel-setup"

  # --version needs no terminal.
  local version
  version="$($(qemu_for "$arch") "$program" --version 2>"$work/version.err")"
  status=$?
  if [ "$status" -eq 0 ] && [ "$(head -n 1 <<<"$version")" = "zentrel-setup 3.04" ] &&
     [[ "$version" == *"Copyright (C) 2027 The Zentrel setup developers"*"License MIT"* ]]; then
    pass "the unpacked program says \"$(head -n 1 <<<"$version")\", its copyright and licence"
  else
    fail "the unpacked program answers --version with status $status: $version $(cat "$work/version.err")"
  fi
  # The same commands write the same bytes on every architecture.
  check "set writes ZENTREL.CFG as the $native program does; show reads it back" bash -c '
    mkdir -p "$1/$3" "$1/$3-native" &&
    set -- "$@" slot1.start=22:00 slot1.group=7 mailer=C:\\BT\\BT.EXE errorlevel.300=201 \
      show_logo=no timeout=15 local_errorlevel=999 &&
    $4 "$2" -C "$1/$3" set "${@:6}" &&
    "$5" -C "$1/$3-native" set "${@:6}" &&
    cmp "$1/$3/ZENTREL.CFG" "$1/$3-native/ZENTREL.CFG" &&
    [ "$($4 "$2" -C "$1/$3" show)" = "$("$5" -C "$1/$3-native" show)" ] &&
    [ "$($4 "$2" -C "$1/$3" get errorlevel.300 mailer)" = "$(printf "201\nC:\\\\BT\\\\BT.EXE")" ]' \
    - "$work/nodes" "$program" "$arch" "$(qemu_for "$arch")" "$native_program"
}

check_packages "$native" "$build"
native_root="$work/root-$native"
for arch in arm64 armhf; do
  [ "$arch" = "$native" ] || check_packages "$arch" "$build-$arch"
done

echo "package ($native), installed and built again:"
check "cmake --install installs the program stripped, its manual page and the completion" bash -c \
  'cmake --install "$1" --prefix "$2" >/dev/null &&
   ! readelf -S --wide "$2/bin/zentrel-setup" | grep -Eq "\.symtab|\.debug_|\.comment" &&
   gzip -t "$2/share/man/man1/zentrel-setup.1.gz" &&
   test -s "$2/share/bash-completion/completions/zentrel-setup"' - "$build" "$work/install"

man_page="$(MANPATH="$native_root/usr/share/man" man -w zentrel-setup 2>&1)"
check "man finds the page in the scratch root" test "$man_page" = "$native_root/usr/share/man/man1/zentrel-setup.1.gz"
check "man shows it, with its ENVIRONMENT, FILES, EXAMPLES and COPYRIGHT sections" bash -c \
  'text="$(MANPAGER=cat MANWIDTH=80 man -M "$1" zentrel-setup 2>&1)" &&
   [[ "$text" == *"ZENTREL-SETUP(1)"* && "$text" == *ENVIRONMENT* && "$text" == *FILES* &&
      "$text" == *EXAMPLES* && "$text" == *COPYRIGHT* && "$text" == *"SEE ALSO"* ]]' \
  - "$native_root/usr/share/man"

# A real install with dpkg into a root of its own, and its removal: only root may.
if [ "$(id -u)" -eq 0 ]; then
  admin="$work/dpkg-root"
  mkdir -p "$admin/var/lib/dpkg/info" "$admin/var/lib/dpkg/updates"
  touch "$admin/var/lib/dpkg/status"
  deb="$build/zentrel-setup_3.04-1_$native.deb"
  # Its libraries are the machine's, not in that root: --force-depends.
  check "dpkg --root installs it" dpkg --root="$admin" --force-depends --install "$deb"
  check "dpkg knows it as installed" bash -c \
    'dpkg --root="$1" --status zentrel-setup | grep -qx "Status: install ok installed"' - "$admin"
  check "the installed program runs" bash -c \
    '[ "$("$1/usr/bin/zentrel-setup" --version | head -n 1)" = "zentrel-setup 3.04" ]' \
    - "$admin"
  check "the installed bash completion is there" \
    test -s "$admin/usr/share/bash-completion/completions/zentrel-setup"
  check "dpkg --root purges it, leaving no file" bash -c \
    'dpkg --root="$1" --force-depends --purge zentrel-setup && [ -z "$(find "$1/usr" -type f 2>/dev/null)" ]' \
    - "$admin"
else
  echo "  (not root: no dpkg --root install)"
fi

# The same sources (the working tree's files as they are now, less those git ignores)
# copied to another directory and built there later give the very same packages.
copy="$work/elsewhere/zentrel-setup-sources"
if mkdir -p "$copy" && (cd "$repo" && git ls-files -z --cached --others --exclude-standard 2>/dev/null |
    xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' - |
    tar --null -T - -cf -) | tar -x -C "$copy" && [ -x "$copy/scripts/package.sh" ]; then
  "$copy/scripts/package.sh" "$work/elsewhere/build" >/dev/null 2>"$work/build-copy.err" ||
    cat "$work/build-copy.err"
  for name in "zentrel-setup_3.04-1_$native.deb" "zentrel-setup-dbgsym_3.04-1_$native.ddeb"; do
    check "a build of the same sources elsewhere, later, gives the same $name, byte for byte" \
      cmp "$build/$name" "$work/elsewhere/build/$name"
  done
else
  echo "  (not a git checkout: no second build to compare)"
fi

if [ "$failures" -eq 0 ]; then
  echo "package: $checks checks passed"
else
  echo "package: $failures of $checks checks FAILED"
  exit 1
fi
