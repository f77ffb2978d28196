/*
 * Gives piece types their names and builds a piece from its traits.
 */
#include "board/piece.h"

#include <utility>

namespace hv {

std::string_view pieceTypeName(PieceType type) {
  switch (type) {
    case PieceType::Rororo:
      return "rororo";
    case PieceType::Caged:
      return "caged";
    case PieceType::Weed:
      return "weed";
    case PieceType::Stump:
      return "stump";
    case PieceType::Web:
      return "web";
    case PieceType::Key:
      return "key";
    case PieceType::Plant:
      return "plant";
    case PieceType::Can:
      return "can";
    case PieceType::Gem:
      return "gem";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "rororo";
}

// Row, column and effects keep their defaults, so a new piece has column 0, outside the board,
// until it is given a cell.
Piece::Piece(PieceTraits traits)
    : type(traits.type),
      id(std::move(traits.id)),
      score(traits.score),
      isMoveable(traits.isMoveable),
      isSelectable(traits.isSelectable),
      isHighlightable(traits.isHighlightable) {}

}  // namespace hv
