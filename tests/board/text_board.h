#pragma once
// Boards drawn as text for the rules tests: the first string is the top row.
//   '1'..'5' a Rororo of that kind   '.' an empty cell   '#' a wall (out of play)
//   'R' a rock that stands fast      'W' a weed (falls, breaks at the first hit)
//   'w' a web (stands, breaks at the first hit)   'K' a key of kind 1   'C' a buried Rororo of kind 1
//   'S' a snowed Rororo of kind 1
// The pieces are plain rules pieces, nothing drawn; a maker can give other pieces for the letters.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_model.h"

namespace hv::test {

// The traits of a letter's piece, and the hits that break it (0 for pieces that are not obstacles).
struct LetterPiece {
  PieceTraits traits;
  int hits = 0;
  bool snowed = false;
};

inline PieceTraits rororoTraits(int kind) {
  return {.type = PieceType::Rororo,
          .id = kind,
          .score = 100,
          .isMoveable = true,
          .isSelectable = true,
          .isHighlightable = true};
}

inline std::optional<LetterPiece> letterPiece(char c) {
  switch (c) {
    case 'R':
      return LetterPiece{
          {.type = PieceType::Stump, .id = std::string("stump"), .score = 100, .isHighlightable = true}, 3};
    case 'W':
      return LetterPiece{{.type = PieceType::Weed,
                          .id = std::string("weed"),
                          .score = 500,
                          .isMoveable = true,
                          .isHighlightable = true},
                         1};
    case 'w':
      return LetterPiece{
          {.type = PieceType::Web, .id = std::string("web"), .score = 100, .isHighlightable = true}, 1};
    case 'K':
      return LetterPiece{{.type = PieceType::Key, .id = 1, .isSelectable = true}};
    case 'C':
      return LetterPiece{{.type = PieceType::Caged, .id = 1, .score = 100, .isSelectable = true}};
    case 'S': {
      PieceTraits traits = rororoTraits(1);
      traits.isMoveable = false;
      return LetterPiece{traits, 0, true};
    }
    default:
      break;
  }
  if (c >= '1' && c <= '5') return LetterPiece{rororoTraits(c - '0')};
  return std::nullopt;
}

// A snowed Rororo as the rules see it.
class RulesSnowed : public Piece {
 public:
  explicit RulesSnowed(PieceTraits traits) : Piece(std::move(traits)) {}
  bool hasSnowCover() const override { return true; }
};

inline std::shared_ptr<Piece> rulesRororo(int kind) {
  return std::make_shared<Piece>(rororoTraits(kind));
}

inline std::shared_ptr<Piece> rulesPieceFor(char c) {
  auto letter = letterPiece(c);
  if (!letter) return nullptr;
  if (letter->snowed) return std::make_shared<RulesSnowed>(letter->traits);
  return std::make_shared<Piece>(letter->traits);
}

using PieceMaker = std::function<std::shared_ptr<Piece>(char)>;

// A board whose rows are given top first; the spawn row is the top row unless given.
inline BoardModel boardFrom(const std::vector<std::string>& rows, int spawnRow = 0,
                            const PieceMaker& make = rulesPieceFor) {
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
      } else if (auto piece = make(ch)) {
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
