#!/usr/bin/env bash
# Writes a PNG of one frame of the game without any display (SDL's offscreen driver on Mesa).
#
#   scripts/screenshot.sh OUT.png [FRAME] [-- extra quillwave flags]
#   scripts/screenshot.sh shot.png 60 -- --scene scenes/Showcase --window 1080x1920
#
# Builds the release game first. Frames run at a fixed 1/60 s with seed 1, so the same command
# gives the same picture.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 1 || "$1" == -* ]]; then
  sed -n '2,7s/^# \{0,1\}//p' "$0"
  exit 2
fi
out="$1"
shift
frame=10
if [[ $# -gt 0 && "$1" != "--" ]]; then
  frame="$1"
  shift
fi
[[ $# -gt 0 && "$1" == "--" ]] && shift

make --no-print-directory build/release/build.ninja >/dev/null
cmake --build build/release --target quillwave >/dev/null
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/release/game/quillwave \
  --fixed-dt 0.0166667 --seed 1 --screenshot "$out" --screenshot-frame "$frame" "$@"
