#!/usr/bin/env bash
# Screenshots of the four panels at phone, tablet and desktop shapes (540x960, 540x1170, 768x1024,
# 1280x720, 1280x590), for reviewing the UI:
#
#   scripts/panel-screens.sh [OUT_DIR]     (default build/screens)
#
# Each panel opens with sample values (--panel) over the demo scene; frame 70 is after its pop-in and
# after its numbers have counted up.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screens}"
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
for panel in Home Game GameOver LevelComplete; do
  for size in 540x960 540x1170 768x1024 1280x720 1280x590; do
    scripts/screenshot.sh "$out/$panel-$size.png" 70 -- --panel "$panel" --window "$size" --data-dir "$data" \
      --no-services >/dev/null
    echo "$out/$panel-$size.png"
  done
done
