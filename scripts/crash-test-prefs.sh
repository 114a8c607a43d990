#!/usr/bin/env bash
# The long crash test of the stored record: builds the two programs it needs, then kills a child
# saving a rising record with SIGKILL at random moments and checks prefs.json after each kill
# (CTest runs the same test with 30 kills as prefs_crash_short):
#
#   scripts/crash-test-prefs.sh [KILLS] [--seed S]     (default 1000 kills)
#   PRESET=asan scripts/crash-test-prefs.sh            (sanitizer build; default release)
#
# Prints: kills, torn files, lost acknowledged saves; exits 1 when any file was torn or save lost.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-release}"
kills="${1:-1000}"
shift $(($# > 0 ? 1 : 0))
[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset"
cmake --build "build/$preset" -j "${JOBS:-3}" --target prefs_crash_test prefs_crash_child
bin="build/$preset/tests/prefs"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$bin/prefs_crash_test" --child "$bin/prefs_crash_child" --kills "$kills" "$@"
