#pragma once
// Boards drawn as text for the rules tests: the first string is the top row.
//   '1'..'5' a Rororo of that kind   '.' an empty cell   '#' a wall (out of play)
//   'R' a rock that stands fast      'W' a weed (falls, breaks at the first hit)
//   'w' a web (stands, breaks at the first hit)   'K' a key of kind 1   'C' a buried Rororo of kind 1
//   'S' a snowed Rororo of kind 1
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board_model.h"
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

// A snowed Rororo as the rules see it.
class TestSnowed : public BoardPiece {
 public:
  explicit TestSnowed(int kind)
      : BoardPiece({.type = PieceType::Rororo,
                    .id = kind,
                    .score = 100,
                    .isMoveable = false,
                    .isSelectable = true,
                    .isHighlightable = true}) {}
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
  return BoardPiece::create({.type = PieceType::Rororo,
                             .id = kind,
                             .score = 100,
                             .isMoveable = true,
                             .isSelectable = true,
                             .isHighlightable = true},
                            45);
}

inline std::shared_ptr<BoardPiece> pieceFor(char c) {
  switch (c) {
    case 'R':
      return std::make_shared<TestObstacle>(
          PieceTraits{
              .type = PieceType::Stump, .id = std::string("stump"), .score = 100, .isHighlightable = true},
          3);
    case 'W':
      return std::make_shared<TestObstacle>(PieceTraits{.type = PieceType::Weed,
                                                        .id = std::string("weed"),
                                                        .score = 500,
                                                        .isMoveable = true,
                                                        .isHighlightable = true},
                                            1);
    case 'w':
      return std::make_shared<TestObstacle>(
          PieceTraits{
              .type = PieceType::Web, .id = std::string("web"), .score = 100, .isHighlightable = true},
          1);
    case 'K':
      return BoardPiece::create({.type = PieceType::Key, .id = 1, .isSelectable = true});
    case 'C':
      return BoardPiece::create({.type = PieceType::Caged, .id = 1, .score = 100, .isSelectable = true});
    case 'S':
      return std::make_shared<TestSnowed>(1);
    default:
      break;
  }
  if (c >= '1' && c <= '5') return rororoPiece(c - '0');
  return nullptr;
}

// A board whose rows are given top first; the spawn row is the top row unless given.
inline BoardModel boardFrom(const std::vector<std::string>& rows, int spawnRow = 0) {
  const int size = int(rows.size());
  BoardModel board(size, spawnRow ? spawnRow : size);
  for (int i = 0; i < size; ++i) {
    const int row = size - i;
    for (int c = 1; c <= kColumns; ++c) {
      const char ch =
          c - 1 < int(rows[std::size_t(i)].size()) ? rows[std::size_t(i)][std::size_t(c - 1)] : '.';
      BoardCell& cell = board.at(row, c);
      if (ch == '#') {
        cell.isEnabled = false;
        cell.isFillable = false;
      } else if (auto piece = pieceFor(ch)) {
        board.place(piece, row, c);
      }
    }
  }
  return board;
}

// The board drawn back as text, top row first (pieces by kind or letter, '?' for others).
inline std::vector<std::string> drawBoard(const BoardModel& board) {
  std::vector<std::string> rows;
  for (int r = board.levelSize(); r >= 1; --r) {
    std::string line;
    for (int c = 1; c <= kColumns; ++c) {
      const BoardCell& cell = board.at(r, c);
      const Piece* p = cell.object.get();
      if (!cell.isEnabled)
        line += '#';
      else if (!p)
        line += '.';
      else if (p->type == PieceType::Rororo)
        line += p->hasSnowCover() ? 'S' : char('0' + idKind(p->id));
      else if (p->type == PieceType::Stump)
        line += 'R';
      else if (p->type == PieceType::Weed)
        line += 'W';
      else if (p->type == PieceType::Web)
        line += 'w';
      else if (p->type == PieceType::Key)
        line += 'K';
      else if (p->type == PieceType::Caged)
        line += 'C';
      else
        line += '?';
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace hv::test
