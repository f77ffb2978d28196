#pragma once
// The HUD around the board: the top strip and bars, the pause button, the moves counter, the
// score that counts up, the three-star meter, the objective icon, label and bar, and the
// objective banner of the intro. Everything lives in the scene's HUD layer; teardown stops every
// timer and tween the HUD runs.
#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/anim/timers.h"
#include "platform/anim/tweens.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/text.h"

namespace hv {

class Button;
class CVProgressBar;
class GameScene;

// One star of the meter: the full star over the empty one, its mask sliding up as it fills.
struct HudStar {
  std::shared_ptr<Image> empty;
  std::shared_ptr<Image> full;
  int threshold = 0;
  bool completed = false;
  ScopedTween fill;
};

class Hud {
 public:
  // Mask offsets of a full star: all hidden, all shown.
  static constexpr float kStarEmptyMaskY = 98;
  static constexpr float kStarFullMaskY = 23;
  static constexpr double kScoreCountMs = 1000;
  static constexpr double kBannerOutAtMs = 2500;
  // The pause button, moves box and objective icon share one row; on a short screen it comes
  // down so that the moves box (75 high) keeps 4 units from the top edge.
  static constexpr float kBarRowMinY = 41.5f;
  // The labels' type: the objective and the score, the moves counter (larger with large text).
  static constexpr float kLabelSize = 24;
  static constexpr float kMovesSize = 32;
  static constexpr float kLabelGap = 2;  // the score keeps this far below the stars

  // How far below the moves box's centre its counter stands: 6 units less on Android.
  static float movesCounterDrop(std::string_view platformName);

  // The strip, the bars and the pause button (disabled and greyed until play starts).
  explicit Hud(GameScene& scene);
  ~Hud();
  Hud(const Hud&) = delete;
  Hud& operator=(const Hud&) = delete;

  // The objective icon, label and bar, once the objective record is made.
  void makeObjective();
  // The moves box and counter, the score text with its refresh timer, and the star meter.
  void makeCounters();
  // Slides the level's objective banner in; `arrived` runs when it reaches the centre.
  void slideInBanner(std::function<void()> arrived);

  void showMovesLeft();
  // The score text counts up to the scene's score; the first star not yet won follows it.
  void showScore();
  void showObjectiveProgress();
  void greyPauseButton(bool grey);
  // Stops the score refresh, the banner and the star fills.
  void teardown();

  Button* pauseButton() const { return pauseButton_.get(); }
  Image* movesBox() const { return movesBox_.get(); }
  Text* movesCounter() const { return movesCounter_.get(); }
  Text* scoreText() const { return scoreText_.get(); }
  const std::array<HudStar, 3>& stars() const { return stars_; }
  Image* objectiveIcon() const { return objectiveIcon_.get(); }
  Text* objectiveLabel() const { return objectiveLabel_.get(); }
  CVProgressBar* objectiveBar() const { return objectiveBar_.get(); }
  Group* banner() const { return banner_.get(); }

 private:
  // A share of the screen's width from the left edge, or from the right in the left-handed HUD.
  float across(float share) const;
  // A label's type size, in the player's text size.
  float labelSize(float size) const;
  // The edge the HUD's positions are measured from (T).
  float topEdge() const;
  // The top bar's bottom edge: T, or the top row's top edge where T would let the fringe cover it.
  float topBarBottom() const;
  // The centre line of the pause button, moves box and objective icon.
  float barRowY() const;
  void updateStar();
  void starWon(int index);

  GameScene& scene_;
  std::shared_ptr<Group> layer_;
  std::shared_ptr<Button> pauseButton_;
  std::shared_ptr<Image> movesBox_;
  std::shared_ptr<Text> movesCounter_;
  std::shared_ptr<Text> scoreText_;
  std::array<HudStar, 3> stars_;
  std::shared_ptr<Image> objectiveIcon_;
  std::shared_ptr<Text> objectiveLabel_;
  std::shared_ptr<CVProgressBar> objectiveBar_;
  std::shared_ptr<Group> banner_;

  // The score the text shows, counting towards the scene's score.
  float shownScore_ = 0;
  int lastScore_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // owner of the HUD's free tweens
  ScopedTween scoreCount_;
  ScopedTimer scoreRefresh_;
  ScopedTween bannerIn_;
  ScopedTween bannerOut_;
  ScopedTimer bannerSoundIn_;
  ScopedTimer bannerSoundOut_;
  bool tornDown_ = false;
};

}  // namespace hv
