#pragma once
// The game's sprite sheets by their logical names: `gameSprites` holds the buttons, popups and bars
// of the menus and is where a frame named without a sheet is looked up when no sheet in use holds
// it; `levelSprites` holds what a level draws (the pieces, the board's art, the level's bars and
// popups, with copies of the popup frames it shares with the menus), and the tile sheet the board's
// walls. The map holds only the game's sheet, a level only its own two.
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

// The sheets a level draws. They decode in this order, the order a level's first frame draws them
// in: a frame that draws a sheet still queued decodes all of it at once, beside its texture.
inline std::vector<std::string> levelSheets() {
  return {std::string(levelSprites), std::string(tileSheet)};
}

// A level with a menu of the shell over it (the settings, the gem shop): the level's sheets first,
// then the menus'.
inline std::vector<std::string> levelAndMenuSheets() {
  return {std::string(levelSprites), std::string(tileSheet), std::string(gameSprites)};
}

}  // namespace hv
