#!/usr/bin/env bash
# Fails when a C++ source does not follow .clang-format. Files are checked in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^third_party/' || true)
[ ${#files[@]} -eq 0 ] && exit 0
jobs=$(nproc 2>/dev/null || echo 4)
# Each batch prints the files that fail; a clang-format that cannot run at all fails the check.
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 1; }
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 8 -P "$jobs" sh -c 'for f; do
      [ -f "$f" ] || continue
      clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
    done' sh | sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "These files do not follow .clang-format (run: clang-format -i FILE):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "style: ${#files[@]} files follow .clang-format"
