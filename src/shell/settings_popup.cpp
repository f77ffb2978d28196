/*
 * Fills the settings window from top to bottom: the switch rows, the Facebook place, then two
 * buttons leading to other popups. Both Facebook buttons are built at once on the same spot, and
 * showFacebookButton() alone decides from the login state which one is seen. Login and logout
 * share accountStep(), which hides the pressed button, waits for the account and then has the
 * place drawn again. Effects of a switch beyond its saved value are in switched().
 */
#include "shell/settings_popup.h"

#include "platform/runtime.h"
#include "player/background_music.h"
#include "player/settings.h"
#include "shell/about_popup.h"
#include "shell/play_options_popup.h"

namespace hv {

std::shared_ptr<SettingsPopup> SettingsPopup::create(const MenuPopupContext& context, Group& parent) {
  auto popup = make<SettingsPopup>(&parent, context);
  popup->name = "SettingsPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

SettingsPopup::SettingsPopup(const MenuPopupContext& context)
    : SettingSwitchesPopup(context, {.window = "long_window", .ribbon = "short_title"}) {}

void SettingsPopup::buildBody() {
  auto& display = ui().runtime.display();
  setTitle("SETTINGS");
  float y = kFirstRowY;
  for (const Row& row : kRows) {
    addSwitchRow(row.label, row.setting, 190, y);
    y += kRowStep;
  }

  // The Facebook place: the indicator stands behind the button that takes its spot.
  const float facebookY = y + 40;
  if (context_.particles) {
    indicator_ = CVActivityIndicator::create(*context_.particles, display.resources(), &window());
    indicator_->y = facebookY;
  }
  connect_ = addButton({.background = "ask_fb_btn",
                        .label = ButtonLabel{.text = "Connect", .size = 44},
                        .onRelease = [this](Button&) { connect(); }},
                       0, facebookY);
  connect_->name = "connect";
  if (connect_->label) connect_->label->x = 40;
  auto badge = display.image(connect_.get(), "gem_facebook");
  badge->x = -112;
  logout_ = addButton({.background = "ask_fb_btn",
                       .label = ButtonLabel{.text = "Logout", .size = 44},
                       .onRelease = [this](Button&) { logOut(); }},
                      0, facebookY);
  logout_->name = "logout";
  // All three hooks are needed: without isLoggedIn the place could not tell which button to show
  // after a login. The badge and the label are children of the button, so they are greyed one by
  // one.
  if (!context_.login || !context_.logout || !context_.isLoggedIn) {
    connect_->setEnabled(false);
    for (const auto& child : connect_->children()) child->fillEffect = {.kind = FillEffect::Kind::Greyscale};
  }
  showFacebookButton();

  addButton({.background = "more_lives_btn",
             .label = ButtonLabel{.text = "About Us", .size = 44},
             .onRelease =
                 [this](Button&) {
                   if (isClosing()) return;
                   // The next popup gets a copy of the context, so its creation does not depend on
                   // this popup still being there.
                   auto context = context_;
                   leadOn([context](Group& parent) { AboutPopup::create(context, parent); });
                 }},
            -kLowerButtonX, facebookY + 150)
      ->name = "about";
  // The second page: the ways of playing.
  addButton({.background = "more_lives_btn",
             .label = ButtonLabel{.text = "Ways to Play", .size = 38},
             .onRelease =
                 [this](Button&) {
                   if (isClosing()) return;
                   auto context = context_;
                   leadOn([context](Group& parent) { PlayOptionsPopup::create(context, parent); });
                 }},
            kLowerButtonX, facebookY + 150)
      ->name = "playOptions";
  closeButton().onRelease = [this](Button&) { shrinkOut(400, 400, ease::inOutQuad, {}); };
}

// Can be called again at any time: it brings buttons and picture in line with the login state. The
// picture is built only once per login and dropped on logout, so another player's login starts
// with a new one.
void SettingsPopup::showFacebookButton() {
  const bool loggedIn = context_.isLoggedIn && context_.isLoggedIn();
  connect_->isVisible = !loggedIn;
  logout_->isVisible = loggedIn;
  if (!loggedIn || !context_.fillPlayerPicture) {
    if (picture_) picture_->removeSelf();
    picture_.reset();
    return;
  }
  if (picture_) return;
  auto& display = ui().runtime.display();
  picture_ = display.group(&window());
  picture_->name = "player_picture";
  picture_->y = logout_->y;
  auto ring = display.image(picture_.get(), "profile_blue");
  // The circle's radius is 6 short of the ring's, and the ring is then brought to the front so
  // that it covers the picture's edge.
  auto circle = display.circle(picture_.get(), 0, 0, ring->width() / 2 - 6);
  context_.fillPlayerPicture(circle);
  ring->toFront();
  // As tall as the button, at its left end.
  const float scale = ring->height() > 0 ? logout_->background->height() * 1.1f / ring->height() : 1;
  // The ring becomes 1.1 times the button's height: a ring 100 high on a button 80 high gets 0.88.
  // A ring without height keeps scale 1, which avoids dividing by zero.
  picture_->xScale = picture_->yScale = scale;
  // The centre lies a quarter of the scaled ring's width outside the button's left edge. With a
  // button 400 wide and a ring 100 wide at 0.88, x is -200 - 22 = -222.
  picture_->x = -logout_->background->width() / 2 - ring->width() * scale / 4;
}

void SettingsPopup::connect() {
  if (isClosing() || !context_.login) return;
  accountStep(*connect_, context_.login);
}

void SettingsPopup::logOut() {
  if (isClosing() || !context_.logout) return;
  accountStep(*logout_, context_.logout);
}

void SettingsPopup::accountStep(
    Button& hidden, const std::function<void(std::function<void()>, std::function<void()>)>& step) {
  hidden.isVisible = false;
  if (indicator_) indicator_->start();
  // The account may answer after the popup has been destroyed. The flag is shared with the
  // callbacks and the destructor sets it to false, so they check it before touching any member.
  auto alive = alive_;
  auto done = [this, alive](bool ok) {
    if (!*alive) return;
    if (indicator_) indicator_->stop();
    // Runs after a failure too, since the pressed button is still hidden and has to come back.
    showFacebookButton();
    if (ok && didLogin) didLogin();
  };
  step([done] { done(true); }, [done] { done(false); });
}

void SettingsPopup::switched(const std::string& setting, bool on) {
  // mute() takes the opposite of the switch: music on means mute(false). "sounds" and "hints" need
  // nothing further here.
  if (setting == "music" && context_.backgroundMusic) context_.backgroundMusic->mute(!on);
  if (setting == "notifications" && context_.notificationsSwitched) context_.notificationsSwitched(on);
}

}  // namespace hv
