#!/usr/bin/env bash
# Start-up times of the game offscreen (SDL's offscreen driver on Mesa's llvmpipe), from the moment
# the process is started (the wall clock read just before exec, so loading and dynamic linking
# count) to the moments the game logs (engine/app/StartUpClock.h): the window and GL context made,
# the start-up assets read, the scene made (both on a worker thread while the window is made), frame
# 1 drawn, the UI's first frame and the first with nothing waiting for its first draw (the scene and
# UI come in over the first frames), and the home panel fully in over the running demo. Each run has a
# fresh data folder; "warm" runs share a Mesa shader cache filled by one run before them, "cold"
# runs each start with an empty one (a first launch). Prints the median and range of each.
#
#   bench/startup.sh [RUNS]          (default 9 runs of each kind)
#   CORES=6-9 GAME=build/release/game/quillwave bench/startup.sh 15
#
# Builds the release game first unless GAME is given.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-9}
cores=${CORES:-6-9}
if [[ -z ${GAME:-} ]]; then
  make --no-print-directory build/release/build.ninja >/dev/null
  cmake --build build/release --target quillwave >/dev/null
  GAME=build/release/game/quillwave
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/qw-startup-XXXXXX")
trap 'rm -rf "$work"' EXIT

# One run: prints "window assets scene frame1 panel ui everything" in seconds from the process's start ("-" when missing).
run_once() {
  local cache=$1 data
  data=$(mktemp -d "$work/data-XXXXXX")
  # The clock is read in the shell that then becomes the game ($EPOCHREALTIME needs no process).
  env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null MESA_SHADER_CACHE_DIR="$cache" \
    taskset -c "$cores" bash -c 'echo "$EPOCHREALTIME" > "$1/t0"; shift; exec "$@"' _ "$data" \
    "$GAME" --data-dir "$data" --frames 45 --no-services >/dev/null 2>"$data/stderr" || {
    echo "startup.sh: the game failed; its errors:" >&2
    cat "$data/stderr" >&2
    exit 1
  }
  awk -v t0="$(cat "$data/t0")" '
    function at(line) { match(line, /clock [0-9.]+/); return substr(line, RSTART + 6, RLENGTH - 6) - t0 }
    /Start-up: window and GL context made/ { w = at($0) }
    /Start-up: start-up assets read/ { a = at($0) }
    /Start-up: scene made/ { s = at($0) }
    /Start-up: frame 1 drawn/ { f = at($0) }
    /Start-up: the UI first drawn/ { u = at($0) }
    /Start-up: everything in view drawn/ { e = at($0) }
    /Start-up: the Home panel is in:/ {
      match($0, /\([0-9.]+ s ago\)/); ago = substr($0, RSTART + 1, RLENGTH - 8); p = at($0) - ago
    }
    END {
      printf "%s %s %s %s %s %s %s\n", (w == "" ? "-" : w), (a == "" ? "-" : a), (s == "" ? "-" : s), (f == "" ? "-" : f),
        (p == "" ? "-" : p), (u == "" ? "-" : u), (e == "" ? "-" : e)
    }
  ' "$data/quillwave.log"
}

# Median, lowest and highest of column k over the lines of a file.
summary() {
  local file=$1 k=$2
  awk -v k="$k" '$k != "-" { print $k }' "$file" | sort -g | awk '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print "no value"; exit }
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "median %.3f s  (%.3f to %.3f, %d runs)\n", m, v[1], v[NR], NR
    }'
}

echo "Start-up offscreen, $runs runs of each kind on cores $cores: $("$GAME" --help >/dev/null 2>&1 && echo "$GAME")"
warm="$work/mesa-warm"
mkdir -p "$warm"
run_once "$warm" >/dev/null  # fills the cache
: >"$work/warm.txt"
: >"$work/cold.txt"
for ((i = 0; i < runs; ++i)); do
  run_once "$warm" >>"$work/warm.txt"
  cold=$(mktemp -d "$work/mesa-cold-XXXXXX")
  run_once "$cold" >>"$work/cold.txt"
  rm -rf "$cold"
done
for kind in warm cold; do
  label=$([[ $kind == warm ]] && echo "with the shader cache" || echo "no shader cache (first launch)")
  echo "$label:"
  printf "  window and GL context made  %s\n" "$(summary "$work/$kind.txt" 1)"
  printf "  start-up assets read        %s\n" "$(summary "$work/$kind.txt" 2)"
  printf "  scene made                  %s\n" "$(summary "$work/$kind.txt" 3)"
  printf "  first frame drawn           %s\n" "$(summary "$work/$kind.txt" 4)"
  printf "  the UI first drawn          %s\n" "$(summary "$work/$kind.txt" 6)"
  printf "  everything in view drawn    %s\n" "$(summary "$work/$kind.txt" 7)"
  printf "  home panel fully in         %s\n" "$(summary "$work/$kind.txt" 5)"
done
