#!/bin/sh
# usage: unreadable_scene.sh QUILLWAVE WORK_DIR
# Start scenes the JSON library cannot read: a number too large for a double, and nesting 150,000
# deep with a key after it. Each stops start-up with status 1 and one error line naming the file.
game=$1
work=$2
rm -rf "$work" && mkdir -p "$work/assets/scenes" || exit 1
scene="$work/assets/scenes/Main.json"
deep() { head -c 150000 /dev/zero | tr '\0' "$1"; }

for kind in huge deep; do
  case $kind in
    huge) printf '{ "name": "Main", "position": [1e999, 0, 0] }' >"$scene"
          expected='assets/scenes/Main.json: line 1, column 32: .*number overflow' ;;
    deep) { printf '{ "name": "Main", "x": '; deep '['; deep ']'; printf ', "y": 1 }'; } >"$scene"
          expected='assets/scenes/Main.json: line 1, column 279: nested deeper than 256' ;;
  esac
  out=$("$game" --headless --frames 1 --no-services --data-dir "$work/data" --assets "$work/assets" 2>&1)
  status=$?
  echo "$kind: status $status"
  echo "$out"
  test "$status" -eq 1 || { echo "$kind: expected status 1"; exit 1; }
  test "$(echo "$out" | grep -c '^error')" -eq 1 || { echo "$kind: expected one error line"; exit 1; }
  echo "$out" | grep -q "^error: $expected" || { echo "$kind: expected a line like: $expected"; exit 1; }
done
rm -rf "$work"
