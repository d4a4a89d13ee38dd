#!/usr/bin/env bash
# One step of `make test`: runs COMMAND with its output in LOG, then prints one
# line with the step's name, its result and how long it took, followed by the
# log's last lines (a few when it passed, more when it failed). The line is
# also added to SUMMARY, from which `make test` prints every step at its end.
#   tools/step.sh NAME LOG SUMMARY COMMAND...
set -uo pipefail
name=$1 log=$2 summary=$3
shift 3
mkdir -p "$(dirname "$log")"
start=$(date +%s)
echo "$name: started"
"$@" >"$log" 2>&1
status=$?
seconds=$(($(date +%s) - start))
if [ "$status" -eq 0 ]; then
  line="$name: ok in $seconds s"
  shown=4
else
  line="$name: FAILED (exit $status) after $seconds s; the whole log is $log"
  shown=150
fi
{
  echo "$line"
  tail -n "$shown" "$log" | sed 's/^/    /'
} | flock "$summary.lock" cat  # one step's lines stay together
echo "$line" >>"$summary"
exit "$status"
