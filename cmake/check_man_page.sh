#!/usr/bin/env bash
# Checks the manual page: man (groff) formats it without a warning at several widths, and
# it has the sections a reader looks for. Run by ctest (man_page_warnings).
#   check_man_page.sh SOURCE_DIR
set -uo pipefail
page="${1:-$(dirname "$0")/..}/man/zentrel-setup.1"
status=0
for width in 60 80 132; do
  warnings="$(MANWIDTH=$width man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  if [ -n "$warnings" ]; then
    echo "FAILED: man --warnings at $width columns:"
    echo "$warnings"
    status=1
  fi
done
for section in NAME SYNOPSIS DESCRIPTION KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES AUTHORS \
  "REPORTING BUGS" COPYRIGHT "SEE ALSO"; do
  grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "FAILED: no section $section"; status=1; }
done
[ "$status" -eq 0 ] && echo "man page: no warnings at 60, 80 and 132 columns; every section there"
exit "$status"
