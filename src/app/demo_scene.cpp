/*
 * Shows a scene that exercises the runtime: texts, shapes, sprites, fill effects, a mask,
 * particles, tweens, a timer and touches. The constructor loads the level sheets, builds the three
 * groups of objects and only then starts listening for touches, since the listener uses the hero
 * and the sparks made last. Idle motion keeps itself going by starting the next tween as one ends,
 * holding its object weakly. The touch listener and the hero's jump call back into the scene
 * itself, so teardown cancels them before the scene goes.
 */
#include "app/demo_scene.h"

#include <fmt/format.h>

#include <cmath>

#include "app/app_context.h"
#include "platform/display/display.h"
#include "platform/log.h"
#include "platform/particles/particle_description.h"
#include "platform/runtime.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {
// The hero's pictures run from object_1_1 to object_1_15. Both the frame names and the animation
// sequence count up to this, so raising it needs further pictures of that naming in the sheets.
constexpr int kHeroFrames = 15;

// Tweens `target` to `there`, then to `back`, and so on while it lives.
void pingPong(Tweens& tweens, const std::shared_ptr<DisplayObject>& target, TweenOptions there,
              TweenOptions back) {
  // The callback holds the object weakly, so it does not keep the object alive, and the loop ends
  // once the object is gone.
  std::weak_ptr<DisplayObject> weak = target;
  // Each leg starts the other with the two option sets swapped. The lambda copies `there` before
  // its own onComplete is set, so the copies carry no earlier callback and do not nest deeper with
  // each round. `tweens` is held by reference and must outlive the callbacks.
  there.onComplete = [&tweens, weak, there, back] {
    if (auto t = weak.lock()) pingPong(tweens, t, back, there);
  };
  tweens.to(target, std::move(there));
}

// The turn is relative, so each round adds 360 degrees to where the last one ended. With an
// absolute target, the second round would go from 360 to 360 and stand still.
void spin(Tweens& tweens, const std::shared_ptr<DisplayObject>& target, double periodMs) {
  std::weak_ptr<DisplayObject> weak = target;
  tweens.to(target,
            {.time = periodMs, .rotation = 360.f, .delta = true, .onComplete = [&tweens, weak, periodMs] {
               if (auto t = weak.lock()) spin(tweens, t, periodMs);
             }});
}

// A soft round mask made in code, so the demo needs no mask file.
std::shared_ptr<const ImageMask> roundMask(int size) {
  auto pixels = std::make_shared<PixelBuffer>();
  pixels->width = pixels->height = size;
  pixels->rgba.resize(std::size_t(size) * std::size_t(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Maps the middle of each pixel to the range -1 to 1, which makes `d` 0 at the centre and 1
      // at the edge of the inscribed circle.
      const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Full white up to d = 5/6, then a fade to black at d = 1; at d = 0.95 the value is 0.3,
      // stored as 76. The corners lie beyond 1 and are clamped to 0. A larger factor than 6 gives
      // a harder edge.
      const float v = std::clamp((1 - d) * 6, 0.f, 1.f);
      std::uint8_t* p = pixels->rgba.data() + (std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4;
      // The mask's strength is written to the colour channels, while alpha stays opaque over the
      // whole square.
      p[0] = p[1] = p[2] = std::uint8_t(v * 255);
      p[3] = 255;
    }
  }
  ImageSource src;
  src.kind = ImageSource::Kind::Pixels;
  src.name = "demo round mask";
  src.width = src.height = float(size);
  src.srcW = src.srcH = size;
  src.pixels = pixels;
  return std::make_shared<ImageMask>(src);
}
}  // namespace

// The sheets are asked for before anything is built, because buildPictures takes its sprite and
// images from them.
DemoScene::DemoScene(AppContext& app, const SceneParams& params) : app_(app) {
  Display& display = app_.runtime().display();
  display.useSheets(levelSheets());  // its hero is a Rororo
  Group& root = view();
  auto background = display.rect(&root, display.centerX(), display.centerY(), display.contentWidth(),
                                 display.contentHeight());
  background->fill = Color::rgb255(38, 70, 83);
  background->name = "demoBackground";

  buildTexts(root, params);
  buildShapes(root);
  buildPictures(root);

  // The callback captures `this`, so it must be cancelled before the scene is destroyed. A touch
  // that begins makes the hero jump and moves the sparks; a drag moves the sparks alone.
  touchListener_ = app_.runtime().touches().addRuntimeListener([this](const TouchEvent& e) {
    if (e.phase == TouchPhase::Began) jump(e.x, e.y);
    if (e.phase == TouchPhase::Moved && sparks_) {
      sparks_->x = e.x;
      sparks_->y = e.y;
    }
    return true;
  });
}

DemoScene::~DemoScene() {
  teardown();
}

// May be called ahead of the destructor, which calls it again; the flag makes the second call do
// nothing.
void DemoScene::teardown() {
  if (tornDown_) return;
  tornDown_ = true;
  clockTimer_.cancel();
  touchListener_.cancel();
  // The jump's callbacks capture `this`, so a leap under way must not finish after the scene is
  // gone. The looping tweens need no such step, as their callbacks hold only a weak pointer to
  // their object.
  if (hero_) app_.runtime().tweens().cancel(hero_.get());
}

void DemoScene::buildTexts(Group& layer, const SceneParams& params) {
  Display& display = app_.runtime().display();
  auto title =
      display.embossedText(&layer, {.text = "Harvora", .font = "GrilledCheeseBTNToasted", .fontSize = 96});
  title->x = display.centerX();
  title->y = 110;
  title->color = Color::rgb255(255, 196, 64);
  title->name = "demoTitle";
  pingPong(app_.runtime().tweens(), title,
           {.time = 900, .ease = ease::inOutQuad, .xScale = 1.06f, .yScale = 1.06f},
           {.time = 900, .ease = ease::inOutQuad, .xScale = 1.f, .yScale = 1.f});

  // Without a "Level" parameter this is 0 and the subtitle reads "Runtime demo"; with 7 it reads
  // "Level 7 comes with the game scene".
  const int level = params.get<int>("Level", 0);
  auto subtitle = display.text(
      &layer, {.text = level > 0 ? fmt::format("Level {} comes with the game scene", level) : "Runtime demo",
               .font = "debussy",
               .fontSize = 34});
  subtitle->x = display.centerX();
  subtitle->y = 190;
  subtitle->name = "demoSubtitle";

  auto paragraph =
      display.text(&layer, {.text = "Tap anywhere: the Rororo jumps, and the sparks follow your finger.",
                            .font = "debussy",
                            .fontSize = 26,
                            .width = 420});
  paragraph->x = display.centerX();
  paragraph->y = display.contentHeight() - 60;
  paragraph->color = Color::rgb255(233, 245, 219);

  clockText_ = display.text(&layer, {.text = "0.0 s", .font = "Stanberry", .fontSize = 40});
  clockText_->x = display.contentWidth() - 90;
  clockText_->y = 260;
  clockText_->name = "demoClock";
  std::weak_ptr<Text> clock = clockText_;
  // Time is derived from the number of ticks, ten to a second, so a count of 37 shows "3.7 s". The
  // weak pointer lets a late tick pass without effect once the text is gone.
  clockTimer_ = app_.runtime().timers().every(100, [clock](int count) {
    if (auto c = clock.lock()) c->setText(fmt::format("{:.1f} s", count / 10.0));
  });
}

void DemoScene::buildShapes(Group& layer) {
  Display& display = app_.runtime().display();
  Tweens& tweens = app_.runtime().tweens();
  const ease::Curve eases[] = {ease::outBack, ease::outElastic, ease::inOutQuad, ease::outJelly,
                               ease::inOutExpo};
  const Color colours[] = {Color::rgb255(231, 111, 81), Color::rgb255(244, 162, 97),
                           Color::rgb255(233, 196, 106), Color::rgb255(42, 157, 143),
                           Color::rgb255(168, 218, 220)};
  // A sixth of the width leaves equal gaps around five balls: at a width of 600 they stand at 100,
  // 200, 300, 400 and 500.
  const float spacing = display.contentWidth() / 6;
  for (int i = 0; i < 5; ++i) {
    auto ball = display.circle(&layer, spacing * float(i + 1), 430, 28);
    ball->fill = colours[i];
    ball->stroke = Color{1, 1, 1, 0.9f};
    ball->strokeWidth = 4;
    ball->name = fmt::format("demoBall{}", i + 1);
    // The delay belongs to the upward leg, which runs again each round, so the balls drift apart
    // instead of keeping a fixed offset: the first has a round of 1600 ms, the second one of 1720
    // ms.
    pingPong(tweens, ball, {.time = 800, .delay = 120.0 * i, .ease = eases[i], .y = 350.f},
             {.time = 800, .ease = eases[i], .y = 430.f});
  }

  auto panel = display.roundedRect(&layer, display.centerX(), 620, display.contentWidth() - 60, 250, 28);
  panel->fill = Color{1, 1, 1, 0.12f};
  panel->stroke = Color{1, 1, 1, 0.5f};
  panel->strokeWidth = 3;

  auto pulse = display.circle(&layer, 90, 265, 34);
  pulse->fill = Color::rgb255(255, 90, 120, 220);
  pulse->name = "demoPulse";
  pingPong(tweens, pulse, {.time = 700, .ease = ease::outElastic, .xScale = 1.35f, .yScale = 1.35f},
           {.time = 500, .ease = ease::inQuad, .xScale = 1.f, .yScale = 1.f});

  auto square = display.roundedRect(&layer, 190, 265, 56, 56, 12);
  square->fill = Color::rgb255(120, 200, 255);
  square->stroke = Color::rgb255(20, 40, 80);
  square->strokeWidth = 3;
  square->name = "demoSquare";
  spin(tweens, square, 3000);
}

void DemoScene::buildPictures(Group& layer) {
  Display& display = app_.runtime().display();
  Resources& resources = display.resources();
  Tweens& tweens = app_.runtime().tweens();

  std::vector<std::string> frames;
  for (int i = 1; i <= kHeroFrames; ++i) frames.push_back(fmt::format("object_1_{}", i));
  // The sequence lists frame numbers starting at 1, in the order of the names above.
  std::vector<int> all;
  for (int i = 1; i <= kHeroFrames; ++i) all.push_back(i);
  hero_ = display.sprite(&layer, levelSprites, frames, {{"wiggle", all, 1200, 0}});
  hero_->setSequence("wiggle");
  hero_->play();
  hero_->x = display.centerX();
  hero_->y = 620;
  hero_->xScale = hero_->yScale = 1.4f;
  hero_->name = "demoHero";

  // The same picture plain, greyscale, half desaturated and over-exposed.
  const FillEffect effects[] = {{},
                                {.kind = FillEffect::Kind::Greyscale},
                                {.kind = FillEffect::Kind::Desaturate, .intensity = 0.6f},
                                {.kind = FillEffect::Kind::Exposure, .exposure = 0.8f}};
  const float spacing = display.contentWidth() / 5;
  for (int i = 0; i < 4; ++i) {
    auto picture = display.image(&layer, "object_1_1");
    picture->x = spacing * float(i + 1);
    picture->y = 820;
    picture->fillEffect = effects[i];
    picture->name = fmt::format("demoFiltered{}", i + 1);
  }

  // A picture seen through a soft round window that drifts from side to side.
  const char* scenery = "graphics/levelselect_area_1.png";
  // Falls back to a picture from the sheets when the scenery file is missing, so the mask still
  // has something to show.
  auto masked =
      resources.has(scenery) ? display.imageFile(&layer, scenery) : display.image(&layer, "object_1_1");
  masked->x = display.centerX();
  masked->y = 950;
  masked->xScale = masked->yScale = 0.5f;
  masked->mask = roundMask(256);
  // Starts where the returning leg ends, so the first sweep covers the same path as the later
  // ones.
  masked->maskX = -250;
  masked->name = "demoMasked";
  pingPong(tweens, masked, {.time = 2200, .ease = ease::inOutQuad, .maskX = 250.f},
           {.time = 2200, .ease = ease::inOutQuad, .maskX = -250.f});

  auto description = ParticleDescription::load(resources, "game_particle.json");
  // The overrides are made before the emitter is created from the description.
  description.override("maxParticles", 80).override("particleLifespan", 1.6);
  sparks_ = app_.particles().emitter(&layer, description);
  sparks_->x = display.centerX();
  sparks_->y = 520;
  sparks_->name = "demoSparks";
}

// The sparks go to the touch each time, but the hero starts a new leap only after landing from the
// last.
void DemoScene::jump(float x, float y) {
  if (sparks_) {
    sparks_->x = x;
    sparks_->y = y;
  }
  if (!hero_ || jumping_) return;
  jumping_ = true;
  Tweens& tweens = app_.runtime().tweens();
  // Read only while no jump is under way, so it is the resting height of 620 and the peak is 480.
  // Read in mid-air, it would leave the hero higher after each tap.
  const float ground = hero_->y;
  tweens.to(hero_, {.time = 260, .ease = ease::outQuad, .y = ground - 140, .onComplete = [this, ground] {
                      app_.runtime().tweens().to(
                          hero_, {.time = 320, .ease = ease::outJelly, .y = ground, .onComplete = [this] {
                                    // Cleared at the end of the second leg, not at the peak, so a
                                    // tap on the way down cannot start another jump.
                                    jumping_ = false;
                                  }});
                    }});
  // Lasts as long as both legs together, 260 + 320 ms, so the full turn ends as the hero lands.
  tweens.to(hero_, {.time = 580, .rotation = 360.f, .delta = true});
}

}  // namespace hv
