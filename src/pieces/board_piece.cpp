#include "pieces/board_piece.h"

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
  return "rororo";
}

BoardPiece::BoardPiece(PieceTraits traits)
    : type(traits.type),
      id(std::move(traits.id)),
      score(traits.score),
      isMoveable(traits.isMoveable),
      isSelectable(traits.isSelectable),
      isHighlightable(traits.isHighlightable) {}

std::shared_ptr<BoardPiece> BoardPiece::create(PieceTraits traits, float boundsRadius) {
  auto piece = std::make_shared<BoardPiece>(std::move(traits));
  piece->bounds = make<Circle>(piece.get(), boundsRadius);
  piece->bounds->isVisible = false;
  piece->bounds->isHitTestable = true;
  piece->sprite = make<Group>(piece.get());
  return piece;
}

std::shared_ptr<Group> BoardPiece::createSplat() {
  auto group = std::make_shared<Group>();
  group->x = x;
  group->y = y;
  return group;
}

}  // namespace hv
