#pragma once
// One level as the designers wrote it: objective, star thresholds, move limit, board map,
// tutorial and fixed pieces. Field names are those of the level files. Read-only at run time.
//
// Board coordinates: 7 columns numbered 1 to 7 from the left, levelSize rows numbered 1 from the bottom.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "levels/map_object.h"
#include "levels/objective_type.h"

namespace hv {

inline constexpr int kBoardColumns = 7;
inline constexpr int kDefaultLevelSize = 9;
inline constexpr int kRororoKinds = 5;

// Upper bounds of the level fields: what the board, the counters and the popups can hold.
inline constexpr int kMaxLevelSize = 36;                              // rows; four screens of scrolling board
inline constexpr int kMaxMoves = 999;                                 // the moves box shows three digits
inline constexpr int kMaxScore = 999'999'999;                         // star thresholds and score objectives
inline constexpr int kMaxAmount = kMaxLevelSize * kBoardColumns * 4;  // counted objectives
inline constexpr std::size_t kMaxTextLength = 500;  // objective and tutorial texts, in bytes
inline constexpr double kMaxPopupOffset = 2000;     // tutorial popup offset, content units

struct CellRef {
  int row = 0;
  int column = 0;
  friend bool operator==(const CellRef&, const CellRef&) = default;
};

// The objective of a level (the file's GameInfo record).
struct LevelGameInfo {
  ObjectiveType type = ObjectiveType::Score;
  int amount = 0;
  std::vector<int> types{1, 2, 3, 4, 5};  // kinds of random Rororos, drawn uniformly by list position
  std::vector<int> dropColumns;           // drop levels only
};

// A cell that differs from a plain playable cell; objects apply in order.
struct MapCell {
  int row = 0;
  int column = 0;
  std::vector<MapObject> objects;
  std::optional<bool> fillable;  // false: the initial fill leaves the cell empty
};

struct TutorialStep {
  std::string message;
  std::vector<CellRef> monsters;    // the cells whose pieces the step lets the player use
  std::optional<int> monsterCount;  // 0: popup only; otherwise the chain length the step accepts
  double positionX = 0;             // popup centre offset from the screen centre, content units
  double positionY = 0;
  std::optional<std::string> booster;  // a booster the step asks for (steps without monsters)
  bool dontShowFinger = false;
  bool inOrder = false;  // kept from the data; has no effect
};

// A piece the initial fill places instead of a random Rororo.
struct FixedPiece {
  int row = 0;
  int column = 0;
  int kind = 0;        // Rororo kind 1 to 5; 0 for a drop gem
  bool isGem = false;  // written "gem" in the files
};

struct LevelDefinition {
  int number = 0;  // 1-based position in the catalogue
  std::string Objective;
  std::array<int, 3> Stars{};
  int Moves = 0;
  LevelGameInfo GameInfo;
  std::vector<MapCell> map;
  std::vector<TutorialStep> tutorial;
  std::vector<FixedPiece> tutorialTypes;
  int levelSize = kDefaultLevelSize;
  int topRow = kDefaultLevelSize;  // defaults to levelSize
  std::optional<std::int64_t> seed;
};

}  // namespace hv
