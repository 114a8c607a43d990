#!/usr/bin/env bash
# The README's pictures of a level: level 0 in the level viewer at frame 60, portrait (540x960) and
# wide (1280x720), drawn offscreen by the release build:
#
#   scripts/level-screens.sh [OUT_DIR] [LEVEL]     (default docs/images, level 0)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/images}"
level="${2:-0}"
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
for size in 540x960 1280x720; do
  scripts/screenshot.sh "$out/level-$level-$size.png" 60 -- --view-level "$level" --window "$size" \
    --data-dir "$data" --no-services >/dev/null
  echo "$out/level-$level-$size.png"
done
