// The life, gem and token bars follow the player record frame by frame while they stand, and
// stop when destroyed; the activity indicator is built stopped and hidden.
#include <gtest/gtest.h>

#include "shell/life_bar.h"
#include "shell/status_bar.h"
#include "shell_fixture.h"
#include "ui/activity_indicator.h"

namespace hv::test {
namespace {

class StatusBarsTest : public ShellTest {};

TEST_F(StatusBarsTest, AtFullLivesTheCountdownIsHiddenAndTheAddButtonGreyAndIdle) {
  int opened = 0;
  auto bar = LifeBar::create(ui, player, root.get(), [&](Group&) { ++opened; });
  // The bar needs a place on the stage, over the board, for the tap on its button to mean
  // anything.
  bar->x = 320;
  bar->y = 300;
  rt.advanceFrames(1);
  EXPECT_EQ(bar->count().text(), "5");
  EXPECT_FALSE(bar->countdown().isVisible);
  EXPECT_FALSE(bar->addButton().isEnabled());
  // Grey is an effect on the button's background: full desaturation here, and none once a life is
  // missing.
  EXPECT_EQ(bar->addButton().background->fillEffect.kind, FillEffect::Kind::Desaturate);
  EXPECT_FLOAT_EQ(bar->addButton().background->fillEffect.intensity, 1);
  tapOn("add");
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(behindTouches, 0) << "a disabled add button still swallows the touch";
}

TEST_F(StatusBarsTest, OneLifeLessShowsTheCountdownAndWakesTheAddButtonInTheNextFrame) {
  Group* openedIn = nullptr;
  auto bar = LifeBar::create(ui, player, root.get(), [&](Group& where) { openedIn = &where; });
  bar->x = 320;
  bar->y = 300;
  rt.advanceFrames(1);
  player.removeLife();
  // A life takes 2400 s to return. Letting 2400 - 1503 = 897 s pass leaves 1503 s, which is 25
  // minutes and 3 seconds.
  clock.advance(2400 - (25 * 60 + 3));
  rt.advanceFrames(1);
  EXPECT_EQ(bar->count().text(), "4");
  EXPECT_TRUE(bar->countdown().isVisible);
  EXPECT_EQ(bar->countdown().text(), "+1 in 25:03");
  EXPECT_TRUE(bar->addButton().isEnabled());
  EXPECT_EQ(bar->addButton().background->fillEffect.kind, FillEffect::Kind::None);
  clock.advance(2);
  // Moving the clock alone redraws nothing; the bar takes the new time in its next frame.
  rt.advanceFrames(1);
  EXPECT_EQ(bar->countdown().text(), "+1 in 25:01") << "the countdown runs with the clock";
  tapOn("add");
  EXPECT_EQ(openedIn, root.get()) << "the buy-lives popup opens in the bar's parent group";
}

TEST(LifeBarCountdown, ReadsTwoDigitMinutesAndSeconds) {
  // Minutes are not turned into hours, so 6000 s reads 100:00 with three digits, and a negative
  // rest is shown as zero.
  const std::pair<std::int64_t, const char*> cases[] = {{1503, "+1 in 25:03"}, {2400, "+1 in 40:00"},
                                                        {59, "+1 in 00:59"},   {0, "+1 in 00:00"},
                                                        {-4, "+1 in 00:00"},   {6000, "+1 in 100:00"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(LifeBar::countdownText(seconds), text) << seconds;
}

TEST_F(StatusBarsTest, TheGemAndTokenBarsFollowChangesMadeElsewhereInTheNextFrame) {
  auto gems = JewelBar::create(ui, player, root.get());
  auto tokens = TokenBar::create(ui, player, root.get());
  // Checked before any frame has run, so create itself must fill in the starting 20 gems and 0
  // tokens.
  EXPECT_EQ(gems->count().text(), "20");
  EXPECT_EQ(tokens->count().text(), "0");
  player.addCurrency(150);
  player.setTokens(3);
  EXPECT_EQ(gems->count().text(), "20") << "nothing changes before the frame";
  rt.advanceFrames(1);
  EXPECT_EQ(gems->count().text(), "170");
  EXPECT_EQ(tokens->count().text(), "3");
}

TEST_F(StatusBarsTest, DestroyStopsTheRefreshAndRemovesTheBar) {
  // Taken as a baseline, so the test counts only the listeners the bars add, one for each of the
  // two, whatever the runtime already has.
  const int before = rt.frameListenerCount();
  auto life = LifeBar::create(ui, player, root.get());
  auto gems = JewelBar::create(ui, player, root.get());
  EXPECT_EQ(rt.frameListenerCount(), before + 2);
  life->destroy();
  gems->destroy();
  EXPECT_EQ(rt.frameListenerCount(), before);
  // The test's own pointers keep both bars alive after destroy, which is why they can still be
  // asked for parent and text.
  EXPECT_EQ(life->parent(), nullptr);
  EXPECT_EQ(gems->parent(), nullptr);
  player.addCurrency(5);
  rt.advanceFrames(1);
  // The record stands at 25 by now, so a bar still refreshing would show that.
  EXPECT_EQ(gems->count().text(), "20") << "a destroyed bar no longer reads the record";
}

TEST_F(StatusBarsTest, TheAddButtonOpensItsPopupInTheGivenGroupOrElseTheParent) {
  // A second group beside root, so that the given group and the bar's parent can be told apart in
  // the result.
  auto popups = rt.display().group(&rt.stage());
  Group* gemsIn = nullptr;
  Group* tokensIn = nullptr;
  auto gems = JewelBar::create(ui, player, root.get(),
                               {.popupGroup = popups, .openPopup = [&](Group& where) { gemsIn = &where; }});
  gems->x = 200;
  gems->y = 100;
  auto tokens =
      TokenBar::create(ui, player, root.get(), {.openPopup = [&](Group& where) { tokensIn = &where; }});
  tokens->x = 200;
  tokens->y = 300;
  // Two bars stand at once, so each button is reached through its own bar and not by a name
  // search, which returns a single object.
  const Bounds g = gems->addButton().contentBounds(), t = tokens->addButton().contentBounds();
  rt.tap((g.xMin + g.xMax) / 2, (g.yMin + g.yMax) / 2);
  rt.tap((t.xMin + t.xMax) / 2, (t.yMin + t.yMax) / 2);
  EXPECT_EQ(gemsIn, popups.get());
  EXPECT_EQ(tokensIn, root.get());
}

TEST_F(StatusBarsTest, WithoutAStoreTheAddButtonNamesThePopupThatWouldOpen) {
  // No openPopup hook is given, so the tap can only leave the popup's name in the log, which the
  // fixture captures.
  auto gems = JewelBar::create(ui, player, root.get());
  gems->x = 200;
  gems->y = 100;
  tapOn("add");
  EXPECT_TRUE(logs.contains("PurchaseJewelsPopup"));
}

TEST_F(StatusBarsTest, TheActivityIndicatorIsBuiltStoppedAndSwirlsOnlyWhileStarted) {
  auto indicator = CVActivityIndicator::create(particles, resources, root.get());
  // Half a second passes with the indicator unstarted, so the empty particle list shows that
  // nothing was emitted, not merely that no time went by.
  rt.advance(500);
  EXPECT_FALSE(indicator->isVisible);
  EXPECT_TRUE(indicator->emitter().particles().empty());
  EXPECT_FLOAT_EQ(indicator->emitter().rotation, 180);
  indicator->start();
  rt.advance(500);
  EXPECT_TRUE(indicator->isVisible);
  EXPECT_FALSE(indicator->emitter().particles().empty());
  indicator->stop();
  EXPECT_FALSE(indicator->isVisible);
  // The check after stop is on emitting and visibility; it does not ask that the particles already
  // out are gone.
  EXPECT_FALSE(indicator->emitter().isEmitting());
}

}  // namespace
}  // namespace hv::test
