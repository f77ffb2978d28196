// Large text, drawn with the game's own pictures and fonts: every popup opened with it shows its
// texts larger where there is room, and none is cut by its window or button or comes to overlap
// another text, button or picture it stood clear of in the standard game.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ingame/buy_booster_popup.h"
#include "ingame/level_complete_popup.h"
#include "ingame/level_failed_popup.h"
#include "ingame/lose_life_popup.h"
#include "ingame/out_of_moves_popup.h"
#include "ingame/pause_menu_popup.h"
#include "levels/level_catalogue.h"
#include "platform/files.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "platform/sdl/ttf_font_metrics.h"
#include "player/settings.h"
#include "shell/about_popup.h"
#include "shell/basic_popup.h"
#include "shell/new_area_popup.h"
#include "shell/play_options_popup.h"
#include "shell/settings_popup.h"
#include "support/temp_dir.h"
#include "ui/large_text.h"
#include "ui/sprite_sheets.h"

namespace hv::test {
namespace {

// One text of an open popup: where it stands and what it stood in.
struct TextPlace {
  std::string key;  // the popup's path to it: names and child indexes
  // Points into the popup that was open when the layout was taken. Opening the next popup removes
  // that one, so from an older layout only the copied size and boxes may be read.
  Text* text = nullptr;
  float size = 0;
  Bounds box;
  Bounds room;  // its button's face, or the window's paper
};

// What a text is drawn over or next to: every other text, button and picture of the window.
struct Thing {
  std::string key;
  // Compared by address with a text and its parents, to tell a neighbour from something that holds
  // the text.
  const DisplayObject* object = nullptr;
  Bounds box;
};

// A snapshot of one open popup. A text is entered in both lists: as something to check, and as
// something other texts may run into.
struct Layout {
  std::vector<TextPlace> texts;
  std::vector<Thing> things;
};

// Goes down the tree depth first. A text is recorded twice, a button is recorded and then entered,
// a plain group is entered but not recorded, and an image is recorded.
void walk(const Group& group, const std::string& path, const Bounds& paper, PopupWindow& popup,
          Layout& layout) {
  int i = 0;
  for (const auto& child : group.children()) {
    // An unnamed child goes by its index, as in "/3/title". The index also counts children that
    // are skipped below, so a key stays the same when a sibling is hidden in one of the two
    // openings.
    const std::string key = path + "/" + (child->name.empty() ? std::to_string(i) : child->name);
    ++i;
    // The window's first child is its paper, which lies under everything and would overlap each
    // text. Hidden children take no room, and the ribbon is left out with what it holds.
    if (!child->isVisible || child.get() == popup.window().children().front().get() ||
        child->name == "ribbon")
      continue;
    if (auto* text = dynamic_cast<Text*>(child.get())) {
      if (text->text().empty()) continue;
      // A text placed directly in a button with a background must fit that background. Any other
      // text is held to the paper.
      auto* button = dynamic_cast<Button*>(text->parent());
      const Bounds room = button && button->background ? button->background->contentBounds() : paper;
      layout.texts.push_back({key, text, text->fontSize(), text->contentBounds(), room});
      layout.things.push_back({key, text, text->contentBounds()});
    } else if (auto* button = dynamic_cast<Button*>(child.get())) {
      // The button test has to come before the one for groups, since a button is a group too: in
      // the later branch its contents would be walked but the button itself never recorded as an
      // obstacle.
      layout.things.push_back({key, button, button->contentBounds()});
      walk(*button, key, paper, popup, layout);
    } else if (auto* inner = dynamic_cast<Group*>(child.get())) {
      walk(*inner, key, paper, popup, layout);
    } else if (dynamic_cast<Image*>(child.get())) {
      layout.things.push_back({key, child.get(), child->contentBounds()});
    }
  }
}

Layout layoutOf(PopupWindow& popup) {
  Layout layout;
  // The inset is given in the window's own units and the bounds as drawn, so it is scaled first:
  // at a scale of 0.8 an inset of 20 would trim 16 from each side.
  const float s = popup.window().xScale;
  Bounds paper = popup.window().children().front()->contentBounds();
  paper.xMin += PopupWindow::kPaperInset * s;
  paper.xMax -= PopupWindow::kPaperInset * s;
  paper.yMin += PopupWindow::kPaperInset * s;
  paper.yMax -= PopupWindow::kPaperInset * s;
  walk(popup.window(), "", paper, popup, layout);
  return layout;
}

// Climbs from the text itself through its parents, so it is true for the text and for whatever
// contains it. A label necessarily overlaps its own button, and this keeps that from counting as a
// collision.
bool inside(const Text& text, const DisplayObject* thing) {
  for (const DisplayObject* p = &text; p; p = p->parent())
    if (p == thing) return true;
  return false;
}

// Opens a popup with the given menu and level contexts.
using Opener =
    std::function<std::shared_ptr<PopupWindow>(const MenuPopupContext&, const PopupContext&, Group&)>;

struct PopupCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold no
  // spaces or punctuation.
  std::string name;
  Opener open;
};

class LargeTextTest : public ::testing::TestWithParam<PopupCase> {
 protected:
  LargeTextTest() {
    // Enough levels for the highest number the cases use, 132, so that the popups find their level
    // in the catalogue.
    for (int n = 1; n <= 132; ++n) {
      LevelDefinition level;
      level.number = n;
      // The same three thresholds for each level. The 12345 points of the level-complete case lie
      // above the third.
      level.Stars = {1000, 2000, 3000};
      catalogue.levels.push_back(level);
    }
    settings.init();
  }

  // Opens the popup with the given text size and lets it grow to its full size.
  Layout open(bool large) {
    // Takes the earlier popup off the root, so that the two openings never stand there together.
    if (popup) popup->removeSelf();
    // The flag is captured by value, because the function may still be called after this method
    // has returned.
    const UiContext ui{rt, {}, [large] { return ViewOptions{.largeText = large}; }};
    popup = GetParam().open(MenuPopupContext{.ui = ui, .settings = settings},
                            PopupContext{.ui = ui, .catalogue = catalogue}, *root);
    // The boxes are measured after this wait. Taken while the window was still growing, they would
    // be too small and could not be compared.
    rt.advance(1600);
    return layoutOf(*popup);
  }

  log::Capture logs;
  // The real pictures and fonts are needed, since whether a text fits depends on its true width.
  // The metrics and the runtime below refer to this object, so it must come before them.
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  TtfFontMetrics metrics{resources};
  HeadlessRuntime rt{{640, 1136}, resources, metrics};
  std::shared_ptr<Group> root = rt.display().group(&rt.stage());
  TempDir dir;
  // Documents go to a temporary folder, so the settings start fresh for each test and leave
  // nothing behind.
  Files files{{.documentsDir = dir.path() / "docs", .temporaryDir = dir.path() / "tmp"}};
  SettingsModule settings{files};
  LevelCatalogue catalogue;
  std::shared_ptr<PopupWindow> popup;
};

TEST_P(LargeTextTest, TextsGrowWhereTheyHaveRoomAndNothingIsCutOrOverlaps) {
  // The standard layout comes first and serves as the measure. Its popup is gone once the large
  // one opens, and what is read from it afterwards are copied sizes and boxes.
  const Layout standard = open(false);
  const Layout large = open(true);
  // Equal counts, together with the key lookup below, pair the texts of the two openings. A text
  // missing from one of them fails here instead of being passed over.
  ASSERT_EQ(standard.texts.size(), large.texts.size());
  ASSERT_FALSE(large.texts.empty());
  std::map<std::string, const TextPlace*> before;
  for (const auto& t : standard.texts) before[t.key] = &t;
  std::map<std::string, Bounds> thingsBefore;
  // Keeps the boxes by key, because the objects themselves are different ones in the second
  // opening.
  for (const auto& t : standard.things) thingsBefore[t.key] = t.box;

  // The first adds up the growth ratios for an average, the second keeps the largest. With ten
  // texts, three grown to 1.2 and seven unchanged give 10.6 / 10 = 1.06, enough for the average;
  // two grown would give 1.04 and fail.
  float grown = 0, most = 0;
  for (const TextPlace& now : large.texts) {
    SCOPED_TRACE(now.key + " \"" + now.text->text() + "\"");
    ASSERT_TRUE(before.count(now.key));
    const TextPlace& was = *before[now.key];
    EXPECT_GE(now.size, was.size - 0.01f) << "large text never shrinks a text";
    // Growth is capped by the large text scale. The 0.01 here and above allows for rounding in the
    // font sizes.
    EXPECT_LE(now.size, was.size * ViewOptions::kLargeTextScale + 0.01f);
    grown += now.size / was.size;
    most = std::max(most, now.size / was.size);
    // A text that already reached past its room in the standard game is not held to it here: the
    // rule is that large text makes nothing worse.
    if (boxInside(was.box, was.room)) {
      EXPECT_TRUE(boxInside(now.box, now.room)) << "cut by its window or button";
    }
    for (const Thing& thing : large.things) {
      if (thing.object == now.text || inside(*now.text, thing.object)) continue;
      // Leaves out things with no counterpart in the standard layout and pairs that overlapped
      // there already, such as a text laid over a picture. What remains stood clear before and
      // must still do so.
      if (!thingsBefore.count(thing.key) || boxesOverlap(was.box, thingsBefore[thing.key])) continue;
      EXPECT_FALSE(boxesOverlap(now.box, thing.box)) << "runs into " << thing.key;
    }
  }
  // Some texts are boxed in (a price beside its gem, a subtitle between the stars), but on the
  // whole the texts are larger and some grow by most of the way.
  EXPECT_GT(grown / float(large.texts.size()), 1.05f);
  // The average alone could be met by many small gains, so at least one text must have grown by a
  // fifth.
  EXPECT_GE(most, 1.2f);
}

using P = std::shared_ptr<PopupWindow>;

// Each case wraps one popup's own create function in the common opener signature and uses
// whichever of the two contexts that popup takes.
INSTANTIATE_TEST_SUITE_P(
    Popups, LargeTextTest,
    ::testing::Values(PopupCase{"Settings",
                                [](const MenuPopupContext& m, const PopupContext&, Group& g) -> P {
                                  return SettingsPopup::create(m, g);
                                }},
                      PopupCase{"WaysToPlay",
                                [](const MenuPopupContext& m, const PopupContext&, Group& g) -> P {
                                  return PlayOptionsPopup::create(m, g);
                                }},
                      PopupCase{"About",
                                [](const MenuPopupContext& m, const PopupContext&, Group& g) -> P {
                                  return AboutPopup::create(m, g);
                                }},
                      PopupCase{"NewArea",
                                [](const MenuPopupContext& m, const PopupContext&, Group& g) -> P {
                                  return NewAreaPopup::create(m, g, {.title = "Candy Cove"});
                                }},
                      PopupCase{"Basic",
                                [](const MenuPopupContext& m, const PopupContext&, Group& g) -> P {
                                  return BasicPopup::create(
                                      m.ui, g,
                                      {.title = "NO CONNECTION",
                                       .message = "Check your connection and try again in a little while."});
                                }},
                      PopupCase{"Pause",
                                [](const MenuPopupContext&, const PopupContext& c, Group& g) -> P {
                                  // The highest level in the catalogue has three digits, which
                                  // makes the level's label as wide as it gets here.
                                  return PauseMenuPopup::create(c, g, {.Level = 132});
                                }},
                      PopupCase{"ExitWarning",
                                [](const MenuPopupContext&, const PopupContext& c, Group& g) -> P {
                                  return LoseLifePopup::create(c, g, {.Level = 132});
                                }},
                      PopupCase{"OutOfMoves",
                                [](const MenuPopupContext&, const PopupContext& c, Group& g) -> P {
                                  return OutOfMovesPopup::create(c, g, {.Level = 5});
                                }},
                      PopupCase{"LevelFailed",
                                [](const MenuPopupContext&, const PopupContext& c, Group& g) -> P {
                                  return LevelFailedPopup::create(c, g, {.Level = 132, .Score = 4321});
                                }},
                      PopupCase{"LevelComplete",
                                [](const MenuPopupContext&, const PopupContext& c, Group& g) -> P {
                                  return LevelCompletePopup::create(c, g, {.Score = 12345, .Level = 132});
                                }},
                      PopupCase{"BuyBooster",
                                [](const MenuPopupContext&, const PopupContext& c, Group& g) -> P {
                                  return BuyBoosterPopup::create(
                                      c, g,
                                      {.name = "Bomb",
                                       .description = "Clears every Rororo around the one you pick.",
                                       .cost = 10,
                                       .Level = 12});
                                }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace hv::test
