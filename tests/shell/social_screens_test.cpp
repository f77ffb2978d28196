// The social screens on a recording account: the friends' ranking strip, the mailbox's rows and
// what its buttons do, the gift request, and the welcome popup's pages and its 30 s guard.
#include "online/account.h"
#include "platform/services/activity_indicator.h"
#include "platform/services/alerts.h"
#include "player/score_table.h"
#include "shell/cv_scroll_view.h"
#include "shell/facebook_ranking_panel.h"
#include "shell/login_popup.h"
#include "shell/request_gift_popup.h"
#include "shell/shell_fixture.h"
#include "shell/social_popup.h"

namespace hv {
namespace {

// The second at which the fixture's clock starts; the gifts below expire a little before or after
// it.
constexpr std::int64_t kNow = 1'700'000'000;

struct NotedAlerts final : Alerts {
  std::vector<Alert> shown;
  void show(Alert alert) override { shown.push_back(std::move(alert)); }
};

// Builds a friend who has played up to the given level: earlier levels score 100 and the last
// takes the given score, so level 2 with 800 gives {100, 800}. The level must be at least 1,
// because back() needs an element.
AppFriend scored(std::string id, std::string name, int level, std::int64_t score) {
  std::vector<std::int64_t> scores(std::size_t(level), 100);
  scores.back() = score;
  // Initializers run in the order written, so fbID reads the length of name before the next one
  // moves it away. Names of equal length share an fbID: "Bea" and "Cal" both give "13".
  return {.userID = std::move(id),
          .fbID = "1" + std::to_string(name.size()),
          .name = std::move(name),
          .scores = scores};
}

class SocialScreensTest : public test::ShellTest {
 protected:
  SocialScreensTest() {
    account.loggedIn = true;
    // The ranking test looks for this id to find the player's own entry among the friends.
    account.user = "me";
    account.fbUser = "100";
    account.firstName = "Ann";
  }
  SocialContext social() {
    return {.ui = ui,
            .account = account,
            .files = &files,
            .particles = &particles,
            .alerts = &alerts,
            .indicator = &indicator,
            .logEvent = [this](std::string_view event, const nlohmann::json& fields) {
              // dump() without an indent writes compact JSON, so an entry reads like Facebook
              // {"name":"Sent Gift"}, and the tests compare the whole string.
              events.push_back(std::string(event) + " " + fields.dump());
            }};
  }
  // Flattens each row to its kind and wording, so one comparison checks which rows there are,
  // their order and their text. Each row needs a child named "text", since the search result is
  // used unchecked.
  std::vector<std::string> rowTexts(const FriendListPopup& popup) {
    std::vector<std::string> texts;
    for (const auto& row : popup.rows())
      texts.push_back(row.kind + ":" + static_cast<Text*>(row.group->findByName("text"))->text());
    return texts;
  }
  // Taps an object already in hand, for rows and buttons that a search by name could not tell
  // apart. The bounds are read at the moment of the tap, so anything sliding should have come to
  // rest first.
  void tapObject(DisplayObject& object) {
    const Bounds b = object.contentBounds();
    rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  RecordingAccount account;
  NotedAlerts alerts;
  RecordingActivityIndicator indicator;
};

TEST_F(SocialScreensTest, TheRankingPutsTheBestFirstAndTiesInListOrder) {
  ScoreTable({100, 0}).save(files);  // level 2 played, no score: the player is not ranked
  // Bea and Dot tie at 500 with Cal above them, so the expected order shows both the sorting by
  // score and that equal scores keep the order of this list.
  account.friends = {scored("f1", "Bea", 2, 500), scored("f2", "Cal", 2, 800), scored("f3", "Dot", 2, 500)};
  auto panel = FacebookRankingPanel::create(social(), 2);
  std::vector<std::pair<std::string, std::int64_t>> ranked;
  for (const auto& e : panel->entries()) ranked.emplace_back(e.userID, e.score);
  EXPECT_EQ(ranked,
            (std::vector<std::pair<std::string, std::int64_t>>{{"f2", 800}, {"f1", 500}, {"f3", 500}}));
  EXPECT_EQ(panel->invitationSlots(), 2);
  int slots = 0, entries = 0;
  for (const auto& child : panel->strip().children()) {
    // The comparison adds 1 or 0, so the objects really in the strip are counted and held against
    // the panel's own figures.
    slots += child->name == "invite";
    entries += child->name == "entry";
  }
  EXPECT_EQ(entries, 3);
  EXPECT_EQ(slots, 2);
}

TEST_F(SocialScreensTest, ThePlayerWithAScoreIsRankedAndTwelveFriendsMakeTenEntriesAndOneSlot) {
  ScoreTable({100, 650}).save(files);
  // The friends score 100 to 1200 on level 2. With the player's 650 there are thirteen candidates
  // for ten entries: 1200 down to 700 fill the first six, 650 comes seventh at index 6, then 600,
  // 500 and 400; the three lowest drop out.
  for (int i = 0; i < 12; ++i)
    account.friends.push_back(scored("f" + std::to_string(i), "F" + std::to_string(i), 2, 100 * (i + 1)));
  auto panel = FacebookRankingPanel::create(social(), 2);
  ASSERT_EQ(panel->entries().size(), 10u);
  EXPECT_EQ(panel->entries()[0].score, 1200);
  // The player's 650 sits between 700 and 600.
  EXPECT_EQ(panel->entries()[6].userID, "me");
  EXPECT_EQ(panel->entries()[6].score, 650);
  EXPECT_EQ(panel->invitationSlots(), 1);

  // The slot invites friends.
  root->insert(panel);
  // Puts the panel where the drag below, along y 1000, will meet it.
  panel->x = 320;
  panel->y = 1000;
  rt.advance(20);
  DisplayObject* slot = nullptr;
  for (const auto& child : panel->strip().children())
    if (child->name == "invite") slot = child.get();
  ASSERT_NE(slot, nullptr);
  // Dragged to the left as far as it goes, the slot comes into view.
  rt.drag({{600, 1000}, {500, 1000}, {400, 1000}, {300, 1000}, {100, 1000}});
  // The finger covers only 500 of the 900, so this second lets the strip run on to its end and
  // settle before its position is read.
  rt.advance(1000);
  // Eleven places from 100, 150 apart: the scroll width ends 50 short of the twelfth, at 1700;
  // the 800-wide strip goes back by 900.
  EXPECT_NEAR(panel->strip().x, 800 - 1700, 0.5);
  EXPECT_EQ(panel->strip().y, 0);
  tapObject(*slot);
  EXPECT_EQ(account.invitations, 1);
  EXPECT_EQ(sounds.back(), "btn_press");
}

TEST_F(SocialScreensTest, TheMailboxShowsFriendsGiftsAndWhoMayBeGivenTo) {
  account.friends = {{.userID = "a", .fbID = "11", .name = "Bea"},
                     {.userID = "b", .fbID = "12", .name = "Cal"},
                     {.userID = "c", .fbID = "13", .name = "Dot"}};
  // These four gifts give two gift rows. The collection checked further down shows that the first
  // row is g1, from b.
  account.received = {
      {.status = "sent", .from = "stranger", .id = "g0", .expirationTime = kNow + 100, .seed = 70},
      {.status = "sent", .from = "b", .id = "g1", .expirationTime = kNow + 100, .seed = 20},
      {.status = "received", .from = "a", .id = "g2", .expirationTime = kNow + 100, .seed = 5},
      {.status = "sent", .from = "c", .id = "g3", .expirationTime = kNow - 100, .seed = 100},
  };
  account.sent = {
      {.status = "sent", .to = "a", .id = "s1", .expirationTime = kNow - 1},       // expired: give again
      {.status = "request", .to = "b", .id = "s2", .expirationTime = kNow + 500},  // asked: give
      {.status = "sent", .to = "c", .id = "s3", .expirationTime = kNow + 500},     // given: not again
  };
  auto mail = SocialPopup::create(social(), *root, [this] { events.push_back("closed"); }, {.now = kNow});
  EXPECT_EQ(rowTexts(*mail), (std::vector<std::string>{"gift:Sent you\na Bomb.", "gift:Sent you\na Life.",
                                                       "send:Would you like to send Bea a gift?",
                                                       "send:Would you like to send Cal a gift?"}));
  EXPECT_NE(mail->rows()[0].group->findByName("sparkle"), nullptr);

  // "Collect!": the account collects, the row goes; the account's yes brings the sound.
  rt.advance(1500);
  tapObject(*mail->rows()[0].button);
  // An assertion rather than an expectation, because the entry is indexed next and would not exist
  // if the tap had missed.
  ASSERT_EQ(account.collections.size(), 1u);
  EXPECT_EQ(account.collections[0].first, "g1");
  ASSERT_EQ(mail->rows().size(), 3u);
  // While the remaining rows close the gap their buttons are off, so a second tap cannot hit a row
  // that is still moving. They are on again once the rows have arrived.
  for (const auto& row : mail->rows()) EXPECT_FALSE(row.button->isEnabled());
  // Read before time advances, so the later check measures the whole slide, which is one row
  // spacing upwards.
  const float before = mail->rows()[0].group->y;
  rt.advance(450);
  EXPECT_FLOAT_EQ(mail->rows()[0].group->y, before - FriendListPopup::kRowSpacing);
  for (const auto& row : mail->rows()) EXPECT_TRUE(row.button->isEnabled());
  // The sound must wait for the account's answer. The empty() test comes first because back()
  // needs an element.
  EXPECT_TRUE(sounds.empty() || sounds.back() != "gift");
  // The recording account keeps the callback, and the test calls it in place of an answer from the
  // server.
  account.collections[0].second();
  EXPECT_EQ(sounds.back(), "gift");
  EXPECT_EQ(events.back(), R"(Facebook {"name":"Received Gift"})");

  // "Send!" gives and logs.
  tapObject(*mail->rows()[1].button);
  EXPECT_EQ(account.giftsGiven, (std::vector<std::string>{"a"}));
  EXPECT_EQ(events.back(), R"(Facebook {"name":"Sent Gift"})");

  // Closing runs the callback at once.
  rt.advance(450);
  tapObject(mail->closeButton());
  EXPECT_EQ(events.back(), "closed");
}

TEST_F(SocialScreensTest, TheRequestOffersFriendsNotAskedAndAsks) {
  account.friends = {{.userID = "a", .fbID = "11", .name = "Bea"},
                     {.userID = "b", .fbID = "12", .name = "Cal"}};
  // The open request with b takes Cal off the list, so only Bea is offered.
  account.received = {{.status = "request", .from = "b", .id = "r1", .expirationTime = kNow + 10}};
  auto popup = RequestGiftPopup::create(social(), *root, kNow);
  EXPECT_EQ(rowTexts(*popup), (std::vector<std::string>{"ask:Would you like to ask Bea for a gift?"}));
  rt.advance(1500);
  tapObject(*popup->rows()[0].button);
  EXPECT_EQ(account.requestsAsked, (std::vector<std::string>{"a"}));
  EXPECT_EQ(events.back(), R"(Facebook {"name":"Requested Gift"})");
  // No time has passed since the tap, so the row must leave the list in the tap itself.
  EXPECT_TRUE(popup->rows().empty());
  tapObject(popup->closeButton());
  rt.advance(20);
  EXPECT_EQ(rt.find("RequestGiftPopup"), nullptr);
}

TEST_F(SocialScreensTest, TheWelcomePagesLeadToConnectAndASilentLoginGivesTheAlertAfterThirtySeconds) {
  int completed = 0;
  auto popup = LoginPopup::create(social(), *root, [&] { ++completed; });
  rt.advance(1200);
  EXPECT_EQ(popup->message().text(), "Welcome to\nHarvora!");
  EXPECT_FALSE(popup->connectButton().isVisible);
  tapObject(popup->nextButton());
  EXPECT_EQ(popup->page(), 2);
  tapObject(popup->nextButton());
  EXPECT_EQ(popup->page(), 3);
  EXPECT_FALSE(popup->nextButton().isVisible);
  ASSERT_TRUE(popup->connectButton().isVisible);
  EXPECT_TRUE(popup->noThanksButton().isVisible);

  tapObject(popup->connectButton());
  ASSERT_EQ(account.facebookLogins.size(), 1u);
  EXPECT_FALSE(popup->connectButton().isVisible);
  EXPECT_TRUE(indicator.isShowing());
  EXPECT_EQ(events.back(), R"(LoginPopup {"Button":"Connect"})");
  // The two steps stop 100 ms short of the limit and 100 ms past it, so the alert is pinned to the
  // timeout and not to the tap.
  rt.advance(LoginPopup::kConnectTimeoutMs - 100);
  EXPECT_TRUE(alerts.shown.empty());
  rt.advance(200);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].title, "We're Sorry");
  EXPECT_EQ(alerts.shown[0].message, "We seem to be having an issue connecting you to Facebook.");
  EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"Okay"}));
  EXPECT_FALSE(indicator.isShowing());
  // The connect button comes back after the timeout, so the player can try again, and the popup
  // has not completed.
  EXPECT_TRUE(popup->connectButton().isVisible);
  EXPECT_EQ(completed, 0);

  // The login answers late: it still counts, once.
  account.facebookLogins[0].success();
  EXPECT_EQ(completed, 1);
  // A failure after the success must add nothing: the one alert is still that of the timeout.
  account.facebookLogins[0].failure();
  EXPECT_EQ(alerts.shown.size(), 1u);
}

TEST_F(SocialScreensTest, NoThanksShrinksTheWelcomeAwayAndGoesOn) {
  int completed = 0;
  auto popup = LoginPopup::create(social(), *root, [&] { ++completed; });
  rt.advance(1200);
  tapObject(popup->nextButton());
  tapObject(popup->nextButton());
  tapObject(popup->noThanksButton());
  // The event is "Login Popup" with a space here but "LoginPopup" for the connect button. The
  // tests fix both spellings, so neither can be changed alone.
  EXPECT_EQ(events.back(), R"(Login Popup {"Button":"No Thanks"})");
  // The decline is logged on the tap, but completion waits until the shrinking ends, kDeclineMs
  // later.
  EXPECT_EQ(completed, 0);
  rt.advance(LoginPopup::kDeclineMs + 50);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(rt.find("LoginPopup"), nullptr);
}

}  // namespace
}  // namespace hv
