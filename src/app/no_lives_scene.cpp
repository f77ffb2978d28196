/*
 * Puts a picture over the whole screen and on it a popup that watches the player's lives and lets
 * the level start once there is one. The scene's constructor builds everything from back to front
 * and hands the popup a callback that opens the level. The popup polls the player module on a
 * timer, so its text and button follow the lives however they come back.
 */
#include "app/no_lives_scene.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/runtime.h"
#include "player/player_module.h"
#include "shell/life_bar.h"
#include "shell/status_bar.h"
#include "shell/store_hooks.h"

namespace hv {
namespace {

constexpr double kRefreshMs = 250;

// Minutes and seconds, two digits each: 425 s reads 07:05.
std::string minutesAndSeconds(std::int64_t seconds) {
  // A wait already past reads 00:00. Minutes are not turned into hours: 3725 s reads 62:05.
  seconds = std::max<std::int64_t>(seconds, 0);
  return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

}  // namespace

std::shared_ptr<NextLifePopup> NextLifePopup::create(const UiContext& ui, Group& parent,
                                                     const PlayerModule& player, std::function<void()> play) {
  auto popup = make<NextLifePopup>(&parent, ui, player, std::move(play));
  popup->name = "NextLifePopup";
  popup->build();
  // Works on the window, the title and the close button, so it follows build().
  popup->buildBody();
  popup->open();
  return popup;
}

NextLifePopup::NextLifePopup(const UiContext& ui, const PlayerModule& player, std::function<void()> play)
    : PopupWindow(ui, {.window = "small_window", .ribbon = "long_title"}),
      player_(player),
      play_(std::move(play)) {}

std::string NextLifePopup::message() const {
  if (player_.lives() > 0) return "A life is back!";
  return "The next life comes in\n" + minutesAndSeconds(player_.timeUntilNextLife());
}

void NextLifePopup::buildBody() {
  setTitle("NO LIVES LEFT");
  auto life = ui().runtime.display().image(&window(), "lives_graphic");
  life->name = "lives_graphic";
  life->y = -60;
  message_ = &addText(message(), 0, 95, 44);
  message_->name = "message";
  playButton_ = addButton({.background = "green_button",
                           .label = ButtonLabel{.text = "Play!", .size = 44},
                           .onRelease =
                               [this](Button&) {
                                 // Checked again at the release, as the button's state may be a
                                 // quarter of a second old. A popup already closing starts no
                                 // second level.
                                 if (player_.lives() <= 0 || isClosing()) return;
                                 beginClosing();
                                 if (play_) play_();
                               }},
                          0, 245);
  playButton_->name = "play";
  // The level was asked for on the command line: playing it is the only way on.
  closeButton().isVisible = false;
  closeButton().setEnabled(false);
  refresh();
  every(
      kRefreshMs, [this] { refresh(); }, 0);
}

void NextLifePopup::refresh() {
  const std::string text = message();
  // Four ticks fall in a second and the countdown changes once, so about three in four leave the
  // text alone.
  if (message_->text() != text) message_->setText(text);
  const bool canPlay = player_.lives() > 0 && !isClosing();
  playButton_->setEnabled(canPlay);
  playButton_->alpha = canPlay ? 1.f : 0.5f;
}

NoLivesScene::NoLivesScene(const UiContext& ui, const PlayerModule& player,
                           std::function<void(int level)> openLevel, const SceneParams& params,
                           const StorePopupContext* store) {
  Display& display = ui.runtime.display();
  auto background = display.imageFile(&view(), "graphics/levelselect_area_1.png");
  background->name = "background";
  background->x = display.centerX();
  background->y = display.centerY();
  // The larger ratio fills both directions and the rest hangs over: with content of 640x1136, a
  // picture of 320x284 gives 2 and 4, so it is drawn at 1280x1136.
  const float cover =
      std::max(display.contentWidth() / background->width(), display.contentHeight() / background->height());
  background->xScale = background->yScale = cover;
  const int level = params.get<int>("Level", 1);
  // Captures copies, since the constructor's reference arguments may be gone when the button is
  // released.
  popup_ = NextLifePopup::create(ui, view(), player, [openLevel, level] {
    if (openLevel) openLevel(level);
  });
  if (!store) return;
  auto life = LifeBar::create(ui, store->player, &view(), openPurchaseLives(*store));
  life->x = 140;
  life->y = 60;
  auto gems = JewelBar::create(ui, store->player, &view(), {.openPopup = openPurchaseJewels(*store)});
  gems->x = display.contentWidth() - 140;
  gems->y = 60;
  bars_ = {life, gems};
  openOutOfLives (*store)(view());
}

void NoLivesScene::teardown() {
  for (const auto& bar : bars_) bar->destroy();
  bars_.clear();
}

}  // namespace hv
