/*
 * Checks the way back from a rules Piece to the BoardPiece it belongs to: boardPiece() must give
 * the same object for shared, raw and const pointers, and null for a plain Piece or a null
 * pointer.
 */
#include "pieces/board_piece.h"

#include <gtest/gtest.h>

#include <memory>

namespace hv::test {
namespace {

TEST(BoardPieceTest, TheGamesPieceComesBackFromItsRulesPiece) {
  std::shared_ptr<BoardPiece> piece =
      BoardPiece::create({.type = PieceType::Weed, .id = std::string("weed")});
  std::shared_ptr<Piece> rules = piece;
  EXPECT_EQ(boardPiece(rules), piece);
  EXPECT_EQ(boardPiece(rules.get()), piece.get());
  EXPECT_EQ(boardPiece(static_cast<const Piece*>(rules.get())), piece.get());
  EXPECT_EQ(rules->type, PieceType::Weed);
  // `type` is a field on the rules side and a function in DisplayObject, so the call has to name
  // its base.
  EXPECT_EQ(piece->DisplayObject::type(), DisplayObject::Type::Group) << "the display type stays reachable";
}

TEST(BoardPieceTest, APieceTheGameDidNotMakeHasNoBoardPiece) {
  auto rules = std::make_shared<Piece>(PieceTraits{.type = PieceType::Rororo, .id = 1});
  EXPECT_EQ(boardPiece(rules), nullptr);
  EXPECT_EQ(boardPiece(rules.get()), nullptr);
  EXPECT_EQ(boardPiece(static_cast<Piece*>(nullptr)), nullptr);
  EXPECT_EQ(boardPiece(std::shared_ptr<Piece>()), nullptr);
}

}  // namespace
}  // namespace hv::test
