// The map as a player meets it: which areas and levels are open and what stars they show, the
// new area's opening (saved first), reopening with a level and its play popup, the touches on
// areas and level buttons, the top bar, Esc and the wheel, and that leaving stops everything.
#include <gtest/gtest.h>

#include "map_fixture.h"
#include "shell/play_game_popup.h"
#include "ui/sprite_sheets.h"

namespace hv::test {
namespace {

using K = LevelButtonKind;

// With no scores saved, the first area is open without a lock and the second shows what a locked
// one looks like: a lock and no star bar.
TEST_F(MapTest, AnEmptyTableOpensAreaOneAtTheBottomWithLevelOneNext) {
  auto& map = openMap();
  EXPECT_EQ(map.map().y, 0);
  EXPECT_EQ(map.area(1).state, AreaState::Unlocked);
  EXPECT_EQ(map.area(2).state, AreaState::Locked);
  // Areas beyond the catalogue's are coming soon, the twelfth in any case; the others wait locked.
  const int areasInCatalogue = (catalogue.count() + 11) / 12;
  // The division rounds up, so a part-filled area counts: 30 levels give (30 + 11) / 12 = 3 areas,
  // which leaves area 3 locked and area 4 coming soon.
  for (int a = 3; a <= kMapAreaCount; ++a)
    EXPECT_EQ(map.area(a).state, a <= areasInCatalogue ? AreaState::Locked : AreaState::ComingSoon) << a;
  EXPECT_TRUE(map.area(1).starBar->isVisible);
  EXPECT_FALSE(map.area(2).starBar->isVisible);
  EXPECT_NE(map.area(2).node->findByName("lock"), nullptr);
  EXPECT_EQ(map.area(1).node->findByName("lock"), nullptr);
  // The buttons can be read straight after this call, with no time advanced.
  map.openAreaNow(1, false);
  EXPECT_EQ(map.buttonKind(1), K::Next);
  for (int level = 2; level <= 12; ++level) EXPECT_EQ(map.buttonKind(level), K::Closed) << level;
  EXPECT_FALSE(map.levelButton(2)->isEnabled());
  EXPECT_NE(map.levelButton(1)->findByName("sparkles"), nullptr);
}

TEST_F(MapTest, TheStarsOfEachLevelAndTheirSumShow) {
  const LevelDefinition& one = *catalogue.level(1);
  const LevelDefinition& two = *catalogue.level(2);
  // The third threshold of level 1 earns three stars and the first of level 2 earns one. That
  // makes 4 of the 36 that twelve levels can give.
  writeScores({one.Stars[2], two.Stars[0]});
  auto& map = openMap();
  EXPECT_EQ(map.area(1).starLabel->text(), "4/36");
  map.openAreaNow(1, false);
  EXPECT_EQ(map.buttonKind(1), K::Won);
  EXPECT_EQ(map.buttonStars(1), 3);
  EXPECT_EQ(map.buttonStars(2), 1);
  int full = 0, empty = 0;
  // Adds up comparisons, each counting as 0 or 1. One star won must still draw the other two as
  // empty.
  for (const auto& child : map.levelButton(2)->children()) {
    full += child->name == "star_full";
    empty += child->name == "star_empty";
  }
  EXPECT_EQ(full, 1);
  EXPECT_EQ(empty, 2);
  // Level 3 has no score yet but follows a won level, so it is the next to play. Level 4 stays
  // closed behind it.
  EXPECT_EQ(map.buttonKind(3), K::Next);
  EXPECT_EQ(map.buttonKind(4), K::Closed);
}

TEST_F(MapTest, WinningTheLastLevelOfAnAreaOpensTheNextWithItsCloudsAndPopup) {
  // Twelve scores fill area 1 exactly, with no entry yet for level 13. That is the state in which
  // the map starts the opening of area 2.
  writeScores(std::vector<std::int64_t>(12, 900));
  auto& map = openMap(SceneParams().set("Level", 13).set("showPlay", true));
  // Saved before anything moves.
  EXPECT_EQ(savedScores().size(), 13u);
  // The thirteenth entry is a 0 for level 13. Saving it marks the area as opened, so the sequence
  // is not owed again if the player leaves now.
  EXPECT_EQ(savedScores().back(), 0);
  EXPECT_EQ(map.area(2).state, AreaState::Unlocked);
  EXPECT_EQ(map.map().y, centredOffset(2, 1136));
  // The blocker is in place while the sequence runs and is gone once the popup has opened.
  EXPECT_NE(rt.find("unlockBlocker"), nullptr);
  rt.advance(1100);
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "unlocked"), sounds.end());
  EXPECT_EQ(rt.find("NewAreaPopup"), nullptr);
  // Brings the time to 2.6 s. The sound has come by 1.1 s without the popup, so the two checks
  // also fix their order.
  rt.advance(1500);
  EXPECT_NE(rt.find("NewAreaPopup"), nullptr);
  EXPECT_EQ(rt.find("unlockBlocker"), nullptr);
  rt.advance(1000);
  // The scene was asked for level 13 with its play popup, yet the new area takes precedence and
  // the request is dropped, not put off.
  EXPECT_FALSE(map.openArea()) << "no area is zoomed into";
  EXPECT_EQ(playPopupLevel(), 0) << "and no play popup opens";
  EXPECT_FALSE(map.isShowPlayPending());
}

TEST_F(MapTest, LeavingDuringTheNewAreaKeepsItOpen) {
  writeScores(std::vector<std::int64_t>(12, 900));
  openMap();
  // Leaves the map before any time has passed, so the sequence is cut off at its very start. The
  // second map finds thirteen saved scores and shows area 2 as plainly open.
  rt.scenes().clear();
  auto& map = openMap();
  EXPECT_EQ(map.area(2).state, AreaState::Unlocked);
  EXPECT_EQ(rt.find("unlockBlocker"), nullptr) << "no second opening";
}

TEST_F(MapTest, BackFromALevelItsAreaOpensAtOnceAndItsPlayPopupAfterHalfASecond) {
  // Thirteen scores mean that area 2 was opened earlier, so no sequence gets in the way. Level 14
  // lies in that area, which holds 13 to 24.
  writeScores(std::vector<std::int64_t>(13, 900));
  auto& map = openMap(SceneParams().set("Level", 14).set("showPlay", true));
  EXPECT_EQ(map.openArea(), 2);
  EXPECT_EQ(map.map().xScale, LevelSelectScene::kZoom) << "zoomed at once";
  EXPECT_EQ(playPopupLevel(), 0);
  rt.advance(500);
  EXPECT_EQ(playPopupLevel(), 14);
  // The popup hides the settings button while it is open.
  EXPECT_FALSE(map.settingsShown());
}

TEST_F(MapTest, TheRatePromptComesFirstAndThePlayPopupAfterIt) {
  writeScores({900});
  rateDue = true;
  openMap(SceneParams().set("Level", 2).set("showPlay", true));
  // Twice the half second after which the play popup would otherwise open, which shows that it
  // waits for the prompt and not for a clock.
  rt.advance(1000);
  EXPECT_EQ(events, (std::vector<std::string>{"rate"}));
  EXPECT_EQ(playPopupLevel(), 0);
  ASSERT_TRUE(rateDone);
  // Plays the part of the prompt being closed. The map handed this callback over, and calling it
  // lets the play popup come.
  rateDone();
  rt.advance(100);
  EXPECT_EQ(playPopupLevel(), 2);
}

TEST_F(MapTest, ALevelBeyondTheLastOpensNoArea) {
  useWholeMap();
  // 132 scores are eleven full areas of twelve. Level 133 would fall in the twelfth, which is
  // coming soon, so there is nothing to zoom into and no level to offer.
  writeScores(std::vector<std::int64_t>(132, 900));
  auto& map = openMap(SceneParams().set("Level", 133).set("showPlay", true));
  rt.advance(1000);
  EXPECT_FALSE(map.openArea());
  EXPECT_EQ(playPopupLevel(), 0);
  EXPECT_EQ(map.area(11).state, AreaState::Unlocked);
  EXPECT_EQ(map.area(12).state, AreaState::ComingSoon);
}

TEST_F(MapTest, TappingAnAreaZoomsIntoItAndTheBackButtonZoomsOut) {
  writeScores({900});
  auto& map = openMap();
  // Asked for again after the zoom, since the same node then stands elsewhere on the screen.
  const Point node = nodeOnScreen(1);
  rt.tap(node.x, node.y);
  EXPECT_EQ(map.openArea(), 1);
  // The scroll view is locked as soon as the zoom begins, so a drag cannot pull the open area
  // away. It is unlocked again after the area closes.
  EXPECT_TRUE(map.map().isLocked());
  rt.advance(900);
  const Point zoomed = nodeOnScreen(1);
  EXPECT_NEAR(zoomed.x, 320, 1);
  // The area comes to rest in the middle of the 640 by 1136 screen, 40 units below the centre
  // line.
  EXPECT_NEAR(zoomed.y, 568 + 40, 1);
  EXPECT_FLOAT_EQ(scene().map().xScale, 4);
  EXPECT_EQ(map.levelButtons().size(), 12u);
  EXPECT_TRUE(map.backButton().isVisible);
  tapIn("topLayer", "back_btn");
  rt.advance(900);
  EXPECT_FALSE(map.openArea());
  EXPECT_FALSE(map.map().isLocked());
  // The level buttons exist while an area is open and are removed when it closes.
  EXPECT_EQ(map.levelButtons().size(), 0u);
  EXPECT_EQ(map.map().xScale, 1);
  EXPECT_EQ(map.map().y, 0);
}

TEST_F(MapTest, ClosingAHighAreaScrollsToAtMost4000) {
  useWholeMap();
  writeScores(std::vector<std::int64_t>(125, 900));
  auto& map = openMap(SceneParams().set("Level", 126));
  // Level 126 belongs to area 11, which holds 121 to 132: (126 - 1) / 12 + 1 = 11.
  ASSERT_EQ(map.openArea(), 11);
  map.closeArea();
  rt.advance(900);
  EXPECT_EQ(map.map().y, 4000);
}

TEST_F(MapTest, ADragThatStartsOnAnAreaScrollsTheMapInstead) {
  // Opens area 2, so that a tap on its node would zoom in. Without that, the first check below
  // would prove nothing.
  writeScores(std::vector<std::int64_t>(13, 900));
  auto& map = openMap();
  const float before = map.map().y;
  const Point node = nodeOnScreen(2);
  // The finger is 3, then 8, then 40 units from its start. The second step passes the limit of
  // five, and from there the touch belongs to the scroll view and not to the area.
  rt.drag({{node.x, node.y}, {node.x, node.y + 3}, {node.x, node.y + 8}, {node.x, node.y + 40}});
  EXPECT_FALSE(map.openArea());
  // Asks for 30 of the 40 units, since the first few may be used up before the scroll view takes
  // over the touch.
  EXPECT_GT(map.map().y, before + 30);
  // A wobble under five units still opens it.
  const Point again = nodeOnScreen(2);
  // The node is looked up again because the map has moved. The finger ends 3 across and 4 down,
  // each under five, while the straight distance is exactly 5.
  rt.drag({{again.x, again.y}, {again.x + 3, again.y + 4}});
  EXPECT_EQ(map.openArea(), 2);
}

TEST_F(MapTest, ClosedAreasAnswerWithTheirMessages) {
  auto& map = openMap();
  // With an empty table area 2 is locked and the last area is coming soon. Either call shows its
  // message and leaves no area open.
  map.openAreaNow(2, true);
  EXPECT_NE(rt.find("AreaLockedPopup"), nullptr);
  map.openAreaNow(kMapAreaCount, true);
  EXPECT_NE(rt.find("ComingSoonPopup"), nullptr);
  EXPECT_FALSE(map.openArea());
}

TEST_F(MapTest, ALevelButtonOpensItsPlayPopupWithItsStarsAndHidesTheTopButtons) {
  // The second threshold earns two stars, so the popup must show the second star as full and not
  // the third.
  writeScores({catalogue.level(1)->Stars[1]});
  // No play popup is asked for here, so the area opens by itself and the tap below is what brings
  // the popup.
  auto& map = openMap(SceneParams().set("Level", 1));
  rt.advance(600);
  tapIn("levelGrid", "level_1");
  EXPECT_EQ(playPopupLevel(), 1);
  Group* popup = popupNamed("PlayGamePopup");
  EXPECT_NE(popup->findByName("star_full_2"), nullptr);
  EXPECT_EQ(popup->findByName("star_full_3"), nullptr);
  EXPECT_FALSE(map.settingsShown());
  EXPECT_FALSE(map.backButton().isVisible);
  tapIn("levelGrid", "level_5");  // closed, and covered by the popup anyway
  rt.advance(1100);
  tapIn("PlayGamePopup", "close");
  rt.advance(1000);
  EXPECT_EQ(playPopupLevel(), 0);
  EXPECT_TRUE(map.settingsShown());
  EXPECT_TRUE(map.backButton().isVisible);
}

// The map holds the game's sheet alone, with its play popup open too: the level's sheets decode
// once the map has gone, so that the two scenes' pictures are not held at once.
TEST_F(MapTest, TheMapHoldsTheGamesSheetAloneWithItsPlayPopupOpen) {
  openMap(SceneParams().set("Level", 1));
  // Checked before, during and after the popup, since a sheet could be taken when it opens or be
  // kept after it closes.
  EXPECT_EQ(rt.display().sheetsInUse(), menuSheets());
  rt.advance(600);
  tapIn("levelGrid", "level_1");
  ASSERT_EQ(playPopupLevel(), 1);
  EXPECT_EQ(rt.display().sheetsInUse(), menuSheets());
  rt.advance(1100);
  tapIn("PlayGamePopup", "close");
  rt.advance(1000);
  EXPECT_EQ(rt.display().sheetsInUse(), menuSheets());
}

TEST_F(MapTest, EscClosesTheTopPopupThenTheAreaThenAsksToQuit) {
  writeScores({900});
  auto& map = openMap(SceneParams().set("Level", 2).set("showPlay", true));
  // Long enough for the half-second delay and for the popup to finish opening.
  rt.advance(1600);
  ASSERT_EQ(playPopupLevel(), 2);
  // One request is used up by one layer: the first closes the popup and leaves the area open, the
  // second closes the area, and with nothing left to close the third asks to quit.
  EXPECT_TRUE(rt.sendRequest(AppRequest::Back));
  rt.advance(1000);
  EXPECT_EQ(playPopupLevel(), 0);
  EXPECT_EQ(map.openArea(), 1);
  EXPECT_TRUE(rt.sendRequest(AppRequest::Back));
  rt.advance(900);
  EXPECT_FALSE(map.openArea());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(rt.sendRequest(AppRequest::Back));
  EXPECT_EQ(events, (std::vector<std::string>{"ask to quit"}));
  // The result tells whether the map dealt with the request. A false here leaves the closing to go
  // ahead without a question.
  EXPECT_FALSE(rt.sendRequest(AppRequest::Close)) << "closing the window quits at once";
}

TEST_F(MapTest, TheWheelAndKeysScrollTheMapButNotAnOpenArea) {
  writeScores(std::vector<std::int64_t>(13, 900));
  auto& map = openMap();
  // Thirteen scores put the map at area 2, above the bottom, which leaves room to scroll both
  // ways.
  const float start = map.map().y;
  rt.sendRequest(AppRequest::ScrollUp);
  EXPECT_EQ(map.map().y, start + LevelSelectScene::kWheelStep);
  // Two pages down are more than the way back, so the map must stop at 0.
  rt.sendRequest(AppRequest::PageDown);
  rt.sendRequest(AppRequest::PageDown);
  EXPECT_EQ(map.map().y, 0);
  map.openAreaNow(1, false);
  const float zoomed = map.map().y;
  // An open area locks the scroll view, and the keys must respect that as a drag does.
  rt.sendRequest(AppRequest::PageUp);
  EXPECT_EQ(map.map().y, zoomed);
}

TEST_F(MapTest, OnlyTheBackgroundsOnScreenAreShown) {
  writeScores(std::vector<std::int64_t>(13, 900));
  auto& map = openMap();
  // Reads back which backgrounds are visible, in ascending order. The results follow a scroll at
  // once, with no frame advanced.
  const auto shown = [&] {
    std::vector<int> out;
    for (int i = 1; i <= kMapBackgrounds; ++i)
      if (map.background(i).isVisible) out.push_back(i);
    return out;
  };
  EXPECT_EQ(shown(), (std::vector<int>{1, 2}));  // area 2 centred: the first two pictures
  // Much further than the map reaches, so it stops at the top, where the last two pictures are on
  // screen.
  map.map().scrollBy(5000);
  EXPECT_EQ(shown(), (std::vector<int>{5, 6}));
  map.map().scrollBy(-5000);
  EXPECT_EQ(shown(), (std::vector<int>{1, 2}));
}

// The pictures just beyond the screen's edge are asked for ahead, so that none waits to be decoded
// as it scrolls in; what is shown, or far off, is not; the list goes with the map.
TEST_F(MapTest, TheMapAsksAheadForThePicturesNextToWhatItShows) {
  writeScores(std::vector<std::int64_t>(13, 900));
  auto& map = openMap();
  const float h = rt.display().contentHeight();
  // Picks out the backgrounds from the display's list by their path and keeps the list's order.
  // The comparisons below therefore check which picture is to be decoded first, not just which are
  // listed.
  const auto backgroundsSoon = [&] {
    std::vector<int> out;
    for (const ImageSource& picture : rt.display().soonShown()) {
      for (int i = 1; i <= kMapBackgrounds; ++i)
        if (picture.path == map.background(i).source().path) out.push_back(i);
    }
    return out;
  };
  // Counts the listed pictures whose name contains the area's title and an underscore. The two
  // expected are the emblem and the sign.
  const auto areaPicturesSoon = [&](int a) {
    int count = 0;
    for (const ImageSource& picture : rt.display().soonShown()) {
      count += picture.name.find(std::string(kMapAreas[std::size_t(a - 1)].title) + "_") != std::string::npos;
    }
    return count;
  };
  // The third picture's lower edge 100 units above the screen, the second's 100 below the top.
  map.map().y = 2 * kMapBackgroundHeight - 100 - h;
  // The position was set directly and not by a scroll, so what is shown and what is asked for must
  // be worked out anew.
  map.cullOffscreen();
  ASSERT_TRUE(map.background(2).isVisible);
  ASSERT_FALSE(map.background(3).isVisible);
  // Those on screen first (a map built behind the last scene has them decoded before it shows).
  EXPECT_EQ(backgroundsSoon(), (std::vector<int>{1, 2, 3}));
  // The areas on screen and just off it bring their emblem and sign.
  int areasAhead = 0;
  for (int a = 1; a <= kMapAreaCount; ++a) {
    const int soon = areaPicturesSoon(a);
    if (map.area(a).node->isVisible) {
      EXPECT_EQ(soon, 2) << a;
    }
    // An area off the screen may be missing from the list, but if it is there, both of its
    // pictures must be and it must really lie above or below the screen.
    if (soon > 0 && !map.area(a).node->isVisible) {
      EXPECT_EQ(soon, 2) << a;
      const float y = HeadlessRuntime::positionOf(*map.area(a).node).y;
      EXPECT_TRUE(y < 0 || y > h) << a << " lies off screen, not at " << y;
      ++areasAhead;
    }
  }
  // The checks in the loop apply to listed areas off screen and would pass unseen if there were
  // none, so at least one is required.
  EXPECT_GT(areasAhead, 0);
  // Half a screen further down: the first picture, 357 units below the screen, is nearer than the
  // fourth, 555 above it (a screen of 1136).
  map.map().y += 0.5f * h + 1;
  map.cullOffscreen();
  // The move is 569 units, which takes the third picture's lower edge from 100 above the screen's
  // top to 469 below it. Pictures 2 and 3 are now shown and lead the list, followed by 1 and 4 by
  // distance.
  EXPECT_EQ(backgroundsSoon(), (std::vector<int>{2, 3, 1, 4}));
  // At the top: the last pictures, on screen, and only the neighbour below them.
  map.map().scrollBy(100000);
  ASSERT_TRUE(map.background(6).isVisible);
  const std::vector<int> top = backgroundsSoon();
  // Counts the visible pictures at the head of the list, so that what follows them can be told
  // apart as the part asked for ahead.
  std::size_t shown = 0;
  while (shown < top.size() && map.background(top[shown]).isVisible) ++shown;
  ASSERT_EQ(top.size(), shown + 1) << "one picture ahead, after those shown";
  // The shown pictures are listed from the lowest up, so the neighbour below is one less than the
  // first: a list of 5, 6, 4 has two shown and ends in 5 - 1 = 4.
  EXPECT_EQ(top.back(), top[0] - 1);
  rt.scenes().registerScene("Elsewhere", [](const SceneParams&) { return std::make_shared<Scene>(); });
  ASSERT_TRUE(rt.scenes().gotoScene("Elsewhere"));
  rt.advanceFrames(10);
  // The display outlives the scene, so the map must clear its list on leaving, or pictures nobody
  // will show would still be asked for.
  EXPECT_TRUE(rt.display().soonShown().empty());
}

TEST_F(MapTest, ALoginBringingScoresOpensTheirAreasAtOnce) {
  useWholeMap();
  auto& map = openMap();
  EXPECT_EQ(map.mailButton().alpha, 0) << "no mail without Facebook";
  account.loggedIn = true;
  // Forty scores fill three areas and four levels of the next, so areas 2 to 4 open together and
  // area 5 stays locked.
  writeScores(std::vector<std::int64_t>(40, 900));
  map.loginRefresh();
  for (int a = 2; a <= 4; ++a) {
    EXPECT_EQ(map.area(a).state, AreaState::Unlocked) << a;
    EXPECT_EQ(map.area(a).node->findByName("lock"), nullptr) << a;
    EXPECT_TRUE(map.area(a).starBar->isVisible) << a;
  }
  EXPECT_EQ(map.area(5).state, AreaState::Locked);
  // Longer than the 2.6 s within which a newly won area shows its popup, so none is still to come:
  // areas brought by a login open without the sequence.
  rt.advance(3000);
  EXPECT_EQ(rt.find("NewAreaPopup"), nullptr);
  EXPECT_EQ(map.mailButton().alpha, 1);
  EXPECT_EQ(map.offersButton().alpha, 1);
  // The player's own 40 levels place them in area 4, which holds 37 to 48.
  EXPECT_NE(map.area(4).node->findByName("friendIcons"), nullptr);
}

TEST_F(MapTest, FriendsShowOverTheirAreasWhileLoggedInAndTheirCardHidesOnADrag) {
  account.loggedIn = true;
  friends = {{.fbID = "1", .name = "Ann", .scores = std::vector<std::int64_t>(5, 900)},
             {.fbID = "2", .name = "Bo", .scores = std::vector<std::int64_t>(15, 900)}};
  writeScores(std::vector<std::int64_t>(13, 900));
  auto& map = openMap();
  auto* first = dynamic_cast<FriendProgressIcons*>(map.area(1).node->findByName("friendIcons"));
  auto* second = dynamic_cast<FriendProgressIcons*>(map.area(2).node->findByName("friendIcons"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->people().size(), 1u);
  EXPECT_EQ(second->people().size(), 2u);  // Bo at 15 and the player at 13
  // The higher level comes first, so icon 0 is Bo at 15 and not the player at 13.
  const Point icon = HeadlessRuntime::positionOf(*second->icons()[0]);
  rt.tap(icon.x, icon.y);
  ASSERT_TRUE(map.friendCard().person());
  EXPECT_EQ(map.friendCard().person()->name, "Bo");
  // A drag on the map itself, away from the icon. The card's person is cleared without waiting for
  // the slide.
  rt.drag({{300, 700}, {300, 720}, {300, 760}});
  EXPECT_FALSE(map.friendCard().person());
}

TEST_F(MapTest, TheMailBadgeComesForANewGiftAndGoesWhenTheMailOpens) {
  account.loggedIn = true;
  auto& map = openMap();
  EXPECT_EQ(map.mailButton().findByName("exclamation"), nullptr);
  mailWaiting = true;
  // The gift arrives after the map was built, so the badge depends on a check that repeats about
  // once a second.
  rt.advance(1100);
  ASSERT_NE(map.mailButton().findByName("exclamation"), nullptr);
  const float rest = 48;
  rt.advance(500);
  EXPECT_NE(map.mailButton().y, rest) << "it bobs";
  tapIn("topLayer", "envelope");
  EXPECT_EQ(map.mailButton().findByName("exclamation"), nullptr);
  // Opening the mail has to end the bobbing and also put the button back, or it would stay
  // wherever the movement had left it.
  EXPECT_EQ(map.mailButton().y, rest);
  EXPECT_EQ(events, (std::vector<std::string>{"mail seen"}));
}

TEST_F(MapTest, WithReducedMotionTheMailBadgeShowsAndTheBoxStandsStill) {
  // Set before the map is opened, so that it is built with the option already on.
  ui.view = [] { return ViewOptions{.reducedMotion = true}; };
  account.loggedIn = true;
  auto& map = openMap();
  mailWaiting = true;
  rt.advance(1100);
  ASSERT_NE(map.mailButton().findByName("exclamation"), nullptr);
  // Looks twenty times over two seconds, because a bobbing button could be at its resting height
  // at any one moment.
  for (int i = 0; i < 20; ++i) {
    rt.advance(100);
    ASSERT_EQ(map.mailButton().y, 48) << i;
  }
}

TEST_F(MapTest, LeavingTheMapReleasesEveryTimerTweenAndListener) {
  // Taken before the map exists, since the runtime may have timers and listeners of its own. After
  // leaving, each count must be back at this number, not at zero.
  const int timers = rt.timers().activeCount(), tweens = rt.tweens().activeCount(),
            frames = rt.frameListenerCount(), requests = rt.requestListenerCount(),
            runtimeTouches = rt.touches().runtimeListenerCount();
  account.loggedIn = true;
  friends = {{.fbID = "1", .name = "Ann", .scores = std::vector<std::int64_t>(5, 900)}};
  writeScores(std::vector<std::int64_t>(12, 900));  // the new-area sequence under way
  auto& map = openMap(SceneParams().set("Level", 1));
  map.openAreaNow(1, false);
  rt.advance(300);
  rt.drag({{300, 700}, {300, 760}});  // coasting
  // Makes sure there is something to release. Without these two checks the test would also pass on
  // a map that had started nothing.
  EXPECT_GT(rt.tweens().activeCount(), tweens);
  EXPECT_GT(rt.timers().activeCount(), timers);
  rt.scenes().registerScene("Elsewhere", [](const SceneParams&) { return std::make_shared<Scene>(); });
  ASSERT_TRUE(rt.scenes().gotoScene("Elsewhere"));
  // Lets the scene change finish, so the counts are taken after the map has gone.
  rt.advanceFrames(10);
  EXPECT_EQ(rt.timers().activeCount(), timers);
  EXPECT_EQ(rt.tweens().activeCount(), tweens);
  EXPECT_EQ(rt.frameListenerCount(), frames);
  EXPECT_EQ(rt.requestListenerCount(), requests);
  EXPECT_EQ(rt.touches().runtimeListenerCount(), runtimeTouches);
}

TEST_F(MapTest, ThePlayPopupsCleanUpStopsTheMapBeforeTheLevel) {
  writeScores({900});
  openMap(SceneParams().set("Level", 2).set("showPlay", true));
  rt.advance(1500);
  ASSERT_EQ(playPopupLevel(), 2);
  // Counted with the popup open, right before the tap, so the difference comes from the play
  // button alone.
  const int listeners = rt.frameListenerCount();
  const int badgeTimer = 1;
  const int timers = rt.timers().activeCount();
  tapIn("PlayGamePopup", "play");
  EXPECT_EQ(events, (std::vector<std::string>{"play 2"}));
  // The life and gem bars stopped refreshing, and the badge check is gone.
  EXPECT_EQ(rt.frameListenerCount(), listeners - 2);
  // An upper limit and not an equality: the badge check must have stopped, but other timers may
  // end with it.
  EXPECT_LE(rt.timers().activeCount(), timers - badgeTimer);
  EXPECT_EQ(rt.find("LifeBar"), nullptr);
  EXPECT_EQ(player.lives(), 5) << "opening a level spends nothing";
}

}  // namespace
}  // namespace hv::test
