#pragma once
// The game's sprite sheets by their logical names: `gameSprites` holds the pieces, buttons and
// popups and is where a frame named without a sheet is looked up; the tile sheet holds the board.
#include <string>
#include <string_view>
#include <vector>

namespace hv {

inline constexpr std::string_view gameSprites = "game_sprites.png";
inline constexpr std::string_view tileSheet = "tile_sheet.png";

// The sheets nearly every screen shows: the renderer decodes them ahead of the first frame.
inline std::vector<std::string> prefetchedSheets() {
  return {std::string(gameSprites), std::string(tileSheet)};
}

}  // namespace hv
