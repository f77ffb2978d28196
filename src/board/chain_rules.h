#pragma once
// The rules of drawing a chain, free of touches and drawing: which pieces match, which step is a
// neighbour (the eight surrounding cells: a diagonal is 130 units away, two cells 184), backing up
// by one or two pieces, no loops, the chain's line direction and the sounds of its length.
#include <optional>
#include <string>
#include <vector>

#include "board/board_model.h"
#include "board/piece.h"

namespace hv {

inline constexpr float kNeighbourDistance = 180;

// Line directions of a chain step, used for the powerups it makes.
inline constexpr int kColumnDirection = 1;
inline constexpr int kRowDirection = 2;

// The ids fit when they are equal or either is empty (a can or a plant matches anything).
bool idsFit(const PieceId& first, const PieceId& touched);

// Centres closer than 180 units.
bool isNeighbour(Point a, Point b);

enum class ChainStepKind { Ignore, Add, BackUp };
struct ChainStep {
  ChainStepKind kind = ChainStepKind::Ignore;
  int removeCount = 0;  // BackUp: pieces taken off the end (1 or 2)
};

// What a finger moving over `touched` (whose id fits) does: a selectable piece near the last one
// joins; the second- or third-last piece takes the pieces after it off; anything else is ignored,
// so a piece joins at most once and the chain never closes a loop.
ChainStep chainStepFor(const std::vector<Piece*>& chain, const Piece& touched, Point touchedCentre,
                       Point lastCentre);

// 1 for a step within a column, 2 within a row, `current` for a diagonal.
int stepDirection(CellPosition from, CellPosition to, int current);
// The direction of the chain's last straight step, or `current` without one.
int chainDirectionOf(const std::vector<Piece*>& chain, int current);

// The same for a chain of a class derived from Piece.
template <std::derived_from<Piece> P>
ChainStep chainStepFor(const std::vector<P*>& chain, const Piece& touched, Point touchedCentre,
                       Point lastCentre) {
  return chainStepFor(asPieces(chain), touched, touchedCentre, lastCentre);
}
template <std::derived_from<Piece> P>
int chainDirectionOf(const std::vector<P*>& chain, int current) {
  return chainDirectionOf(asPieces(chain), current);
}

// "combo1" .. "combo16": the sound of a chain of that length (16 and more share "combo16").
std::string comboSound(int length);
// The bonus sound when a piece joins: "bonus_1" at 7, "bonus_2" at 14, "bonus_3" at 21, 28, 35.
std::optional<std::string> bonusSoundOnAdd(int length);
// The bonus sound when backing up lands on a length: as above, "bonus_3" for any later multiple of 7.
std::optional<std::string> bonusSoundOnBackUp(int length);
// Every seventh piece carries a bonus marker, from level 3 on.
bool earnsBonusMarker(int length, int level);

}  // namespace hv
