#!/usr/bin/env bash
# Runs the fuzz targets (docs/fuzzing.md): `make fuzz` builds the fuzz preset and calls this.
#
# Usage: scripts/fuzz.sh [TARGET...]     (default: every target)
#   FUZZ_SECONDS=N   how long each target runs (default 10)
#   FUZZ_JOBS=N      how many run at once (default: the number of cores)
#   FUZZ_ARGS=...    more libFuzzer flags for every target (e.g. "-fork=2 -ignore_crashes=1")
#
# Each target keeps its corpus in build/fuzz/corpus/<target> (it grows from run to run), starts
# from build/fuzz/seeds/<target> (the shipped assets and small files made by fuzz-seeds.py, with a
# dictionary of keys and troublesome tokens for the JSON targets) and the
# saved reproducers in tests/data/fuzz-regressions/<target>, writes what crashes it to
# build/fuzz/crashes/<target>/ and its output to build/fuzz/logs/<target>.log. The status is 1 when
# any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz
seconds=${FUZZ_SECONDS:-10}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
read -r -a extra <<<"${FUZZ_ARGS:-}"
all=(record prefs asset png wav ogg font replay)
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")

python=python3
[[ -x /usr/bin/python3 ]] && python=/usr/bin/python3  # Debian's, which has python3-fonttools
rm -rf "$build/seeds"
"$python" scripts/fuzz-seeds.py "$build/seeds" assets "$build/generated"

# The scratch folders the targets write files in: memory when the machine has it.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

run() {
  local target=$1
  local corpus=$build/corpus/$target crashes=$build/crashes/$target log=$build/logs/$target.log
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")" "$build/seeds/$target"
  local inputs=("$corpus" "$build/seeds/$target")
  [[ -d tests/data/fuzz-regressions/$target ]] && inputs+=("tests/data/fuzz-regressions/$target")
  local dict=()
  [[ -f $build/seeds/$target.dict ]] && dict=(-dict="$build/seeds/$target.dict")
  # A reader that takes over 10 s on one input, or 2 GB, has a fault of its own.
  env UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "${dict[@]}" "${extra[@]}" "${inputs[@]}" >"$log" 2>&1
}

echo "fuzz: ${targets[*]} for ${seconds} s each, ${jobs} at a time"
declare -A status=() pids=()
running=0
for target in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  (run "$target") &
  pids[$target]=$!
  running=$((running + 1))
done
failed=0
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then status[$target]=clean; else status[$target]=CRASHED; failed=1; fi
done

printf '%-8s %-8s %14s %8s  %s\n' target result executions corpus "crashes (build/fuzz/crashes/<target>/)"
for target in "${targets[@]}"; do
  log=$build/logs/$target.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  [[ -n $execs ]] || execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
  corpus=$(find "$build/corpus/$target" -type f | wc -l)
  crashes=$(find "$build/crashes/$target" -type f | wc -l)
  printf '%-8s %-8s %14s %8s  %s\n' "$target" "${status[$target]}" "${execs:-?}" "$corpus" "$crashes"
done
if ((failed)); then
  echo "fuzz: a target crashed; its log is build/fuzz/logs/<target>.log and the input is under build/fuzz/crashes/" >&2
fi
exit "$failed"
