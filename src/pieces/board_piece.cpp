/*
 * Builds a bare board piece, with a touch circle and an empty sprite group as its children, and
 * gets from a rules piece back to the BoardPiece by a checked cast.
 */
#include "pieces/board_piece.h"

namespace hv {

BoardPiece::BoardPiece(PieceTraits traits) : Piece(std::move(traits)) {}

std::shared_ptr<BoardPiece> BoardPiece::create(PieceTraits traits, float boundsRadius) {
  auto piece = std::make_shared<BoardPiece>(std::move(traits));
  piece->bounds = make<Circle>(piece.get(), boundsRadius);
  piece->bounds->isVisible = false;
  // The circle is never drawn, so it has to be marked hit-testable to go on taking touches.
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

BoardPiece* boardPiece(Piece* piece) {
  return dynamic_cast<BoardPiece*>(piece);
}

const BoardPiece* boardPiece(const Piece* piece) {
  return dynamic_cast<const BoardPiece*>(piece);
}

std::shared_ptr<BoardPiece> boardPiece(const std::shared_ptr<Piece>& piece) {
  return std::dynamic_pointer_cast<BoardPiece>(piece);
}

}  // namespace hv
