#!/usr/bin/env bash
# The soak: the autoplay bot plays the game for a long stretch of game time at a fixed frame time,
# in the sanitizer build by default, and the run is checked for what a long session would show:
# sanitizer reports, error lines in the log, and resident memory that keeps growing after warm-up.
#
#   bench/soak.sh                               1 hour of game time, headless (build/asan)
#   bench/soak.sh --offscreen --minutes 20      20 minutes drawn with real GL (Mesa's llvmpipe)
#   bench/soak.sh --minutes 5 --warm-up 1       the short form CTest runs
#
# Options: --minutes M (game time, default 60), --warm-up W (minutes of game time before memory must
# stay flat, default a sixth of the run, at least 1), --frame-time S (default 1/30, as the bot plays),
# --seed N (default 1), --max-growth MB (how much more the last fifth of the run after warm-up may hold
# than the first fifth, default 8),
# --quarantine MB (default 16; "default" keeps the sanitizer's 256), --build DIR (default build/asan),
# --out DIR (default a folder of its own below $TMPDIR), --offscreen, --sloppy (the careless bot, which
# falls, hits ducks and meets the game-over panel now and then).
#
# The address sanitizer holds freed memory back for a while (its quarantine) to catch uses after
# free. Every level's set-up frees a few tens of MB, so with the default 256 MB the quarantine fills
# over the first dozen levels, which reads as growth; at 16 MB it is full within the warm-up and the
# figures show the game's own memory.
# The game logs its frame, times and resident memory every 15 s of game time (--log-stats); the
# figures are printed at the end, and the exit status is 0 only when every check passes.

set -euo pipefail

minutes=60
warm_up=""
frame_time=0.0333333
seed=1
max_growth_mb=8
quarantine=16
build=""
out=""
offscreen=0
bot=--autoplay
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

while [[ $# -gt 0 ]]; do
  case "$1" in
    --minutes) minutes="$2"; shift 2 ;;
    --warm-up) warm_up="$2"; shift 2 ;;
    --frame-time) frame_time="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --max-growth) max_growth_mb="$2"; shift 2 ;;
    --quarantine) quarantine="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --offscreen) offscreen=1; shift ;;
    --sloppy) bot=--sloppy-autoplay; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) echo "soak.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

build="${build:-$here/build/asan}"
game="$build/game/quillwave"
[[ -x "$game" ]] || { echo "soak.sh: no game at $game (build it first: make test builds build/asan)" >&2; exit 2; }
out="${out:-${TMPDIR:-/tmp}/qw-soak-$$}"
rm -rf "$out"
mkdir -p "$out"
[[ -n "$warm_up" ]] || warm_up="$(awk -v m="$minutes" 'BEGIN { w = m / 6; if (w < 1) w = 1; print w }')"
# Two seconds of frames more than the game time asked: the first flip's hint stops game time for a
# second of real time.
frames="$(awk -v m="$minutes" -v dt="$frame_time" 'BEGIN { printf "%d", (m * 60 + 2) / dt + 0.5 }')"

# The sanitizers report and stop at the first problem; the GL driver's caches, unloaded at exit, look
# like leaks to the leak checker, so a drawn run is not leak-checked (headless runs are).
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
[[ "$quarantine" == default ]] || ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=$quarantine"
export ALSOFT_DRIVERS=null
args=("$bot" --fixed-dt "$frame_time" --frames "$frames" --seed "$seed" --data-dir "$out/data" --verbose
      --log-stats 15)
if [[ $offscreen -eq 1 ]]; then
  export SDL_VIDEODRIVER=offscreen
  export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
  mode="offscreen (SDL_VIDEODRIVER=offscreen, llvmpipe)"
else
  args=(--headless "${args[@]}")
  mode="headless"
fi

start=$(date +%s.%N)
status=0
"$game" "${args[@]}" >"$out/stdout.log" 2>"$out/console.log" || status=$?
end=$(date +%s.%N)

log="$out/console.log"
stats="$(grep -E '^Stats' "$log" || true)"
completed=$(grep -c 'UI: the LevelComplete panel opens' "$log" || true)
game_overs=$(grep -c 'UI: the GameOver panel opens' "$log" || true)
errors=$(grep -c '^error: ' "$log" || true)
warnings=$(grep -c '^warning: ' "$log" || true)
reports=$(grep -cE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|^SUMMARY: [A-Za-z]*Sanitizer' "$log" || true)

# Resident memory from the stats lines after warm-up: the first and the last fifth of them, each
# taken at its median (a drawn run's driver memory comes and goes by a few MB from frame to frame),
# their difference the growth; and the most seen after warm-up, the end and the process's peak.
samples="$out/resident-after-warm-up.txt"
echo "$stats" | awk -v w="$warm_up" '
  { for (i = 1; i <= NF; ++i) {
      if ($i == "time" && $(i - 1) == "game") t = $(i + 1)
      if ($i == "resident") r = $(i + 1)
    }
    if (t + 0 >= w * 60) print t + 0, r + 0 }' >"$samples"
count=$(wc -l <"$samples")
window=$(( count / 5 > 0 ? count / 5 : 1 ))
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print v[int((NR + 1) / 2)] }'; }
rss_warm=$(head -n "$window" "$samples" | awk '{ print $2 }' | median)
rss_late=$(tail -n "$window" "$samples" | awk '{ print $2 }' | median)
rss_max=$(awk 'BEGIN { m = 0 } $2 > m { m = $2 } END { print m }' "$samples")
read -r game_seconds rss_end peak < <(echo "$stats" | tail -n 1 | awk '
  { for (i = 1; i <= NF; ++i) {
      if ($i == "time" && $(i - 1) == "game") t = $(i + 1)
      if ($i == "resident") r = $(i + 1)
      if ($i == "peak") p = $(i + 1)
    }
    printf "%s %s %s\n", t + 0, r + 0, p + 0 }')
growth_kb=$((rss_late - rss_warm))
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }

echo "Soak, $mode, ${bot#--}: $minutes min of game time asked ($frames frames of $frame_time s, seed $seed), build $build, sanitizer quarantine $quarantine MB"
echo "  game time played: $game_seconds s; real time: $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }') s"
echo "  levels played: $((completed + game_overs)) ($completed completed, $game_overs game overs)"
echo "  resident memory after warm-up ($warm_up min, $count samples): $(mb "$rss_warm") early, $(mb "$rss_late") late (medians of $window), $(mb "$rss_max") the most; $(mb "$rss_end") at the end, peak $(mb "$peak"); growth $(mb "$growth_kb") (allowed $max_growth_mb MB)"
echo "  error lines: $errors; warnings: $warnings; sanitizer reports: $reports; exit status: $status"
echo "  log: $log"

failed=0
[[ $status -eq 0 ]] || { echo "FAIL: the game exited with status $status"; failed=1; }
[[ $reports -eq 0 ]] || { echo "FAIL: sanitizer reports:"; grep -E -m 5 -A 12 'ERROR: |runtime error:' "$log"; failed=1; }
[[ $errors -eq 0 ]] || { echo "FAIL: error lines:"; grep -m 10 '^error: ' "$log"; failed=1; }
[[ -n "$stats" ]] || { echo "FAIL: no stats lines in the log"; failed=1; }
awk -v g="$game_seconds" -v m="$minutes" 'BEGIN { exit !(g >= m * 60) }' ||
  { echo "FAIL: $game_seconds s of game time played, not $((minutes * 60))"; failed=1; }
[[ $((completed + game_overs)) -gt 0 ]] || { echo "FAIL: no level was played to its end"; failed=1; }
[[ $count -ge 2 ]] || { echo "FAIL: fewer than two stats lines after warm-up"; failed=1; }
[[ $growth_kb -le $((max_growth_mb * 1024)) ]] ||
  { echo "FAIL: resident memory grew $(mb "$growth_kb") after warm-up"; failed=1; }
[[ $failed -eq 0 ]] && echo "PASS"
exit $failed
