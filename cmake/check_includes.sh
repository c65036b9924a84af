#!/usr/bin/env bash
# Checks that every folder includes only its own headers and those of the folders below it,
# and that only platform/terminal includes terminfo. Run by ctest (include_layering).
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"
declare -A allowed=(
  [platform/system]=""
  [platform/machine]="platform/system"
  [platform/terminal]="platform/machine platform/system"
  [platform/scripted]="platform/machine platform/system"
  [text]=""
  [input]="text platform/machine"
  [screen]="input text platform/machine"
  [windows]="screen input text platform/machine"
  [forms]="windows screen input text platform/machine"
  [popups]="forms windows screen input text platform/machine"
  [app]="popups forms windows screen input text platform/machine"
  [app/commands]="app popups forms windows screen input text platform/machine"
)
status=0
for folder in "${!allowed[@]}"; do
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -e "$file" ] || continue
    [ "$file" = app/main.cpp ] && continue  # the program: the toolkit over the terminal
    while IFS= read -r included; do
      dir="${included%/*}"
      [ "$dir" = "$folder" ] && continue
      case " ${allowed[$folder]} " in *" $dir "*) continue ;; esac
      echo "$file includes $included: $folder may include only from: ${allowed[$folder]:-its own folder}"
      status=1
    done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
    if [ "$folder" != platform/terminal ] && grep -qE '^#include <(term|curses|ncurses)\.h>' "$file"; then
      echo "$file includes terminfo: only platform/terminal may"
      status=1
    fi
  done
done
exit $status
