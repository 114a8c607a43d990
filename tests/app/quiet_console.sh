#!/bin/sh
# usage: quiet_console.sh QUILLWAVE WORK_DIR
# A player's launch in a window (the offscreen driver) writes nothing to the console from start to
# exit, except one line when there is no sound device: the information lines and the sound
# libraries' own messages go to quillwave.log in the data folder, or nowhere. --verbose shows the
# information lines again. Each run's log is kept for one launch more as quillwave.log.1.
game=$1
work=$2-$$  # this run's own folder
rm -rf "$work" && mkdir -p "$work" || exit 1
data="$work/data"
log="$data/quillwave.log"
fail() { echo "$1"; exit 1; }

# run NAME [env settings...]: one launch of 20 frames; its console in $work/NAME.out and .err.
run() {
  name=$1
  shift
  env "$@" SDL_VIDEODRIVER=offscreen "$game" --frames 20 --fixed-dt 0.05 --seed 3 --data-dir "$data" $flags \
    >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  echo "$name: status $status, console:"
  cat "$work/$name.out" "$work/$name.err"
  test "$status" -eq 0 || fail "$name: expected status 0"
  test ! -s "$work/$name.out" || fail "$name: expected nothing on stdout"
}

# No sound device to be had (ALSA alone: this machine has no card) or whatever this machine has:
# the console holds at most our one line about the sound device, never the libraries' own.
at_most_the_sound_line() {
  name=$1
  lines=$(wc -l <"$work/$name.err")
  test "$lines" -le 1 || fail "$name: expected at most one line on the console"
  if [ "$lines" -eq 1 ]; then
    grep -q '^warning: audio: no sound device (.*); the game is muted$' "$work/$name.err" ||
      fail "$name: the one line should be the sound device's"
    grep -q '^warning: audio: no sound device' "$log" || fail "$name: the sound device's line belongs in the log too"
  fi
  grep -q '^Quillwave started: scene scenes/Main, seed 3, ' "$log" || fail "$name: the log lacks the start-up line"
}
flags=
run alsa ALSOFT_DRIVERS=alsa
at_most_the_sound_line alsa
run default -u ALSOFT_DRIVERS
at_most_the_sound_line default
grep -q '^Quillwave started' "$log.1" || fail "the previous launch's log is not kept as quillwave.log.1"

# OpenAL's silent device: nothing at all on the console.
run silent ALSOFT_DRIVERS=null
test ! -s "$work/silent.err" || fail "silent: expected an empty console"

# --verbose: the information lines on the console too, and still in the file.
flags=--verbose
run verbose ALSOFT_DRIVERS=null
grep -q '^Quillwave started: scene scenes/Main, seed 3, ' "$work/verbose.err" || fail "verbose: no start-up line shown"
grep -q '^Quillwave started' "$log" || fail "verbose: the log lacks the start-up line"

rm -rf "$work"
