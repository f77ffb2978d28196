#pragma once
// A Piece is what stands in a board cell as the rules see it: its class and kind, its points, the
// flags the rules ask, its cell, and the particle effects a powerup preview gives it. Nothing here
// draws; the game's BoardPiece (pieces/board_piece.h) derives from it and from its display group.
#include <concepts>
#include <string>
#include <vector>

#include "board/piece_type.h"

namespace hv {

// A particle effect a piece plays when it is removed (filled by powerups and boosters).
struct PieceEffect {
  std::string type;  // the particle description: "linear_powerup.json" or "area_powerup.json"
  float rotation = 0;
  float xPos = 0, yPos = 0;
  float size = 0;  // area effects only: the burst spreads 20 units wider per unit (a booster's is -1.5)
};

struct PieceTraits {
  PieceType type = PieceType::Rororo;
  PieceId id;
  int score = 0;
  bool isMoveable = false;
  bool isSelectable = false;
  bool isHighlightable = false;
};

class Piece {
 public:
  explicit Piece(PieceTraits traits);
  virtual ~Piece() = default;
  Piece(const Piece&) = delete;
  Piece& operator=(const Piece&) = delete;

  PieceType type;
  PieceId id;
  int score;
  bool isMoveable;
  bool isSelectable;
  bool isHighlightable;
  int row = 0, column = 0;
  std::vector<PieceEffect> effects;

  bool isRororo() const { return type == PieceType::Rororo; }
  // A Rororo under snow; only Rororos carry snow.
  virtual bool hasSnowCover() const { return false; }
  // The powerup type the piece carries (1 column, 2 row, 3 area), 0 for none.
  virtual int specialType() const { return 0; }
  bool hasSpecial() const { return specialType() != 0; }
  // A new preview takes back what the last one showed of the special.
  virtual void resetSpecial() {}
};

// A chain of some piece class seen as rules pieces, for the rules that take chains.
template <std::derived_from<Piece> P>
std::vector<Piece*> asPieces(const std::vector<P*>& pieces) {
  return {pieces.begin(), pieces.end()};
}

}  // namespace hv
