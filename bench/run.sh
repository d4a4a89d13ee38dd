#!/usr/bin/env bash
# Prints the cost figures of kvusers, each beside its goal and a baseline (or
# the cost of the plain way):
#   (a) CPU and wake-ups while it waits, and peak memory, (b) system calls per
#   user-file operation, (c) bytes and write() calls sent to the terminal,
#   (d) time to the first full screen, (e) pastes and Esc in the Status display,
#   (f) the seat watcher's wake-ups and system calls a sample.
# Figures are never judged; this fails only when a benchmark cannot run.
# Usage: bench/run.sh [BUILD_DIR]   (BENCH_SECONDS shortens the waits of (a), 60 s each)
set -uo pipefail
build=${1:-build}
programs="$build/bench"

if [ ! -x "$programs/bench_idle_cpu" ]; then
  echo "bench: no benchmarks in $programs (they need the tests' support library: configure with KV_TESTS=ON and build)" >&2
  exit 1
fi

echo "kvusers cost figures ($(nproc) processors; BENCH_SECONDS=${BENCH_SECONDS:-60})"
failed=()
run() {
  echo
  "$programs/$1" || failed+=("$1")
}

run bench_idle_cpu
if command -v strace >/dev/null 2>&1; then
  run bench_syscalls
else
  echo
  echo "(b) System calls per operation: skipped, strace is not installed"
fi
# The same calls with the files on a GlusterFS mount, as the tests make one.
if command -v strace >/dev/null 2>&1; then
  volume_dir=$(mktemp -d "${TMPDIR:-/tmp}/kvbench-gluster.XXXXXX")
  volume=kvtest-bench-$$
  script=$(dirname "$0")/../tests/gluster/volume.sh
  trap '"$script" down "$volume" "$volume_dir"' EXIT  # also when the bench is interrupted
  echo
  if "$script" up "$volume" "$volume_dir"; then
    echo "(b) on a GlusterFS mount (loopback, performance.quick-read off):"
    KV_BENCH_DIR="$volume_dir/m1" "$programs/bench_syscalls" --glusterfs || failed+=("bench_syscalls on GlusterFS")
    "$script" down "$volume" "$volume_dir"
    trap - EXIT
  else
    echo "(b) on a GlusterFS mount: skipped, no volume could be set up"
    rm -rf "$volume_dir"
  fi
fi
run bench_terminal_bytes
run bench_startup
run bench_keys
run bench_watch

if [ ${#failed[@]} -gt 0 ]; then
  echo >&2
  echo "bench: could not run: ${failed[*]}" >&2
  exit 1
fi
