#include "shell/splash_screen.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "shell/launch_picture.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

void showButton(Button& button, bool shown) {
  button.isVisible = shown;
  button.setEnabled(shown);
}

}  // namespace

SplashScreen::SplashScreen(SplashContext context, const SceneParams& params) : context_(std::move(context)) {
  Runtime& runtime = context_.ui.runtime;
  Display& display = runtime.display();
  const auto background = params.get<std::string>("background", "Default-568h@2x.png");
  const float indicatorPos = params.get<float>("indicatorPos", 950.f);
  placeLaunchPicture(view(), runtime.resources(), runtime.stage().contentSize(), background);
  // The splash and its login draw from the menus' sheet; a new player's level 1 decodes its own once
  // the splash has gone, so the two are not held at once.
  display.useSheets(menuSheets());

  connect_ = newButton(context_.ui, &view(),
                       {.background = "ask_fb_btn",
                        .label = ButtonLabel{.text = "Connect", .size = 40},
                        .onRelease = [this](Button&) { startLogin(); }});
  connect_->name = "connect";
  playOffline_ = newButton(context_.ui, &view(),
                           {.background = "more_lives_btn",
                            .label = ButtonLabel{.text = "Play Offline", .size = 40},
                            .onRelease = [this](Button&) { leave(); }});
  playOffline_->name = "play_offline";
  // The two sit 100 units apart: a little smaller than elsewhere, they keep clear of each other.
  connect_->xScale = connect_->yScale = playOffline_->xScale = playOffline_->yScale = kButtonScale;
  connect_->x = playOffline_->x = display.centerX();
  connect_->y = indicatorPos - kButtonOffset;
  playOffline_->y = indicatorPos + kButtonOffset;
  showButton(*connect_, false);
  showButton(*playOffline_, false);

  indicator_ = CVActivityIndicator::create(context_.particles, runtime.resources(), &view());
  indicator_->x = display.centerX();
  indicator_->y = indicatorPos;
  indicator_->start();

  if (context_.hasSavedLogin && context_.hasSavedLogin()) {
    startLogin();
    return;
  }
  std::weak_ptr<int> alive = attempt_;
  context_.account.doTempParseLogin([this, alive] {
    if (alive.expired() || left_) return;
    if (context_.hasScores && context_.hasScores()) {
      leaveTimer_ = context_.ui.runtime.timers().after(kReturningPlayerMs, [this] { leave(); });
      return;
    }
    indicator_->stop();
    if (!context_.openLoginPopup) {
      leave();
      return;
    }
    context_.openLoginPopup(view(), [this, alive] {
      if (!alive.expired()) leave();
    });
  });
}

void SplashScreen::startLogin() {
  if (left_) return;
  showButton(*connect_, false);
  showButton(*playOffline_, false);
  indicator_->start();
  const int attempt = ++*attempt_;
  std::weak_ptr<int> alive = attempt_;
  Timers& timers = context_.ui.runtime.timers();
  loginDelay_ = timers.after(kLoginDelayMs, [this, alive, attempt] {
    context_.account.LoginToFacebook(
        [this, alive, attempt] {
          if (!alive.expired()) loginEnded(attempt, true);
        },
        [this, alive, attempt] {
          if (!alive.expired()) loginEnded(attempt, false);
        });
  });
  loginTimeout_ = timers.after(kLoginTimeoutMs, [this, attempt] {
    log::line("Splash: the Facebook login has not answered in {} s", kLoginTimeoutMs / 1000);
    loginEnded(attempt, false);
  });
}

void SplashScreen::loginEnded(int attempt, bool succeeded) {
  // Whichever comes first, the answer or the timeout, decides; the other is ignored.
  if (attempt != *attempt_ || left_) return;
  ++*attempt_;
  loginTimeout_.cancel();
  if (succeeded) {
    leave();
    return;
  }
  showChoice();
}

void SplashScreen::showChoice() {
  indicator_->stop();
  showButton(*connect_, true);
  showButton(*playOffline_, true);
}

void SplashScreen::leave() {
  if (left_) return;
  Runtime& runtime = context_.ui.runtime;
  if (runtime.scenes().current() != this) {
    // An answer can come before the splash stands, when a change of scene would be refused.
    whenShown_ = runtime.addFrameListener([this, &runtime] {
      if (runtime.scenes().current() != this) return;
      whenShown_.cancel();
      leave();
    });
    return;
  }
  left_ = true;
  indicator_->stop();
  loginDelay_.cancel();
  loginTimeout_.cancel();
  leaveTimer_.cancel();
  // A player with a best score goes to the map; a new player starts in level 1 without seeing it.
  if (context_.hasScores && context_.hasScores()) {
    if (context_.gotoMap) context_.gotoMap();
  } else if (context_.gotoFirstLevel) {
    context_.gotoFirstLevel();
  }
}

void SplashScreen::teardown() {
  attempt_.reset();
  loginDelay_.cancel();
  loginTimeout_.cancel();
  leaveTimer_.cancel();
  whenShown_.cancel();
  indicator_->stop();
}

}  // namespace hv
