#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (address and undefined-behaviour
# sanitizers) and runs each for a short time on a copy of its seed corpus, all at once.
# Exits non-zero when a target crashes, leaks, hangs or a sanitizer reports; the input
# that did it is kept under the build directory and named in the output.
#
#   fuzz/run.sh                  20 seconds each
#   FUZZ_SECONDS=300 fuzz/run.sh a longer run
#   FUZZ_TARGETS="program_fuzzer" fuzz/run.sh
#
# The build goes to build/fuzz (FUZZ_BUILD_DIR to change it); what the fuzzer adds to the
# corpus stays in a temporary directory and is thrown away.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
build="${FUZZ_BUILD_DIR:-$repo/build/fuzz}"
seconds="${FUZZ_SECONDS:-20}"
targets=(${FUZZ_TARGETS:-config_file_fuzzer input_decoder_fuzzer program_fuzzer settings_fuzzer})

cxx="${FUZZ_CXX:-}"
if [ -z "$cxx" ]; then
  for c in clang++ clang++-14; do
    if command -v "$c" >/dev/null; then cxx="$c"; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "fuzz/run.sh: clang++ is needed (with libclang-rt-14-dev for libFuzzer)" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/zentrel-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The build says nothing unless it fails; then its output (the compiler's errors) is shown.
if ! { cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" &&
       cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"; } >"$work/build.log" 2>&1; then
  grep -Ev '^\[[0-9]+/[0-9]+\] ' "$work/build.log" >&2
  echo "fuzz: building the fuzz targets failed" >&2
  exit 1
fi
mkdir -p "$build/crashes"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  cp "$here/corpus/$t/"* "$work/$t/corpus/"
  "$build/$t" "$work/$t/corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$t/artifacts/" </dev/null >"$work/$t/log" 2>&1 &
  pids[$t]=$!
done

failed=0
total_runs=0
for t in "${targets[@]}"; do
  status=0
  wait "${pids[$t]}" || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log" | tail -n 1)"
  total_runs=$((total_runs + ${runs:-0}))
  if [ "$status" -eq 0 ]; then
    echo "fuzz: $t: ${runs:-?} runs in ${seconds} s, nothing found"
  else
    failed=1
    echo "fuzz: $t FAILED (status $status); the end of its log:" >&2
    tail -n 40 "$work/$t/log" >&2
    for a in "$work/$t/artifacts/"*; do
      [ -e "$a" ] || continue
      cp "$a" "$build/crashes/"
      echo "fuzz: $t: input kept as $build/crashes/$(basename "$a")" >&2
    done
  fi
done
echo "fuzz: ${#targets[@]} targets, $total_runs runs$([ "$failed" -eq 0 ] || echo ", a target FAILED")"
exit "$failed"
