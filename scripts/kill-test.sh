#!/usr/bin/env bash
# Kills processes that save the player record and the score table at random moments, COUNT times
# (default 1000) with one writer and COUNT times with two on one folder, and checks after every
# kill that both files are whole versions; then kills a game buying gem packs COUNT times and checks
# after every restart that each pack sold was credited exactly once. Usage: scripts/kill-test.sh [COUNT] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000}
build=${2:-build}
binary="$build/tests/harvora_player_tests"
store="$build/tests/harvora_store_tests"
if [ ! -x "$binary" ] || [ ! -x "$store" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target harvora_player_tests harvora_store_tests
fi
HARVORA_KILL_TEST_COUNT="$count" "$binary" --gtest_filter='SaveKillTest.*'
HARVORA_KILL_TEST_COUNT="$count" "$store" --gtest_filter='PurchaseKillTest.*'
