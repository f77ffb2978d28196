// The board's rules without drawing: settling plus the hint search on a full 7x9 board, and one
// whole resolved chain of 20 pieces followed by its settle.
#include <benchmark/benchmark.h>

#include "board/board_model.h"
#include "board/hints.h"
#include "board/settle_plan.h"
#include "game/chain_clearing.h"
#include "platform/random.h"

namespace hv {
namespace {

// Both benchmarks take the same path: rororo makes the pieces, fill has planSettle drop them into
// an empty BoardModel, and the timed code then works on that model. ModelOnlyEffects gives
// ChainClearing something to report to without any visuals. Random starts from a fixed seed in
// each benchmark, so runs draw the same sequence of kinds.
std::shared_ptr<BoardPiece> rororo(int kind) {
  return BoardPiece::create({.type = PieceType::Rororo,
                             .id = kind,
                             .score = 100,
                             .isMoveable = true,
                             .isSelectable = true,
                             .isHighlightable = true},
                            45);
}

class ModelOnlyEffects : public ClearingEffects {
 public:
  explicit ModelOnlyEffects(BoardModel& board) : board_(board) {}
  // Taking the piece out of the model is what leaves the gaps that the settle after the chain has
  // to fill.
  void removeAt(BoardCell& cell, double, int points, bool) override {
    board_.take(cell.row, cell.column);
    score += points;
  }
  void fireEffects(BoardPiece&, double) override {}
  void spawnFlyingPowerup(BoardPiece&) override {}
  void plantGrown(BoardPiece&, double) override {}
  void unhighlight(BoardCell& cell) override { cell.isHighlighted = false; }
  int score = 0;

 private:
  BoardModel& board_;
};

// A full board of random kinds.
void fill(BoardModel& board, Random& random) {
  planSettle(board, [&](int) { return NewPiece{rororo(int(random.random(1, 5)))}; });
}

void BM_SettleAndFindHintOnAFullBoard(benchmark::State& state) {
  Random random(42);
  BoardModel board(9, 9);
  fill(board, random);
  // The board was filled once before the loop, so the settle timed here starts from a full board.
  for (auto _ : state) {
    SettlePlan plan = planSettle(board, [&](int) { return NewPiece{rororo(1)}; });
    HintPlan hint = findHintPlan(board, random);
    benchmark::DoNotOptimize(plan.end);
    benchmark::DoNotOptimize(hint.pieces.data());
  }
}
BENCHMARK(BM_SettleAndFindHintOnAFullBoard);

void BM_ResolveATwentyPieceChain(benchmark::State& state) {
  Random random(42);
  std::vector<CellPosition> snake;
  // Odd rows run left to right and even rows back, so consecutive cells touch: row 1 ends at
  // column 7 and row 2 starts at 8 - 1 = 7.
  for (int r = 1; r <= 3; ++r)
    for (int i = 1; i <= 7; ++i) snake.push_back({r, r % 2 ? i : 8 - i});
  // Three rows of seven give 21 cells; this drops the last, row 3 column 7.
  snake.resize(20);
  for (auto _ : state) {
    // Clearing uses up the board, so each pass builds a new one with the clock stopped.
    state.PauseTiming();
    BoardModel board(9, 9);
    fill(board, random);
    // One kind along the whole path, whatever the random fill put there.
    for (auto [r, c] : snake) board.at(r, c).object->id = 1;
    std::vector<BoardPiece*> chain;
    for (auto [r, c] : snake) chain.push_back(boardPiece(board.pieceAt(r, c)));
    state.ResumeTiming();

    ModelOnlyEffects effects(board);
    const double end = ChainClearing(board, effects).clear(chain, {});
    SettlePlan plan = planSettle(board, [&](int) { return NewPiece{rororo(int(random.random(1, 5)))}; });
    benchmark::DoNotOptimize(end + plan.end + effects.score);
  }
}
BENCHMARK(BM_ResolveATwentyPieceChain);

}  // namespace
}  // namespace hv
