/*
 * Turns an object name from a level map into a kind and, where the word carries one, a digit. A
 * single table of rules drives recognition, digit checks and messages, so a new object needs a row
 * there and a place in the order. Reading finds the rule first, then checks border names exactly
 * or the digit by position.
 */
#include "levels/map_object.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace hv {
namespace {

struct WordRule {
  MapObjectKind kind;
  std::string_view word;
  // Counting from 1, the digit of "rock2" is character 5, which is index 4 in the string.
  int digitPosition;  // 1-based character position of the digit, 0 when the name carries none
  bool digitRequired;
  int lowest;
  int highest;
  std::string_view digitMeaning;
};

// In recognition order: the first word a name contains decides its kind.
constexpr std::array<WordRule, 10> kRules{{
    {MapObjectKind::Bounds, "bounds", 0, false, 0, 0, ""},
    {MapObjectKind::Rock, "rock", 5, true, 1, 3, "rock level"},
    {MapObjectKind::Web, "web", 0, false, 0, 0, ""},
    {MapObjectKind::Weed, "weed", 0, false, 0, 0, ""},
    {MapObjectKind::Mud, "mud", 0, false, 0, 0, ""},
    {MapObjectKind::Key, "key", 4, true, 1, 5, "Rororo kind"},
    {MapObjectKind::Lock, "lock", 5, true, 1, 5, "Rororo kind"},
    {MapObjectKind::Can, "can", 0, false, 0, 0, ""},
    {MapObjectKind::Plant, "plant", 6, true, 1, 4, "growth stage"},
    {MapObjectKind::Snow, "snow", 5, false, 1, 5, "Rororo kind"},
}};

// Compared as whole names, because containing "bounds" is enough to be recognised but not to be a
// tile that exists.
constexpr std::array<std::string_view, 16> kBorderTiles{
    "bounds",
    "bounds_all",
    "bounds_top",
    "bounds_bottom",
    "bounds_left",
    "bounds_right",
    "bounds_top_bottom",
    "bounds_left_right",
    "bounds_top_left",
    "bounds_top_right",
    "bounds_bottom_left",
    "bounds_bottom_right",
    "bounds_top_left_right",
    "bounds_bottom_left_right",
    "bounds_top_bottom_left",
    "bounds_top_bottom_right",
};

// The word may stand anywhere in the name, and table order settles a name with two words:
// "web_rock" is a rock. The pointer leads into the constant table and stays valid.
const WordRule* ruleFor(std::string_view name) {
  for (const auto& rule : kRules) {
    if (name.find(rule.word) != std::string_view::npos) return &rule;
  }
  return nullptr;
}

// Covers the digit positions used in the table; a rule with another position needs a case here for
// its message.
const char* ordinal(int n) {
  switch (n) {
    case 4:
      return "4th";
    case 5:
      return "5th";
    case 6:
      return "6th";
    default:
      return "nth";
  }
}

}  // namespace

std::string_view mapObjectWord(MapObjectKind kind) {
  for (const auto& rule : kRules) {
    if (rule.kind == kind) return rule.word;
  }
  return "";
}

// Ignores the digit, so "rock9" is still a rock here although readMapObject refuses it.
std::optional<MapObjectKind> recogniseMapObject(std::string_view name) {
  const WordRule* rule = ruleFor(name);
  if (!rule) return std::nullopt;
  return rule->kind;
}

MapObjectReading readMapObject(std::string_view name) {
  const WordRule* rule = ruleFor(name);
  if (!rule) {
    return {std::nullopt,
            fmt::format("unknown object \"{}\" (known: bounds_*, rock1-3, web, weed, mud, key1-5, "
                        "lock1-5, can, plant1-4, snow, snow1-5)",
                        name)};
  }
  MapObject object{std::string(name), rule->kind, std::nullopt};
  if (rule->kind == MapObjectKind::Bounds && !isBorderTileName(name)) {
    return {std::nullopt,
            fmt::format("\"{}\" is not a border tile (\"bounds\", \"bounds_all\", \"bounds_top\", "
                        "... \"bounds_top_bottom_right\")",
                        name)};
  }
  if (rule->digitPosition == 0) return {object, ""};

  const auto index = static_cast<std::size_t>(rule->digitPosition - 1);
  const bool hasChar = index < name.size();
  // Only snow may end before its digit; the kind then stays open.
  if (!hasChar && !rule->digitRequired) return {object, ""};
  const char c = hasChar ? name[index] : '\0';
  // Anything but a digit becomes -1, which is below every lowest value in use. "rock2" gives 2 and
  // passes; "rock", "rockx" and "rock7" are refused, and so is "snowx", since a character that is
  // present must be valid.
  const int digit = (c >= '0' && c <= '9') ? c - '0' : -1;
  if (digit < rule->lowest || digit > rule->highest) {
    return {std::nullopt,
            fmt::format("\"{}\" is a {} but its {} character must be the {} {} to {}", name, rule->word,
                        ordinal(rule->digitPosition), rule->digitMeaning, rule->lowest, rule->highest)};
  }
  object.digit = digit;
  return {object, ""};
}

bool makesPiece(MapObjectKind kind) {
  return kind != MapObjectKind::Bounds && kind != MapObjectKind::Mud;
}

bool isBorderTileName(std::string_view name) {
  return std::find(kBorderTiles.begin(), kBorderTiles.end(), name) != kBorderTiles.end();
}

}  // namespace hv
