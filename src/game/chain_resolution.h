#pragma once
// What happens when a drag ends: a chain too short is cancelled; a move is cleared piece by piece
// with points, floating scores, splats and sounds, the obstacles next to it take hits, and the
// board settles 240 ms after the last removal.
#include "game/clearing_effects.h"
#include "pieces/board_piece.h"

namespace hv {

class GameScene;

class ChainResolution : public ClearingEffects {
 public:
  static constexpr double kRemovalMs = 100;
  static constexpr double kSettleAfterMs = 240;

  explicit ChainResolution(GameScene& scene) : scene_(scene) {}

  void resolveChain();

  void removeAt(BoardCell& cell, double delay, int points, bool keepBack = false) override;
  void fireEffects(BoardPiece& piece, double delay) override;
  void spawnFlyingPowerup(BoardPiece& from) override;
  void plantGrown(BoardPiece& plant, double t) override;
  void unhighlight(BoardCell& cell) override;

  void addScore(int points);
  void popScore(int points, const BoardPiece& piece);

 private:
  void clearChain();
  void startRemoval(const std::shared_ptr<BoardPiece>& piece, int points);
  void endRemoval(const std::shared_ptr<BoardPiece>& piece, int row, int column, bool keepBack);
  void objectiveEvent();

  GameScene& scene_;
};

}  // namespace hv
