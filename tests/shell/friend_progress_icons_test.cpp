// The friends' progress over the map's areas: who shows over which area and in what order and
// colour, the strip for four or more, and the friend card's timing.
#include <gtest/gtest.h>

#include "shell/cv_scroll_view.h"
#include "shell/friend_progress_icons.h"
#include "shell_fixture.h"

namespace hv::test {
namespace {

// The level is carried by the length of the scores alone: level 15 gives fifteen entries of 500
// and the fbID "1015". Two friends made with the same level share an fbID and differ in name and
// userID.
MapFriend friendAt(const std::string& name, int level) {
  return {.userID = "u" + name,
          .fbID = "10" + std::to_string(level),
          .name = name,
          .scores = std::vector<std::int64_t>(std::size_t(level), 500)};
}

// Joins name and level as "Bo:20", so that one comparison of lists checks who is present, their
// levels and their order together.
std::vector<std::string> names(const std::vector<ProgressPerson>& people) {
  std::vector<std::string> out;
  for (const auto& p : people) out.push_back(p.name + ":" + std::to_string(p.level));
  return out;
}

class FriendIconsTest : public ShellTest {
 protected:
  // The null here stands where a pictures service would go, so these tests run on placeholder
  // pictures.
  FriendIconsContext icons{ui, nullptr};
  ProgressPerson me{.fbID = "999", .name = "Me", .level = 18};
  std::vector<std::pair<std::string, std::string>> touched;
  // Keeps what a touch reported, in order, so a test can compare the person and the colour as one
  // pair.
  FriendProgressIcons::TouchAction onTouch = [this](const ProgressPerson& p, const std::string& colour) {
    touched.emplace_back(p.name, colour);
  };
};

TEST_F(FriendIconsTest, TheHighestLevelFirstWithEqualLevelsInListOrderAndColoursInTurn) {
  // Bo and Cy tie at 20 and must keep this list order, so the sort has to be stable. The player,
  // at 18, is merged in between them and Ann.
  const std::vector<MapFriend> friends{friendAt("Ann", 15), friendAt("Bo", 20), friendAt("Cy", 20),
                                       friendAt("Di", 13)};
  auto set = FriendProgressIcons::create(icons, root.get(), friends, me, 13, 24, {300, 500}, onTouch);
  EXPECT_EQ(names(set->people()), (std::vector<std::string>{"Bo:20", "Cy:20", "Me:18", "Ann:15", "Di:13"}));
  // Four colours are dealt by place in the sorted row, not by person, so the fifth icon starts
  // again at green.
  EXPECT_EQ(set->colours(), (std::vector<std::string>{"green", "purple", "blue", "red", "green"}));
  ASSERT_NE(set->strip(), nullptr) << "five icons scroll in a strip";
  // Inside the strip the icons stand 70 apart from 38: 70 * 1 - 32 = 38, then 108, 178, 248 and
  // 318.
  for (std::size_t i = 0; i < set->icons().size(); ++i)
    EXPECT_EQ(set->icons()[i]->x, 70.f * float(i + 1) - 32);
}

TEST_F(FriendIconsTest, EachPersonShowsOverTheAreaOfTheirLevelOnly) {
  // Levels 12 and 13 lie on either side of the border between two areas, so a range that was off
  // by one at either end would put a friend in the wrong list.
  const std::vector<MapFriend> friends{
      friendAt("Last", 12), friendAt("First", 13), {.fbID = "5", .name = "New", .scores = std::nullopt}};
  EXPECT_EQ(names(progressPeople(friends, me, 1, 12)), (std::vector<std::string>{"Last:12"}));
  EXPECT_EQ(names(progressPeople(friends, me, 13, 24)), (std::vector<std::string>{"Me:18", "First:13"}));
  // A friend whose record has no scores counts as level 0, which no area holds.
  EXPECT_EQ(names(progressPeople(friends, {.level = 0}, 0, 0)), (std::vector<std::string>{"New:0", ":0"}));
}

TEST_F(FriendIconsTest, OneToThreeStandSideBySideAndNoneMakeAnEmptySet) {
  // The player at 18 and 0 to 2 friends in the same area.
  const std::vector<std::vector<float>> offsets{{0}, {-45, 45}, {-90, 0, 90}};
  // The row of offsets is picked by the number of friends and has one entry more than that, for
  // the player. The icons are 90 apart and centred on 0: two stand at -45 and 45.
  for (std::size_t friends = 0; friends < offsets.size(); ++friends) {
    std::vector<MapFriend> list;
    for (std::size_t i = 0; i < friends; ++i) list.push_back(friendAt("F" + std::to_string(i), 20));
    auto set = FriendProgressIcons::create(icons, root.get(), list, me, 13, 24, {0, 0}, onTouch);
    ASSERT_EQ(set->icons().size(), offsets[friends].size());
    for (std::size_t i = 0; i < offsets[friends].size(); ++i)
      EXPECT_EQ(set->icons()[i]->x, offsets[friends][i]);
    EXPECT_EQ(set->strip(), nullptr);
  }
  // With no friends and the player at 18, outside levels 1 to 12, nobody is left to show. The set
  // is still created, but has no children.
  auto none = FriendProgressIcons::create(icons, root.get(), {}, me, 1, 12, {0, 0}, onTouch);
  EXPECT_EQ(none->numChildren(), 0);
}

TEST_F(FriendIconsTest, APictureTouchedNamesThePersonAndColour) {
  // The player at 18 sorts before Ann at 15, so icon 0 is the player's and takes the first colour,
  // green.
  auto set =
      FriendProgressIcons::create(icons, root.get(), {friendAt("Ann", 15)}, me, 13, 24, {320, 600}, onTouch);
  rt.advance(100);
  const Point at = HeadlessRuntime::positionOf(*set->icons()[0]);
  rt.tap(at.x, at.y);
  EXPECT_EQ(touched, (std::vector<std::pair<std::string, std::string>>{{"Me", "green"}}));
}

TEST_F(FriendIconsTest, TheCardStaysTwoSecondsAfterTheLastTouchOfTheSamePerson) {
  auto card = FriendCard::create(icons, root.get());
  const ProgressPerson ann{.fbID = "1", .name = "Ann", .level = 15};
  // The screen is 1136 high, so a card with a y below that number has risen into view, and one
  // above it is hidden under the lower edge.
  card->show(ann, "green");
  rt.advance(300);  // slid in
  const float shown = card->card()->y;
  EXPECT_LT(shown, 1136);
  EXPECT_EQ(static_cast<Text*>(card->card()->findByName("level"))->text(), "Level 15");
  rt.advance(1500);
  card->show(ann, "green");  // again, 1.8 s in: another two seconds from now
  rt.advance(1800);
  // This is 3.6 s after the first touch but 1.8 s after the second, so a card still counting from
  // the first would have gone by now.
  ASSERT_TRUE(card->person());
  EXPECT_EQ(card->card()->y, shown);
  // Brings the time since the second touch to 2.2 s, past the two seconds. The person is cleared
  // as the slide starts, while the card itself needs a little longer to leave.
  rt.advance(400);
  EXPECT_FALSE(card->person()) << "the slide out has started";
  rt.advance(300);
  EXPECT_GT(card->card()->y, 1136);
}

TEST_F(FriendIconsTest, AnotherPersonReplacesTheCardAndHideSlidesItOut) {
  auto card = FriendCard::create(icons, root.get());
  card->show({.fbID = "1", .name = "Ann", .level = 15}, "green");
  rt.advance(100);
  // Comes while Ann's card is still sliding in, so the replacement must also cope with a card in
  // mid-movement.
  card->show({.fbID = "2", .name = "Bo", .level = 40}, "red");
  EXPECT_EQ(card->person()->name, "Bo");
  EXPECT_EQ(card->numChildren(), 1) << "the old card went";
  rt.advance(400);
  card->hide(0);
  // No time has passed since the hide, so the person is cleared within the call itself and not at
  // the end of the slide.
  EXPECT_FALSE(card->person());
  rt.advance(300);
  EXPECT_GT(card->card()->y, 1136);
}

// Without the pictures service every picture is the placeholder, square in its file: it covers the
// circle and is cut round, so no corner shows outside the ring.
TEST_F(FriendIconsTest, APlaceholderPictureIsTheCirclesSizeAndCutRound) {
  // A radius of 50 makes a circle 100 across, the size expected of the placeholder and its mask
  // below.
  auto group = profilePicture(icons, root.get(), "1001", "purple", 50, 1);
  auto* circle = dynamic_cast<Shape*>(group->findByName("picture"));
  ASSERT_NE(circle, nullptr);
  Image* placeholder = nullptr;
  for (const auto& child : group->children()) {
    // The ring is an image as well, so it is left out by name. What remains is the placeholder.
    if (auto* image = dynamic_cast<Image*>(child.get()); image && image->name != "ring") placeholder = image;
  }
  ASSERT_NE(placeholder, nullptr);
  EXPECT_FLOAT_EQ(placeholder->width() * placeholder->xScale, 100);
  EXPECT_FLOAT_EQ(placeholder->height() * placeholder->yScale, 100);
  ASSERT_NE(placeholder->mask, nullptr);
  EXPECT_FLOAT_EQ(placeholder->maskScaleX * placeholder->mask->width(), 100);
}

}  // namespace
}  // namespace hv::test
