#pragma once
// Text boards (board/text_board.h) whose pieces are the game's BoardPieces, for the tests of the
// game's parts: obstacles answer attacks and snow melts as in the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board_model.h"
#include "board/text_board.h"
#include "pieces/board_piece.h"

namespace hv::test {

// An obstacle that answers attacks like a weed, web or rock of `hits` hits.
class TestObstacle : public BoardPiece {
 public:
  TestObstacle(PieceTraits traits, int hits) : BoardPiece(std::move(traits)), health(hits) {}
  bool attack(double delay, bool force) override {
    attacks.push_back({delay, force});
    if (wasAttacked && !force) return false;
    if (--health > 0) {
      wasAttacked = true;
      return false;
    }
    return true;
  }
  void reset() override { wasAttacked = false; }
  struct Attack {
    double delay;
    bool force;
  };
  std::vector<Attack> attacks;
  bool wasAttacked = false;
  int health;
};

// A snowed Rororo as the game drives it.
class TestSnowed : public BoardPiece {
 public:
  explicit TestSnowed(PieceTraits traits) : BoardPiece(std::move(traits)) {}
  bool hasSnowCover() const override { return snowed; }
  void removeSnow(double delay) override {
    snowed = false;
    isMoveable = true;
    meltedAt = delay;
  }
  bool snowed = true;
  double meltedAt = -1;
};

inline std::shared_ptr<BoardPiece> rororoPiece(int kind) {
  return BoardPiece::create(rororoTraits(kind), 45);
}

inline std::shared_ptr<BoardPiece> pieceFor(char c) {
  auto letter = letterPiece(c);
  if (!letter) return nullptr;
  if (letter->snowed) return std::make_shared<TestSnowed>(letter->traits);
  if (letter->hits > 0) return std::make_shared<TestObstacle>(letter->traits, letter->hits);
  if (letter->traits.type == PieceType::Rororo) return BoardPiece::create(letter->traits, 45);
  return BoardPiece::create(letter->traits);
}

// A text board of the game's pieces.
inline BoardModel gameBoardFrom(const std::vector<std::string>& rows, int spawnRow = 0) {
  return boardFrom(rows, spawnRow, pieceFor);
}

}  // namespace hv::test
