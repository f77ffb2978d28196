#pragma once
// Where a level asked for on the command line leads when the player has no life left: the map's
// picture behind a popup that tells when the next life comes, and "Play!" once it has come. The
// life and gem bars stand at the top and "OUT OF LIVES" opens over the popup, so lives can be
// refilled for gems. (The map's own play popup refuses "Play!" without a life and never comes here.)
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/scene.h"
#include "ui/popup_window.h"

namespace hv {

class PlayerModule;
class StatusBar;
struct StorePopupContext;

// "NO LIVES LEFT": the time to the next life, refreshed as it runs; "Play!" is enabled while the
// player has a life. The popup has no way out but playing.
class NextLifePopup : public PopupWindow {
 public:
  static std::shared_ptr<NextLifePopup> create(const UiContext& ui, Group& parent, const PlayerModule& player,
                                               std::function<void()> play);
  NextLifePopup(const UiContext& ui, const PlayerModule& player, std::function<void()> play);

  // "The next life comes in 07:05", or "A life is back!".
  std::string message() const;

 private:
  void buildBody();
  void refresh();
  const PlayerModule& player_;
  std::function<void()> play_;
  Text* message_ = nullptr;
  std::shared_ptr<Button> playButton_;
};

class NoLivesScene : public Scene {
 public:
  // `openLevel` is the app's way into a level, which checks for a life again.
  NoLivesScene(const UiContext& ui, const PlayerModule& player, std::function<void(int level)> openLevel,
               const SceneParams& params, const StorePopupContext* store = nullptr);
  void teardown() override;

  NextLifePopup& popup() { return *popup_; }

 private:
  std::shared_ptr<NextLifePopup> popup_;
  std::vector<std::shared_ptr<StatusBar>> bars_;
};

}  // namespace hv
