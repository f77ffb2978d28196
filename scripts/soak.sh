#!/usr/bin/env bash
# Autoplays every level of the catalogue many times under AddressSanitizer and
# UndefinedBehaviorSanitizer on all cores, and reports sanitizer findings, stuck runs and the peak
# memory (RSS) of a short run and of a long one per level, so a leak shows as growth.
#
#   scripts/soak.sh                 # 10,000 level plays in all (long)
#   scripts/soak.sh --total 200     # a quick proof
#   scripts/soak.sh --total 2000 --jobs 8 --build build-asan --out build-asan/soak
#
# Exit status: 0 when no run had a sanitizer finding, got stuck or ended abnormally.
set -euo pipefail
cd "$(dirname "$0")/.."

total=10000
jobs=$(nproc)
build=build-asan
out=
while [ $# -gt 0 ]; do
  case $1 in
    --total) total=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: scripts/soak.sh [--total N] [--jobs N] [--build DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done
out=${out:-$build/soak}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DHARVORA_SANITIZE=ON -DHARVORA_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$jobs" --target harvora levelcheck >/dev/null

levels=$("$build/tools/levelcheck/levelcheck" --levels assets/levels | grep -c '^level ' || true)
if [ "$levels" -lt 1 ]; then
  echo "soak: the level catalogue has no levels" >&2
  exit 2
fi
# Each level gets one short run (the memory at the start) and one long run of the rest.
per=$(((total + levels - 1) / levels))
[ "$per" -lt 2 ] && per=2
rm -rf "$out"
mkdir -p "$out"
echo "soak: $levels levels x $per plays = $((levels * per)) plays on $jobs cores, logs in $out"

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp"

# One job: LEVEL RUNS SEED NAME; the autoplayer's lines go to NAME.out, the log and sanitizer
# reports to NAME.err, the peak RSS in KiB to NAME.rss, the exit status to NAME.status.
play() {
  local level=$1 runs=$2 seed=$3 name=$4
  local status=0
  /usr/bin/time -f '%M' -o "$name.rss" \
    "$build/harvora" --autoplay --level "$level" --runs "$runs" --seed "$seed" \
    --data-dir "$name.data" >"$name.out" 2>"$name.err" || status=$?
  echo "$status" >"$name.status"
  rm -rf "$name.data"
}
export -f play
export build

started=$(date +%s)
for level in $(seq 1 "$levels"); do
  echo "$level 1 $((level * 100000)) $out/level$level-start"
  echo "$level $((per - 1)) $((level * 100000 + 1)) $out/level$level-end"
done | xargs -P "$jobs" -L 1 bash -c 'play "$@"' _

# --- kill test -------------------------------------------------------------------------------
# Savers of the player record and the score table killed at random, alone and two on one folder:
# after every kill both files must be whole versions. Counted as one abnormal end when it fails.
kill_count=${HARVORA_SOAK_KILLS:-1000}
echo "kill test: $kill_count kills with one writer and $kill_count with two"
if bash scripts/kill-test.sh "$kill_count" "$build" > "$out/kill-test.out" 2>&1; then
  echo 0 > "$out/kill-test.status"
else
  echo 3 > "$out/kill-test.status"
  tail -20 "$out/kill-test.out"
fi
: > "$out/kill-test.err"
# ---------------------------------------------------------------------------------------------

findings=0 stuck=0 abnormal=0
for status in "$out"/*.status; do
  name=${status%.status}
  s=$(cat "$status")
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer' "$name.err"; then
    findings=$((findings + 1))
    echo "sanitizer finding in $(basename "$name"):"
    grep -m 3 -E 'ERROR:|runtime error:|SUMMARY:' "$name.err" | sed 's/^/    /'
  fi
  runs_stuck=$(grep -o '"stuck":[0-9]*' "$name.out" | tail -1 | cut -d: -f2)
  if [ -n "$runs_stuck" ] && [ "$runs_stuck" -gt 0 ]; then
    stuck=$((stuck + runs_stuck))
    echo "stuck runs in $(basename "$name"): $(grep -o '"stuckSeeds":\[[^]]*\]' "$name.out")"
  fi
  if [ "$s" != 0 ] && [ "$s" != 1 ]; then
    abnormal=$((abnormal + 1))
    echo "$(basename "$name") ended with status $s: $(tail -n 2 "$name.err" | tr '\n' ' ')"
  fi
done
plays=$(cat "$out"/*.out | grep -c '"result"' || true)
peak() { cat "$out"/*-"$1".rss 2>/dev/null | grep -E '^[0-9]+$' | sort -n | tail -1; }
start_rss=$(peak start)
end_rss=$(peak end)
echo "soak: $plays plays in $(($(date +%s) - started)) s; sanitizer findings $findings, stuck runs $stuck," \
  "abnormal exits $abnormal"
echo "soak: peak RSS after 1 play per level $((${start_rss:-0} / 1024)) MiB," \
  "after $((per - 1)) plays per level $((${end_rss:-0} / 1024)) MiB"
echo "soak: (ASan keeps freed memory in a quarantine of up to 256 MiB, which long runs fill; growth beyond" \
  "that, or in a release build's /usr/bin/time -f %M build/harvora --autoplay ..., is a leak)"
[ "$findings" = 0 ] && [ "$stuck" = 0 ] && [ "$abnormal" = 0 ]
