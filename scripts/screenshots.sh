#!/usr/bin/env bash
# Redraws the README's pictures from the autoplay bot's run, offscreen (SDL's offscreen driver on
# Mesa, no display needed):
#
#   scripts/screenshots.sh [OUT_DIR]        (default docs/images)
#
# A headless pass of the bot (--verbose) tells at which frames it meets each panel and its first
# flip; the same run, with the same seed and frame time, is then drawn up to each of those moments.
# home, race, flip and level complete come from the careful bot, game over from the sloppy one.
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-docs/images}"
mkdir -p "$out"
make --no-print-directory build/release/build.ninja >/dev/null
cmake --build build/release --target quillwave >/dev/null
game=build/release/game/quillwave
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
common=(--fixed-dt 0.0166667 --seed 7 --no-services)

# The frame of the first log line matching PATTERN in a headless run of the bot (FLAG), at SIZE.
first_frame() {
  local flag=$1 size=$2 pattern=$3 log="$scratch/run${1}-${2}.log"
  if [[ ! -f "$log" ]]; then
    rm -rf "$scratch/data" && mkdir -p "$scratch/data"
    "$game" --headless "$flag" --window "$size" "${common[@]}" --data-dir "$scratch/data" --frames 20000 \
      --verbose >"$log" 2>&1
  fi
  local frame
  # "A, then B": the first B after the first A (a panel once the advert over it is gone); a plain
  # pattern is its own first match.
  frame=$(awk -v a="${pattern%%, then *}" -v b="${pattern#*, then }" '
    index($0, "Autoplay: " a " at frame ") == 1 { seen = 1 }
    seen && index($0, "Autoplay: " b " at frame ") == 1 { sub(/.* at frame /, ""); print; exit }' "$log")
  if [[ -z "$frame" ]]; then
    echo "screenshots.sh: the bot ($flag, $size) never logged \"$pattern\"" >&2
    exit 1
  fi
  echo "$frame"
}

# shot NAME FLAG SIZE PATTERN FRAMES_AFTER: the picture FRAMES_AFTER frames after the moment.
shot() {
  local name=$1 flag=$2 size=$3 pattern=$4 after=$5 frame
  frame=$(($(first_frame "$flag" "$size" "$pattern") + after))
  rm -rf "$scratch/data" && mkdir -p "$scratch/data"
  SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$game" "$flag" --window "$size" "${common[@]}" \
    --data-dir "$scratch/data" --screenshot "$out/$name-$size.png" --screenshot-frame "$frame"
  echo "$out/$name-$size.png (frame $frame)"
}

for size in 540x960 540x1170; do
  shot home --autoplay "$size" "the Home panel" 40  # popped in, before the bot's tap
  shot race --autoplay "$size" "the Game panel" 240  # just past the countdown and the start line
  shot level-complete --autoplay "$size" "the LevelComplete panel" 75  # counted up
done
shot flip --autoplay 540x960 "a flip" 18
shot game-over --sloppy-autoplay 540x960 "the GameOver panel, then the advert closed" 40
shot home --autoplay 1280x720 "the Home panel" 40
