// The settings' second page, "Ways to Play": its four switches are saved at once, it opens from the
// settings and gives way back to them, and a switch changed there shows in the next popup.
#include <gtest/gtest.h>

#include "shell/play_options_popup.h"
#include "shell/settings_popup.h"
#include "shell_fixture.h"

namespace hv::test {
namespace {

class PlayOptionsPopupTest : public ShellTest {
 protected:
  // The popups see the player's switches as the application hands them over.
  MenuPopupContext withView() {
    auto c = context();
    // A function rather than a copy, so each popup created later sees the switches as they are
    // then. The large text test depends on it.
    c.ui.view = [this] {
      return ViewOptions{.reducedMotion = settings.reducedMotion,
                         .largeText = settings.largeText,
                         .leftHanded = settings.leftHanded};
    };
    return c;
  }
  // Without a file this is a null value, so a lookup in it compares unequal and the test fails
  // instead of throwing.
  nlohmann::json saved() { return files.load("settings_data.json").value_or(nlohmann::json()); }
};

TEST_F(PlayOptionsPopupTest, EachSwitchShowsItsSavedValueAndTwoTapsStoreTrueThenFalse) {
  for (const auto& row : PlayOptionsPopup::kRows) {
    const std::string setting = row.setting;
    SCOPED_TRACE(setting);
    nlohmann::json file = {
        {"tapToChain", true}, {"reducedMotion", true}, {"largeText", true}, {"leftHanded", true}};
    // One switch is off among three that are on, so a row tied to the wrong setting shows up at
    // once.
    file[setting] = false;
    ASSERT_TRUE(files.save("settings_data.json", file));
    // Loads the file just written; the popup reads the settings, not the file.
    settings.init();
    auto popup = PlayOptionsPopup::create(context(), *root);
    rt.advance(1100);
    EXPECT_FALSE(popup->switchShowsOn(setting));
    for (const auto& other : PlayOptionsPopup::kRows) {
      if (other.setting != setting) {
        EXPECT_TRUE(popup->switchShowsOn(other.setting)) << other.setting;
      }
    }
    tapOn(setting + "_switch");
    EXPECT_TRUE(popup->switchShowsOn(setting));
    EXPECT_EQ(saved()[setting], true);
    tapOn(setting + "_switch");
    EXPECT_FALSE(popup->switchShowsOn(setting));
    EXPECT_EQ(saved()[setting], false);
    // The file written above has no such entry, so saving one switch writes the whole set.
    EXPECT_EQ(saved()["sounds"], true) << "the other switches are kept";
    // Removed before the next round, because tapOn() looks switches up by name and could reach the
    // old popup.
    popup->removeSelf();
  }
}

TEST_F(PlayOptionsPopupTest, WaysToPlayOpensFromTheSettingsAndBackAndCloseLeadBack) {
  for (const std::string way : {"back", "close"}) {
    SCOPED_TRACE(way);
    SettingsPopup::create(context(), *root);
    rt.advance(1100);
    tapOn("playOptions");
    // One popup has to leave before the other is created, and 420 ms cover that change. The 1100
    // ms further down let the new one grow in before it is tapped.
    rt.advance(420);
    EXPECT_EQ(rt.find("SettingsPopup"), nullptr);
    auto* page = rt.find("PlayOptionsPopup");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parent(), root.get());
    rt.advance(1100);
    tapOn(way);
    rt.advance(420);
    EXPECT_EQ(rt.find("PlayOptionsPopup"), nullptr);
    auto* settingsAgain = rt.find("SettingsPopup");
    ASSERT_NE(settingsAgain, nullptr);
    EXPECT_EQ(settingsAgain->parent(), root.get());
    settingsAgain->removeSelf();
  }
}

TEST_F(PlayOptionsPopupTest, LargeTextSwitchedOnShowsInTheNextPopup) {
  PlayOptionsPopup::create(withView(), *root);
  rt.advance(1100);
  auto* before = dynamic_cast<Text*>(rt.find("largeText_label"));
  ASSERT_NE(before, nullptr);
  // The size is kept from before the tap, to show that type is chosen when a popup is built and
  // not changed under the player's finger.
  const float standard = before->fontSize();
  tapOn("largeText_switch");
  EXPECT_TRUE(settings.largeText);
  EXPECT_FLOAT_EQ(before->fontSize(), standard) << "the open popup keeps its type";
  tapOn("back");
  rt.advance(420 + 1100);
  auto* hints = dynamic_cast<Text*>(rt.find("hints_label"));
  ASSERT_NE(hints, nullptr);
  // 1.2 times 50 is 60, so a label left at 50 would fail.
  EXPECT_GT(hints->fontSize(), 50 * 1.2f) << "the settings come back in the larger type";
}

TEST_F(PlayOptionsPopupTest, WithReducedMotionAPopupGrowsSoonerAndWithoutOvershooting) {
  settings.reducedMotion = true;
  auto popup = PlayOptionsPopup::create(withView(), *root);
  float largest = 0;
  // Samples the scale every 20 ms, since an overshoot lasts only briefly and a look at the end
  // would miss it.
  for (int ms = 20; ms <= PopupWindow::kGrowMs; ms += 20) {
    rt.advance(20);
    largest = std::max(largest, popup->window().xScale);
    // One step of slack after the shortened opening. If that took 400 ms, the scale would have to
    // be final from 420 on.
    if (ms >= PopupWindow::kGrowMs * ViewOptions::kReducedOpenShare + 20) {
      EXPECT_FLOAT_EQ(popup->window().xScale, PopupWindow::kWindowScale) << "grown after " << ms << " ms";
    }
  }
  EXPECT_LE(largest, PopupWindow::kWindowScale + 1e-4f) << "no wobble past its size";
  popup->removeSelf();

  settings.reducedMotion = false;
  auto standard = PlayOptionsPopup::create(withView(), *root);
  // The same sampling with motion allowed has to find more than 3 percent of overshoot, which
  // proves that the check above could have caught one.
  largest = 0;
  for (int ms = 0; ms < PopupWindow::kGrowMs; ms += 20) {
    rt.advance(20);
    largest = std::max(largest, standard->window().xScale);
  }
  EXPECT_GT(largest, PopupWindow::kWindowScale * 1.03f) << "the standard game's jelly overshoots";
}

}  // namespace
}  // namespace hv::test
