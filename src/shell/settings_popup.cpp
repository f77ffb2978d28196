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
    : PopupWindow(context.ui, {.window = "long_window", .ribbon = "short_title"}), context_(context) {}

void SettingsPopup::buildBody() {
  auto& display = ui().runtime.display();
  setTitle("SETTINGS");
  float y = kFirstRowY;
  for (const Row& row : kRows) {
    Text& label = addText(row.label, -270, y, 50);
    label.anchorX = 0;
    label.name = std::string(row.setting) + "_label";
    const std::string setting = row.setting;
    auto button = addButton({.background = *context_.settings.find(setting) ? "toggle_on" : "toggle_off",
                             .onRelease = [this, setting](Button& b) { toggle(setting, b); }},
                            190, y);
    button->name = setting + "_switch";
    auto divider = display.image(&window(), "settings_divider");
    divider->y = y + kRowStep / 2;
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
  auto circle = display.circle(picture_.get(), 0, 0, ring->width() / 2 - 6);
  context_.fillPlayerPicture(circle);
  ring->toFront();
  // As tall as the button, at its left end.
  const float scale = ring->height() > 0 ? logout_->background->height() * 1.1f / ring->height() : 1;
  picture_->xScale = picture_->yScale = scale;
  picture_->x = -logout_->background->width() / 2 - ring->width() * scale / 4;
}

void SettingsPopup::connect() {
  if (isClosing() || !context_.login) return;
  connect_->isVisible = false;
  if (indicator_) indicator_->start();
  auto alive = alive_;
  auto done = [this, alive](bool ok) {
    if (!*alive) return;
    if (indicator_) indicator_->stop();
    showFacebookButton();
    if (ok && didLogin) didLogin();
  };
  context_.login([done] { done(true); }, [done] { done(false); });
}

void SettingsPopup::logOut() {
  if (isClosing() || !context_.logout) return;
  logout_->isVisible = false;
  if (indicator_) indicator_->start();
  auto alive = alive_;
  auto done = [this, alive](bool ok) {
    if (!*alive) return;
    if (indicator_) indicator_->stop();
    showFacebookButton();
    if (ok && didLogin) didLogin();
  };
  context_.logout([done] { done(true); }, [done] { done(false); });
}

Button* SettingsPopup::switchOf(const std::string& setting) {
  return dynamic_cast<Button*>(window().findByName(setting + "_switch"));
}

bool SettingsPopup::switchShowsOn(const std::string& setting) {
  Button* b = switchOf(setting);
  return b && b->background && b->background->source().name == "toggle_on";
}

void SettingsPopup::toggle(const std::string& setting, Button& button) {
  const bool* field = context_.settings.find(setting);
  if (!field || isClosing()) return;
  const bool on = !*field;
  context_.settings.changeValue(setting, on);
  if (button.background)
    button.background->setSource(ui().runtime.resources().frame(on ? "toggle_on" : "toggle_off"));
  if (ui().playSound) ui().playSound("btn_press", 1.0f);
  if (setting == "music" && context_.backgroundMusic) context_.backgroundMusic->mute(!on);
  if (setting == "notifications" && context_.notificationsSwitched) context_.notificationsSwitched(on);
}

}  // namespace hv
