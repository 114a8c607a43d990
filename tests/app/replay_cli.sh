#!/bin/sh
# usage: replay_cli.sh QUILLWAVE WORK_DIR
# The game recorded from the command line (a tap on play, then holds through the race) and replayed:
# both print the same state hash line (an information line: --verbose shows it). A replay that cannot run says so in one line with status 1
# (2 for a refused command line), before any window or start-up line.
game=$1
work=$2
rm -rf "$work" && mkdir -p "$work/data" || exit 1
fail() { echo "$*"; exit 1; }

recorded=$("$game" --headless --frames 400 --fixed-dt 0.0166667 --no-services --data-dir "$work/data" \
  --touch "0.5,0.77@1-1.1;0.5,0.5@4.5-5.2;0.5,0.5@5.5-7" --record "$work/run.qwr" --verbose 2>&1) || fail "recording failed: $recorded"
hash=$(echo "$recorded" | grep '^State hash: [0-9a-f]\{16\}$')
test -n "$hash" || fail "no state hash line after recording: $recorded"
echo "$recorded" | grep -q "Recording of 400 frames written to $work/run.qwr" || fail "no recording line: $recorded"

stored=$(cksum < "$work/data/prefs.json")
replayed=$("$game" --headless --replay "$work/run.qwr" --data-dir "$work/data" --verbose 2>&1) || fail "replay failed: $replayed"
test "$(echo "$replayed" | grep '^State hash: ')" = "$hash" || fail "the replay's hash differs: $replayed"
# Only the run's log goes there: the stored record is the recording's own, untouched.
test "$(cksum < "$work/data/prefs.json")" = "$stored" || fail "the replay changed the stored record"
test -z "$(ls "$work/data" | grep -v '^prefs.json$' | grep -v '^quillwave.log')" ||
  fail "the replay wrote into the data folder: $(ls "$work/data")"

head -c 100 "$work/run.qwr" > "$work/cut.qwr"
check() {  # expected status, expected line, command...
  status=$1
  line=$2
  shift 2
  out=$("$@" 2>&1)
  got=$?
  echo "$out"
  test "$got" -eq "$status" || fail "expected status $status, got $got"
  test "$(echo "$out" | wc -l)" -eq 1 || fail "expected one line"
  echo "$out" | grep -q -- "$line" || fail "expected a line like: $line"
}
check 1 "^quillwave: replay $work/run.qwr: recorded with seed [0-9]*, the command line gives seed 123456; not replayed$" \
  "$game" --headless --replay "$work/run.qwr" --seed 123456
check 1 "^quillwave: replay $work/cut.qwr: it claims 400 frames, more than its [0-9]* bytes can hold; not replayed$" \
  "$game" --headless --replay "$work/cut.qwr"
check 1 "^quillwave: replay $work/none.qwr: cannot be read (No such file or directory); not replayed$" \
  "$game" --headless --replay "$work/none.qwr"
check 2 "^quillwave: --replay plays the recorded input, so it takes no --hold, --touch or --record$" \
  "$game" --headless --replay "$work/run.qwr" --hold 0-1
rm -rf "$work"
