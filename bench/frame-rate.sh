#!/usr/bin/env bash
# Frames a second of a race with the HUD, drawn by Mesa's software renderer with no vsync, in two set-ups:
#   1280x720 in a real window under Xvfb, on the cores in CORES (default: every core), and
#   540x960 offscreen (SDL_VIDEODRIVER=offscreen), pinned to the two cores in CORES2 (default 0,1).
# Each runs REPEATS times (default 5) for FRAMES frames (default 600); the game's own end-of-run line
# (engine/app/FrameStats.h) gives each run's figures, and the medians are printed. It builds nothing:
# build build/release first (make play, or cmake --build build/release --target quillwave).
#
#   bench/frame-rate.sh                       # the default look (4x multisampling where offered)
#   CORES=2-7 CORES2=2,3 bench/frame-rate.sh  # on other cores
#   bench/frame-rate.sh --msaa 0              # extra arguments go to the game
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BIN:-$root/build/release/game/quillwave}"
frames="${FRAMES:-600}"
repeats="${REPEATS:-5}"
cores="${CORES:-0-$(($(nproc) - 1))}"
cores2="${CORES2:-0,1}"
level="${LEVEL:-1}"
[[ -x "$bin" ]] || { echo "frame-rate.sh: no game at $bin (build build/release first)" >&2; exit 1; }

data="$(mktemp -d "${TMPDIR:-/tmp}/qw-frame-rate-XXXXXX")"
trap 'rm -rf "$data"' EXIT

# One run: prints "fps cpu_ms process_ms draws triangles" from the game's frame-rate line.
run() {
  local out
  out="$("$@" --race "$level" --autoplay --no-vsync --frames "$frames" --verbose --seed 1 --data-dir "$data" \
    "${extra[@]}" 2>&1 | grep 'Frame rate:' | tail -1)" || true
  [[ -n "$out" ]] || { echo "frame-rate.sh: a run printed no frame-rate line" >&2; return 1; }
  sed -E 's/.*: ([0-9.]+) frames a second, median CPU ([0-9.]+) ms .*, ([0-9.]+) ms of the process.*, ([0-9.]+) draw calls and ([0-9]+) triangles.*/\1 \2 \3 \4 \5/' <<<"$out"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

report() {
  local name="$1" file="$2"
  printf '%-34s fps %7s (runs: %s)  main-thread CPU %s ms  process CPU %s ms  draws %s  triangles %s\n' "$name" \
    "$(cut -d' ' -f1 "$file" | median)" "$(cut -d' ' -f1 "$file" | tr '\n' ' ' | sed 's/ $//')" \
    "$(cut -d' ' -f2 "$file" | median)" "$(cut -d' ' -f3 "$file" | median)" "$(cut -d' ' -f4 "$file" | median)" \
    "$(cut -d' ' -f5 "$file" | median)"
}

extra=("$@")
export ALSOFT_DRIVERS=null
echo "game: $bin, $frames frames a run, $repeats runs, level $level, extra: ${extra[*]:-(none)}"

xvfb="$data/xvfb.txt" offscreen="$data/offscreen.txt"
for ((i = 0; i < repeats; ++i)); do
  run taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --window 1280x720 >>"$xvfb"
done
report "1280x720 Xvfb (cores $cores)" "$xvfb"
for ((i = 0; i < repeats; ++i)); do
  run env -u DISPLAY SDL_VIDEODRIVER=offscreen taskset -c "$cores2" "$bin" --window 540x960 >>"$offscreen"
done
report "540x960 offscreen (cores $cores2)" "$offscreen"
