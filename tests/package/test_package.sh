#!/usr/bin/env bash
# The Debian package, as a sysop gets it: built with scripts/package.sh, checked by lintian,
# unpacked into a scratch root with dpkg -x (and, as root, installed there and removed
# again with a real dpkg --root), where the program runs and man finds its page.
#   tests/package/test_package.sh [BUILD_DIR]     (default build/package)
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-$repo/build/package}"
work="$(mktemp -d "${TMPDIR:-/tmp}/zentrel-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT

checks=0 failures=0
pass() { checks=$((checks + 1)); echo "  ok: $*"; }
fail() { checks=$((checks + 1)) failures=$((failures + 1)); echo "  FAILED: $*"; }
check() {  # description command...
  local what="$1"
  shift
  if "$@" >"$work/out" 2>&1; then pass "$what"; else fail "$what"; sed 's/^/    | /' "$work/out"; fi
}

if ! deb="$("$repo/scripts/package.sh" "$build" 2>"$work/build.err")"; then
  cat "$work/build.err"
  echo "package: building the package FAILED"
  exit 1
fi
arch="$(dpkg --print-architecture)"
check "the package is zentrel-setup_3.04-1_$arch.deb" \
  test "$(basename "$deb")" = "zentrel-setup_3.04-1_$arch.deb"

# Errors fail; warnings are shown. Not left to say: that the first package closes no bug
# of Debian's (it is not meant for Debian's archive), and that it runs as root (CI does).
lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb" \
  >"$work/lintian" 2>&1
status=$?
grep -v 'running with root privileges is not recommended' "$work/lintian" | sed 's/^/    lintian: /'
if [ "$status" -eq 0 ]; then pass "lintian reports no error"; else fail "lintian reports errors"; fi

field() { dpkg-deb --field "$deb" "$1"; }
check "Package zentrel-setup, Version 3.04-1, Architecture $arch" \
  test "$(field Package) $(field Version) $(field Architecture)" = "zentrel-setup 3.04-1 $arch"
depends="$(field Depends)"
check "Depends from the libraries the program links: $depends" \
  bash -c '[[ "$1" == *"libc6 ("* && "$1" == *"libtinfo6"* ]]' - "$depends"

root="$work/root"
check "dpkg -x unpacks it into a scratch root" dpkg -x "$deb" "$root"
program="$root/usr/bin/zentrel-setup"
check "/usr/bin/zentrel-setup is executable by everyone" \
  test "$(stat -c %a "$program" 2>&1)" = 755
check "/usr/bin/zentrel-setup is stripped" \
  bash -c '! readelf -S --wide "$1" | grep -Eq "\.symtab|\.debug_|\.comment"' - "$program"
doc="$root/usr/share/doc/zentrel-setup"
check "/usr/share/doc/zentrel-setup/copyright" test -s "$doc/copyright"
check "the changelog is version 3.04-1" bash -c \
  'zcat "$1" > "$2/changelog" && test "$(dpkg-parsechangelog -l "$2/changelog" -S Version)" = 3.04-1' \
  - "$doc/changelog.Debian.gz" "$work"
check "the manual page is compressed" gzip -t "$root/usr/share/man/man1/zentrel-setup.1.gz"

check "cmake --install installs the program stripped, and its manual page" bash -c \
  'cmake --install "$1" --prefix "$2" >/dev/null &&
   ! readelf -S --wide "$2/bin/zentrel-setup" | grep -Eq "\.symtab|\.debug_|\.comment" &&
   gzip -t "$2/share/man/man1/zentrel-setup.1.gz"' - "$build" "$work/install"

# --version needs no terminal.
version="$("$program" --version 2>"$work/version.err")"
status=$?
if [ "$status" -eq 0 ] && [ "$(head -n 1 <<<"$version")" = "zentrel-setup 3.04" ] &&
   [[ "$version" == *"Copyright (C) 2027 The Zentrel setup developers"*"License MIT"* ]]; then
  pass "the unpacked program says \"$(head -n 1 <<<"$version")\", its copyright and licence"
else
  fail "the unpacked program answers --version with status $status: $version $(cat "$work/version.err")"
fi

man_page="$(MANPATH="$root/usr/share/man" man -w zentrel-setup 2>&1)"
check "man finds the page in the scratch root" test "$man_page" = "$root/usr/share/man/man1/zentrel-setup.1.gz"
check "man shows it, with its ENVIRONMENT, FILES and SEE ALSO sections" bash -c \
  'text="$(MANPAGER=cat MANWIDTH=80 man -M "$1" zentrel-setup 2>&1)" &&
   [[ "$text" == *"ZENTREL-SETUP(1)"* && "$text" == *ENVIRONMENT* && "$text" == *FILES* &&
      "$text" == *"SEE ALSO"* ]]' - "$root/usr/share/man"

# A real install with dpkg into a root of its own, and its removal: only root may.
if [ "$(id -u)" -eq 0 ]; then
  admin="$work/dpkg-root"
  mkdir -p "$admin/var/lib/dpkg/info" "$admin/var/lib/dpkg/updates"
  touch "$admin/var/lib/dpkg/status"
  # Its libraries are the machine's, not in that root: --force-depends.
  check "dpkg --root installs it" dpkg --root="$admin" --force-depends --install "$deb"
  check "dpkg knows it as installed" bash -c \
    'dpkg --root="$1" --status zentrel-setup | grep -qx "Status: install ok installed"' - "$admin"
  check "the installed program runs" bash -c \
    '[ "$("$1/usr/bin/zentrel-setup" --version | head -n 1)" = "zentrel-setup 3.04" ]' \
    - "$admin"
  check "dpkg --root removes it, leaving no file" bash -c \
    'dpkg --root="$1" --force-depends --purge zentrel-setup && [ -z "$(find "$1/usr" -type f 2>/dev/null)" ]' \
    - "$admin"
else
  echo "  (not root: no dpkg --root install)"
fi

if [ "$failures" -eq 0 ]; then
  echo "package: $checks checks passed"
else
  echo "package: $failures of $checks checks FAILED"
  exit 1
fi
