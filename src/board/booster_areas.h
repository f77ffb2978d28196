#pragma once
// What each board booster clears from its target, worked out on the board model alone: the targets
// it takes, the cells its preview marks (with the reactions of the specials it sets off) and what
// its clearing does to each marked cell. The game scene draws the preview and plays the clearing.
//
//   Bomb         one highlightable piece, and the reaction of its special
//   Blaster      the whole row and column of any cell of the window, with reactions
//   Basket       every Rororo of the target's kind; its specials fire as they lie (no turning)
//   Wheelbarrow  one hit on every Rock, or on every Web, as the target is
//
// Only highlightable pieces are cleared: keys, buried Rororos, gems, cans and plants stay.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "board/powerup_areas.h"

namespace hv {

enum class BoardBooster { Bomb, Blaster, Basket, Wheelbarrow };

// The booster of that name ("Bomb", "Blaster", "Basket", "Wheelbarrow"), or nothing.
std::optional<BoardBooster> boardBoosterNamed(std::string_view name);
std::string_view boardBoosterName(BoardBooster booster);

// Whether the booster takes the cell (of the window) as its target. With `tutorialOnly` the Bomb,
// Blaster and Basket take only cells marked isTutorial.
bool takesTarget(BoardBooster booster, const BoardModel& board, CellPosition target,
                 bool tutorialOnly = false);
// Whether any cell of the window is a target of the booster.
bool hasTarget(BoardBooster booster, const BoardModel& board, bool tutorialOnly = false);

// What the clearing does to one marked cell.
enum class BoosterAction {
  BreakSnow,  // a snowed Rororo loses its snow, and plays its effects when `effects` is set
  Hit,        // the piece takes a hit: removed with its points when it breaks, else plays its effects
  Remove,     // the piece goes with its points
};

struct BoosterHit {
  CellPosition cell;
  BoosterAction action = BoosterAction::Remove;
  double delay = 0;
  int points = 0;
  bool effects = true;
  friend bool operator==(const BoosterHit&, const BoosterHit&) = default;
};

struct BoosterClearing {
  std::vector<BoosterHit> hits;  // the marked cells with a highlightable piece, bottom row first
  double waitMs = 0;             // from the clearing to the settle
  bool restoreBarAtOnce = true;  // else the bar comes back when the wait ends
  bool empty() const { return hits.empty(); }
};

// The small burst a booster gives the pieces it takes.
inline constexpr float kBoosterBurstSize = -1.5f;

class BoosterAreas {
 public:
  // The marks go through `areas` (which highlights, and may draw); `screenCentre` places effects.
  BoosterAreas(PowerupAreas& areas, BoardModel& board, Point screenCentre)
      : areas_(areas), board_(board), screenCentre_(screenCentre) {}

  // Clears the previous preview; then, when the booster takes the target, selects it and marks
  // what the booster will clear. `turned` lists the specials that will fire across, with the type
  // they fire as.
  struct Preview {
    bool marked = false;
    std::vector<std::pair<Piece*, int>> turned;
  };
  Preview preview(BoardBooster booster, CellPosition target, bool tutorialOnly = false);
  // Unhighlights and unselects every cell of the window, and takes the effects back.
  void clear();
  // What the clearing of the marked cells does; reads the preview and changes nothing.
  BoosterClearing clearing(BoardBooster booster) const;

 private:
  Point centreOf(CellPosition cell) const {
    return BoardModel::cellCentre(screenCentre_, cell.row, cell.column);
  }
  PieceEffect burst(CellPosition cell) const;

  PowerupAreas& areas_;
  BoardModel& board_;
  Point screenCentre_;
};

}  // namespace hv
