#!/usr/bin/env bash
# Checks that every folder includes only its own headers and those of the folders its
# library may use, and terminfo only where its library links it. The folders come from
# the layering the build states (CMakeLists.txt, zentrel_library), written by CMake as
# layering.txt: a line per library, its folder first. Run by ctest (include_layering).
#   check_includes.sh SOURCE_DIR LAYERING_FILE
set -uo pipefail
cd "$1" || exit 2
declare -A allowed=()
while read -r folder uses; do
  [ -n "$folder" ] && allowed[$folder]="$uses"
done <"$2"
[ "${#allowed[@]}" -gt 0 ] || { echo "no layering in $2"; exit 2; }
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
    case " ${allowed[$folder]} " in *" terminfo "*) continue ;; esac
    if grep -qE '^#include <(term|curses|ncurses)\.h>' "$file"; then
      echo "$file includes terminfo: only a library that links it may (platform/terminal)"
      status=1
    fi
  done
done
exit $status
