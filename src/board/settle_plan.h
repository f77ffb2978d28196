#pragma once
// The board settling, as rules only: gravity row by row from the bottom, then the refill of every
// column from the spawn row. The model changes at once; the answer says who falls where and when,
// so the scene can animate it (or a benchmark can ignore it).
#include <functional>
#include <memory>
#include <vector>

#include "board/fall_path.h"

namespace hv {

inline constexpr double kRowStaggerMs = 80;
inline constexpr double kSpawnStaggerMs = 160;

// A piece for the refill of a column; `countsAsNew` is false for a drop gem, which takes the
// place of a Rororo without counting among the column's new Rororos.
struct NewPiece {
  std::shared_ptr<Piece> piece;
  bool countsAsNew = true;
};
using NewPieceSource = std::function<NewPiece(int column)>;

struct SettlePlan {
  std::vector<Fall> falls;     // pieces already on the board, in the order they were moved
  std::vector<Fall> arrivals;  // new pieces, column by column
  double end = 0;              // the latest end time of all falls
};

// Gravity then refill. Stops refilling a column when the source gives no piece.
SettlePlan planSettle(BoardModel& board, const NewPieceSource& source);

}  // namespace hv
