#pragma once
// "SplashScreen": the launch picture stays while the saved Facebook login is resumed, or the
// device's own account logs in. A new player is welcomed and goes to level 1; a returning one to
// the map after 4 s. A login that fails, or has not answered after 30 s, leaves the choice to the
// player: "Connect" tries again, "Play Offline" goes on without it.
#include <functional>
#include <memory>
#include <string>

#include "online/account.h"
#include "platform/anim/timers.h"
#include "platform/listener_list.h"
#include "platform/particles/particle_system.h"
#include "platform/scene/scene.h"
#include "ui/activity_indicator.h"
#include "ui/buttons.h"

namespace hv {

struct SplashContext {
  UiContext ui;
  ParticleSystem& particles;
  Account& account;
  std::function<bool()> hasSavedLogin;  // "facebook_data.json" holds a value
  std::function<bool()> hasScores;      // the best-score table has an entry
  // The welcome popup of a first start, in the given group; it calls `done` when it closes.
  // Empty: the splash goes on at once.
  std::function<void(Group& parent, std::function<void()> done)> openLoginPopup;
  std::function<void()> gotoMap;
  std::function<void()> gotoFirstLevel;
};

class SplashScreen : public Scene {
 public:
  static constexpr double kLoginDelayMs = 100;
  static constexpr double kLoginTimeoutMs = 30000;
  static constexpr double kReturningPlayerMs = 4000;
  static constexpr float kButtonOffset = 50;
  static constexpr float kButtonScale = 0.8f;

  // `params`: "background" (the launch picture's file) and "indicatorPos" (its height).
  SplashScreen(SplashContext context, const SceneParams& params);
  void teardown() override;

  Button& connectButton() { return *connect_; }
  Button& playOfflineButton() { return *playOffline_; }
  CVActivityIndicator& indicator() { return *indicator_; }

 private:
  void startLogin();
  void loginEnded(int attempt, bool succeeded);
  void showChoice();
  void leave();

  SplashContext context_;
  std::shared_ptr<Button> connect_, playOffline_;
  std::shared_ptr<CVActivityIndicator> indicator_;
  ScopedTimer loginDelay_, loginTimeout_, leaveTimer_;
  ScopedListener whenShown_;
  // Answers of the account that come after the splash is gone, or after their attempt gave way
  // to the timeout, are ignored.
  std::shared_ptr<int> attempt_ = std::make_shared<int>(0);
  bool left_ = false;
};

}  // namespace hv
