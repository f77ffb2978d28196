#pragma once
// The rules of clearing a chain: the pieces are handled 80 ms apart in chain order; a cleared piece
// hits its orthogonal neighbours and scores; buried Rororos go only with a key in the chain and
// keys only with a buried Rororo; snow breaks instead of the piece; cans water the chain's plants;
// then the cells marked by powerups are cleared, each at 80 ms times the chain length plus its
// own delay. Everything visible goes through ClearingEffects.
#include <vector>

#include "board/board_model.h"
#include "game/clearing_effects.h"
#include "pieces/board_piece.h"

namespace hv {

struct ClearingMode {
  bool detonate = false;  // the finale detonates the specials left on the board
  bool frenzy = false;    // the finale converts left-over moves
};

class ChainClearing {
 public:
  ChainClearing(BoardModel& board, ClearingEffects& effects) : board_(board), effects_(effects) {}

  // Clears `chain` and the marked cells; answers the latest end time in ms.
  double clear(const std::vector<BoardPiece*>& chain, ClearingMode mode);

  // A chain piece cleared at (row, column) hits the obstacles below, left, right and above it.
  void hitNeighbours(int row, int column, double delay);

 private:
  bool clearsChainPiece(BoardPiece& piece, const std::vector<BoardPiece*>& chain, double t);
  double clearMarkedCells(int chainLength, ClearingMode mode);

  BoardModel& board_;
  ClearingEffects& effects_;
};

}  // namespace hv
