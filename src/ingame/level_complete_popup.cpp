#include "ingame/level_complete_popup.h"

#include "platform/runtime.h"
#include "player/score_table.h"
#include "ui/number_format.h"

namespace hv {
namespace {

constexpr double kTurnMs = 5000;  // one full turn of a starburst
constexpr float kStarX = 190, kStarY = 10, kStarTilt = 6, kMiddleRaise = 30;
constexpr float kButtonY = 240, kButtonGap = 210;

// Turns `object` for ever, a full turn every kTurnMs, `direction` +1 clockwise.
void spin(Tweens& tweens, const std::shared_ptr<DisplayObject>& object, float direction) {
  std::weak_ptr<DisplayObject> weak = object;
  object->rotation = 0;
  tweens.to(object, {.time = kTurnMs, .rotation = 360 * direction, .onComplete = [&tweens, weak, direction] {
                       if (auto o = weak.lock()) spin(tweens, o, direction);
                     }});
}

}  // namespace

std::shared_ptr<LevelCompletePopup> LevelCompletePopup::create(const PopupContext& context, Group& parent,
                                                               LevelCompleteParams params,
                                                               LevelCompleteSocial social) {
  auto popup = make<LevelCompletePopup>(&parent, context, params, std::move(social));
  popup->name = "LevelCompletePopup";
  popup->build();
  popup->buildBody();
  popup->open();
  if (popup->context_.logEvent) {
    popup->context_.logEvent(
        "Levels", {{"level", params.Level}, {"score", roundedToThousand(params.Score)}, {"completed", true}});
  }
  return popup;
}

LevelCompletePopup::LevelCompletePopup(const PopupContext& context, LevelCompleteParams params,
                                       LevelCompleteSocial social)
    : HangingPopup(context.ui, {.window = "small_window", .ribbon = "short_title", .windowY = -40},
                   context.particles),
      context_(context),
      params_(params),
      social_(std::move(social)) {
  // The best before this game: handed over by a scene that stored the win already, else read
  // from the table before the scene stores it.
  if (params_.previousBest) {
    previousBest_ = *params_.previousBest;
  } else if (context_.files) {
    if (auto table = ScoreTable::load(*context_.files))
      previousBest_ = table->bestScore(params_.Level).value_or(0);
  }
  stars_ = GetStarsForLevel(context_.catalogue, params_.Level, params_.Score);
}

LevelCompletePopup::~LevelCompletePopup() {
  for (auto& burst : starbursts_) ui().runtime.tweens().cancel(burst.get());
}

void LevelCompletePopup::buildBody() {
  auto& display = ui().runtime.display();
  auto& tweens = ui().runtime.tweens();

  // Two starbursts behind the window turn in opposite directions, centred on the screen (the
  // window itself stands a little above its centre).
  const int behindWindow = indexOf(&window());
  for (float direction : {1.f, -1.f}) {
    auto burst = display.image(nullptr, "starburst");
    burst->name = "starburst";
    insert(behindWindow, burst);
    burst->x = display.centerX();
    burst->y = display.centerY();
    burst->alpha = 0;
    spin(tweens, burst, direction);
    tween(burst, {.time = 500, .delay = 500, .alpha = direction > 0 ? 0.7f : 0.2f});
    starbursts_.push_back(burst);
  }

  setTitle("Level " + std::to_string(params_.Level));
  addText("COMPLETED!", 0, ribbonY() + 95, 54, kTitleFont, kSubtitleColour).name = "subtitle";

  for (int n = 1; n <= 3; ++n) {
    const float side = float(n - 2);
    auto slot = display.image(&window(), "star_empty_play");
    slot->x = side * kStarX;
    slot->y = kStarY - (n == 2 ? kMiddleRaise : 0);
    slot->rotation = side * kStarTilt;
    slot->name = "star_empty_" + std::to_string(n);
    if (n > stars_) continue;
    auto star = display.image(&window(), "star_full_play");
    star->x = slot->x;
    star->y = slot->y;
    star->rotation = slot->rotation;
    star->name = "star_full_" + std::to_string(n);
    // The stars won pop onto their slots one after another as the window settles; until then each
    // waits unseen on its slot (large text keeps clear of it there).
    star->alpha = 0;
    const double delay = 600 + 350 * (n - 1);
    const std::string sound = "star" + std::to_string(n);
    std::weak_ptr<DisplayObject> weak = star;
    after(delay, [this, sound, weak] {
      if (ui().playSound) ui().playSound(sound, 1.0f);
      auto s = weak.lock();
      if (!s) return;
      s->xScale = s->yScale = 2.5f;
      tween(s, {.time = 400,
                .ease = ui().viewOptions().bounce(ease::outBack),
                .xScale = 1.f,
                .yScale = 1.f,
                .alpha = 1.f});
    });
  }

  auto& score = addText(ToCommaValue(std::int64_t(params_.Score)), 0, 135, 66, kNumberFont, kScoreColour);
  score.name = "score";

  if (isNewBest()) {
    auto badge = display.image(&window(), "newhighscore");
    badge->name = "newhighscore";
    badge->x = windowWidth() / 2 - 85;
    badge->y = kStarY - 130;
    // It waits, unseen, at the size it lands at (large text keeps clear of it there), then drops
    // in from three times that.
    badge->alpha = 0;
    std::weak_ptr<DisplayObject> weak = badge;
    after(kBadgeDelayMs, [this, weak] {
      auto b = weak.lock();
      if (!b) return;
      b->xScale = b->yScale = 3;
      tween(b, {.time = 500, .xScale = 1.f, .yScale = 1.f, .alpha = 1.f});
    });
  }

  const int level = params_.Level;
  addButton({.background = "menu_btn",
             .onRelease = [this, level](Button&) { leave({.Level = level, .showPlay = false}); }},
            -kButtonGap, kButtonY)
      ->name = "menu_btn";
  addButton({.background = "restart",
             .onRelease = [this, level](Button&) { leave({.Level = level, .showPlay = true}); }},
            0, kButtonY)
      ->name = "restart";
  addButton({.background = "next_btn",
             .onRelease = [this, level](Button&) { leave({.Level = level + 1, .showPlay = true}); }},
            kButtonGap, kButtonY)
      ->name = "next_btn";
  closeButton().onRelease = [this](Button&) { leave({}); };

  // The ropes the window hangs on once the friends' ranking or the offer to connect is shown.
  makeRopes(windowWidth() / 2 - 120);

  if (social_.showSocialArea) after(kSocialDelayMs, [this] { social_.showSocialArea(*this); });
}

void LevelCompletePopup::leave(LevelSelectParams where) {
  if (isClosing()) return;
  auto go = [this, where] {
    ui().runtime.tweens().cancel(&window());
    stopHanging();
    if (context_.gotoLevelSelect) context_.gotoLevelSelect(where);
  };
  // The game scene was torn down before this popup opened: there is nothing to clean up.
  leaveScene({}, {});
  if (isNewBest() && social_.beforeLeaving && social_.beforeLeaving(*this, guard(go))) return;
  go();
}

}  // namespace hv
