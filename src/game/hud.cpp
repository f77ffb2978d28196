/*
 * Builds the display objects around the board and keeps them in step with the scene's state. The
 * constructor makes the bars and a disabled pause button; makeObjective and makeCounters add the
 * rest, and the show methods do nothing until those have run. showScore aims a tween at the new
 * score, a repeating timer writes the tween's value into the text, and the same call moves the
 * star meter on. Many positions derive from topEdge, so a short screen squeezes the rows together.
 * teardown cancels timers and tweens before it lets go of the objects.
 */
#include "game/hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/game_scene.h"
#include "game/turn_flow.h"
#include "pieces/particle_burst.h"
#include "platform/particles/particle_description.h"
#include "ui/buttons.h"
#include "ui/number_format.h"
#include "ui/progress_bar.h"
#include "ui/sprite_sheets.h"
#include "ui/text_wrap.h"

namespace hv {
namespace {

constexpr const char* kDefaultFont = "GrilledCheeseBTNToasted";
constexpr const char* kMessageFont = "debussy";
constexpr const char* kNumbersFont = "Stanberry";
constexpr float kBannerFontSize = 46;
const Color kBrown = Color::rgb255(117, 54, 23);
const Color kBlack{0, 0, 0, 1};

constexpr float kStarPitch = 52;
constexpr double kStarWinMs = 200;
constexpr double kStarFillMs = 1000;
constexpr float kStarMaskScaleY = 2;

// The banner starts this far left of the centre and leaves by the same distance to the right.
constexpr float kBannerOffset = 750;
// Tied to the intro's length, so that a longer or shorter intro still ends as the banner arrives.
constexpr double kBannerSlideInMs = GameScene::kIntroBannerMs / 2;
constexpr double kBannerSlideOutMs = 400;

// The icon that names the objective, and its scale.
std::pair<const char*, float> objectiveIconFor(ObjectiveType type) {
  switch (type) {
    case ObjectiveType::Unlock:
      return {"shovel", 0.35f};
    case ObjectiveType::Mud:
      return {"mud", 0.35f};
    case ObjectiveType::Weed:
      return {"weed", 0.37f};
    case ObjectiveType::Drop:
      return {"jewel", 0.6f};
    // Score levels, and any type without a case above, show the same full star as the meter.
    default:
      return {"game_star_full", 0.6f};
  }
}

}  // namespace

Hud::Hud(GameScene& scene) : scene_(scene), layer_(scene.layers.hud) {
  auto& display = scene_.display;
  const float cx = display.centerX(), cy = display.centerY(), w = display.contentWidth();

  // rect takes a centre: 25 above cy - 402 with a height of 50 puts the strip's bottom edge at cy
  // - 402.
  auto strip = display.rect(layer_.get(), cx, cy - 402 - 25, w, 50);
  strip->name = "topStrip";
  strip->fill = {0.3f, 0.3f, 0.5f, 1};
  auto topbar = display.image(layer_.get(), "topbar");
  topbar->name = "topbar";
  // Anchored at its bottom edge, so y is where the bar ends and its height grows upwards.
  topbar->anchorY = 1;
  topbar->x = cx;
  topbar->y = topBarBottom();
  auto bottombar = display.image(layer_.get(), "bottombar");
  bottombar->name = "bottombar";
  bottombar->anchorY = 0;
  bottombar->x = cx;
  bottombar->y = cy + 414;

  // newButton copies what it needs of the context.
  pauseButton_ = newButton(UiContext{scene_.runtime, scene_.context.playSound}, layer_.get(),
                           {.background = "pause_button", .onRelease = [this](Button&) {
                              // The scene may not be asked to pause once teardown has begun, even
                              // if a release still comes through.
                              if (!tornDown_) scene_.openPauseMenu();
                            }});
  pauseButton_->name = "pauseButton";
  pauseButton_->xScale = pauseButton_->yScale = 0.6f;
  pauseButton_->x = across(0.93f);
  pauseButton_->y = barRowY();
  // Has to come after pauseButton_ is set, as greyPauseButton does nothing without a button.
  greyPauseButton(true);
}

Hud::~Hud() {
  teardown();
}

float Hud::across(float share) const {
  // The left-handed HUD is the standard one in a mirror: the pause button comes to the left.
  const float w = scene_.display.contentWidth();
  // On a width of 640 a share of 0.93 is 595.2, or 44.8 in the left-handed HUD. Only the position
  // is mirrored, not the picture.
  return scene_.viewOptions.leftHanded ? (1 - share) * w : share * w;
}

float Hud::labelSize(float size) const {
  return size * scene_.viewOptions.textScale();
}

float Hud::topEdge() const {
  // A centerY of 480 gives 96. Shorter screens give a smaller value, and with it smaller gaps
  // between the rows that are placed by it.
  return scene_.display.centerY() - 384;
}

float Hud::topBarBottom() const {
  // The grass fringe hangs from the bar's bottom edge; it must not cover the top row's cells.
  const float topRowTop = scene_.cellCentre(kRowsInView, 1).y - kCellPitch / 2;
  // y grows downwards, so the smaller value is the higher edge: the bar ends at T unless the top
  // row of cells begins above that.
  return std::min(topEdge(), topRowTop);
}

float Hud::barRowY() const {
  // With T at 200 the row is centred at 72; with T at 128 the formula gives 36, so the minimum of
  // 41.5 holds.
  return std::max((topEdge() - 56) / 2, kBarRowMinY);
}

float Hud::movesCounterDrop(std::string_view platformName) {
  return platformName == "Android" ? 6 : 12;
}

void Hud::makeObjective() {
  auto& display = scene_.display;
  const float top = topEdge();
  const Objective& objective = scene_.state.objective;

  const auto [frame, scale] = objectiveIconFor(objective.type);
  objectiveIcon_ = display.sheetImage(layer_.get(), levelSprites, frame);
  objectiveIcon_->name = "objectiveIcon";
  objectiveIcon_->xScale = objectiveIcon_->yScale = scale;
  objectiveIcon_->x = across(0.07f);
  objectiveIcon_->y = barRowY();

  // A score level names its target once; the others count up from 0.
  const std::string text = objective.type == ObjectiveType::Score
                               ? ToCommaValue(std::int64_t(objective.amount))
                               : "0/" + std::to_string(objective.amount);
  objectiveLabel_ = display.embossedText(
      layer_.get(), {.text = text, .font = kNumbersFont, .fontSize = labelSize(kLabelSize)});
  objectiveLabel_->name = "objectiveLabel";
  objectiveLabel_->color = kBlack;
  objectiveLabel_->x = across(0.28f);
  objectiveLabel_->y = 0.48f * top;

  // Made last here: showObjectiveProgress tests only the bar before it uses the label as well.
  objectiveBar_ = CVProgressBar::create(display, scene_.runtime.tweens(), layer_.get());
  objectiveBar_->name = "objectiveBar";
  objectiveBar_->xScale = objectiveBar_->yScale = 0.5f;
  objectiveBar_->x = across(0.28f);
  objectiveBar_->y = (top - 56) * 0.35f;
}

void Hud::makeCounters() {
  auto& display = scene_.display;
  const float cx = display.centerX(), top = topEdge();

  movesBox_ = display.image(layer_.get(), "moves_box");
  movesBox_->name = "movesBox";
  movesBox_->xScale = movesBox_->yScale = 0.5f;
  movesBox_->x = cx;
  movesBox_->y = barRowY();
  movesCounter_ = display.text(layer_.get(), {.text = std::to_string(scene_.state.movesLeft),
                                              .font = kNumbersFont,
                                              .fontSize = labelSize(kMovesSize)});
  movesCounter_->name = "movesCounter";
  movesCounter_->x = cx;
  movesCounter_->y = movesBox_->y + movesCounterDrop(scene_.context.platformName);
  movesBox_->isVisible = movesCounter_->isVisible = scene_.movesCounterVisible();

  scoreText_ =
      display.text(layer_.get(), {.text = "0", .font = kNumbersFont, .fontSize = labelSize(kLabelSize)});
  scoreText_->name = "scoreText";
  scoreText_->color = kBlack;
  scoreText_->x = across(0.73f);
  scoreText_->y = 0.48f * top;
  // Every frame the text shows the counting score, rounded and with separators.
  scoreRefresh_ = scene_.runtime.timers().every(1, [this](int) {
    if (!scoreText_) return;
    std::string text = ToCommaValue(std::int64_t(std::lround(shownScore_)));
    // The tween often moves by less than a whole point between two ticks, so the text is set only
    // when its digits change.
    if (text != scoreText_->text()) scoreText_->setText(std::move(text));
  });

  for (int i = 0; i < 3; ++i) {
    HudStar& star = stars_[std::size_t(i)];
    // The middle star stands at the mirrored share and the others 52 to either side, so star 1 is
    // the leftmost in both layouts.
    const float x = across(0.73f) + float(i - 1) * kStarPitch, y = (top - 56) * 0.35f;
    star.empty = display.image(layer_.get(), "game_star_empty");
    star.full = display.image(layer_.get(), "game_star_full");
    star.full->name = "star" + std::to_string(i + 1);
    for (auto* image : {star.empty.get(), star.full.get()}) {
      image->xScale = image->yScale = 0.5f;
      image->x = x;
      image->y = y;
    }
    star.full->mask = display.mask("graphics/progressbar_mask.png");
    star.full->maskScaleY = kStarMaskScaleY;
    // The full star starts wholly masked, so only the empty one beneath it shows.
    star.full->maskY = kStarEmptyMaskY;
    star.threshold = scene_.level.Stars[std::size_t(i)];
  }
  // On a short screen the larger score would touch the stars above it: it keeps below them.
  const float starsBottom = stars_[0].full->y + stars_[0].full->height() * stars_[0].full->yScale / 2;
  // The larger y is the lower place. Half the text's height is added because y is its centre, and
  // this must follow the loop, which places the stars.
  scoreText_->y = std::max(scoreText_->y, starsBottom + kLabelGap + scoreText_->height() / 2);
}

// Schedules the banner's whole life at once: wait, slide in, stay, slide out. The four handles are
// kept so that teardown can stop whichever part is still to come.
void Hud::slideInBanner(std::function<void()> arrived) {
  auto& display = scene_.display;
  auto& tweens = scene_.runtime.tweens();
  auto& timers = scene_.runtime.timers();
  const float cx = display.centerX();

  banner_ = display.group(layer_.get());
  banner_->name = "objectiveBanner";
  auto picture = display.image(banner_.get(), "popup_objective");
  picture->xScale = picture->yScale = 0.6f;
  picture->alpha = 0.9f;
  // The banner breaks its own lines so that a number stays with its noun ("20 Moves!").
  auto& metrics = display.fontMetrics();
  // Measured with the font and size the text is drawn in, or the lines would break in the wrong
  // places. A picture 1000 wide, scaled by 0.6, leaves 0.9 * 600 = 540 for a line.
  const std::string lines = wrapKeepingNumbers(
      scene_.level.Objective, 0.9f * picture->width() * picture->xScale,
      [&](std::string_view line) { return metrics.measure(kMessageFont, kBannerFontSize, line, 0).width; });
  auto text = display.text(
      banner_.get(),
      {.text = lines, .font = kMessageFont, .fontSize = kBannerFontSize, .align = TextAlign::Center});
  text->color = kBrown;
  banner_->x = cx - kBannerOffset;
  banner_->y = display.centerY();

  // Half the intro waiting, half sliding: it arrives when the intro goes on.
  const double slideInAt = GameScene::kIntroBannerMs - kBannerSlideInMs;
  bannerSoundIn_ = timers.after(slideInAt, [this] { scene_.sound("whoosh"); });
  bannerIn_ = tweens.to(banner_, {.time = kBannerSlideInMs,
                                  .delay = slideInAt,
                                  .ease = ease::outQuad,
                                  .x = cx,
                                  .onComplete = std::move(arrived)});
  bannerSoundOut_ = timers.after(kBannerOutAtMs, [this] { scene_.sound("whoosh"); });
  // The way out is not chained to the arrival: kBannerOutAtMs must lie after the slide in has
  // ended, or both tweens would drive x together.
  bannerOut_ = tweens.to(
      banner_,
      {.time = kBannerSlideOutMs, .delay = kBannerOutAtMs, .ease = ease::inQuad, .x = cx + kBannerOffset});
}

void Hud::showMovesLeft() {
  if (tornDown_ || !movesCounter_) return;
  movesCounter_->setText(std::to_string(scene_.state.movesLeft));
}

// Cheap to call after any step that may have scored: an unchanged score returns before the count
// or the star is touched.
void Hud::showScore() {
  if (tornDown_ || !scoreText_) return;
  const int score = scene_.state.levelScore;
  if (score == lastScore_) return;
  lastScore_ = score;
  scoreCount_.cancel();
  // Starts from the number on show, not from the last target. If the text has reached 400 on its
  // way to 500 and the score becomes 800, it counts on from 400 to 800 without a jump.
  scoreCount_ = scene_.runtime.tweens().value(
      shownScore_, float(score), {.time = kScoreCountMs, .ease = ease::outQuad},
      [this](float v) { shownScore_ = v; }, alive_);
  updateStar();
}

// Moves the first star that is not completed. A score that passes two thresholds at once completes
// the lower one; the next star is looked at when the score changes again.
void Hud::updateStar() {
  const int score = scene_.state.levelScore;
  for (int i = 0; i < 3; ++i) {
    HudStar& star = stars_[std::size_t(i)];
    // Skipped before the cancel below, so a star's winning tween runs on to its starWon while
    // later scores arrive.
    if (star.completed) continue;
    star.fill.cancel();
    auto& tweens = scene_.runtime.tweens();
    if (score >= star.threshold) {
      // Set at once rather than when the tween ends, so that another score within those 200 ms
      // cannot win the star twice.
      star.completed = true;
      star.fill = tweens.to(
          star.full, {.time = kStarWinMs, .maskY = kStarFullMaskY, .onComplete = [this, i] { starWon(i); }});
    } else {
      const int previous = i == 0 ? 0 : stars_[std::size_t(i - 1)].threshold;
      const int span = star.threshold - previous;
      // The share of the way from the previous threshold to this one. With thresholds of 1000 and
      // 2000 a score of 1500 gives 0.5, and the mask goes to 98 - 75 * 0.5 = 60.5. Equal
      // thresholds count as full instead of dividing by zero.
      const float f = span > 0 ? std::min(1.f, float(score - previous) / float(span)) : 1.f;
      star.fill = tweens.to(star.full, {.time = kStarFillMs,
                                        .ease = ease::outQuad,
                                        .maskY = kStarEmptyMaskY - (kStarEmptyMaskY - kStarFullMaskY) * f});
    }
    return;  // one star per score change
  }
}

// Runs when the star's mask has opened. The sound plays in any case; the sparkle needs an emitter
// factory.
void Hud::starWon(int index) {
  if (tornDown_) return;
  scene_.sound("star" + std::to_string(index + 1));
  if (!scene_.pieceContext.makeEmitter) return;
  const HudStar& star = stars_[std::size_t(index)];
  // Borrows the area powerup's particles and overrides them for one star: another texture, at most
  // 20 particles and a spread of 40 each way.
  auto description = ParticleDescription::load(scene_.display.resources(), "area_powerup.json");
  description.override("textureFileName", "graphics/sparkle2.png");
  description.override("maxParticles", 20);
  description.override("sourcePositionVariancex", 40);
  description.override("sourcePositionVariancey", 40);
  if (auto emitter = scene_.pieceContext.makeEmitter(layer_.get(), description)) {
    emitter->tag = "starSparkle";
    emitter->x = star.full->x;
    emitter->y = star.full->y;
    emitter->xScale = emitter->yScale = 0.5f;
    // The HUD keeps no handle on the emitter, so its removal is arranged here.
    removeAfter(scene_.pieceContext, emitter, kBurstLifeMs);
  }
}

void Hud::showObjectiveProgress() {
  if (tornDown_ || !objectiveBar_) return;
  const Objective& objective = scene_.state.objective;
  // The bar follows every type of objective; a score level stops after it, because its label keeps
  // naming the target.
  objectiveBar_->setValue(objectiveProgress(objective));
  if (objective.type == ObjectiveType::Score) return;
  // The finale may clear more than the objective asks; the label stops at its target ("8/8").
  Objective shown = objective;
  shown.count = std::min(objective.count, objective.amount);
  objectiveLabel_->setText(objectiveProgressText(shown));
}

void Hud::greyPauseButton(bool grey) {
  if (tornDown_ || !pauseButton_) return;
  pauseButton_->setEnabled(!grey);
  // The button is disabled even when it has no background to grey.
  if (pauseButton_->background) {
    pauseButton_->background->fillEffect =
        grey ? FillEffect{.kind = FillEffect::Kind::Greyscale} : FillEffect{};
  }
}

// May be called more than once: the scene can end the HUD early and the destructor calls it again.
void Hud::teardown() {
  if (tornDown_) return;
  // Set before anything is cancelled or released, so that a callback arriving meanwhile finds the
  // HUD closed.
  tornDown_ = true;
  scoreRefresh_.cancel();
  scoreCount_.cancel();
  bannerIn_.cancel();
  bannerOut_.cancel();
  bannerSoundIn_.cancel();
  bannerSoundOut_.cancel();
  for (auto& star : stars_) {
    star.fill.cancel();
    star.empty.reset();
    star.full.reset();
  }
  // The score count is owned by this token, so it cannot write to shownScore_ after the HUD is
  // gone.
  alive_.reset();
  // What the HUD made goes with its layer; tweens of these objects end with them.
  pauseButton_.reset();
  movesBox_.reset();
  movesCounter_.reset();
  scoreText_.reset();
  objectiveIcon_.reset();
  objectiveLabel_.reset();
  objectiveBar_.reset();
  banner_.reset();
  layer_.reset();
}

// The scene's HUD seams.
void GameScene::showMovesLeft() {
  // The scene can call these seams while it has no HUD; they then do nothing.
  if (hud) hud->showMovesLeft();
}
void GameScene::showObjectiveProgress() {
  if (hud) hud->showObjectiveProgress();
}
void GameScene::showScore() {
  if (hud) hud->showScore();
}
void GameScene::greyPauseButton(bool grey) {
  if (hud) hud->greyPauseButton(grey);
}

}  // namespace hv
