// The HUD and the floating scores drawn with the game's own pictures and fonts, on each content
// area: nothing runs off the screen, the top row stays clear of the bar's grass fringe, the
// objective banner keeps a number with its noun, and neighbouring scores keep apart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../game/game_scene_fixture.h"
#include "game/hud.h"
#include "platform/sdl/ttf_font_cache.h"
#include "platform/sdl/ttf_font_metrics.h"
#include "ui/buttons.h"
#include "ui/sprite_sheets.h"

namespace hv::test {
namespace {

// The grass fringe is the bottom 26 units of the top bar's picture.
constexpr float kFringe = 26;

// Lays out a real level in a headless runtime with TrueType metrics and checks the bounds that
// come out. open builds the runtime and context, enters GameScene through the scene manager and
// lets the intro run out; the tests then read the live HUD through scene and hud, which are valid
// only after open. The parameterised classes repeat a check over content areas, platform names or
// objective sentences, while the last test plays a chain and measures its floating scores frame by
// frame.
class HudLayoutTest : public ::testing::Test {
 protected:
  GameScene& open(Size content, LevelDefinition level, std::string platformName = "iPhone OS") {
    rt = std::make_unique<HeadlessRuntime>(content, resources, metrics);
    // The catalogue gets as many entries as the level's number, so the level under test is the
    // last one and its position agrees with its number: level 5 follows four plain fillers. The
    // number must be read here, before the next line moves the level away.
    catalogue.levels.assign(std::size_t(level.number), plainLevel(1));
    catalogue.levels.back() = std::move(level);
    // The clock gives one fixed time and the random source has a fixed seed, so the result does
    // not depend on when the test runs.
    context =
        std::make_unique<GameContext>(GameContext{.runtime = *rt,
                                                  .catalogue = catalogue,
                                                  .random = random,
                                                  .nowSeconds = [] { return std::int64_t(1'700'000'000); },
                                                  .platformName = std::move(platformName)});
    // The factory runs when gotoScene asks for the scene and reads the context and catalogue
    // through this, so both must be filled before that call.
    rt->scenes().registerScene("GameScene", [this](const SceneParams& params) -> std::shared_ptr<Scene> {
      return std::make_shared<GameScene>(*context, *catalogue.level(params.get<int>("Level", 0)));
    });
    EXPECT_TRUE(rt->scenes().gotoScene("GameScene", SceneParams().set("Level", catalogue.count())));
    rt->advance(6000);  // the banner, the fill and the first settle are over
    return scene();
  }
  // The cast is unchecked: it holds only while a GameScene is the current scene.
  GameScene& scene() { return *static_cast<GameScene*>(rt->scenes().current()); }
  Hud& hud() { return *scene().hud; }

  log::Capture logs;
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  // Built from resources, so it has to be declared after it. Both stand before rt, which takes
  // them in its constructor and is destroyed ahead of them.
  TtfFontMetrics metrics{resources};
  std::unique_ptr<HeadlessRuntime> rt;
  LevelCatalogue catalogue;
  Random random{1};
  std::unique_ptr<GameContext> context;
};

class HudAreaTest : public HudLayoutTest, public ::testing::WithParamInterface<Size> {};

TEST_P(HudAreaTest, TheTopBarStaysOnScreenAndClearOfTheTopRow) {
  const Size area = GetParam();
  open(area, plainLevel(5));
  const Bounds box = hud().movesBox()->contentBounds();
  // An assertion rather than an expectation, because the edge checks below mean little for a
  // picture of another size. At half scale, 75 units come from a picture 150 high.
  ASSERT_FLOAT_EQ(box.yMax - box.yMin, 75) << "the game's own moves box, at half scale";
  EXPECT_GE(box.yMin, 4 - 0.01f) << "the moves box keeps off the top edge";
  EXPECT_GE(box.xMin, 0);
  EXPECT_LE(box.xMax, area.width);
  const Bounds pause = hud().pauseButton()->contentBounds();
  EXPECT_GE(pause.yMin, 0);
  EXPECT_LE(pause.xMax, area.width);

  auto* topbar = rt->find("topbar");
  ASSERT_NE(topbar, nullptr);
  const Bounds bar = topbar->contentBounds();
  // y grows downwards and rows count from the bottom, so the highest visible row is kRowsInView
  // and its upper edge lies half a pitch less than its centre.
  const float topRowTop = scene().cellCentre(kRowsInView, 1).y - kCellPitch / 2;
  EXPECT_LE(bar.yMax, topRowTop + 0.01f) << "the fringe hangs over the top row";
  // The solid part of the bar ends where the fringe begins: a bar ending at y 150 lets the box
  // reach down to 124.
  EXPECT_LE(box.yMax, bar.yMax - kFringe) << "the moves box reaches into the fringe";
}

INSTANTIATE_TEST_SUITE_P(Areas, HudAreaTest,
                         ::testing::Values(Size{640, 1136}, Size{680, 1024}, Size{768, 1024}),
                         [](const auto& info) {
                           // Names such as 640x1136. The cast to int matters, since a float would
                           // print with a decimal point, which GoogleTest does not accept in a
                           // test name.
                           return std::to_string(int(info.param.width)) + "x" +
                                  std::to_string(int(info.param.height));
                         });

// drop is how far the counter's y lies from the box's; a positive value is lower on the screen.
struct CounterCase {
  std::string platform;
  float drop;
};

class HudCounterTest : public HudLayoutTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(HudCounterTest, TheMovesCounterSitsBelowTheBoxCentre) {
  open({640, 1136}, plainLevel(5), GetParam().platform);
  EXPECT_FLOAT_EQ(hud().movesCounter()->y - hud().movesBox()->y, GetParam().drop);
}

// Linux is neither of the two phone names and gets the same drop of 12 as iPhone OS.
INSTANTIATE_TEST_SUITE_P(Platforms, HudCounterTest,
                         ::testing::Values(CounterCase{"iPhone OS", 12}, CounterCase{"Android", 6},
                                           CounterCase{"Linux", 12}),
                         [](const auto& info) {
                           // The space in "iPhone OS" cannot stand in a test name, so that case
                           // gets a name of its own.
                           return info.param.platform == "iPhone OS" ? "iOS" : info.param.platform;
                         });

class HudBannerTest : public HudLayoutTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(HudBannerTest, TheBannerKeepsANumberWithItsNoun) {
  auto level = plainLevel(5);
  level.Objective = GetParam();
  open({640, 1136}, level);
  Group* banner = hud().banner();
  ASSERT_NE(banner, nullptr);
  Text* text = nullptr;
  // The sentence is found by its type among the banner's children; with several texts the last one
  // would be taken.
  for (const auto& child : banner->children())
    if (auto* t = dynamic_cast<Text*>(child.get())) text = t;
  ASSERT_NE(text, nullptr);
  // The lines as the renderer breaks them.
  TtfFontCache fonts(resources);
  // Font, size and wrap width all come from the text object, so a change to the banner's style is
  // measured too.
  TTF_Font* font = fonts.font(text->font(), int(text->fontSize()));
  ASSERT_NE(font, nullptr);
  const auto lines = TtfFontCache::lines(font, text->text(), int(text->options().width));
  ASSERT_GE(lines.size(), 2u) << "the sentence is longer than the banner";
  // The final line is left out, as no noun can follow it.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Without a space rfind gives npos, and adding 1 wraps to 0, so the whole line counts as its
    // last word. A line "Score 8,000 Points in 20" yields "20", whose first character is a digit,
    // and fails.
    const std::string last = line.substr(line.rfind(' ') + 1);
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(last.front()))) << "line " << i << ": " << line;
  }
  const float room = 0.9f * 1000 * 0.6f;  // 90 % of the banner picture at its scale
  for (const auto& line : lines) EXPECT_LE(TtfFontCache::lineWidth(font, line), room) << line;
}

INSTANTIATE_TEST_SUITE_P(Objectives, HudBannerTest,
                         ::testing::Values("Score 8,000 Points in 20 Moves!",
                                           "Bring 2 Gems to the Bottom in 30 Moves!",
                                           "Dig up 4 Buried Rororos in 26 Moves!"));

TEST_F(HudLayoutTest, NeighbouringScoresNeverTouch) {
  auto level = plainLevel(5);
  fixRow(level, 1, "1111123");
  open({640, 1136}, level);
  ASSERT_EQ(scene().state.sceneState, SceneState::Playing);
  rt->touchDown(scene().cellCentre(1, 1).x, scene().cellCentre(1, 1).y);
  // The touch went down on column 1 and now passes over columns 2 to 5, chaining the five equal
  // pieces that fixRow laid.
  for (int c = 2; c <= 5; ++c) rt->touchMove(scene().cellCentre(1, c).x, scene().cellCentre(1, c).y);
  rt->touchUp(320, 1100);
  // Scores 100, 100, 100, 150 and 200 pop side by side; every frame of their life, even at the
  // top of their bounce, they keep 16 units of clear room between them.
  int frames = 0, most = 0;
  for (; frames < 60; ++frames) {
    rt->advanceFrames(1);
    const auto pops = rt->findAll("score_pop");
    most = std::max(most, int(pops.size()));
    for (std::size_t i = 0; i < pops.size(); ++i) {
      for (std::size_t j = i + 1; j < pops.size(); ++j) {
        const Bounds a = pops[i]->contentBounds(), b = pops[j]->contentBounds();
        // For boxes standing apart one difference is positive and is the clear room; when both are
        // negative the boxes overlap. With [100, 150] and [170, 220] the values are 20 and -120,
        // so the gap is 20, whichever box comes first.
        const float gap = std::max(b.xMin - a.xMax, a.xMin - b.xMax);
        ASSERT_GE(gap, 16 - 0.01f) << "frame " << frames << ": [" << a.xMin << ", " << a.xMax << "] and ["
                                   << b.xMin << ", " << b.xMax << "]";
      }
    }
  }
  // Without this the loop would pass just as well if no scores appeared.
  EXPECT_EQ(most, 5) << "all five scores were up together";
}

}  // namespace
}  // namespace hv::test
