#pragma once
// What one object name of a level map's cell entry stands for.
//
//   readMapObject("rock2")  -> Rock with digit 2 (a rock that breaks at the second hit)
//   readMapObject("snow")   -> Snow without digit (a random kind under snow)
//   readMapObject("stone")  -> a problem: no known word
//
// A name is recognised by the first word of the list bounds, rock, web, weed, mud, key, lock,
// can, plant, snow that it contains; the digit is read at a fixed character position per word.
#include <optional>
#include <string>
#include <string_view>

namespace hv {

enum class MapObjectKind { Bounds, Rock, Web, Weed, Mud, Key, Lock, Can, Plant, Snow };

struct MapObject {
  std::string name;  // as written in the level file; for Bounds also the border tile's frame name
  MapObjectKind kind = MapObjectKind::Mud;
  std::optional<int> digit;  // rock level 1-3, key/lock/snow kind 1-5, plant stage 1-4
};

struct MapObjectReading {
  std::optional<MapObject> object;  // set when the name is usable
  std::string problem;              // why it is not, otherwise empty
};

// The word that recognises the kind ("bounds", "rock", ...).
std::string_view mapObjectWord(MapObjectKind kind);

// The kind whose word the name contains first in list order, ignoring digits.
std::optional<MapObjectKind> recogniseMapObject(std::string_view name);

// Recognises the name and reads and checks its digit; a "bounds" name must be one of the border tiles.
MapObjectReading readMapObject(std::string_view name);

// True for the objects that put a piece into their cell (everything but border tiles and mud).
bool makesPiece(MapObjectKind kind);

// The sixteen border tile names: "bounds", "bounds_all", "bounds_top", ... "bounds_top_bottom_right".
bool isBorderTileName(std::string_view name);

}  // namespace hv
