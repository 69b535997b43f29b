#!/bin/sh
# Runs the whole test suite of a sanitized build (KOVA_SANITIZE=ON).  Every
# sanitizer report, also one from a program or child process a test starts,
# is written under <build>/sanitizer-reports; the run fails on a failed test
# and on any finding, which is then shown.
# Usage: sanitized-test.sh BUILD-FOLDER JOBS
set -u
build=$1
jobs=${2:-2}
reports="$(cd "$build" && pwd)/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"

ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:log_path=$reports/asan"
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export ASAN_OPTIONS UBSAN_OPTIONS

(cd "$build" && ctest --output-on-failure --timeout 300 -j "$jobs")
status=$?

# A finding names itself (ERROR, runtime error, SUMMARY); other lines in a
# log (a leak check that could not stop a thread of a process that was
# ending) are shown as notes.
findings=0
for f in "$reports"/*; do
  [ -f "$f" ] || continue
  if grep -qE "ERROR: |runtime error: |SUMMARY: " "$f"; then
    findings=$((findings + 1))
    echo "==== sanitizer report $f"
  else
    echo "==== sanitizer note $f"
  fi
  cat "$f"
done
if [ "$findings" -gt 0 ]; then
  echo "sanitizers: $findings report(s)"
  exit 1
fi
[ "$status" -eq 0 ] || exit "$status"
echo "sanitizers: no reports"
