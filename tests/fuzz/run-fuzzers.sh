#!/bin/sh
# Runs every fuzz target of a KOVA_FUZZ build at once, each for SECONDS
# seconds on a fresh copy of its seed corpus, and fails when any target
# reports a crash, a leak, a timeout or a sanitizer finding.  Inputs that
# fail are kept in BUILD/fuzz/artifacts; each target's log is in
# BUILD/fuzz/<target>.log.
# Every path handed to a fuzz program is absolute: the targets work in a
# scratch folder they make the current directory.
# Usage: run-fuzzers.sh BUILD-FOLDER SECONDS
set -u
build=$(cd "$1" && pwd)
seconds=${2:-60}
work="$build/fuzz"
rm -rf "$work"
mkdir -p "$work/seeds" "$work/artifacts" "$work/tmp"
# The targets' scratch folders, removed at their exit, are made here: one a
# failing target leaves behind goes with the next run.
export TMPDIR="$work/tmp"
"$build/tests/fuzz/kova_fuzz_seeds" "$work/seeds" || exit 1

# The targets print messages a user would see; only the fuzzer's own
# output is kept (close_fd_mask).  A single input may take 10 seconds.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
pids=""
for seeds in "$work"/seeds/*; do
  t=$(basename "$seeds")
  mkdir -p "$work/corpus/$t"
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$t-" "$work/corpus/$t" "$seeds" \
    >"$work/$t.log" 2>&1 &
  pids="$pids $!:$t"
done

failed=0
for entry in $pids; do
  pid=${entry%%:*}
  t=${entry#*:}
  if wait "$pid"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
  printf 'fuzz %-18s %-6s %12s executions\n' "$t" "$status" "${runs:-?}"
  if [ "$status" = FAILED ]; then
    tail -n 60 "$work/$t.log"
  fi
done
[ "$failed" -eq 0 ] || { echo "fuzz: failing inputs are in $work/artifacts"; exit 1; }
