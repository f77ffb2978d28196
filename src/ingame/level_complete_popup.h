#pragma once
// The popup of a won level: the stars and score of the game, a badge for a new best score, and
// the ways on: the next level, a replay and the map (the close button leads to the map too).
#include <functional>
#include <memory>

#include "game/level_popups.h"
#include "ingame/popup_context.h"
#include "ui/hanging_popup.h"

namespace hv {

class LevelCompletePopup;

// The friends' part of the popup (their ranking of the level, the offer to connect, the notice to
// a friend this game overtook); each may be left empty.
struct LevelCompleteSocial {
  // Called 400 ms after the popup opens, to show the ranking or the offer to connect.
  std::function<void(LevelCompletePopup&)> showSocialArea;
  // Called before leaving after a new best score; returns true when it took over and will call
  // `leave` itself (after announcing a beaten friend).
  std::function<bool(LevelCompletePopup&, std::function<void()> leave)> beforeLeaving;
};

class LevelCompletePopup : public HangingPopup {
 public:
  static constexpr double kSocialDelayMs = 400;
  static constexpr double kBadgeDelayMs = 900;

  static std::shared_ptr<LevelCompletePopup> create(const PopupContext& context, Group& parent,
                                                    LevelCompleteParams params,
                                                    LevelCompleteSocial social = {});

  LevelCompletePopup(const PopupContext& context, LevelCompleteParams params, LevelCompleteSocial social);
  ~LevelCompletePopup() override;

  int stars() const { return stars_; }
  std::int64_t previousBest() const { return previousBest_; }
  bool isNewBest() const { return params_.Score > previousBest_; }
  const LevelCompleteParams& params() const { return params_; }

 private:
  void buildBody();
  void leave(LevelSelectParams where);
  PopupContext context_;
  LevelCompleteParams params_;
  LevelCompleteSocial social_;
  int stars_ = 0;
  std::int64_t previousBest_ = 0;
  std::vector<std::shared_ptr<DisplayObject>> starbursts_;
};

}  // namespace hv
