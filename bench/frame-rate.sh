#!/usr/bin/env bash
# Frames a second of a race with the HUD (level LEVEL, default 1, the bot playing), drawn by Mesa's
# software renderer (llvmpipe) with no vsync, in two set-ups:
#   1280x720 in a real window under Xvfb, on the cores in CORES (default: every core), and
#   540x960 offscreen (SDL_VIDEODRIVER=offscreen), pinned to the two cores in CORES2 (default 0,1),
# each with the samples per pixel in MSAA (default "4 0": the game's default look, 4x multisampling,
# then none). Every run draws the same FRAMES frames (default 600) of the same race: a fixed frame
# time of 1/60 s and seed 1, so a faster run does not stop earlier in the race. Each runs REPEATS
# times (default 5); the game's own end-of-run line (engine/app/FrameStats.h) gives each run's
# figures, and one line per set-up prints their medians: frames a second, the main thread's median
# CPU per frame, the whole process's CPU per frame (the rasteriser's threads included), and the
# draw calls and triangles per frame. llvmpipe runs one rasteriser thread per core it may use
# (LP_NUM_THREADS overrides; the line says which). It builds nothing: build build/release first
# (make play, or cmake --build build/release --target quillwave).
#
#   bench/frame-rate.sh                                # both set-ups, with and without multisampling
#   CORES=2-5 CORES2=2,3 REPEATS=9 bench/frame-rate.sh # on other cores, more runs
#   MSAA=0 bench/frame-rate.sh --gl core               # one sample count; extra arguments go to the game
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BIN:-$root/build/release/game/quillwave}"
frames="${FRAMES:-600}"
repeats="${REPEATS:-5}"
cores="${CORES:-0-$(($(nproc) - 1))}"
cores2="${CORES2:-0,1}"
level="${LEVEL:-1}"
read -r -a samples <<<"${MSAA:-4 0}"
[[ -x "$bin" ]] || { echo "frame-rate.sh: no game at $bin (build build/release first)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "frame-rate.sh: xvfb-run is missing (Debian: xvfb)" >&2; exit 1; }

data="$(mktemp -d "${TMPDIR:-/tmp}/qw-frame-rate-XXXXXX")"
trap 'rm -rf "$data"' EXIT

# How many cores a taskset list names ("0-3,6" is 5).
count_cores() {
  local n=0 part
  IFS=',' read -r -a parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then n=$((n + ${part#*-} - ${part%-*} + 1)); else n=$((n + 1)); fi
  done
  echo "$n"
}

# One run: prints "fps cpu_ms process_ms draws triangles" from the game's frame-rate line, and
# keeps the start-up line (the GL driver) for the header.
run() {
  local out
  out="$("$@" --race "$level" --autoplay --no-vsync --fixed-dt 0.0166666667 --frames "$frames" --verbose --seed 1 \
    --data-dir "$data" "${extra[@]}" 2>&1)" || true
  grep -m1 'Quillwave started:' <<<"$out" >"$data/started.txt" || true
  out="$(grep 'Frame rate:' <<<"$out" | tail -1)" || true
  [[ -n "$out" ]] || { echo "frame-rate.sh: a run printed no frame-rate line" >&2; return 1; }
  sed -E 's/.*: ([0-9.]+) frames a second, median CPU ([0-9.]+) ms .*, ([0-9.]+) ms of the process.*, ([0-9.]+) draw calls and ([0-9]+) triangles.*/\1 \2 \3 \4 \5/' <<<"$out"
}

# The median of a column of numbers, printed with the format given (default %.1f).
median() {
  sort -g | awk -v format="${1:-%.1f}" '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf format "\n", m }'
}

# One line of medians: size, how it is shown, cores, samples per pixel, the file of runs.
report() {
  local size="$1" shown="$2" on="$3" msaa="$4" file="$5"
  printf '%-8s %-9s cores %-6s %-8s fps %6s  main-thread CPU %6s ms  process CPU %7s ms  draws %5s  triangles %6s  (%s rasteriser threads; runs: %s fps)\n' \
    "$size" "$shown" "$on" "$([[ $msaa -gt 1 ]] && echo "${msaa}x MSAA" || echo "no MSAA")" \
    "$(cut -d' ' -f1 "$file" | median)" "$(cut -d' ' -f2 "$file" | median %.2f)" "$(cut -d' ' -f3 "$file" | median %.1f)" \
    "$(cut -d' ' -f4 "$file" | median)" "$(cut -d' ' -f5 "$file" | median %.0f)" "${LP_NUM_THREADS:-$(count_cores "$on")}" \
    "$(cut -d' ' -f1 "$file" | tr '\n' ' ' | sed 's/ $//')"
}

extra=("$@")
export ALSOFT_DRIVERS=null
echo "game: $bin; $frames frames a run, $repeats runs a set-up, level $level; extra arguments: ${extra[*]:-(none)}"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores"

for msaa in "${samples[@]}"; do
  file="$data/xvfb-$msaa.txt"
  for ((i = 0; i < repeats; ++i)); do
    run taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --window 1280x720 --msaa "$msaa" >>"$file"
  done
  if [[ -s "$data/started.txt" && ! -e "$data/told" ]]; then
    echo "driver: $(sed -E 's/.*seed [0-9]+, //' "$data/started.txt")"
    touch "$data/told"
  fi
  report 1280x720 Xvfb "$cores" "$msaa" "$file"
done
for msaa in "${samples[@]}"; do
  file="$data/offscreen-$msaa.txt"
  for ((i = 0; i < repeats; ++i)); do
    run env -u DISPLAY SDL_VIDEODRIVER=offscreen taskset -c "$cores2" "$bin" --window 540x960 --msaa "$msaa" >>"$file"
  done
  report 540x960 offscreen "$cores2" "$msaa" "$file"
done
