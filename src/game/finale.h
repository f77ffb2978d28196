#pragma once
// The finale of a won level: a celebration, then every special left on the board fires, then each
// move left becomes a column powerup, up to three a wave, for extra points; the level completes
// when no move is left. A first win of a drop level shows the gem it brings.
#include <functional>
#include <string_view>

#include "platform/geometry.h"

namespace hv {

class GameScene;

class Finale {
 public:
  static constexpr double kBannerPopMs = 500;
  static constexpr double kBannerHoldMs = 1000;
  static constexpr double kBannerFadeMs = 250;
  static constexpr double kWaveFireMs = 850;
  static constexpr int kWaveSize = 3;
  static constexpr double kGemRiseMs = 1500;
  static constexpr double kGemHoldMs = 2500;
  static constexpr double kGemFadeMs = 450;

  explicit Finale(GameScene& scene) : scene_(scene) {}

  // "won": the pause button greys, "you_win" pops up, then the specials left on the board fire.
  void celebrateWin();
  // "detonate" with moves left: "harvora" pops up, then the first wave.
  void startFrenzy();
  // "frenzy": up to three moves become column powerups and fire; without moves the level ends.
  void frenzyWave();

  // Where the moves counter stands, in content units: the frenzy's powerups rise from it.
  Point movesCounterPosition() const;

 private:
  void sparkle();
  void banner(std::string_view frame, float fromScale, std::function<void()> then);
  // Every special of the window fires, as if chained with an empty chain.
  void detonate();
  void finish();
  bool firstDropWin() const;

  GameScene& scene_;
  int frenzyStartScore_ = 0;
};

}  // namespace hv
