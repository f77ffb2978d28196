#!/usr/bin/env bash
# Runs one fuzz target (or all of them) with libFuzzer in a clang build (build-fuzz/).
#
#   scripts/fuzz.sh level 10          # fuzz the level reader for ten minutes
#   scripts/fuzz.sh all 3             # every target, three minutes each
#   scripts/fuzz.sh all --seconds 5   # every target for a few seconds (the test command)
#
# New inputs go to build-fuzz/corpus/TARGET (seeded from fuzz/corpus/TARGET); a crash or hang is
# written to build-fuzz/artifacts/TARGET/ and fails the run. Keep a crasher by copying it into
# fuzz/crashers/TARGET/ with a name that says what it is, then mend the reader. FUZZ_FLAGS adds
# libFuzzer options (FUZZ_FLAGS="-fork=4 -ignore_crashes=1" goes on past crashes).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET|all MINUTES | scripts/fuzz.sh TARGET|all --seconds N" >&2
  exit 2
fi
target=$1
quick=
if [ "$2" = "--seconds" ]; then
  seconds=${3:?--seconds needs a number}
  quick=1
else
  seconds=$(awk -v m="$2" 'BEGIN { printf "%d", m * 60 }')
fi

targets=$(for f in fuzz/targets/*.cpp; do basename "$f" .cpp; done | tr '\n' ' ')
if [ "$target" != all ] && ! grep -qw "$target" <<<"$targets"; then
  echo "fuzz.sh: unknown target $target (targets: $targets)" >&2
  exit 2
fi
[ "$target" = all ] && list=$targets || list=$target

build=build-fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHARVORA_FUZZ=ON \
    -DHARVORA_BENCH=OFF >/dev/null
fi
# shellcheck disable=SC2086
# FUZZ_NO_BUILD=1 skips the build, for several runs at once on one build.
if [ -z "${FUZZ_NO_BUILD:-}" ] && ! cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' $list) >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log"
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in $list; do
  # A target with inputs in fuzz/pending would stop on those known faults at once; "all" leaves it
  # out until they are mended and moved to fuzz/crashers (a run of that target alone still fuzzes it).
  if [ "$target" = all ] && [ -d "fuzz/pending/$t" ]; then
    echo "fuzz $t: skipped, fuzz/pending/$t holds inputs it still stops on"
    continue
  fi
  corpus="$build/corpus/$t"
  # A quick run starts from the seeds alone, so it checks the same ground every time.
  if [ -n "$quick" ]; then
    corpus="$build/corpus-quick/$t"
    rm -rf "$corpus"
  fi
  artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  crashers=()
  [ -d "fuzz/crashers/$t" ] && crashers=("fuzz/crashers/$t")
  log="$build/artifacts/$t.log"
  started=$(date +%s)
  # The first folder takes the new inputs; the seeds and crashers are only read. The timeout is
  # generous: on a busy machine a slow input is not yet a hang.
  # shellcheck disable=SC2086
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" ${FUZZ_FLAGS:-} "$corpus" "fuzz/corpus/$t" "${crashers[@]}" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  [ -z "$runs" ] && runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
  echo "fuzz $t: $result, ${runs:-0} executions in $(($(date +%s) - started)) s, $cov," \
    "$(find "$corpus" -type f | wc -l) inputs in $corpus"
  if [ $result = FAILED ]; then
    grep -m 5 -E 'ERROR|runtime error|Test unit written|timeout|what\(\)' "$log" | sed 's/^/    /'
    echo "    (full log: $log)"
  fi
done
exit $status
