# Shell functions shared by ./run and ./test (sourced, not run).
#
# build_step LABEL LOG COMMAND...  runs COMMAND with its output kept in LOG. On a terminal
#   (standard error) one line shows the progress: "LABEL 37/151"; it is cleared at the end.
#   COMMAND is a build (ninja's "[37/151] ..." lines) or ctest ("37/890 Test #12: ...").
#   When COMMAND fails, what it printed is shown on standard error less those progress lines
#   (and ctest's lines of tests that passed), so the compiler's errors or the output of the
#   tests that failed is what remains. Answers COMMAND's status.
# compiler_warnings LOG            the number of compiler warnings in LOG.

_progress_line() {
  local label="$1" line width clear
  width="$(tput cols 2>/dev/null || echo 80)"
  clear="$(tput el 2>/dev/null || true)"
  while IFS= read -r line; do
    if [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\]\  ]] || [[ "$line" =~ ^\ *([0-9]+)/([0-9]+)\ Test\  ]]; then
      local text="$label ${BASH_REMATCH[1]}/${BASH_REMATCH[2]}"
      printf '\r%s%s' "${text:0:$((width - 1))}" "$clear" >&2
    fi
  done
  printf '\r%s' "${clear:-$(printf '%*s\r' "$((width - 1))" '')}" >&2
}

build_step() {
  local label="$1" log="$2" status=0
  shift 2
  mkdir -p "$(dirname "$log")"
  if [ -t 2 ]; then
    set -o pipefail
    "$@" 2>&1 | tee "$log" | _progress_line "$label" || status=$?
  else
    "$@" >"$log" 2>&1 || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    grep -Ev '^\[[0-9]+/[0-9]+\] |^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$|^Internal ctest changing into directory: |^Test project ' \
      "$log" >&2 || true
  fi
  return "$status"
}

compiler_warnings() {
  grep -c ': warning: ' "$1" 2>/dev/null || true
}
