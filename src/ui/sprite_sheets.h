#pragma once
// The game's sprite sheets by their logical names: `gameSprites` holds the buttons, popups and bars
// every screen shows and is where a frame named without a sheet is looked up first; `levelSprites`
// holds what only a level draws (the pieces, the board's art, the level's bars and popups), and the
// tile sheet the board's walls. The map holds only the game's sheet.
#include <string>
#include <string_view>
#include <vector>

namespace hv {

inline constexpr std::string_view gameSprites = "game_sprites.png";
inline constexpr std::string_view levelSprites = "level_sprites.png";
inline constexpr std::string_view tileSheet = "tile_sheet.png";

// The sheets of the map, the splash and the menus.
inline std::vector<std::string> menuSheets() {
  return {std::string(gameSprites)};
}

// The sheets a level draws; the map names them too while its play popup is open, so that they are
// decoded before the level opens. They decode in this order, the order a level's first frame draws
// them in: a frame that draws a sheet still queued decodes all of it at once, beside its texture.
inline std::vector<std::string> levelSheets() {
  return {std::string(levelSprites), std::string(tileSheet), std::string(gameSprites)};
}

}  // namespace hv
