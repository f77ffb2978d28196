// The HUD in the player's ways of seeing, drawn with the game's own pictures and fonts on each
// content area: the left-handed HUD is the standard one in a mirror (the pause button on the left)
// with the booster bar the other way round; large text sets the HUD's labels larger, and they
// still fit their boxes and keep clear of their neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../game/game_scene_fixture.h"
#include "game/hud.h"
#include "ingame/booster_manager.h"
#include "platform/sdl/ttf_font_metrics.h"
#include "ui/buttons.h"
#include "ui/large_text.h"
#include "ui/progress_bar.h"
#include "ui/sprite_sheets.h"

namespace hv::test {
namespace {

// Opens a level with chosen view options and compares where the HUD's parts stand and how large
// they are. open may be called again within a test: it replaces the runtime, the catalogue and the
// context, so anything needed from the earlier HUD has to be copied out as plain numbers or names
// first. The mirror test works that way, measuring the standard HUD before it opens the
// left-handed one. The large-text test opens once, puts long texts into the labels and looks for
// overlaps.
class HudOptionsTest : public ::testing::TestWithParam<Size> {
 protected:
  GameScene& open(ViewOptions view, LevelDefinition level = plainLevel(30)) {
    // The context refers to the runtime, so it is dropped before the runtime is replaced and built
    // anew below.
    context.reset();
    rt = std::make_unique<HeadlessRuntime>(GetParam(), resources, metrics);
    catalogue.levels.assign(std::size_t(level.number), plainLevel(1));
    catalogue.levels.back() = std::move(level);
    // view is handed over as a function, and the lambda keeps its own copy because the parameter
    // is gone once open returns.
    context =
        std::make_unique<GameContext>(GameContext{.runtime = *rt,
                                                  .catalogue = catalogue,
                                                  .random = random,
                                                  .nowSeconds = [] { return std::int64_t(1'700'000'000); },
                                                  .view = [view] { return view; }});
    rt->scenes().registerScene("GameScene", [this](const SceneParams& params) -> std::shared_ptr<Scene> {
      return std::make_shared<GameScene>(*context, *catalogue.level(params.get<int>("Level", 0)));
    });
    EXPECT_TRUE(rt->scenes().gotoScene("GameScene", SceneParams().set("Level", catalogue.count())));
    // Six seconds take the scene past its intro, so nothing is still sliding when it is measured.
    rt->advance(6000);
    return scene();
  }
  GameScene& scene() { return *static_cast<GameScene*>(rt->scenes().current()); }
  Hud& hud() { return *scene().hud; }
  float centreX(const std::string& name) {
    DisplayObject* object = rt->find(name);
    EXPECT_NE(object, nullptr) << name;
    // EXPECT_NE records the failure but goes on, so a missing object has to leave here before it
    // is used. ASSERT_NE cannot be used in a function that returns a value.
    if (!object) return 0;
    // The middle of the bounds, not the object's x, so that the result does not depend on which
    // side a label is anchored at.
    const Bounds b = object->contentBounds();
    return (b.xMin + b.xMax) / 2;
  }
  // The booster tabs from left to right.
  std::vector<std::string> tabsLeftToRight() {
    // auto makes a copy of the list, so sorting it leaves the bar's own order alone.
    auto tabs = scene().boosterBar->boosters();
    std::sort(tabs.begin(), tabs.end(), [](const auto& a, const auto& b) { return a->x < b->x; });
    std::vector<std::string> names;
    for (const auto& tab : tabs) names.push_back(tab->name);
    return names;
  }

  log::Capture logs;
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  TtfFontMetrics metrics{resources};
  std::unique_ptr<HeadlessRuntime> rt;
  LevelCatalogue catalogue;
  Random random{1};
  std::unique_ptr<GameContext> context;
};

TEST_P(HudOptionsTest, TheLeftHandedHudIsTheStandardOneInAMirror) {
  const float w = GetParam().width;
  const std::vector<std::string> mirrored{"pauseButton", "objectiveIcon", "objectiveLabel", "objectiveBar",
                                          "scoreText"};
  open({});
  std::map<std::string, float> standard;
  // Taken as numbers now, since the second open destroys these objects.
  for (const auto& name : mirrored) standard[name] = centreX(name);
  std::vector<float> standardStars;
  for (const auto& star : hud().stars()) standardStars.push_back(star.full->x);
  const auto standardTabs = tabsLeftToRight();
  // The mirror formula holds in both directions, so this fixes which side counts as standard.
  ASSERT_GT(standard["pauseButton"], w / 2) << "the standard pause button stands on the right";

  open({.leftHanded = true});
  // Mirroring maps x to the width less x: on a 640 wide area a centre at 600 has to land at 40,
  // give or take half a unit.
  for (const auto& name : mirrored) EXPECT_NEAR(centreX(name), w - standard[name], 0.5f) << name;
  EXPECT_LT(centreX("pauseButton"), w / 2);
  std::vector<float> stars;
  // The stars are mirrored back and both lists sorted, so the test compares the places taken and
  // does not ask which star stands at which.
  for (const auto& star : hud().stars()) stars.push_back(w - star.full->x);
  std::sort(stars.begin(), stars.end());
  std::sort(standardStars.begin(), standardStars.end());
  for (std::size_t i = 0; i < stars.size(); ++i) EXPECT_NEAR(stars[i], standardStars[i], 0.5f);
  auto reversed = standardTabs;
  std::reverse(reversed.begin(), reversed.end());
  // For the tabs the order is compared, not the exact positions.
  EXPECT_EQ(tabsLeftToRight(), reversed);
  // Reversing alone would accept any standard order; this line also says that Extra Moves is the
  // rightmost tab of the standard bar.
  EXPECT_EQ(tabsLeftToRight().front(), "Extra Moves");
  // The pause button still answers.
  auto* pause = hud().pauseButton();
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->isEnabled());
}

TEST_P(HudOptionsTest, LargeTextSetsTheLabelsLargerAndTheyStillFit) {
  const Size area = GetParam();
  auto level = plainLevel(30);
  level.Moves = 888;  // the widest count a level holds
  // A mud objective shows count and target together, a longer text than a score objective of the
  // same amount, which shows the target alone.
  level.GameInfo.type = ObjectiveType::Mud;
  level.GameInfo.amount = 88;
  open({.largeText = true}, level);
  // The expected sizes come from the HUD's own constants, so the test checks that the scale is
  // applied, not what its value is.
  EXPECT_FLOAT_EQ(hud().scoreText()->fontSize(), Hud::kLabelSize * ViewOptions::kLargeTextScale);
  EXPECT_FLOAT_EQ(hud().objectiveLabel()->fontSize(), Hud::kLabelSize * ViewOptions::kLargeTextScale);
  EXPECT_FLOAT_EQ(hud().movesCounter()->fontSize(), Hud::kMovesSize * ViewOptions::kLargeTextScale);

  // The widest texts the labels show.
  hud().scoreText()->setText("9,999,999");
  // Set directly on the label and before any bounds are read, because the bounds depend on the
  // text. 88/88 is the full form of the amount set above.
  hud().objectiveLabel()->setText("88/88");
  const Bounds screen{0, 0, area.width, area.height};
  const Bounds score = hud().scoreText()->contentBounds(),
               objective = hud().objectiveLabel()->contentBounds(),
               moves = hud().movesCounter()->contentBounds(), box = hud().movesBox()->contentBounds();
  for (const Bounds& label : {score, objective, moves}) EXPECT_TRUE(boxInside(label, screen));
  // The count is held against the box's left and right edges, the direction in which a longer
  // number grows.
  EXPECT_GE(moves.xMin, box.xMin) << "the count stays in its box";
  EXPECT_LE(moves.xMax, box.xMax);
  for (const auto& star : hud().stars())
    EXPECT_FALSE(boxesOverlap(score, star.full->contentBounds())) << "the score runs into a star";
  EXPECT_FALSE(boxesOverlap(objective, hud().objectiveBar()->contentBounds()));
  EXPECT_FALSE(boxesOverlap(objective, hud().objectiveIcon()->contentBounds()));
  EXPECT_FALSE(boxesOverlap(score, box));
  EXPECT_FALSE(boxesOverlap(objective, box));
  // The pause button stands in the same HUD as the score, so larger digits must not reach under
  // it.
  EXPECT_FALSE(boxesOverlap(score, hud().pauseButton()->contentBounds()));
}

INSTANTIATE_TEST_SUITE_P(Areas, HudOptionsTest,
                         ::testing::Values(Size{640, 1136}, Size{680, 1024}, Size{768, 1024}),
                         [](const auto& info) {
                           return std::to_string(int(info.param.width)) + "x" +
                                  std::to_string(int(info.param.height));
                         });

}  // namespace
}  // namespace hv::test
