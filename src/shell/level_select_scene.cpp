#include "shell/level_select_scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "levels/level_catalogue.h"
#include "online/account.h"
#include "platform/log.h"
#include "platform/particles/particle_description.h"
#include "platform/particles/particle_system.h"
#include "player/background_music.h"
#include "player/player_module.h"
#include "shell/basic_popup.h"
#include "shell/life_bar.h"
#include "shell/new_area_popup.h"
#include "shell/settings_popup.h"
#include "shell/status_bar.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

constexpr float kStarBarBelow = 135, kStarBarOpen = 95;
constexpr float kFriendIconsAbove = 200;
constexpr double kNextPulseMs = 600;
constexpr float kNextExposure = 0.6f;
constexpr float kBadgeBob = 10;
// Pictures within this share of the screen's height beyond its edges are decoded ahead.
constexpr float kShowSoonMargin = 0.5f;

// How far beyond the screen's top or bottom a span of rows on screen lies; 0 when it reaches in.
float distanceOffScreen(float top, float bottom, float screenHeight) {
  if (bottom < 0) return -bottom;
  if (top > screenHeight) return top - screenHeight;
  return 0;
}

// The loose picture files among `o` and its children.
void addLoosePictures(const DisplayObject& o, std::vector<ImageSource>& out) {
  if (const auto* image = dynamic_cast<const Image*>(&o)) {
    if (image->source().kind == ImageSource::Kind::File) out.push_back(image->source());
  } else if (const auto* group = dynamic_cast<const Group*>(&o)) {
    for (const auto& child : group->children()) addLoosePictures(*child, out);
  }
}

// Sets at once what a tween would move to.
void applyNow(DisplayObject& o, const TweenOptions& t) {
  if (t.x) o.x = *t.x;
  if (t.y) o.y = *t.y;
  if (t.xScale) o.xScale = *t.xScale;
  if (t.yScale) o.yScale = *t.yScale;
  if (t.alpha) o.alpha = *t.alpha;
  if (t.rotation) o.rotation = *t.rotation;
}

void cancelTweensIn(Tweens& tweens, DisplayObject& o) {
  tweens.cancel(&o);
  if (auto* group = dynamic_cast<Group*>(&o)) {
    for (const auto& child : group->children()) cancelTweensIn(tweens, *child);
  }
}

}  // namespace

LevelSelectScene::LevelSelectScene(LevelSelectContext context, const SceneParams& params)
    : context_(std::move(context)) {
  Display& display = ui().runtime.display();
  const float w = display.contentWidth(), h = display.contentHeight();
  // The level's sheets go once the level is off the screen.
  display.useSheets(menuSheets());

  // 1. The scores, the map, the layers and the top bar.
  table_ = ScoreTable::load(context_.files).value_or(ScoreTable{});
  playable_ = playableLevels(context_.catalogue);
  const int level = params.get<int>("Level", 0);
  if (level >= 1 && level <= kMapLevelCount) levelParam_ = level;
  showPlay_ = params.get<bool>("showPlay", false);

  mapLayer_ = display.group(&view());
  mapLayer_->name = "mapLayer";
  gridLayer_ = display.group(&view());
  gridLayer_->name = "gridLayer";
  popupLayer_ = display.group(&view());
  popupLayer_->name = "popupLayer";
  topLayer_ = display.group(&view());
  topLayer_->name = "topLayer";

  map_ =
      CVScrollView::create(ui().runtime, mapLayer_.get(),
                           {.top = std::max(0.f, kMapHeight - h),
                            .listener = [this](float, float, std::string_view phase) { onScroll(phase); }});
  map_->name = "map";
  map_->horizontalScrollDisabled = true;
  for (int i = 1; i <= kMapBackgrounds; ++i) {
    auto picture = display.imageFile(map_.get(), fmt::format("graphics/levelselect_area_{}.png", i));
    picture->name = fmt::format("background_{}", i);
    picture->x = display.centerX();
    picture->anchorY = 1;
    picture->y = h - kMapBackgroundHeight * float(i - 1);
    // Wider screens than the picture see no edge.
    if (picture->width() > 0 && picture->width() < w) picture->xScale = w / picture->width();
    backgrounds_.push_back(picture);
  }
  dim_ = display.rect(mapLayer_.get(), display.centerX(), display.centerY(), w, h);
  dim_->name = "dim";
  dim_->fill = {0, 0, 0, 1};
  dim_->alpha = 0;
  buildTopBar();

  // 2 and 3. Which areas are open, the new one's sequence, the star bars and the touches.
  buildAreas();

  // 4. Back from a level of an open area: that area at once.
  const bool unlocking = bool(blocker_);
  if (levelParam_ && !unlocking) {
    const auto a = areaOfLevel(*levelParam_);
    if (a && areas_[std::size_t(*a - 1)].state == AreaState::Unlocked) openAreaNow(*a, false);
  }

  // 5. The rate prompt when it is due, with the play popup after it; else the play popup soon.
  std::weak_ptr<Group> alive = viewPtr();
  const auto showPlay = [this, alive] {
    if (alive.lock()) showPlayStep();
  };
  if (!(context_.askForRating && context_.askForRating(*topLayer_, showPlay)))
    timers_.emplace_back(ui().runtime.timers().after(kShowPlayDelayMs, showPlay));

  // 6. The mail and the friends while logged in to Facebook.
  const bool facebook = context_.account && context_.account->isLoggedIn();
  if (!facebook) {
    mail_->alpha = 0;
  } else {
    checkBadge();
    buildFriendIcons();
  }

  // 7. The badge check and the map's music.
  badgeTimer_ = ui().runtime.timers().every(kBadgeCheckMs, [this](int) { checkBadge(); });
  if (context_.menus.backgroundMusic)
    context_.menus.backgroundMusic->setMusicTrack(kMusic, MusicManager::Effect::crossfade);

  requests_ = ui().runtime.addRequestListener([this](AppRequest r) { return onAppRequest(r); });
  cullOffscreen();
}

LevelSelectScene::~LevelSelectScene() {
  teardown();
}

void LevelSelectScene::sound(std::string_view id) {
  if (ui().playSound) ui().playSound(id, 1.0f);
}

ScopedTween& LevelSelectScene::keep(TweenHandle handle) {
  // Finished tweens make room for new ones.
  std::erase_if(tweens_, [](const ScopedTween& t) { return !t.isActive(); });
  tweens_.emplace_back(std::move(handle));
  return tweens_.back();
}

void LevelSelectScene::buildTopBar() {
  Display& display = ui().runtime.display();
  const float w = display.contentWidth(), h = display.contentHeight();
  // Touches on the top bar never reach the map.
  auto strip = display.rect(topLayer_.get(), display.centerX(), kTopStripHeight / 2, w, kTopStripHeight);
  strip->name = "topStrip";
  strip->isVisible = false;
  strip->isHitTestable = true;
  strip->setTouchListener([](const TouchEvent&) { return true; });

  lifeBar_ = LifeBar::create(ui(), context_.player, topLayer_.get(), context_.openLivesStore);
  lifeBar_->x = 115;
  lifeBar_->y = 45;
  gemBar_ = JewelBar::create(ui(), context_.player, topLayer_.get(), {.openPopup = context_.openGemStore});
  gemBar_->x = 340;
  gemBar_->y = 45;

  settings_ = newButton(ui(), topLayer_.get(), {.background = "settings_btn", .onRelease = [this](Button&) {
                                                  auto popup =
                                                      SettingsPopup::create(context_.menus, *topLayer_);
                                                  popup->didLogin = [this] { loginRefresh(); };
                                                }});
  settings_->name = "settings_btn";
  settings_->x = w - 52;
  settings_->y = 48;
  settings_->xScale = settings_->yScale = 0.9f;
  mail_ = newButton(ui(), topLayer_.get(),
                    {.background = "envelope", .onRelease = [this](Button&) { openMailPopup(); }});
  mail_->name = "envelope";
  mail_->x = w - 135;
  mail_->y = 48;
  mail_->xScale = mail_->yScale = 0.8f;
  back_ = newButton(ui(), topLayer_.get(),
                    {.background = "back_btn", .onRelease = [this](Button&) { closeArea(); }});
  back_->name = "back_btn";
  back_->x = 65;
  back_->y = h - 65;
  back_->isVisible = false;
  offers_ =
      newButton(ui(), topLayer_.get(), {.icon = "graphics/moreapps_btn.png", .onRelease = [this](Button&) {
                                          if (context_.openOffers)
                                            context_.openOffers(*topLayer_);
                                          else
                                            log::line("Opening OfferPopup");
                                        }});
  offers_->name = "moreapps_btn";
  offers_->x = w - 65;
  offers_->y = h - 65;
  const bool account =
      context_.account && (context_.account->isLoggedIn() || context_.account->isLoggedInTemp());
  offers_->alpha = account ? 1.f : 0.f;
  card_ = FriendCard::create({ui(), context_.pictures}, topLayer_.get());
}

void LevelSelectScene::buildAreas() {
  areas_.resize(kMapAreaCount);
  std::optional<int> unlocking;
  for (int a = 1; a <= kMapAreaCount; ++a) {
    const AreaDecision decision = decideArea(table_, a, playable_);
    buildAreaNode(a, decision);
    if (decision.unlocksNow) unlocking = a;
    // The map opens centred on the highest area reached.
    if (decision.reached) map_->y = centredOffset(a, ui().runtime.display().contentHeight());
  }
  if (unlocking) startNewArea(*unlocking);
}

void LevelSelectScene::buildAreaNode(int a, const AreaDecision& decision) {
  Display& display = ui().runtime.display();
  AreaNode& n = areas_[std::size_t(a - 1)];
  n.area = a;
  n.state = decision.state;
  const MapArea& where = kMapAreas[std::size_t(a - 1)];
  n.node = display.group(map_.get());
  n.node->name = fmt::format("area_{}", a);
  n.node->x = display.centerX() + where.x;
  n.node->y = display.contentHeight() - where.y;
  n.touch = display.rect(n.node.get(), 0, 0, kNodeWidth, kNodeHeight);
  n.touch->name = "areaTouch";
  n.touch->isVisible = false;
  n.touch->isHitTestable = true;
  n.touch->setTouchListener(
      [this, a](const TouchEvent& e) { return areaTouch(areas_[std::size_t(a - 1)], e); });
  // The area's emblem and name mark where to touch; a closed area's clouds cover them.
  const std::string title(where.title);
  auto emblem = display.imageFile(n.node.get(), "graphics/" + title + "_Icon.png");
  emblem->name = "emblem";
  emblem->y = -20;
  emblem->xScale = emblem->yScale = 0.6f;
  auto sign = display.imageFile(n.node.get(), "graphics/" + title + "_Title.png");
  sign->name = "sign";
  sign->y = 75;
  sign->xScale = sign->yScale = 0.42f;
  if (decision.state != AreaState::Unlocked) addClouds(n, 1);

  n.starBar = display.group(n.node.get());
  n.starBar->name = "starBar";
  n.starBar->y = kStarBarBelow;
  display.image(n.starBar.get(), "star_bar");
  n.starLabel = display.embossedText(n.starBar.get(), {.text = "", .font = "Stanberry", .fontSize = 30});
  n.starLabel->name = "stars";
  n.starLabel->x = 15;
  refreshStarBar(n);
}

void LevelSelectScene::refreshStarBar(AreaNode& n) {
  n.starLabel->setText(fmt::format("{}/{}", areaStars(context_.catalogue, table_, n.area), kStarsPerArea));
  n.starBar->isVisible = n.state == AreaState::Unlocked;
}

void LevelSelectScene::addClouds(AreaNode& n, float haloScale) {
  Display& display = ui().runtime.display();
  n.closed = display.group(n.node.get());
  n.closed->name = "clouds";
  auto halo = display.image(n.closed.get(), "cloud_halo");
  halo->name = "cloud_halo";
  halo->xScale = halo->yScale = haloScale;
  struct Place {
    const char* frame;
    float x, y;
  };
  static constexpr Place kClouds[] = {
      {"cloud1", -85, -55}, {"cloud2", 95, -35}, {"cloud2", -90, 65}, {"cloud1", 80, 75}};
  // Each cloud swells and shrinks back over its own time; the times differ from area to area.
  std::minstd_rand random(std::uint32_t(n.area * 7919 + 17));
  std::uniform_int_distribution<int> swell(4000, 10000);
  for (const auto& c : kClouds) {
    auto cloud = display.image(n.closed.get(), c.frame);
    cloud->name = c.frame;
    cloud->x = c.x;
    cloud->y = c.y;
    swellCloud(cloud, swell(random), true);
  }
  auto lock = display.image(n.closed.get(), "lock");
  lock->name = "lock";
}

void LevelSelectScene::swellCloud(const std::shared_ptr<DisplayObject>& cloud, double ms, bool up) {
  if (cleanedUp_) return;
  std::weak_ptr<DisplayObject> weak = cloud;
  // Half the time up, half back, for ever.
  keep(ui().runtime.tweens().to(cloud, {.time = ms / 2,
                                        .ease = ease::inOutQuad,
                                        .xScale = up ? 1.12f : 1.f,
                                        .yScale = up ? 1.12f : 1.f,
                                        .onComplete = [this, weak, ms, up] {
                                          if (auto target = weak.lock()) swellCloud(target, ms, !up);
                                        }}));
}

void LevelSelectScene::pulse(const std::shared_ptr<Button>& button, bool up) {
  if (cleanedUp_ || !button->background) return;
  std::weak_ptr<Button> weak = button;
  Image* picture = button->background;
  keep(ui().runtime.tweens().value(
      up ? 0.f : kNextExposure, up ? kNextExposure : 0.f,
      {.time = kNextPulseMs,
       .ease = ease::inOutQuad,
       .onComplete =
           [this, weak, up] {
             if (auto target = weak.lock()) pulse(target, !up);
           }},
      [weak, picture](float v) {
        if (weak.lock()) picture->fillEffect = {.kind = FillEffect::Kind::Exposure, .exposure = v};
      },
      weak));
}

void LevelSelectScene::startNewArea(int a) {
  Display& display = ui().runtime.display();
  AreaNode& n = areas_[std::size_t(a - 1)];
  // The new area wears a cloud halo and two clouds that part once the player looks.
  n.closed = display.group(n.node.get());
  n.closed->name = "unlockClouds";
  auto halo = display.image(n.closed.get(), "cloud_halo");
  halo->xScale = halo->yScale = 1.5f;
  auto left = display.image(n.closed.get(), "cloud1");
  left->x = -60;
  auto right = display.image(n.closed.get(), "cloud2");
  right->x = 60;
  blocker_ = display.rect(topLayer_.get(), display.centerX(), display.centerY(), display.contentWidth(),
                          display.contentHeight());
  blocker_->name = "unlockBlocker";
  blocker_->isVisible = false;
  blocker_->isHitTestable = true;
  blocker_->setTouchListener([](const TouchEvent&) { return true; });

  // Saved before anything moves: leaving now keeps the area open.
  const int first = firstLevelOf(a);
  if (table_.unlockLevel(first) && !table_.save(context_.files))
    log::line("LevelSelectScene: the opening of level {} was not saved", first);
  map_->y = centredOffset(a, display.contentHeight());

  Timers& timers = ui().runtime.timers();
  Tweens& tweens = ui().runtime.tweens();
  timers_.emplace_back(timers.after(kUnlockFadeDelayMs, [this, halo, left, right, &tweens] {
    keep(tweens.to(left, {.time = kUnlockFadeMs, .x = left->x - 100, .alpha = 0.f}));
    keep(tweens.to(right, {.time = kUnlockFadeMs, .x = right->x + 100, .alpha = 0.f}));
    keep(tweens.to(halo, {.time = kUnlockFadeMs, .alpha = 0.f}));
    sound("unlocked");
  }));
  timers_.emplace_back(timers.after(kNewAreaPopupMs, [this, a] {
    if (blocker_) blocker_->removeSelf();
    blocker_.reset();
    AreaNode& node = areas_[std::size_t(a - 1)];
    if (node.closed) node.closed->removeSelf();
    node.closed.reset();
    NewAreaPopup::create(context_.menus, *popupLayer_,
                         {.title = std::string(kMapAreas[std::size_t(a - 1)].title)});
    showPlay_ = false;
  }));
}

bool LevelSelectScene::areaTouch(AreaNode& n, const TouchEvent& e) {
  if (openArea_ || areaClosing_) return false;
  auto& touches = ui().runtime.touches();
  switch (e.phase) {
    case TouchPhase::Began:
      touches.setFocus(n.touch, e.id);
      n.pressed = true;
      sound("btn_press");
      return true;
    case TouchPhase::Moved: {
      if (touches.focus(e.id) != n.touch) return false;
      const bool inside = n.touch->contentBounds().contains({e.x, e.y});
      if (inside && std::abs(e.y - e.yStart) < kPressSlack) return true;
      // A drag: the map takes the touch over from here.
      n.pressed = false;
      touches.clearFocus(e.id);
      TouchEvent fresh = e;
      fresh.phase = TouchPhase::Began;
      map_->touch(fresh);
      return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      touches.clearFocus(e.id);
      const bool open = n.pressed && e.phase == TouchPhase::Ended;
      n.pressed = false;
      if (open) {
        openAreaNow(n.area, true);
        sound("btn_release");
      }
      return true;
    }
  }
  return true;
}

void LevelSelectScene::openAreaNow(int a, bool animated) {
  AreaNode& n = areas_.at(std::size_t(a - 1));
  if (n.state == AreaState::Locked) {
    BasicPopup::create(
        ui(), *popupLayer_,
        {.title = "AREA LOCKED", .message = "You have to complete all previous areas to unlock this area."})
        ->name = "AreaLockedPopup";
    return;
  }
  if (n.state == AreaState::ComingSoon) {
    BasicPopup::create(ui(), *popupLayer_,
                       {.title = "COMING SOON",
                        .message = "This area is under construction. Come back soon to play more levels!"})
        ->name = "ComingSoonPopup";
    return;
  }
  if (openArea_) return;
  Display& display = ui().runtime.display();
  card_->hide(0);
  openArea_ = a;
  map_->setIsLocked(true);
  buildLevelButtons(a);

  const double ms = animated ? kZoomMs : 0;
  Tweens& tweens = ui().runtime.tweens();
  const auto move = [&](const std::shared_ptr<DisplayObject>& target, TweenOptions options) {
    if (ms <= 0) {
      applyNow(*target, options);
      return;
    }
    options.time = options.time > 0 && options.time < ms ? options.time : ms;
    keep(tweens.to(target, std::move(options)));
  };
  grid_->x = -display.contentWidth();
  move(grid_, {.time = ms, .ease = ease::outQuad, .x = 0});
  move(dim_, {.time = ms, .alpha = 0.5f});
  move(n.starBar, {.time = ms, .y = kStarBarOpen, .xScale = 0.5f, .yScale = 0.5f});
  back_->isVisible = true;
  back_->xScale = back_->yScale = animated ? 0.01f : 1.f;
  if (animated)
    keep(tweens.to(back_, {.time = ms / 2,
                           .delay = ms / 2,
                           .ease = ui().viewOptions().bounce(ease::outBack),
                           .xScale = 1.f,
                           .yScale = 1.f}));
  move(map_, {.time = ms,
              .ease = ease::inOutQuad,
              .x = display.centerX() - kZoom * n.node->x,
              .y = display.centerY() + kZoomBelowCentre - kZoom * n.node->y,
              .xScale = kZoom,
              .yScale = kZoom});
  if (animated) {
    zoomCull_ = ui().runtime.addFrameListener([this] { cullOffscreen(); });
    timers_.emplace_back(ui().runtime.timers().after(ms + 1, [this] {
      zoomCull_.cancel();
      cullOffscreen();
    }));
  } else {
    cullOffscreen();
  }
}

void LevelSelectScene::buildLevelButtons(int a) {
  Display& display = ui().runtime.display();
  removeLevelButtons();
  grid_ = display.group(gridLayer_.get());
  grid_->name = "levelGrid";
  for (int row = 1; row <= 4; ++row) {
    for (int column = 1; column <= 3; ++column) {
      const int level = kLevelsPerMapArea * (a - 1) + column + 3 * (row - 1);
      const LevelButtonKind kind = levelButtonKind(table_, level, playable_);
      const bool open = kind != LevelButtonKind::Closed;
      ButtonOptions options{.background = open ? "orange_bx" : "blue_bx"};
      if (open) {
        options.label = ButtonLabel{.text = std::to_string(level), .font = "Stanberry", .size = 54};
        options.onRelease = [this, level](Button&) { openPlayPopup(level); };
      }
      auto button = newButton(ui(), grid_.get(), std::move(options));
      button->name = fmt::format("level_{}", level);
      button->x = display.centerX() + float(column - 2) * kGridCellWidth;
      button->y = display.centerY() + (float(row) - 2.5f) * kGridCellHeight;
      int stars = 0;
      if (kind == LevelButtonKind::Won) {
        stars = starsOf(context_.catalogue, table_, level);
        for (int s = 1; s <= 3; ++s) {
          auto star = display.image(button.get(), s <= stars ? "star_full" : "star_empty");
          star->name = s <= stars ? "star_full" : "star_empty";
          star->x = float(s - 2) * 38;
          star->y = 62 + (s == 2 ? 4.f : 0.f);
          star->xScale = star->yScale = 0.5f;
        }
      } else if (kind == LevelButtonKind::Next) {
        // The level to play next pulses in brightness and sparkles.
        if (button->background) pulse(button, true);
        if (context_.menus.particles) {
          auto description = ParticleDescription::load(display.resources(), "level_particle.json");
          description.override("textureFileName", "graphics/sparkle.png");
          auto sparkles = context_.menus.particles->emitter(button.get(), description);
          sparkles->name = "sparkles";
        }
      } else {
        button->setEnabled(false);
        auto lock = display.image(button.get(), "lock");
        lock->name = "lock";
        lock->xScale = lock->yScale = 0.6f;
      }
      levelButtons_.push_back(button);
      buttonKinds_.push_back(kind);
      buttonStars_.push_back(stars);
    }
  }
}

void LevelSelectScene::removeLevelButtons() {
  if (grid_) grid_->removeSelf();
  grid_.reset();
  levelButtons_.clear();
  buttonKinds_.clear();
  buttonStars_.clear();
}

Button* LevelSelectScene::levelButton(int level) {
  for (auto& b : levelButtons_)
    if (b->name == fmt::format("level_{}", level)) return b.get();
  return nullptr;
}

LevelButtonKind LevelSelectScene::buttonKind(int level) const {
  for (std::size_t i = 0; i < levelButtons_.size(); ++i)
    if (levelButtons_[i]->name == fmt::format("level_{}", level)) return buttonKinds_[i];
  return LevelButtonKind::Closed;
}

int LevelSelectScene::buttonStars(int level) const {
  for (std::size_t i = 0; i < levelButtons_.size(); ++i)
    if (levelButtons_[i]->name == fmt::format("level_{}", level)) return buttonStars_[i];
  return 0;
}

void LevelSelectScene::closeArea() {
  if (!openArea_ || areaClosing_) return;
  areaClosing_ = true;
  Display& display = ui().runtime.display();
  Tweens& tweens = ui().runtime.tweens();
  AreaNode& n = areas_[std::size_t(*openArea_ - 1)];
  const float offset = centredOffset(n.area, display.contentHeight(), kCloseScrollLimit);
  keep(tweens.to(dim_, {.time = kZoomMs, .alpha = 0.f}));
  keep(tweens.to(n.starBar, {.time = kZoomMs, .y = kStarBarBelow, .xScale = 1.f, .yScale = 1.f}));
  keep(tweens.to(back_, {.time = kZoomMs / 2, .xScale = 0.01f, .yScale = 0.01f, .onComplete = [this] {
                           back_->isVisible = false;
                         }}));
  if (grid_) keep(tweens.to(grid_, {.time = kZoomMs, .ease = ease::inQuad, .x = display.contentWidth()}));
  zoomCull_ = ui().runtime.addFrameListener([this] { cullOffscreen(); });
  keep(tweens.to(map_, {.time = kZoomMs,
                        .ease = ease::inOutQuad,
                        .x = 0,
                        .y = offset,
                        .xScale = 1.f,
                        .yScale = 1.f,
                        .onComplete = [this] {
                          zoomCull_.cancel();
                          map_->setIsLocked(false);
                          openArea_.reset();
                          areaClosing_ = false;
                          removeLevelButtons();
                          onScroll("scrolled");
                        }}));
}

void LevelSelectScene::openPlayPopup(int level) {
  if (buttonKind(level) == LevelButtonKind::Closed || !openArea_) return;
  const int a = *openArea_;
  PlayGameContext play{.ui = ui(),
                       .catalogue = context_.catalogue,
                       .player = context_.player,
                       .account = context_.account,
                       .particles = context_.menus.particles,
                       .playLevel = context_.playLevel,
                       .openOutOfLives = context_.openOutOfLives,
                       .rankingPanel = context_.rankingPanel};
  auto popup = PlayGamePopup::create(play, *popupLayer_,
                                     {.Level = level,
                                      .Stars = buttonStars(level),
                                      .CleanupFunction = [this] { cleanUp(); },
                                      .onCancel = [this] { showTopButtons(true); }});
  popup->parentLayer = topLayer_;
  auto once = std::make_shared<bool>(false);
  popup->didLogin = [this, a, once] {
    if (*once) return;
    *once = true;
    // The area opens again at once, its levels showing the scores the login brought.
    removeLevelButtons();
    openArea_.reset();
    loginRefresh();
    map_->setIsLocked(false);
    openAreaNow(a, false);
  };
  showTopButtons(false);
}

void LevelSelectScene::showTopButtons(bool shown) {
  settings_->isVisible = shown;
  mail_->isVisible = shown;
  offers_->isVisible = shown;
  back_->isVisible = shown && openArea_.has_value();
}

void LevelSelectScene::showPlayStep() {
  if (showPlay_ && levelParam_ && levelButton(*levelParam_)) openPlayPopup(*levelParam_);
  showPlay_ = false;
}

void LevelSelectScene::checkBadge() {
  if (mailOpen_ || !context_.mailWaiting || !context_.mailWaiting() || badge_) return;
  Display& display = ui().runtime.display();
  badge_ = display.image(mail_.get(), "exclamation");
  badge_->name = "exclamation";
  badge_->x = 32;
  badge_->y = -32;
  const float rest = mail_->y;
  // With reduced motion the badge alone tells of the mail; the box stands still.
  if (ui().viewOptions().reducedMotion) return;
  badgeBob_ = ui().runtime.timers().every(
      kBadgeBobMs, [this, rest](int count) { mail_->y = count % 2 ? rest - kBadgeBob : rest; });
}

void LevelSelectScene::openMailPopup() {
  badgeBob_.cancel();
  mail_->y = 48;
  if (badge_) badge_->removeSelf();
  badge_.reset();
  mailOpen_ = true;
  if (context_.mailSeen) context_.mailSeen();
  std::weak_ptr<Group> alive = viewPtr();
  if (!context_.openMail) {
    log::line("Opening SocialPopup");
    mailOpen_ = false;
    return;
  }
  context_.openMail(*topLayer_, [this, alive] {
    if (alive.lock()) mailOpen_ = false;
  });
}

void LevelSelectScene::buildFriendIcons() {
  removeFriendIcons();
  if (!context_.account || !context_.account->isLoggedIn()) return;
  const std::vector<MapFriend> friends = context_.friends ? context_.friends() : std::vector<MapFriend>{};
  const MapFriend self = context_.self ? context_.self() : MapFriend{};
  const ProgressPerson me{.fbID = self.fbID, .name = self.name, .level = table_.level()};
  for (int a = 1; a <= kAreaCount; ++a) {
    auto icons = FriendProgressIcons::create(
        {ui(), context_.pictures}, areas_[std::size_t(a - 1)].node.get(), friends, me, firstLevelOf(a),
        firstLevelOf(a + 1) - 1, {0, -kFriendIconsAbove},
        [this](const ProgressPerson& person, const std::string& colour) { card_->show(person, colour); });
    friendIcons_.push_back(icons);
  }
}

void LevelSelectScene::removeFriendIcons() {
  for (auto& icons : friendIcons_) icons->removeSelf();
  friendIcons_.clear();
}

void LevelSelectScene::loginRefresh() {
  Account* account = context_.account;
  if (!account || !account->isLoggedIn()) {
    mail_->alpha = 0;
    // The offers need only the backend's user, which the device's own login gives too.
    offers_->alpha = account && account->isLoggedInTemp() ? 1.f : 0.f;
    removeFriendIcons();
    return;
  }
  mail_->alpha = 1;
  table_ = ScoreTable::load(context_.files).value_or(ScoreTable{});
  for (auto& n : areas_) {
    const int first = firstLevelOf(n.area);
    if (n.closed && n.state != AreaState::Unlocked && table_.bestScore(first) && first <= playable_) {
      n.closed->removeSelf();
      n.closed.reset();
      n.state = AreaState::Unlocked;
    }
    refreshStarBar(n);
  }
  offers_->alpha = 1;
  buildFriendIcons();
  if (openArea_) closeArea();
}

PopupWindow* LevelSelectScene::topPopup() {
  for (Group* layer : {topLayer_.get(), popupLayer_.get()}) {
    const auto& children = layer->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      auto* popup = dynamic_cast<PopupWindow*>(it->get());
      if (popup && !popup->isClosing()) return innermostPopup(*popup);
    }
  }
  return nullptr;
}

PopupWindow* LevelSelectScene::innermostPopup(PopupWindow& popup) {
  // A popup opened inside another (referrals over the offers) stands in front of it.
  const auto& children = popup.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* inner = dynamic_cast<PopupWindow*>(it->get());
    if (inner && !inner->isClosing()) return innermostPopup(*inner);
  }
  return &popup;
}

bool LevelSelectScene::onAppRequest(AppRequest request) {
  if (cleanedUp_ || ui().runtime.scenes().current() != this) return false;
  switch (request) {
    case AppRequest::Close:
      return false;
    case AppRequest::Back:
      if (PopupWindow* popup = topPopup()) {
        // As a press of its close button, once the button can be pressed.
        Button& close = popup->closeButton();
        if (close.isEnabled() && close.isVisible && close.onRelease) close.onRelease(close);
        return true;
      }
      if (blocker_) return true;
      if (openArea_) {
        closeArea();
        return true;
      }
      if (context_.askToQuit) context_.askToQuit();
      return true;
    case AppRequest::ScrollUp:
    case AppRequest::ScrollDown:
    case AppRequest::PageUp:
    case AppRequest::PageDown: {
      if (topPopup() || openArea_ || blocker_) return true;
      const float page = ui().runtime.display().contentHeight() * 0.8f;
      const float step = request == AppRequest::ScrollUp     ? kWheelStep
                         : request == AppRequest::ScrollDown ? -kWheelStep
                         : request == AppRequest::PageUp     ? page
                                                             : -page;
      map_->scrollBy(step);
      return true;
    }
    default:
      // The map has no cursor: Up and Down come back as scrolls.
      return false;
  }
}

void LevelSelectScene::onScroll(std::string_view phase) {
  cullOffscreen();
  if (phase == "moved") card_->hide(0);
}

void LevelSelectScene::cullOffscreen() {
  Display& display = ui().runtime.display();
  const float w = display.contentWidth(), h = display.contentHeight();
  const float scale = map_->yScale;
  const float margin = kShowSoonMargin * h;
  // What lies off screen but within the margin is about to show: its pictures are decoded ahead,
  // the nearest first, after those on screen. Those on screen lead the list for a map still being
  // built behind the last scene: the worker decodes them before its first frame, which would
  // otherwise decode them all at once.
  std::vector<std::pair<float, std::vector<ImageSource>>> soon;
  for (auto& picture : backgrounds_) {
    // The picture's lower edge and height on screen.
    const Point bottom = map_->localToContent({picture->x, picture->y});
    const float tall = kMapBackgroundHeight * scale;
    picture->isVisible = bottom.y >= 0 && bottom.y - tall <= h;
    const float away = distanceOffScreen(bottom.y - tall, bottom.y, h);
    if (away <= margin) soon.push_back({away, {picture->source()}});
  }
  for (auto& n : areas_) {
    if (!n.node) continue;
    const Point p = map_->localToContent({n.node->x, n.node->y});
    const bool across = p.x + 230 * scale >= 0 && p.x - 230 * scale <= w;
    n.node->isVisible = p.y + 200 * scale >= 0 && p.y - 330 * scale <= h && across;
    const float away = distanceOffScreen(p.y - 330 * scale, p.y + 200 * scale, h);
    if (across && away <= margin) {
      std::vector<ImageSource> pictures;
      addLoosePictures(*n.node, pictures);
      soon.push_back({away, std::move(pictures)});
    }
  }
  std::stable_sort(soon.begin(), soon.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ImageSource> pictures;
  for (auto& [away, sources] : soon) pictures.insert(pictures.end(), sources.begin(), sources.end());
  display.showSoon(std::move(pictures));
}

void LevelSelectScene::cleanUp() {
  if (cleanedUp_) return;
  cleanedUp_ = true;
  if (lifeBar_) lifeBar_->destroy();
  if (gemBar_) gemBar_->destroy();
  map_->cleanUp();
  zoomCull_.cancel();
  tweens_.clear();
  cancelTweensIn(ui().runtime.tweens(), view());
  badgeTimer_.cancel();
  badgeBob_.cancel();
  // The map's next pictures are no longer wanted once it goes.
  ui().runtime.display().showSoon({});
}

void LevelSelectScene::teardown() {
  cleanUp();
  timers_.clear();
  requests_.cancel();
}

}  // namespace hv
