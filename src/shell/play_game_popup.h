#pragma once
// The last step before a level: the level's number, the stars won, the objective and, hanging
// under the window, the friends' ranking of the level or an offer to connect to Facebook. "Play!"
// starts the level while the player has a life; without one the popup closes and the out-of-lives
// popup opens in the map's top layer. Opening the level spends nothing: a life is put at stake
// only by the first move.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/scoped.h"
#include "ui/hanging_popup.h"

namespace hv {

class Account;
class ParticleSystem;
class PlayerModule;
struct LevelCatalogue;

struct PlayGameParams {
  int Level = 1;
  int Stars = 0;                          // stars already won, as the map's button shows them
  std::function<void()> CleanupFunction;  // the map's clean-up, right before the level starts
  std::function<void()> onCancel;         // closed without playing
};

struct PlayGameContext {
  UiContext ui;
  const LevelCatalogue& catalogue;
  const PlayerModule& player;
  Account* account = nullptr;           // none: the Connect offer cannot log in
  ParticleSystem* particles = nullptr;  // the Connect button's activity indicator; none: no indicator
  // The change to the game scene with the level.
  std::function<void(int level)> playLevel;
  // Opens the out-of-lives popup in the given group; none: a message that tells when the next
  // life comes.
  std::function<void(Group& parent)> openOutOfLives;
  // The friends' ranking of a level, built detached; none: a logged-in player sees no panel yet.
  std::function<std::shared_ptr<DisplayObject>(int level)> rankingPanel;
};

// "OUT OF LIVES" as a plain message, until the store's popup stands in its place.
void showNextLifeMessage(const UiContext& ui, Group& parent, const PlayerModule& player);

class PlayGamePopup : public HangingPopup {
 public:
  static constexpr double kPlayGrowDelayMs = 300, kPlayGrowMs = 500;
  static constexpr double kSocialDelayMs = 400;
  static constexpr double kCloseDelayMs = 300, kCloseShrinkMs = 300, kCloseFadeMs = 600;

  static std::shared_ptr<PlayGamePopup> create(const PlayGameContext& context, Group& parent,
                                               PlayGameParams params);
  PlayGamePopup(const PlayGameContext& context, PlayGameParams params);
  ~PlayGamePopup() override;

  // Set by the opener: where the out-of-lives popup goes, and what runs after a login made here.
  std::weak_ptr<Group> parentLayer;
  std::function<void()> didLogin;

  // The frame of the objective's icon for a kind of objective.
  static std::string objectiveIcon(std::string_view objectiveType);

  Button& playButton() { return *play_; }
  DisplayObject* rankingPanel() { return ranking_.get(); }
  bool socialPanelBuilt() const { return socialBuilt_; }
  // Closing without playing (the close button, or "Play!" without lives).
  void cancel(std::function<void()> then = {});

 private:
  void buildBody();
  void buildSocialPanel();
  void play();
  void stopAnimations();

  PlayGameContext context_;
  PlayGameParams params_;
  std::shared_ptr<Button> play_;
  std::shared_ptr<DisplayObject> ranking_;
  ScopedTimer social_;
  bool socialBuilt_ = false;
};

}  // namespace hv
