#!/usr/bin/env bash
# Checks the include rules between the source folders and names every include that breaks one:
#   src/platform/  includes no game folder (any other folder of src/);
#   src/board/     includes only board/, levels/ and the parts of platform/ that do not draw
#                  (no header of platform/display, anim, particles, scene, input or sdl).
# Usage: scripts/check-layers.sh [source root, default src]
set -euo pipefail
cd "$(dirname "$0")/.."
src="${1:-src}"

# Folders of platform/ that hold display objects, animation, scenes, touches or the SDL back end.
drawing_folders="display|anim|particles|scene|input|sdl"

failures=0
fail() {
  echo "layer rule broken: $1" >&2
  failures=$((failures + 1))
}

# Every `#include "…"` or `#include <…>` of the files under a folder, as "file:line:path".
includes_of() {
  local folder="$1"
  [ -d "$folder" ] || return 0
  find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' /dev/null |
    sed -E 's/^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1:\2:\3/'
}

game_folders=()
for dir in "$src"/*/; do
  name="$(basename "$dir")"
  [ "$name" = platform ] || game_folders+=("$name")
done

while IFS=: read -r file line path; do
  [ -n "$file" ] || continue
  top="${path%%/*}"
  for folder in "${game_folders[@]}"; do
    if [ "$top" = "$folder" ] && [ "$path" != "$top" ]; then
      fail "$file:$line includes \"$path\": platform/ must not include the game folder $folder/"
    fi
  done
done < <(includes_of "$src/platform")

while IFS=: read -r file line path; do
  [ -n "$file" ] || continue
  top="${path%%/*}"
  if [ "$path" = "$top" ]; then
    # A system header: only SDL draws.
    case "$path" in
      SDL*) fail "$file:$line includes <$path>: board/ must not draw" ;;
    esac
    continue
  fi
  case "$top" in
    board | levels) ;;
    platform)
      if [[ "$path" =~ ^platform/($drawing_folders)/ ]]; then
        fail "$file:$line includes \"$path\": board/ must not include a drawing header"
      fi
      ;;
    SDL2) fail "$file:$line includes <$path>: board/ must not draw" ;;
    *)
      if [ -d "$src/$top" ]; then
        fail "$file:$line includes \"$path\": board/ must not include $top/"
      fi
      ;;
  esac
done < <(includes_of "$src/board")

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) break the layer rules" >&2
  exit 1
fi
echo "layers: ok"
