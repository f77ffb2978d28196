// The in-level popups drawn with the game's own pictures and fonts: each title keeps clear of its
// ribbon's folds, and the level-complete starbursts turn about the screen's centre.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ingame/level_complete_popup.h"
#include "ingame/level_failed_popup.h"
#include "ingame/lose_life_popup.h"
#include "ingame/out_of_moves_popup.h"
#include "ingame/pause_menu_popup.h"
#include "levels/level_catalogue.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "platform/sdl/ttf_font_metrics.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

// Measures the popups with the game's own fonts, where widths of text are real and not
// approximated. One parameterized test opens five kinds of popup through a common function type
// and compares the bounds of title and ribbon once the window has grown. A separate test checks
// where the starbursts of the level-complete popup stand. No files, player or social hooks are
// given to the popups, as only their layout matters here.
class PopupLayoutTest : public ::testing::Test {
 protected:
  PopupLayoutTest() {
    // The catalogue goes up to 132 so that titles can be tried with a three-digit level number,
    // which takes more room than a single digit.
    for (int n = 1; n <= 132; ++n) {
      LevelDefinition level;
      level.number = n;
      level.Stars = {1000, 2000, 3000};
      catalogue.levels.push_back(level);
    }
    root = rt.display().group(&rt.stage());
  }
  PopupContext context() { return {.ui = {rt, {}}, .catalogue = catalogue}; }

  log::Capture logs;
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  // Members are built in the order they are declared, and the metrics and the runtime take
  // references to what stands above them, so this order has to stay. The root group comes after
  // the runtime and is therefore released before it.
  TtfFontMetrics metrics{resources};
  HeadlessRuntime rt{{640, 1136}, resources, metrics};
  LevelCatalogue catalogue;
  std::shared_ptr<Group> root;
};

struct TitleCase {
  std::string name;
  // Opens one kind of popup and returns it as its base class, so that a single test body can serve
  // them all.
  std::function<std::shared_ptr<PopupWindow>(const PopupContext&, Group&)> open;
};

class PopupTitleTest : public PopupLayoutTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(PopupTitleTest, TheTitleKeepsClearOfTheRibbonsFolds) {
  auto popup = GetParam().open(context(), *root);
  rt.advance(1100);  // grown to its full size
  auto* title = dynamic_cast<Text*>(rt.find("title"));
  auto* ribbon = rt.find("ribbon");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(ribbon, nullptr);
  const Bounds t = title->contentBounds(), r = ribbon->contentBounds();
  // The ribbon's flat face is the middle 80 % of its picture; the title keeps 24 units (in window
  // space, scaled with the window) from each end of it.
  const float scale = popup->window().xScale, face = (r.xMax - r.xMin) * 0.1f, margin = 24 * scale;
  EXPECT_GE(t.xMin, r.xMin + face + margin - 0.5f) << title->text();
  EXPECT_LE(t.xMax, r.xMax - face - margin + 0.5f) << title->text();
  EXPECT_GT(title->fontSize(), 40) << "it shrinks only as much as it must";
}

// A new popup with a title and a ribbon needs one more entry here. Its name becomes part of the
// test's name, so it has to be unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Popups, PopupTitleTest,
    ::testing::Values(TitleCase{"OutOfMoves",
                                [](const PopupContext& c, Group& g) -> std::shared_ptr<PopupWindow> {
                                  return OutOfMovesPopup::create(c, g, {.Level = 5});
                                }},
                      TitleCase{"LevelComplete",
                                [](const PopupContext& c, Group& g) -> std::shared_ptr<PopupWindow> {
                                  return LevelCompletePopup::create(c, g, {.Score = 12345, .Level = 132});
                                }},
                      TitleCase{"LevelFailed",
                                [](const PopupContext& c, Group& g) -> std::shared_ptr<PopupWindow> {
                                  return LevelFailedPopup::create(c, g, {.Level = 132});
                                }},
                      TitleCase{"PauseMenu",
                                [](const PopupContext& c, Group& g) -> std::shared_ptr<PopupWindow> {
                                  return PauseMenuPopup::create(c, g, {.Level = 132});
                                }},
                      TitleCase{"ExitLevel",
                                [](const PopupContext& c, Group& g) -> std::shared_ptr<PopupWindow> {
                                  return LoseLifePopup::create(c, g, {.Level = 132});
                                }}),
    [](const auto& info) { return info.param.name; });

TEST_F(PopupLayoutTest, TheStarburstsTurnAboutTheScreensCentre) {
  auto popup = LevelCompletePopup::create(context(), *root, {.Score = 12345, .Level = 5});
  rt.advance(1600);
  std::vector<DisplayObject*> bursts;
  // Looks only at the popup's direct children, because bursts placed inside the window would move
  // and grow with it.
  for (const auto& child : popup->children())
    if (child->name == "starburst") bursts.push_back(child.get());
  // Without this check a renamed or missing burst would leave the loop below with nothing to test,
  // and it would pass.
  ASSERT_EQ(bursts.size(), 2u);
  for (auto* burst : bursts) {
    const Point at = HeadlessRuntime::positionOf(*burst);
    EXPECT_FLOAT_EQ(at.x, 320);
    EXPECT_FLOAT_EQ(at.y, 568) << "not on the window, which stands 40 above the centre";
  }
  // The screen's centre is at 1136 / 2 = 568, and the window stands at 568 - 40 = 528. This
  // confirms that the two heights really differ, so the check on the bursts means something.
  EXPECT_FLOAT_EQ(HeadlessRuntime::positionOf(popup->window()).y, 528);
}

}  // namespace
}  // namespace hv
