#pragma once
// The tutorial of a level that introduces a rule: a few steps, each a popup with a message, shown
// while `introMode` is on. A step either asks the player to read it and press "Okay!", to draw one
// given chain, or to pick one given booster and use it on given cells. Meanwhile the board is dimmed
// by a grey shade, only the pieces the step names stand in front of it and can be touched, and a
// finger glides along the chain to draw. After the last step play starts (startPlay).
//
// The steps follow each other through the scene: "Okay!" shows the next step at once; an accepted
// chain takes the step's popup, finger and shade away, and the settle after it shows the next step;
// a booster step ends when the booster bar hands the scene the picked booster, which shows the next
// step (its cells the only targets), and the booster's clearing ends that one as a chain would.
#include <memory>
#include <string>
#include <vector>

#include "levels/level_definition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "platform/geometry.h"
#include "ui/buttons.h"

namespace hv {

class BoardPiece;
class GameScene;

class Tutorial {
 public:
  static constexpr float kShadeWidth = 644;  // the board's seven cells
  static constexpr float kShadeAlpha = 0.4f;
  static constexpr double kShadeFadeMs = 250;
  static constexpr double kFingerDelayMs = 600;
  static constexpr double kFingerFadeMs = 500;
  static constexpr double kFingerGlideMs = 300;
  static constexpr double kPopupGrowMs = 500;

  explicit Tutorial(GameScene& scene);
  ~Tutorial();
  Tutorial(const Tutorial&) = delete;
  Tutorial& operator=(const Tutorial&) = delete;

  // The next step, or the start of play after the last one (GameScene::showTutorialStep).
  void showStep();
  // Whether the chain just drawn is the one the current step asks for.
  bool accepts(const std::vector<BoardPiece*>& chain) const;
  // The step's chain or booster has been played: its popup goes, the finger stops and the shade
  // fades; the settle that follows shows the next step.
  void endStep();
  // A Rororo made during the tutorial comes in behind the shade and the chain's links.
  void coverNewPiece();
  // Stops the finger and drops the popup; the scene's teardown.
  void teardown();

  // The step on show (1-based index into the level's steps), or nullptr between steps and after
  // the last one.
  const TutorialStep* currentStep() const;
  bool isOver() const { return over_; }
  // What the player sees, for tests and the autoplayer.
  Group* popup() const { return popup_.get(); }
  Button* okayButton() const { return okay_.get(); }
  Rect* shade() const { return shade_.get(); }
  Image* finger() const { return finger_.get(); }
  const std::vector<Point>& fingerPath() const { return fingerPath_; }

 private:
  void showShade();
  void hideShade(bool remove);
  void makeFinger();
  void stopFinger();
  void playFinger(int generation);
  void glideFinger(int generation, std::size_t next);
  void makePopup(const TutorialStep& step);
  void addOkayButton();
  void showCells(const TutorialStep& step);
  // Every piece of the window out of the player's reach, and no cell a tutorial target.
  void lockBoard();
  bool isTargetStep(std::size_t index) const;

  GameScene& scene_;
  std::shared_ptr<Rect> shade_;
  std::shared_ptr<Image> finger_;
  std::vector<Point> fingerPath_;
  int fingerGeneration_ = 0;
  std::shared_ptr<Group> popup_;
  std::shared_ptr<Button> okay_;
  bool over_ = false;
  bool skipNext_ = false;
};

}  // namespace hv
