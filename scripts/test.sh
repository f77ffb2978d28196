#!/usr/bin/env bash
# Installs what is needed, builds everything, checks the style, and runs every test twice:
# once in the normal build and once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=offscreen

echo "== style"
bash scripts/check-format.sh

echo "== layers"
bash scripts/check-layers.sh

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

echo "== level catalogue"
if [ -x build/tools/levelcheck/levelcheck ]; then
  build/tools/levelcheck/levelcheck --levels assets/levels --complete
fi

# The online tests (label "online") talk to a real backend on loopback: started here, stopped by
# the trap whatever happens, so a failing test leaves nothing running.
echo "== backend for the online tests"
backend_dir=$(mktemp -d /tmp/harvora-test-backend.XXXXXX)
trap 'bash scripts/backend.sh stop "$backend_dir" --clean >/dev/null' EXIT
bash scripts/backend.sh start "$backend_dir" --test
export HARVORA_TEST_BACKEND="$backend_dir/backend.env"

echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== level balance: 20 autoplayer runs of every level (more for one without a win), failing on a stuck run or a level never won"
python3 tools/balance/balance.py --runs 20 --jobs "$jobs" --check --quiet

echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHARVORA_SANITIZE=ON -DHARVORA_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE gl-driver
# The system GL driver leaks on its own and is unloaded before the leak report: these tests are
# checked for overflows and use-after-free only.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ctest --test-dir build-asan --output-on-failure -j "$jobs" -L gl-driver
bash scripts/backend.sh stop "$backend_dir" --clean
trap - EXIT

echo "== fuzz targets, a few seconds each on their corpus (clang build in build-fuzz/)"
if command -v clang++ >/dev/null; then
  bash scripts/fuzz.sh all --seconds 5
else
  echo "clang++ not found: the corpus replays above ran instead"
fi
