#!/usr/bin/env bash
# The command line of the installed program (cmake --install into a scratch prefix), run
# as a script would run it: no terminal (standard input from /dev/null, no TERM, no
# controlling terminal), each case in a fresh directory. --help, --version, usage errors,
# -C with a relative and an absolute directory, show, get, set and check, the locales,
# the fatal reports.
set -uo pipefail
: "${ZENTREL_BINARY:?set ZENTREL_BINARY to the built zentrel-setup}"
build="$(cd "$(dirname "$ZENTREL_BINARY")" && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/zentrel-cli.XXXXXX")"
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
failures=0 cases=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# begin WHAT: the start of a case (the cases are counted as the tests of this file).
begin() { cases=$((cases + 1)); echo "-- $*"; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
bin="$scratch/prefix/bin/zentrel-setup"
[ -x "$bin" ] || { echo "FAIL: no installed $bin" >&2; exit 1; }
ls "$scratch/prefix/share/man/man1/zentrel-setup.1"* >/dev/null 2>&1 || fail "the manual page is not installed"

# run DIR ARGS...: runs the installed program in DIR without a terminal; leaves its
# standard output in $out, its standard error in $err and its status in $status.
run() {
  local dir="$1"
  shift
  (cd "$dir" && env -u TERM LC_ALL="${LOCALE:-C.UTF-8}" setsid -w "$bin" "$@" \
    </dev/null >"$scratch/out" 2>"$scratch/err")
  status=$?
  out="$(cat "$scratch/out")"
  err="$(cat "$scratch/err")"
}
# expect WHAT STATUS OUT ERR: the last run's status and its exact output.
expect() {
  [ "$status" = "$2" ] || fail "$1: status $status, not $2 (stderr: $err)"
  [ "$out" = "$3" ] || fail "$1: standard output $(printf %q "$out"), not $(printf %q "$3")"
  [ "$err" = "$4" ] || fail "$1: standard error $(printf %q "$err"), not $(printf %q "$4")"
}
fresh() {
  local dir
  dir="$(mktemp -d "$scratch/door.XXXXXX")"
  echo "$dir"
}

begin "--version, --help and usage errors, without a file"
d="$(fresh)"
for v in --version -V; do
  run "$d" "$v"
  [ "$status" = 0 ] && [ -z "$err" ] && [ "$(head -n 1 <<<"$out")" = "zentrel-setup 3.04" ] ||
    fail "$v: status $status: $out $err"
done
for h in --help -h; do
  run "$d" "$h"
  [ "$status" = 0 ] || fail "$h: status $status"
  [ -z "$err" ] || fail "$h: wrote to standard error: $err"
  case "$out" in "Usage: zentrel-setup [-C DIR]"*"man zentrel-setup") ;; *) fail "$h: $out" ;; esac
  for word in show get set check --directory slot4.end mailer errorlevel.300 local_errorlevel; do
    grep -qF -- "$word" <<<"$out" || fail "$h does not mention $word"
  done
done
run "$d" -x
expect "-x" 2 "" "zentrel-setup: unknown option '-x'; try 'zentrel-setup --help'"
run "$d" show mailer
expect "show mailer" 2 "" "zentrel-setup: show takes only --json, not 'mailer'; try 'zentrel-setup --help'"
ln -s "$bin" "$scratch/zs"
(cd "$d" && "$scratch/zs" frobnicate </dev/null >/dev/null 2>"$scratch/err")
[ $? = 2 ] && [ "$(cat "$scratch/err")" = "zs: unknown command 'frobnicate'; try 'zs --help'" ] ||
  fail "a usage error names the program by the name it was started with: $(cat "$scratch/err")"
[ -z "$(ls -A "$d")" ] || fail "help, version and usage errors made files: $(ls -A "$d")"

begin "without a command it is still the full-screen program, which needs a terminal"
run "$d"
[ "$status" = 3 ] || fail "no command, no terminal: status $status, not 3"
run "$d" -C .
[ "$status" = 3 ] || fail "-C . without a terminal: status $status, not 3"

begin "show of a new record, then set, get and check"
d="$(fresh)"
run "$d" show
[ "$status" = 0 ] && [ "$(wc -l <"$scratch/out")" = 33 ] || fail "show: status $status, $(wc -l <"$scratch/out") lines"
grep -qxF 'mailer = C:\FD\FD.EXE' "$scratch/out" || fail "show: no default mailer line: $out"
[ -z "$(ls -A "$d")" ] || fail "show wrote a file"
run "$d" set 'slot1.start=22:00' 'slot1.end=06:30' 'slot1.group=12' 'users_path=d:\ra\users\' \
  'mailer=C:\BT\BT.EXE' 'errorlevel.9600=96' 'show_logo=yes' 'fossil_port=1' 'local_errorlevel=999'
expect "set" 0 "" ""
[ "$(stat -c %s "$d/ZENTREL.CFG")" = 290 ] || fail "set: the file is not 290 bytes"
run "$d" get users_path slot1.end show_logo local_errorlevel
expect "get" 0 $'D:\\RA\\USERS\\\n06:30\nyes\n999' ""
run "$d" get timeout colour
expect "get colour" 1 "" "zentrel-setup: get: colour: unknown setting"
run "$d" check
expect "check of a saved file" 0 "" ""
run "$d" show --json
grep -qxF '  "show_logo": true,' "$scratch/out" && grep -qxF '  "errorlevel.9600": 96,' "$scratch/out" ||
  fail "show --json: $out"
if command -v python3 >/dev/null; then
  python3 -c 'import json,sys; d=json.load(sys.stdin); assert len(d) == 33 and d["mailer"] == "C:\\BT\\BT.EXE"' \
    <"$scratch/out" || fail "show --json is not the JSON of the settings"
fi

begin "every line of show, given back to set, keeps the file byte for byte"
cp "$d/ZENTREL.CFG" "$scratch/before"
run "$d" show
mapfile -t assignments < <(sed 's/ = /=/' "$scratch/out")
run "$d" set "${assignments[@]}"
expect "set of every line of show" 0 "" ""
cmp -s "$d/ZENTREL.CFG" "$scratch/before" || fail "show then set changed the file"

begin "a refusal writes nothing: one line per problem, status 1"
run "$d" set 'timeout=5' 'mailer=C:\BINKLEY\BT.EXE' 'slot2.start=24:00'
expect "refused set" 1 "" "zentrel-setup: set: mailer: at most 12 characters, got 17
zentrel-setup: set: slot2.start: hours above 23, got \"24:00\""
cmp -s "$d/ZENTREL.CFG" "$scratch/before" || fail "a refused set changed the file"
[ "$(ls -A "$d")" = ZENTREL.CFG ] || fail "a refused set left files: $(ls -A "$d")"

begin "check reports what the dialogs would show otherwise"
printf '\x02' | dd of="$d/ZENTREL.CFG" bs=1 seek=118 conv=notrunc status=none
printf 'tail' >>"$d/ZENTREL.CFG"
run "$d" check
expect "check" 1 "ZENTREL.CFG: longer than one record of 290 bytes; the rest is cut at the next save
show_logo: flag byte 2 is neither 0 (no) nor 1 (yes); the dialog shows it checked (yes)" ""
head -c 100 "$scratch/before" >"$d/ZENTREL.CFG"
run "$d" check
expect "check of a short file" 1 "ZENTREL.CFG: shorter than one record of 290 bytes; the program refuses it as corrupt" ""
run "$d" set timeout=5
expect "set on a short file" 1 "" \
  "zentrel-setup: set: ZENTREL.CFG is corrupt: shorter than one record of 290 bytes; it is left as it was"
[ "$(stat -c %s "$d/ZENTREL.CFG")" = 100 ] || fail "set changed a short file"

begin "-C with a relative and an absolute directory, in both spellings"
d="$(fresh)"
mkdir "$d/node1" "$d/node2"
run "$d" -C node1 set timeout=5
expect "-C node1 set" 0 "" ""
run "$d" --directory="$d/node2" set timeout=7
expect "--directory=ABSOLUTE set" 0 "" ""
run "$d" -C "$d/node1" get timeout
expect "-C ABSOLUTE get" 0 "5" ""
run "$d/node1" --directory=../node2 get timeout
expect "--directory=RELATIVE get" 0 "7" ""
run "$d" -C node1 -C ../node2 check
expect "-C twice" 0 "" ""
[ "$(ls -A "$d")" = $'node1\nnode2' ] || fail "-C wrote in the current directory: $(ls -A "$d")"
run "$d" -C missing show
expect "-C missing" 2 "" "zentrel-setup: cannot change to directory 'missing': No such file or directory"

begin "options after the command; -- ends them"
d="$(fresh)"
mkdir "$d/n1"
run "$d" set timeout=5 -C n1
expect "set ... -C n1" 0 "" ""
run "$d" get timeout -C n1 mailer
expect "get NAME -C n1 NAME" 0 $'5\nC:\\FD\\FD.EXE' ""
run "$d" -C n1 get -- -C
expect "get -- -C" 1 "" "zentrel-setup: get: -C: unknown setting"

begin "check after -C names the file as given"
printf '\x02' | dd of="$d/n1/ZENTREL.CFG" bs=1 seek=118 conv=notrunc status=none
mkdir "$d/n2"
for node in n1 n2; do
  run "$d" -C "$node" check
  printf '%s\n' "$out"
done >"$scratch/checks"
[ "$(cat "$scratch/checks")" = "n1/ZENTREL.CFG: show_logo: flag byte 2 is neither 0 (no) nor 1 (yes); the dialog shows it checked (yes)
n2/ZENTREL.CFG: there is none; the program starts from the defaults of a new record" ] ||
  fail "check in a loop over -C: $(cat "$scratch/checks")"

begin "show of one node into set --from - of another, whose sysop differs"
d="$(fresh)"
mkdir "$d/n1" "$d/n2"
run "$d" -C n1 set 'slot1.start=22:00' 'users_path=D:\RA\ÄRGER\' 'mailer=C:\BT\BT.EXE' show_logo=yes errorlevel.9600=96
run "$d" -C n2 set timeout=9
# Node 1's own sysop name (12 characters at offset 48), which no command sets.
printf '\x0cSysop Node 1' | dd of="$d/n1/ZENTREL.CFG" bs=1 seek=48 conv=notrunc status=none
cp "$d/n2/ZENTREL.CFG" "$scratch/n2-before"
(cd "$d" && env -u TERM LC_ALL=C.UTF-8 "$bin" -C n1 show | env -u TERM LC_ALL=C.UTF-8 "$bin" -C n2 set --from - \
  >"$scratch/out" 2>"$scratch/err")
status=$?
[ "$status" = 0 ] || fail "show | set --from -: status $status: $(cat "$scratch/err")"
[ "$(cat "$scratch/err")" = 'zentrel-setup: set: note: standard input:32: sysop skipped, as the program never changes it: it stays "NoName Sysop" here (the line has "Sysop Node 1")' ] ||
  fail "show | set --from -: standard error $(cat "$scratch/err")"
run "$d" -C n1 show
grep -v '^sysop = ' "$scratch/out" >"$scratch/n1-shown"
run "$d" -C n2 show
grep -v '^sysop = ' "$scratch/out" >"$scratch/n2-shown"
cmp -s "$scratch/n1-shown" "$scratch/n2-shown" || fail "node 2 differs from node 1: $(diff "$scratch/n1-shown" "$scratch/n2-shown")"
cmp -s <(head -c 115 "$scratch/n2-before" | tail -c 67) <(head -c 115 "$d/n2/ZENTREL.CFG" | tail -c 67) ||
  fail "node 2's sysop and BBS names changed"

begin "set --from FILE with a bad line writes nothing and names the line"
cp "$d/n2/ZENTREL.CFG" "$scratch/n2-before"
printf '# node 2\n\ntimeout = 3\nmailer = C:\\BINKLEY\\BT.EXE\n' >"$d/node2.txt"
run "$d" -C n2 set --from node2.txt
expect "set --from with a bad line" 1 "" \
  'zentrel-setup: set: node2.txt:4: mailer: at most 12 characters, got 17, in "mailer = C:\BINKLEY\BT.EXE"'
cmp -s "$d/n2/ZENTREL.CFG" "$scratch/n2-before" || fail "a refused set --from changed the file"
printf 'timeout = 3\n' >"$d/node2.txt"
run "$d" set -C n2 --from node2.txt
expect "set --from FILE, FILE where the command was typed" 0 "" ""
run "$d" -C n2 get timeout
expect "the value set --from FILE gave" 0 3 ""
head -c 3000000 /dev/zero | (cd "$d" && "$bin" -C n2 set --from - >/dev/null 2>"$scratch/err")
status=$?
[ "$status" = 1 ] && [ "$(cat "$scratch/err")" = "zentrel-setup: set: standard input: more than 1048576 bytes, far more than any list of settings; nothing written" ] ||
  fail "set --from - of a huge input: status $status: $(cat "$scratch/err")"

begin "texts: UTF-8 in a UTF-8 locale, code page 437 bytes in another"
d="$(fresh)"
run "$d" set 'log_file=C:\CAFÉ\RA.LOG'
expect "set of a UTF-8 text" 0 "" ""
run "$d" get log_file
expect "get in UTF-8" 0 'C:\CAFÉ\RA.LOG' ""
LOCALE=C run "$d" get log_file
[ "$out" = 'C:\CAF?\RA.LOG' ] || fail "get in the C locale: $(printf %q "$out")"
run "$d" set 'log_file=C:\€\RA.LOG'
expect "a character code page 437 lacks" 1 "" 'zentrel-setup: set: log_file: "€" (U+20AC) is not in code page 437'
LOCALE=C run "$d" set $'mailer=C:\\\x8E.EXE'
expect "set of code page 437 bytes" 0 "" ""
run "$d" get mailer
expect "get of them in UTF-8" 0 'C:\Ä.EXE' ""

begin "a sysop name of CSI 3 1 m: no control byte in show, get or check in any locale"
d="$(fresh)"
run "$d" set timeout=2
printf '\x0c\x9b31m Sysop \x1b' | dd of="$d/ZENTREL.CFG" bs=1 seek=48 conv=notrunc status=none
# A lower-case log file, which check quotes.
printf '\x09c:\\\x9b31m.x' | dd of="$d/ZENTREL.CFG" bs=1 seek=179 conv=notrunc status=none
for locale in C C.UTF-8; do
  for command in show "show --json" "get sysop" check; do
    # shellcheck disable=SC2086
    LOCALE=$locale run "$d" $command
    [ -n "$out" ] || fail "$command in $locale: no output (stderr: $err)"
    bad='[\x01-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]'  # C0, DEL and C1 in UTF-8
    [ "$locale" = C ] && bad='[\x01-\x09\x0b-\x1f\x7f-\x9f]'
    LC_ALL=C grep -qP "$bad" "$scratch/out" &&
      fail "$command in $locale: a control byte: $(od -c "$scratch/out" | head -n 5)"
  done
done
LOCALE=C run "$d" get sysop
expect "get sysop in the C locale" 0 "?31m Sysop ?" ""
run "$d" get sysop
expect "get sysop in UTF-8" 0 "¢31m Sysop ←" ""

begin "fatal reports: the full-screen program's lines, on standard error, status N"
(cd "$d" && env -u TERM "$bin" show </dev/null >/dev/full 2>"$scratch/err")
status=$?
[ "$status" = 28 ] && [ "$(head -n 1 "$scratch/err")" = "Runtime error 28 at writing to standard output." ] &&
  [ "$(sed -n 2p "$scratch/err")" = "No space left on device. Check the free space on the disk that holds the file (df shows it)." ] ||
  fail "show to a full disk: status $status: $(cat "$scratch/err")"
d="$(fresh)"
run "$d" set timeout=9
chmod 555 "$d"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$scratch"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
(cd "$d" && env -u TERM "${as_user[@]}" "$bin" set timeout=3 </dev/null >/dev/null 2>"$scratch/err")
status=$?
[ "$status" = 13 ] && grep -qxF "Runtime error 13 at creating ZENTREL.CFG." "$scratch/err" ||
  fail "set in a directory it may not write: status $status: $(cat "$scratch/err")"
chmod 755 "$d"
run "$d" get timeout
expect "the file after a failed save" 0 "9" ""

begin "bash completion: commands, options, setting names, flag values, directories"
completion="$scratch/prefix/share/bash-completion/completions/zentrel-setup"
[ -f "$completion" ] || fail "the bash completion is not installed"
# offers WORD...: what bash's completion of the installed file offers for the command line
# "zentrel-setup WORD...", the last word being the one under the cursor, split into words as
# bash splits them (at "=" too); one offer a line, sorted.
offers() {
  (
    cd "$d" || exit 1
    source "$completion" || exit 1
    local registration function
    registration="$(builtin complete -p zentrel-setup)" || exit 1
    function="$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$registration")"
    COMP_WORDS=(zentrel-setup "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" zentrel-setup "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort
  )
}
d="$(fresh)"
mkdir "$d/node1" "$d/node2"
touch "$d/nodes.txt"
run "$d" show
names="$(sed 's/ = .*//' "$scratch/out" | sort)"
[ "$(wc -l <<<"$names")" = 33 ] || fail "show printed $(wc -l <<<"$names") names"
[ "$(offers get "")" = "$names" ] || fail "after get: $(offers get "" | tr '\n' ' ')"
[ "$(offers set "")" = "$(sed 's/$/=/' <<<"$names")" ] || fail "after set: $(offers set "" | tr '\n' ' ')"
[ "$(offers -C node1 get mailer -C node2 "")" = "$names" ] ||
  fail "after get with options around it: $(offers -C node1 get mailer -C node2 "" | tr '\n' ' ')"
# The words before the cursor, then what must be offered.
while IFS='|' read -r words wanted; do
  read -r -a argv <<<"$words"
  [ "${words: -1}" = " " ] && argv+=("")
  got="$(offers "${argv[@]}" | tr '\n' ' ')"
  [ "$got" = "$wanted" ] || fail "completion of '$words': '$got', not '$wanted'"
done <<'CASES'
 |check get set show 
s|set show 
get mai|mailer 
get errorlevel.3|errorlevel.300 errorlevel.38400 
set show_l|show_logo= 
set show_logo = |no yes 
set show_logo = y|yes 
set timeout = |
set --from nodes.txt voice|voice_phone= 
check |
-C |node1 node2 
--directory = no|node1 node2 
-Cno|-Cnode1 -Cnode2 
--directory=no|--directory=node1 --directory=node2 
set --from=nodes|--from=nodes.txt 
set show_logo=n|show_logo=no 
set --from no|node1 node2 nodes.txt 
show --|-- --directory= --help --json --version 
set --f|--from 
get --j|
get -- --|
CASES

begin "bash completion in an interactive bash: Tab on the typed line"
if command -v tmux >/dev/null; then
  server="zentrel-cli-$$"
  tmux_() { tmux -L "$server" -f /dev/null "$@"; }
  # The screen's last line that is not empty.
  typed() { tmux_ capture-pane -p -t shell | sed '/^$/d' | tail -n 1; }
  # wait_for TEXT: until the line being typed reads TEXT, for at most 10 s.
  wait_for() {
    local i
    for ((i = 0; i < 200; i++)); do
      [ "$(typed)" = "$1" ] && return 0
      sleep 0.05
    done
    return 1
  }
  (cd "$d" && env -u TMUX HOME="$d" TERM=xterm INPUTRC=/dev/null PS1='$ ' \
    tmux -L "$server" -f /dev/null new-session -d -s shell -x 100 -y 10 bash --norc --noprofile -i)
  tmux_ send-keys -t shell "source '$completion'; clear" Enter
  wait_for '$' || fail "the interactive bash did not start: $(typed)"
  # Each line is typed with Tabs in it (as "<Tab>"); the line must then read as wanted (the
  # screen keeps no blanks at a line's end).
  while IFS='|' read -r keys wanted; do
    tmux_ send-keys -t shell C-u
    wait_for '$' || fail "the line was not cleared: $(typed)"
    rest="$keys"
    while [ -n "$rest" ]; do
      part="${rest%%<Tab>*}"
      [ -n "$part" ] && tmux_ send-keys -t shell -l -- "$part"
      [ "$part" = "$rest" ] && break
      rest="${rest#*<Tab>}"
      tmux_ send-keys -t shell Tab
    done
    wait_for "\$ $wanted" || fail "Tab on '$keys': the line reads '$(typed)', not '\$ $wanted'"
  done <<'CASES'
zentrel-setup get mai<Tab>|zentrel-setup get mailer
zentrel-setup set show_l<Tab>y<Tab>|zentrel-setup set show_logo=yes
zentrel-setup -C nod<Tab>1<Tab>|zentrel-setup -C node1/
zentrel-setup get errorlevel.30<Tab>-C node1 --js<Tab>|zentrel-setup get errorlevel.300 -C node1 --js
zentrel-setup set mailer=C: timeout -C node1 --fr<Tab>|zentrel-setup set mailer=C: timeout -C node1 --from
CASES
  tmux_ kill-server 2>/dev/null
else
  echo "tmux is not there: skipped"
fi

# As unittest ends, for the summary of the end-to-end tests.
echo "Ran $cases tests in ${SECONDS}s"
if [ "$failures" -gt 0 ]; then
  echo "FAILED (failures=$failures)"
  exit 1
fi
echo "OK"
