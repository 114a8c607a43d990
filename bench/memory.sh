#!/usr/bin/env bash
# Peak resident memory of a race, and whose it is.
#
#   1. Under Xvfb with Mesa's software renderer (llvmpipe), a window of the default size: the bot
#      races level 0 from the start line (--race 0 --autoplay) for FRAMES frames of 1/30 s of game
#      time each (the default 1,500 frames: 50 s, past the first level's end at about 36 s and the
#      next level's set-up, which adds several MB). The frame time is fixed so every run plays the
#      same race: with real frame times the same frame count covered 33 to 47 s of game time as the
#      machine's speed changed, and only the slower runs reached the level's end.
#      The resident set is sampled from /proc every 0.1 s; at the largest sample it is split by
#      mapping (the GL driver's and LLVM's code and data, the heap, anonymous memory).
#   2. The same race under heaptrack: the peak of the heap and how much of it was allocated from
#      inside the GL driver (a backtrace through Mesa, LLVM, EGL/GLX or SDL's GL calls) and how
#      much by everything else: ours (the game, the engine, Bullet, SDL, OpenAL, the C++ library).
#   3. The same race headless at a fixed frame time: the peak resident set (VmHWM).
#
#   bench/memory.sh [FRAMES] [RUNS]      (default 1500 frames, 5 runs of 1 and 3; heaptrack once)
#   CORES=6-9 GAME=build/release/game/quillwave bench/memory.sh
set -euo pipefail
cd "$(dirname "$0")/.."

frames=${1:-1500}
runs=${2:-5}
cores=${CORES:-6-9}
if [[ -z ${GAME:-} ]]; then
  make --no-print-directory build/release/build.ninja >/dev/null
  cmake --build build/release --target quillwave >/dev/null
  GAME=build/release/game/quillwave
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/qw-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
race=(--race 0 --autoplay --no-services --seed 7 --fixed-dt 0.0333333)

mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }

# Samples a process's resident set until it ends; prints "peakKB" and leaves the breakdown of the
# largest sample in $2.
watch_process() {
  local pid=$1 breakdown=$2 peak=0 rss
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^Rss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    if [[ -n $rss && $rss -gt $peak ]]; then
      peak=$rss
      awk '
        /^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "" ? "[anonymous]" : $6) }
        /^Rss:/ { rss[name] += $2 }
        END { for (n in rss) print rss[n], n }' "/proc/$pid/smaps" 2>/dev/null >"$breakdown.new" || true
      [[ -s $breakdown.new ]] && mv "$breakdown.new" "$breakdown"
    fi
    sleep 0.1
  done
  echo "$peak"
}

# The breakdown of one sample by kind of mapping.
split_mappings() {
  awk '
    { kb = $1; $1 = ""; n = substr($0, 2) }
    n ~ /libLLVM/ { k = "LLVM (the software renderer'"'"'s compiler)" }
    n !~ /libLLVM/ && n ~ /(dri|gallium|libGL|libEGL|libGLX|libGLdispatch|libglapi|libgbm|libdrm|libX|libxcb|libvulkan|libz3|libsensors|libelf|libedit|libffi|libxml|libicu|libtinfo)/ { k = "the GL driver'"'"'s other libraries" }
    n ~ /^\[heap\]$/ { k = "the heap (malloc arena)" }
    n ~ /^\[anonymous\]$/ { k = "anonymous (malloc arenas of other threads, big blocks, the driver'"'"'s buffers)" }
    n ~ /^\[stack/ { k = "stacks" }
    n ~ /quillwave/ { k = "the game'"'"'s own code" }
    k == "" { k = "other libraries and files (libc, libstdc++, SDL, OpenAL, Bullet, fonts)" }
    { sum[k] += kb; k = "" }
    END { for (k in sum) printf "%8.1f MB  %s\n", sum[k] / 1024, k }' "$1" | sort -rn
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "Memory of a race (level 0, the bot playing, $frames frames of 1/30 s), cores $cores"

: >"$work/xvfb.txt"
for ((i = 0; i < runs; ++i)); do
  data=$(mktemp -d "$work/data-XXXXXX")
  env ALSOFT_DRIVERS=null taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c \
    '"$@" & echo $! > "'"$data"'/pid"; wait' _ "$GAME" --data-dir "$data" --frames "$frames" "${race[@]}" \
    >/dev/null 2>"$data/stderr" &
  runner=$!
  for _ in $(seq 100); do [[ -s $data/pid ]] && break; sleep 0.05; done
  peak=$(watch_process "$(cat "$data/pid")" "$work/breakdown-$i")
  wait "$runner" || { echo "memory.sh: the race under Xvfb failed:" >&2; cat "$data/stderr" >&2; exit 1; }
  echo "$peak $i" >>"$work/xvfb.txt"
done
median_peak=$(awk '{ print $1 }' "$work/xvfb.txt" | median)
pick=$(awk -v m="$median_peak" '$1 == m { print $2; exit }' "$work/xvfb.txt")
echo "Under Xvfb, software renderer: peak resident $(mb "$median_peak") (median of $runs; $(sort -n "$work/xvfb.txt" | awk '{ printf "%s%.1f", (NR > 1 ? ", " : ""), $1 / 1024 }') MB)"
echo "  at that peak, by mapping:"
split_mappings "$work/breakdown-$pick" | sed 's/^/  /'

if command -v heaptrack >/dev/null && command -v heaptrack_print >/dev/null; then
  data=$(mktemp -d "$work/data-XXXXXX")
  env ALSOFT_DRIVERS=null taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x1024x24" \
    heaptrack -o "$data/heap" "$GAME" --data-dir "$data" --frames "$frames" "${race[@]}" >/dev/null 2>&1 || true
  file=$(ls "$data"/heap*.zst "$data"/heap*.gz 2>/dev/null | head -n 1 || true)
  if [[ -n $file ]]; then
    heaptrack_print -f "$file" --print-peaks 0 --print-allocators 0 --print-temporary 0 --print-leaks 0 \
      --flamegraph-cost-type peak -F "$data/peak.txt" >"$data/summary.txt" 2>/dev/null || true
    total=$(awk '/peak heap memory consumption/ { print $NF }' "$data/summary.txt")
    # A backtrace through our GL call sites (the renderer, the window) that allocates outside our
    # code is the driver's; OpenAL's own is counted apart; everything else is ours.
    awk '
      {
        bytes = $NF; $NF = ""; n = split($0, f, ";"); leaf = f[n]; gsub(/ +$/, "", leaf)
        if ($0 ~ /GlRenderer::|SdlPlatform::|SDL_GL_/ && (leaf ~ /^ *0x/ || leaf !~ /^ *(qw::|std::)/)) driver += bytes
        else if ($0 ~ /alc[A-Z]|OpenAl/) openal += bytes
        else ours += bytes
      }
      END {
        printf "  heap at its peak: ours %.1f MB, the GL driver'"'"'s %.1f MB, OpenAL'"'"'s %.1f MB\n", ours / 1048576, driver / 1048576, openal / 1048576
      }' \
      "$data/peak.txt"
    echo "  (heaptrack: peak heap memory consumption ${total:-?})"
  else
    echo "  (heaptrack wrote nothing; no split of the heap)"
  fi
fi

: >"$work/headless.txt"
for ((i = 0; i < runs; ++i)); do
  data=$(mktemp -d "$work/data-XXXXXX")
  env ALSOFT_DRIVERS=null taskset -c "$cores" "$GAME" --headless --data-dir "$data" \
    --frames "$frames" "${race[@]}" >/dev/null 2>&1 &
  pid=$!
  peak=0
  while kill -0 "$pid" 2>/dev/null; do
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [[ -n $hwm && $hwm -gt $peak ]] && peak=$hwm
    sleep 0.05
  done
  wait "$pid" || true
  echo "$peak" >>"$work/headless.txt"
done
echo "Headless: peak resident $(mb "$(median <"$work/headless.txt")") (median of $runs; $(sort -n "$work/headless.txt" | awk '{ printf "%s%.1f", (NR > 1 ? ", " : ""), $1 / 1024 }') MB)"
