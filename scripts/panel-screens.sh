#!/usr/bin/env bash
# Screenshots of the four panels, portrait (540x960) and wide (1280x720), for reviewing the UI:
#
#   scripts/panel-screens.sh [OUT_DIR]     (default build/screens)
#
# Each panel opens with sample values (--panel) over the demo scene; frame 30 is after its pop-in.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screens}"
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
for panel in Home Game GameOver LevelComplete; do
  for size in 540x960 1280x720; do
    scripts/screenshot.sh "$out/$panel-$size.png" 30 -- --panel "$panel" --window "$size" --data-dir "$data" \
      --no-services >/dev/null
    echo "$out/$panel-$size.png"
  done
done
