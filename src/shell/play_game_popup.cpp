#include "shell/play_game_popup.h"

#include <fmt/format.h>

#include <algorithm>

#include "levels/level_catalogue.h"
#include "online/account.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "player/player_module.h"
#include "shell/basic_popup.h"
#include "ui/connect_sign.h"

namespace hv {
namespace {

constexpr float kStarX = 190, kStarY = -150, kOuterDrop = 30, kTilt = 10;
constexpr float kTextBoxY = 100, kPlayY = 330;
constexpr float kRopeX = 170;
// The Connect sign rests this far below the window's lower edge, and waits this far above it.
constexpr float kConnectBelow = 110, kConnectHidden = -80;

}  // namespace

void showNextLifeMessage(const UiContext& ui, Group& parent, const PlayerModule& player) {
  const std::int64_t seconds = std::max<std::int64_t>(player.timeUntilNextLife(), 0);
  const std::string message = player.lives() > 0
                                  ? std::string("A life is back: play on!")
                                  : fmt::format("You have no lives left. The next life comes in {:02}:{:02}.",
                                                seconds / 60, seconds % 60);
  auto popup = BasicPopup::create(ui, parent, {.title = "OUT OF LIVES", .message = message});
  popup->name = "OutOfLivesPopup";
}

std::string PlayGamePopup::objectiveIcon(std::string_view objectiveType) {
  if (objectiveType == "score") return "star_full_play";
  if (objectiveType == "mud") return "mud";
  if (objectiveType == "unlock") return "shovel";
  if (objectiveType == "weed") return "weed";
  if (objectiveType == "drop") return "jewel";
  return {};
}

std::shared_ptr<PlayGamePopup> PlayGamePopup::create(const PlayGameContext& context, Group& parent,
                                                     PlayGameParams params) {
  auto popup = make<PlayGamePopup>(&parent, context, std::move(params));
  popup->name = "PlayGamePopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

PlayGamePopup::PlayGamePopup(const PlayGameContext& context, PlayGameParams params)
    : PopupWindow(context.ui, {.window = "playgame_pop", .ribbon = "long_title"}),
      context_(context),
      params_(std::move(params)) {
  params_.Stars = std::clamp(params_.Stars, 0, 3);
}

PlayGamePopup::~PlayGamePopup() = default;

void PlayGamePopup::buildBody() {
  Display& display = ui().runtime.display();
  setTitle("Level " + std::to_string(params_.Level));

  for (int n = 1; n <= 3; ++n) {
    const float side = float(n - 2);
    auto slot = display.image(&window(), "star_empty_play");
    slot->name = "star_empty_" + std::to_string(n);
    slot->x = side * kStarX;
    slot->y = kStarY + (n == 2 ? 0 : kOuterDrop);
    slot->rotation = side * kTilt;
    if (n > params_.Stars) continue;
    auto star = display.image(&window(), "star_full_play");
    star->name = "star_full_" + std::to_string(n);
    star->x = slot->x;
    star->y = slot->y;
    star->rotation = slot->rotation;
  }

  auto box = display.image(&window(), "txt_bx");
  box->name = "txt_bx";
  box->y = kTextBoxY;
  const LevelDefinition* level = context_.catalogue.level(params_.Level);
  const std::string icon = level ? objectiveIcon(objectiveTypeName(level->GameInfo.type)) : std::string();
  const float textX = icon.empty() ? 0 : 50;
  if (!icon.empty()) {
    auto image = display.image(&window(), icon);
    image->name = "objectiveIcon";
    image->x = -box->width() / 2 + 75;
    image->y = kTextBoxY;
    const float side = std::max(image->width(), image->height());
    if (side > 0) image->xScale = image->yScale = 100 / side;
  }
  auto text = display.embossedText(&window(), {.text = level ? level->Objective : std::string(),
                                               .font = kMessageFont,
                                               .fontSize = 32,
                                               .width = box->width() - (icon.empty() ? 60 : 190)});
  text->name = "objective";
  text->x = textX;
  text->y = kTextBoxY;
  text->color = kTextColour;

  // The ropes hang behind the window; they show once the social panel comes.
  for (float side : {-1.f, 1.f}) {
    auto rope = display.image(nullptr, "rope");
    rope->name = "rope";
    rope->anchorY = 0;
    rope->x = side * kRopeX;
    rope->y = windowHeight() / 2 - 40;
    rope->isVisible = false;
    window().insert(0, rope);
    ropes_.push_back(rope);
  }

  play_ = addButton({.background = "green_button",
                     .label = ButtonLabel{.text = "Play!", .size = 44},
                     .onRelease = [this](Button&) { play(); }},
                    0, kPlayY);
  play_->name = "play";
  play_->setEnabled(false);
  play_->alpha = 0;
  play_->xScale = play_->yScale = 0.4f;
  tween(play_, {.time = kPlayGrowMs,
                .delay = kPlayGrowDelayMs,
                .ease = ui().viewOptions().bounce(ease::outJelly),
                .xScale = 1.f,
                .yScale = 1.f,
                .alpha = 1.f,
                .onComplete = [this] {
                  if (!isClosing()) play_->setEnabled(true);
                }});
  closeButton().onRelease = [this](Button&) { cancel(); };
  social_ = after(kSocialDelayMs, [this] { buildSocialPanel(); });
}

void PlayGamePopup::buildSocialPanel() {
  if (isClosing()) return;
  socialBuilt_ = true;
  Display& display = ui().runtime.display();
  const float bottomEdge = windowHeight() / 2;
  if (context_.account && context_.account->isLoggedIn()) {
    if (!context_.rankingPanel) {
      log::line("PlayGamePopup: no ranking panel for level {} yet", params_.Level);
      return;
    }
    // The panel waits below the screen; the ropes reach down to it, then it rises onto the
    // screen's bottom edge with the ropes following.
    ranking_ = context_.rankingPanel(params_.Level);
    if (!ranking_) return;
    ranking_->name = "rankingPanel";
    insert(ranking_);
    const Bounds b = ranking_->contentBounds();
    const float half = std::max(0.f, (b.yMax - b.yMin) / 2);
    ranking_->x = display.centerX();
    ranking_->y = display.contentHeight() + half;
    const float screenBottom = (display.contentHeight() - window().y) / kWindowScale;
    for (auto& rope : ropes_) {
      rope->isVisible = true;
      rope->yScale = 0.01f;
      const float reach = std::max(0.01f, (screenBottom + 10 - rope->y) / rope->height());
      tween(rope, {.time = kRopesMs, .yScale = reach});
      const float rest = std::max(0.01f, (screenBottom - 2 * half / kWindowScale - rope->y) / rope->height());
      tween(rope, {.time = kPanelMs, .delay = kRopesMs, .yScale = rest});
    }
    tween(ranking_, {.time = kPanelMs, .delay = kRopesMs, .y = display.contentHeight() - half});
    return;
  }

  // Not connected: the Connect sign slides down from behind the window with the ropes.
  ConnectSign sign = makeConnectSign(ui(), window(), context_.particles, [this](Button&) { connect(); });
  connect_ = sign.button;
  indicator_ = sign.indicator;
  connect_->y = bottomEdge + kConnectHidden;
  connect_->setEnabled(false);
  tween(
      connect_,
      {.time = kConnectSlideMs, .ease = ease::outQuad, .y = bottomEdge + kConnectBelow, .onComplete = [this] {
         if (!isClosing() && connect_) connect_->setEnabled(true);
       }});
  for (auto& rope : ropes_) {
    rope->isVisible = true;
    rope->yScale = 0.01f;
    // Down to the sign's top edge.
    const float reach = (kConnectBelow + 40 - 50) / rope->height();
    tween(rope, {.time = kConnectSlideMs, .ease = ease::outQuad, .yScale = reach});
  }
}

void PlayGamePopup::connect() {
  if (!connect_ || isClosing()) return;
  connect_->setEnabled(false);
  if (connect_->label) connect_->label->setText("");
  if (indicator_) indicator_->start();
  if (!context_.account) return;
  context_.account->LoginToFacebook(
      guard([this] {
        if (indicator_) indicator_->stop();
        if (didLogin) didLogin();
        if (!connect_) return;
        const float bottomEdge = windowHeight() / 2;
        for (auto& rope : ropes_) tween(rope, {.time = kConnectBackMs, .yScale = 0.01f});
        tween(connect_, {.time = kConnectBackMs, .y = bottomEdge + kConnectHidden, .onComplete = [this] {
                           if (connect_) connect_->removeSelf();
                           connect_.reset();
                           indicator_.reset();
                           buildSocialPanel();
                         }});
      }),
      guard([this] {
        if (indicator_) indicator_->stop();
        if (!connect_ || isClosing()) return;
        connect_->setEnabled(true);
        if (connect_->label) connect_->label->setText("Connect");
      }));
}

void PlayGamePopup::stopAnimations() {
  auto& tweens = ui().runtime.tweens();
  social_.cancel();
  tweens.cancel(&window());
  tweens.cancel(&overlay());
  tweens.cancel(&closeButton());
  tweens.cancel(play_.get());
  if (connect_) tweens.cancel(connect_.get());
  if (ranking_) tweens.cancel(ranking_.get());
  for (auto& rope : ropes_) tweens.cancel(rope.get());
}

void PlayGamePopup::play() {
  if (isClosing()) return;
  if (context_.player.lives() > 0) {
    if (params_.CleanupFunction) params_.CleanupFunction();
    beginClosing();
    if (connect_) connect_->setEnabled(false);
    stopAnimations();
    if (context_.playLevel) context_.playLevel(params_.Level);
    return;
  }
  auto layer = parentLayer.lock();
  auto openOutOfLives = context_.openOutOfLives;
  const UiContext ui = this->ui();
  const PlayerModule& player = context_.player;
  cancel();
  if (!layer) return;
  if (openOutOfLives) {
    openOutOfLives(*layer);
  } else {
    showNextLifeMessage(ui, *layer, player);
  }
}

void PlayGamePopup::cancel(std::function<void()> then) {
  if (isClosing()) return;
  if (params_.onCancel) params_.onCancel();
  beginClosing();
  if (connect_) connect_->setEnabled(false);
  stopAnimations();
  auto windowPtr = std::static_pointer_cast<DisplayObject>(window().shared_from_this());
  tween(windowPtr, {.time = kCloseShrinkMs,
                    .delay = kCloseDelayMs,
                    .ease = ui().viewOptions().bounceIn(ease::inElastic),
                    .xScale = 0.001f,
                    .yScale = 0.001f,
                    .alpha = 0.f});
  Display& display = ui().runtime.display();
  if (ranking_) {
    const Bounds b = ranking_->contentBounds();
    tween(ranking_, {.time = 300, .y = display.contentHeight() + (b.yMax - b.yMin)});
  }
  if (connect_) tween(connect_, {.time = 300, .y = windowHeight() / 2 + kConnectHidden});
  for (auto& rope : ropes_) tween(rope, {.time = 300, .yScale = 0.01f});
  auto overlayPtr = std::static_pointer_cast<DisplayObject>(overlay().shared_from_this());
  tween(overlayPtr, {.time = kCloseFadeMs, .alpha = 0.f, .onComplete = [this, then] {
                       auto keep = shared_from_this();
                       removeSelf();
                       if (then) then();
                     }});
}

}  // namespace hv
