#pragma once
// A web: it stands fast, cannot be chained and goes at the first hit of a neighbouring chain. After
// a turn in which no web was cleared the scene lets a web take over a neighbouring Rororo's cell;
// `spread` is the new web's entrance.
//
// Art: the frame "web" at scale 0.5; burst texture "graphics/web_particle.png".
#include <memory>

#include "pieces/board_piece.h"
#include "pieces/piece_context.h"

namespace hv {

class Web : public BoardPiece {
 public:
  static constexpr float kRestScale = 0.5f;
  static constexpr double kSpreadMs = 1000;

  static std::shared_ptr<Web> create(PieceContext& context);
  explicit Web(PieceContext& context);

  // Taken a hit during the chain now being resolved.
  bool wasAttacked = false;

  void squish() override;
  void squishBack() override;
  void simpleSquish(int fallCount = 1) override;
  bool attack(double delay, bool force = false) override;
  void reset() override { wasAttacked = false; }
  std::shared_ptr<Group> createSplat() override;
  // Grows the whole piece in from nothing; answers how long the scene should wait.
  double spread() override;

 private:
  PieceContext& context_;
};

}  // namespace hv
