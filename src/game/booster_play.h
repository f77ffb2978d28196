#pragma once
// The boosters on the board. "Extra Moves" adds five moves at once. A board booster puts the scene
// into the state "booster": the bar gives way to the booster's info panel, stars run along the
// edges, and the player touches a target, sees what will be cleared, and lifts the finger over it
// to apply it; a touch that begins on the bottom bar gives the turn back without spending it. A
// booster spends no move; it is taken from the stock (and saved) before its clearing runs, and one
// that finds nothing to clear is not taken at all.
//
// The rules of each booster (targets, marks, what its clearing does) are board/booster_areas.*.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/booster_areas.h"
#include "levels/level_definition.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/input/touch_event.h"

namespace hv {

class GameScene;

class BoosterPlay {
 public:
  static constexpr int kExtraMoves = 5;
  static constexpr int kStarsPerEdge = 15;
  static constexpr double kMessageMs = 1800;

  explicit BoosterPlay(GameScene& scene);
  ~BoosterPlay();
  BoosterPlay(const BoosterPlay&) = delete;
  BoosterPlay& operator=(const BoosterPlay&) = delete;

  // The bar's choice: "Extra Moves" acts at once; a board booster goes out for targeting.
  void useBooster(std::string_view name);
  // The booster out, and the cell it would be applied to.
  std::optional<BoardBooster> active() const { return booster_; }
  std::optional<CellPosition> target() const { return target_; }
  // The keyboard's aim: the cursor over a cell previews the booster there, a key applies it where
  // it is previewed, and the back key gives the turn back (not during the tutorial). Each does
  // nothing while a finger aims, and says whether it did something.
  bool aimAt(CellPosition cell);
  bool applyAimed();
  bool cancelByKey();
  // The cells a tutorial step lets the booster take (it takes no other, and cannot be cancelled).
  void allowOnly(const std::vector<CellRef>& cells);
  // The bar is shown again and the info panel goes; its tabs come back only while a turn is on.
  void restoreBoosterBar();
  // Stops targeting and the stars; the scene's teardown.
  void teardown();

  // Where the targeting catches touches, and the info panel (for tests).
  Rect* catcher() const { return catcher_.get(); }
  Group* infoPanel() const { return panel_.get(); }

 private:
  bool onTouch(const TouchEvent& event);
  // The cell of the window under a content point, if any.
  std::optional<CellPosition> cellAt(Point content) const;
  bool onBottomBar(Point content) const;
  void over(std::optional<CellPosition> cell);
  void preview(CellPosition cell);
  void clearPreview();
  void apply();
  void cancel();
  void play(const BoosterClearing& clearing);
  void endTargeting();
  void showInfoPanel();
  void startStars();
  void spawnStar(int edge, int session, double delay);
  void say(const std::string& text);
  BoosterAreas areas(PowerupAreas& marks);

  GameScene& scene_;
  std::optional<BoardBooster> booster_;
  std::string name_;
  std::optional<CellPosition> target_;
  std::optional<int> touchId_;
  std::shared_ptr<Rect> catcher_;
  std::shared_ptr<Group> stars_;
  std::shared_ptr<Group> panel_;
  int starSession_ = 0;
};

}  // namespace hv
