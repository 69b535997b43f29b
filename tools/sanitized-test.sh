#!/bin/sh
# Runs the whole test suite of a sanitized build (KOVA_SANITIZE=ON).  Every
# sanitizer report, also one from a program or child process a test starts,
# is written under <build>/sanitizer-reports; the run fails on a failed test
# and on any report, which is then shown.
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

found=$(ls "$reports")
if [ -n "$found" ]; then
  for f in "$reports"/*; do
    echo "==== sanitizer report $f"
    cat "$f"
  done
  echo "sanitizers: $(echo "$found" | wc -l) report(s)"
  exit 1
fi
[ "$status" -eq 0 ] || exit "$status"
echo "sanitizers: no reports"
