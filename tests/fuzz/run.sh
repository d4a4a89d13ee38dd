#!/usr/bin/env bash
# Runs every libFuzzer target for SECONDS seconds, all at once, each from a
# copy of its seed corpus (tests/fuzz/corpus/<target>) in a temporary
# directory, and fails if any of them finds a crash, a sanitizer report, a failed
# expectation, a timeout or a leak. Nothing is written to the source tree;
# the inputs of a failure are kept in BUILD_DIR/fuzz-failures/<target>.
#
#   tests/fuzz/run.sh BUILD_DIR [SECONDS]
set -uo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 BUILD_DIR [SECONDS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)

# The longest input each target is given: a user file of 255 records and
# more is 5 KB; paths and key streams stay short.
max_len_of() {
  case $1 in
    UserFileFuzzer) echo 8192 ;;
    DosPathsFuzzer) echo 1024 ;;
    *) echo 512 ;;
  esac
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kvfuzz-run-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

# Runs one target from its copy of the seeds; its verdict goes to DIR/verdict,
# its report to DIR/report, so that targets run side by side report in order.
fuzz_one() {  # target
  local target=$1 program=$build/fuzz/$1 dir=$work/$1 status runs units keep
  mkdir -p "$dir/corpus" "$dir/tmp" "$dir/artifacts"
  cp "$here/corpus/$target/"* "$dir/corpus/"
  if [[ ! -x $program ]]; then
    echo "$target: FAIL (no program at $program; build with -DKV_FUZZ=ON)" >"$dir/report"
    echo failed >"$dir/verdict"
    return
  fi

  # The targets make their scratch files under TMPDIR, so they go with $work;
  # every path is absolute, as a target may change its working directory. A
  # target that hangs outside an input (which -timeout catches) is ended too.
  # The targets yield the processor to the test suites that make test runs
  # beside them, whose tests wait on deadlines.
  (cd "$dir" && TMPDIR=$dir/tmp \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    nice -n 10 timeout --kill-after=10 $((seconds + 120)) \
    "$program" -max_total_time="$seconds" -max_len="$(max_len_of "$target")" -timeout=20 \
      -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/" -print_final_stats=1 \
      "$dir/corpus" >"$dir/log" 2>&1)
  status=$?

  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  units=$(ls "$dir/corpus" | wc -l)
  if [[ $status -eq 0 ]] && ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$dir/log"; then
    echo "$target: ok, ${runs:-?} runs in ${seconds} s, corpus $units inputs" >"$dir/report"
    echo passed >"$dir/verdict"
  else
    keep=$build/fuzz-failures/$target
    rm -rf "$keep"
    mkdir -p "$keep"
    cp "$dir/log" "$keep/log"
    cp "$dir"/artifacts/* "$keep/" 2>/dev/null
    {
      echo "$target: FAIL (exit $status), log and inputs in $keep; last lines of the log:"
      grep -vE '^(#[0-9]+|INFO:|MERGE)' "$dir/log" | tail -40 | sed 's/^/  /'
      echo "  reproduce: $program $keep/<input>"
    } >"$dir/report"
    echo failed >"$dir/verdict"
  fi
}

# Every target at once: each is one process, so the run takes SECONDS, not
# SECONDS for each target.
targets=()
for seeds in "$here"/corpus/*/; do targets+=("$(basename "$seeds")"); done
for target in "${targets[@]}"; do fuzz_one "$target" & done
wait

passed=0
failed=0
for target in "${targets[@]}"; do
  cat "$work/$target/report" 2>/dev/null || echo "$target: FAIL (the run left no report)"
  if [[ $(cat "$work/$target/verdict" 2>/dev/null) == passed ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done

echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 && $passed -gt 0 ]]
