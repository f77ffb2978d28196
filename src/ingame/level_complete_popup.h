#pragma once
// The popup of a won level: the stars and score of the game, a badge for a new best score, and
// the ways on: the next level, a replay and the map (the close button leads to the map too).
#include <functional>
#include <memory>

#include "game/level_popups.h"
#include "ingame/popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class CVActivityIndicator;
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

class LevelCompletePopup : public PopupWindow {
 public:
  static constexpr double kSocialDelayMs = 400;
  static constexpr double kBadgeDelayMs = 900;
  static constexpr double kConnectSlideMs = 800, kConnectBackMs = 500;
  static constexpr double kRopesMs = 500, kStripMs = 500;

  static std::shared_ptr<LevelCompletePopup> create(const PopupContext& context, Group& parent,
                                                    LevelCompleteParams params,
                                                    LevelCompleteSocial social = {});

  LevelCompletePopup(const PopupContext& context, LevelCompleteParams params, LevelCompleteSocial social);
  ~LevelCompletePopup() override;

  int stars() const { return stars_; }
  std::int64_t previousBest() const { return previousBest_; }
  bool isNewBest() const { return params_.Score > previousBest_; }
  const LevelCompleteParams& params() const { return params_; }

  // The friends' ranking strip, already inserted in this popup and centred: it waits below the
  // screen, the ropes drop to the screen's bottom edge, then the strip slides up until its bottom
  // edge meets the screen's and the window hangs on the ropes from it.
  void hangOnStrip(const std::shared_ptr<DisplayObject>& strip);
  // The offer to connect: the "Connect" sign slides down under the window with the ropes.
  // Pressing it runs `login` with what follows its success and its failure; after a success the
  // sign goes back up behind the window and `connected` runs (to show the ranking instead).
  using Login = std::function<void(std::function<void()> success, std::function<void()> failure)>;
  void offerToConnect(Login login, std::function<void()> connected);
  Button* connectButton() const { return connect_.get(); }

 private:
  void buildBody();
  void leave(LevelSelectParams where);
  PopupContext context_;
  LevelCompleteParams params_;
  LevelCompleteSocial social_;
  int stars_ = 0;
  std::int64_t previousBest_ = 0;
  std::vector<std::shared_ptr<DisplayObject>> starbursts_, ropes_;
  std::shared_ptr<DisplayObject> strip_;
  std::shared_ptr<Button> connect_;
  std::shared_ptr<CVActivityIndicator> indicator_;
};

}  // namespace hv
