#!/usr/bin/env bash
# What the game weighs: the installed game (the release binary stripped, the assets folder and the
# generated assets) and the browser download (each file raw, at gzip -9 and at brotli -q 11, as a
# web server would send it), read from existing build folders; nothing is built.
#
# Usage: bench/sizes.sh [NATIVE_BUILD_DIR] [WEB_BUILD_DIR]     (defaults build/release and build/web)
# A folder that is not built yet is skipped with a note. brotli comes with `scripts/install-deps.sh --web`.
set -euo pipefail
cd "$(dirname "$0")/.."

native=${1:-build/release}
web=${2:-build/web}

# Bytes of the files below a folder (apparent sizes; folders themselves count nothing).
folder_bytes() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
gzip_bytes() { gzip -9 -n -c "$1" | wc -c; }
brotli_bytes() { if command -v brotli >/dev/null; then brotli -q 11 -c "$1" | wc -c; else echo -; fi; }
# The files of a folder as one stream (as the browser's data package holds them), compressed.
folder_gzip() { find "$1" -type f -print0 | sort -z | xargs -0 -r cat | gzip -9 -n -c | wc -c; }
row() { printf '%-44s %10s %10s %12s\n' "$@"; }
# 1234567 as 1,234,567 (the figures in docs/performance.md are written so).
grouped() { sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta' <<<"$1"; }

echo "== Installed game ($native) =="
binary="$native/game/quillwave"
if [[ -x $binary && -d $native/generated ]]; then
  stripped=$(mktemp)
  trap 'rm -f "$stripped"' EXIT
  strip -o "$stripped" "$binary"
  bin_bytes=$(stat -c %s "$stripped")
  assets_bytes=$(folder_bytes assets)
  generated_bytes=$(folder_bytes "$native/generated")
  row "part" "bytes" "gzip -9" ""
  row "quillwave (stripped; $(grouped "$(stat -c %s "$binary")") unstripped)" "$(grouped "$bin_bytes")" \
    "$(grouped "$(gzip_bytes "$stripped")")" ""
  row "assets/" "$(grouped "$assets_bytes")" "$(grouped "$(folder_gzip assets)")" ""
  row "generated/" "$(grouped "$generated_bytes")" "$(grouped "$(folder_gzip "$native/generated")")" ""
  for sub in "$native"/generated/*/; do
    row "  generated/$(basename "$sub")/" "$(grouped "$(folder_bytes "$sub")")" "$(grouped "$(folder_gzip "$sub")")" ""
  done
  row "total" "$(grouped $((bin_bytes + assets_bytes + generated_bytes)))" "" ""
else
  echo "(no $binary or $native/generated: build the release preset first)"
fi

echo
echo "== Browser download ($web/game) =="
if [[ -f $web/game/quillwave.wasm ]]; then
  row "file" "bytes" "gzip -9" "brotli -q 11"
  raw_total=0 gz_total=0 br_total=0
  for f in index.html quillwave.js quillwave.wasm quillwave.data; do
    path="$web/game/$f"
    [[ -f $path ]] || continue
    raw=$(stat -c %s "$path") gz=$(gzip_bytes "$path") br=$(brotli_bytes "$path")
    row "$f" "$(grouped "$raw")" "$(grouped "$gz")" "$(grouped "$br")"
    raw_total=$((raw_total + raw)) gz_total=$((gz_total + gz))
    [[ $br == - ]] || br_total=$((br_total + br))
  done
  row "total" "$(grouped "$raw_total")" "$(grouped "$gz_total")" "$(grouped "$br_total")"
  if [[ -d $web/generated ]]; then
    echo "what the data holds (each folder's files as one gzip -9 stream):"
    for sub in assets/*/ "$web"/generated/*/; do
      row "  ${sub#"$web"/}" "$(grouped "$(folder_bytes "$sub")")" "$(grouped "$(folder_gzip "$sub")")" ""
    done
  fi
else
  echo "(no $web/game/quillwave.wasm: run \`make web\` first)"
fi
