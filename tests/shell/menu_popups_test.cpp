// The menu popups: the settings switches are saved at once and act on the music and the
// notifications; settings and about give way to each other; the new-area popup's confetti and
// brag; the basic popup's message and "Okay!".
#include <gtest/gtest.h>

#include "platform/audio_silent.h"
#include "player/background_music.h"
#include "shell/about_popup.h"
#include "shell/basic_popup.h"
#include "shell/new_area_popup.h"
#include "shell/settings_popup.h"
#include "shell_fixture.h"

namespace hv::test {
namespace {

// Drives the menu popups the way a player would and checks what comes of it. A test makes a popup
// in the fixture's root, advances the runtime past the opening, taps objects by name, and then
// reads the popup, the saved settings or the calls its hooks recorded. The context carries the
// hooks, so a test that needs one fills it in before the popup is made. Where removal matters, the
// test gives up its own shared pointer and watches a weak one, which expires once nothing else
// owns the popup.
class SettingsPopupTest : public ShellTest {
 protected:
  // Takes the context by value, so hooks must be set before the call; a later change to the
  // caller's copy does not reach the popup. The 1100 ms let the opening finish before a test taps.
  std::shared_ptr<SettingsPopup> openSettings(MenuPopupContext with) {
    auto popup = SettingsPopup::create(with, *root);
    rt.advance(1100);
    return popup;
  }
  // A missing file gives a null value, so looking up a setting in it yields null and fails the
  // comparison instead of throwing.
  nlohmann::json saved() { return files.load("settings_data.json").value_or(nlohmann::json()); }
};

TEST_F(SettingsPopupTest, ASwitchSavedOffShowsOffAndTwoTapsStoreTrueThenFalse) {
  for (const auto& row : SettingsPopup::kRows) {
    const std::string setting = row.setting;
    SCOPED_TRACE(setting);
    nlohmann::json file = {{"sounds", true}, {"music", true}, {"notifications", true}, {"hints", true}};
    // Only the row under test starts off, so a switch that showed another row's setting would read
    // as on and fail.
    file[setting] = false;
    ASSERT_TRUE(files.save("settings_data.json", file));
    // The settings are read again from the file just written; without this the popup would show
    // the values of the previous round.
    settings.init();
    auto popup = openSettings(context());
    EXPECT_FALSE(popup->switchShowsOn(setting));
    tapOn(setting + "_switch");
    EXPECT_TRUE(popup->switchShowsOn(setting));
    EXPECT_EQ(saved()[setting], true);
    tapOn(setting + "_switch");
    EXPECT_FALSE(popup->switchShowsOn(setting));
    EXPECT_EQ(saved()[setting], false);
    // The root outlives the loop, so each popup is taken out before the next one adds switches
    // with the same names.
    popup->removeSelf();
  }
}

TEST_F(SettingsPopupTest, TappingASwitchPlaysTheButtonPress) {
  auto popup = openSettings(context());
  // Drops whatever was recorded while the popup opened, so the count of 2 belongs to the tap
  // alone.
  sounds.clear();
  tapOn("hints_switch");
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "btn_press"), 2)
      << "one as the finger lights the switch, one as it turns over";
  EXPECT_FALSE(settings.hints);
}

TEST_F(SettingsPopupTest, TheMusicSwitchMutesAndUnmutesTheMusicAtOnce) {
  SilentAudio audio({});
  MusicManager music(audio, rt.timers());
  auto with = context();
  // The popup gets a plain pointer and does not own the music, so the test keeps both the manager
  // and the audio under it as locals.
  with.backgroundMusic = &music;
  auto popup = openSettings(with);
  tapOn("music_switch");
  EXPECT_TRUE(music.isMuted());
  tapOn("music_switch");
  EXPECT_FALSE(music.isMuted());
}

TEST_F(SettingsPopupTest, TheNotificationsSwitchCallsItsHookOffThenOn) {
  auto popup = openSettings(context());
  tapOn("notifications_switch");
  tapOn("notifications_switch");
  tapOn("sounds_switch");
  // The whole list is compared, so the tap on the sounds switch also shows that no other switch
  // calls the notifications hook.
  EXPECT_EQ(events, (std::vector<std::string>{"notify off", "notify on"}));
}

TEST_F(SettingsPopupTest, WithoutAnOnlineAccountConnectStandsGreyedAndIdle) {
  auto popup = openSettings(context());
  auto* connect = dynamic_cast<Button*>(rt.find("connect"));
  ASSERT_NE(connect, nullptr);
  EXPECT_FALSE(connect->isEnabled());
  EXPECT_EQ(connect->background->fillEffect.kind, FillEffect::Kind::Greyscale);
  auto* indicator = dynamic_cast<CVActivityIndicator*>(rt.find("activityIndicator"));
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(indicator->isRunning());
  tapOn("connect");
  // A greyed button must still not let the tap through to what lies behind the popup.
  EXPECT_EQ(behindTouches, 0);
}

TEST_F(SettingsPopupTest, ConnectTurnsToLogoutAfterALoginAndBackAfterALogout) {
  bool loggedIn = false;
  // The callbacks are kept instead of called, so the test can look at the popup while a request is
  // pending and then choose its end: first is success, second is failure.
  std::vector<std::pair<MenuPopupContext::Done, MenuPopupContext::Done>> logins, logouts;
  auto with = context();
  with.isLoggedIn = [&] { return loggedIn; };
  with.login = [&](MenuPopupContext::Done s, MenuPopupContext::Done f) { logins.emplace_back(s, f); };
  with.logout = [&](MenuPopupContext::Done s, MenuPopupContext::Done f) { logouts.emplace_back(s, f); };
  int pictures = 0;
  with.fillPlayerPicture = [&](const std::shared_ptr<Shape>&) { ++pictures; };
  auto popup = openSettings(with);
  int refreshed = 0;
  popup->didLogin = [&] { ++refreshed; };
  auto* indicator = dynamic_cast<CVActivityIndicator*>(rt.find("activityIndicator"));
  ASSERT_NE(indicator, nullptr);
  EXPECT_TRUE(popup->connectButton()->isVisible);
  EXPECT_FALSE(popup->logoutButton()->isVisible);

  // A failed login shows "Connect" again; a good one "Logout", and the opener hears of it.
  tapOn("connect");
  ASSERT_EQ(logins.size(), 1u);
  // While the request is pending the button is hidden and the indicator runs, so a second login
  // cannot be started by tapping.
  EXPECT_FALSE(popup->connectButton()->isVisible);
  EXPECT_TRUE(indicator->isRunning());
  logins[0].second();
  EXPECT_TRUE(popup->connectButton()->isVisible);
  EXPECT_FALSE(indicator->isRunning());
  EXPECT_EQ(refreshed, 0);
  tapOn("connect");
  // The answer of isLoggedIn changes before the success callback runs, so a popup that asks during
  // the callback sees the new state.
  loggedIn = true;
  logins[1].first();
  EXPECT_FALSE(popup->connectButton()->isVisible);
  EXPECT_TRUE(popup->logoutButton()->isVisible);
  EXPECT_EQ(refreshed, 1);
  EXPECT_NE(rt.find("player_picture"), nullptr) << "the player's picture beside Logout";
  // One login fills the picture once; the failed attempt before it filled none.
  EXPECT_EQ(pictures, 1);

  // A failed logout leaves "Logout"; a good one brings "Connect" back.
  tapOn("logout");
  ASSERT_EQ(logouts.size(), 1u);
  EXPECT_FALSE(popup->logoutButton()->isVisible);
  logouts[0].second();
  EXPECT_TRUE(popup->logoutButton()->isVisible);
  tapOn("logout");
  loggedIn = false;
  logouts[1].first();
  EXPECT_TRUE(popup->connectButton()->isVisible);
  EXPECT_FALSE(popup->logoutButton()->isVisible);
  // The didLogin hook also runs after a good logout, so the count goes from 1 to 2, while the
  // failed logout added nothing.
  EXPECT_EQ(refreshed, 2);
  EXPECT_EQ(rt.find("player_picture"), nullptr);
}

TEST_F(SettingsPopupTest, AboutAndCloseGiveWayToEachOtherInTheSameGroup) {
  auto popup = openSettings(context());
  std::weak_ptr<DisplayObject> first = popup;
  // With the test's own pointer gone, the group's ownership decides how long the popup lives, and
  // the weak pointer can show its end.
  popup.reset();
  tapOn("about");
  rt.advance(300);
  EXPECT_EQ(rt.find("AboutPopup"), nullptr) << "the settings shrink away over 400 ms first";
  // 300 + 120 = 420 ms, just past the 400 ms of shrinking; the about popup appears only then.
  rt.advance(120);
  EXPECT_TRUE(first.expired());
  auto* about = rt.find("AboutPopup");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->parent(), root.get());
  // The about popup needs its own opening time before its close button is tapped.
  rt.advance(1100);
  tapOn("close");
  rt.advance(420);
  EXPECT_EQ(rt.find("AboutPopup"), nullptr);
  auto* again = rt.find("SettingsPopup");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->parent(), root.get());
}

TEST_F(SettingsPopupTest, TheCloseButtonShrinksThePopupAwayAndRemovesIt) {
  auto popup = openSettings(context());
  std::weak_ptr<DisplayObject> weak = popup;
  popup.reset();
  tapOn("close");
  rt.advance(420);
  EXPECT_TRUE(weak.expired());
  // No tween may be left running once the popup it moved is gone.
  EXPECT_EQ(rt.tweens().activeCount(), 0);
}

class AboutPopupTest : public ShellTest {};

TEST_F(AboutPopupTest, FeedbackOpensTheMailAndWaitsBeforeItCanBeTappedAgain) {
  auto popup = AboutPopup::create(context(), *root);
  rt.advance(1100);
  tapOn("feedback");
  // Asserted, not merely expected, because the next line reads the first event and would run past
  // an empty list.
  ASSERT_EQ(events.size(), 1u);
  const std::string& mail = events[0];
  // Searching backwards from position 0 can only match at the start, so this is a prefix test; the
  // support facts that follow in the body are left to the next test.
  EXPECT_EQ(mail.rfind("open mailto:help%40example.test?subject=Harvora%20Feedback&body=Feedback%3A%0A", 0),
            0)
      << mail;
  auto* feedback = dynamic_cast<Button*>(rt.find("feedback"));
  EXPECT_FALSE(feedback->isEnabled());
  tapOn("feedback");
  EXPECT_EQ(events.size(), 1u);
  // The 20 ms carry the clock just past the waiting time, so the check does not sit on its very
  // edge.
  rt.advance(AboutPopup::kReopenMs + 20);
  EXPECT_TRUE(feedback->isEnabled());
  tapOn("website");
  EXPECT_EQ(events.back(), "open https://maker.example.test/");
}

TEST_F(AboutPopupTest, TheFeedbackBodyLeavesRoomAndCarriesTheFactsForSupport) {
  EXPECT_EQ(
      AboutPopup::feedbackBody(context()),
      "Feedback:\n\n\n\n\n\n\n\n\n\n\n-------INFO FOR SUPPORT-------\nAccount ID: acct9\nVersion: 1.2.0\n"
      "Device: arm64\nOS Version: 12.4\nDevice ID: dev-77");
  // The é becomes its two UTF-8 bytes, C3 and A9. The & and ? inside the subject must be escaped
  // too, or they would be read as separators of the address.
  EXPECT_EQ(AboutPopup::mailAddress("a b@x", "é&?", "1\n2"),
            "mailto:a%20b%40x?subject=%C3%A9%26%3F&body=1%0A2");
}

TEST_F(AboutPopupTest, AButtonWithoutItsAddressOrAWayToOpenItStandsGreyed) {
  struct Case {
    std::string supportMail, website;
    bool canOpen, feedbackOn, websiteOn;
  };
  // Each button depends on its own address, and both depend on the hook that opens it: an empty
  // mail greys feedback alone, while a missing hook greys both.
  const Case cases[] = {{"m@x", "https://w", true, true, true},
                        {"", "https://w", true, false, true},
                        {"m@x", "", true, true, false},
                        {"m@x", "https://w", false, false, false}};
  for (const auto& c : cases) {
    auto with = context();
    with.addresses.supportMail = c.supportMail;
    with.addresses.website = c.website;
    if (!c.canOpen) with.openAddress = {};
    auto popup = AboutPopup::create(with, *root);
    // Looks inside this popup's window, and without advancing the time, since the buttons' state
    // is settled when the popup is made.
    auto* feedback = dynamic_cast<Button*>(popup->window().findByName("feedback"));
    auto* website = dynamic_cast<Button*>(popup->window().findByName("website"));
    EXPECT_EQ(feedback->isEnabled(), c.feedbackOn) << c.supportMail << c.canOpen;
    EXPECT_EQ(website->isEnabled(), c.websiteOn) << c.website << c.canOpen;
    popup->removeSelf();
  }
}

class NewAreaPopupTest : public ShellTest {};

TEST_F(NewAreaPopupTest, ShowsTheAreasPicturesWithConfettiBetweenTheDimmingAndTheWindow) {
  auto popup = NewAreaPopup::create(context(), *root, {.title = "Candy Cove"});
  auto* name = dynamic_cast<Image*>(rt.find("areaTitle"));
  auto* icon = dynamic_cast<Image*>(rt.find("areaIcon"));
  ASSERT_NE(name, nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(name->source().name, "graphics/Candy Cove_Title.png");
  EXPECT_EQ(icon->source().name, "graphics/Candy Cove_Icon.png");
  EXPECT_FALSE(name->source().isPlaceholder());
  EXPECT_FALSE(icon->source().isPlaceholder());
  ASSERT_NE(popup->confetti(), nullptr);
  // Child order is drawing order, so the confetti comes directly after the dimming and before the
  // window.
  EXPECT_EQ(popup->indexOf(popup->confetti()), popup->indexOf(&popup->overlay()) + 1);
  EXPECT_LT(popup->indexOf(popup->confetti()), popup->indexOf(&popup->window()));
  rt.advance(1000);
  EXPECT_FALSE(popup->confetti()->particles().empty()) << "the confetti falls";
}

TEST_F(NewAreaPopupTest, ClosingFadesTheConfettiAndTheDimmingThenRemovesThePopup) {
  auto popup = NewAreaPopup::create(context(), *root, {.title = "Candy Cove"});
  rt.advance(1100);
  std::weak_ptr<DisplayObject> weak = popup;
  // A plain pointer into the popup, so the test holds on to the popup until the confetti's alpha
  // has been read.
  auto* confetti = popup->confetti();
  tapOn("close");
  rt.advance(320);
  EXPECT_FLOAT_EQ(confetti->alpha, 0);
  EXPECT_FALSE(weak.expired()) << "the dimming fades over 750 ms";
  popup.reset();
  // 320 + 450 = 770 ms, just past the 750 ms that the dimming takes.
  rt.advance(450);
  EXPECT_TRUE(weak.expired());
}

TEST_F(NewAreaPopupTest, BraggingWaitsForAWayToPost) {
  auto popup = NewAreaPopup::create(context(), *root, {.title = "Candy Cove"});
  rt.advance(1100);
  // The context here has no postToWall hook, so the button stays disabled and a tap on it must not
  // close the popup either.
  EXPECT_FALSE(popup->bragButton().isEnabled());
  tapOn("brag");
  EXPECT_FALSE(popup->isClosing());
}

TEST_F(NewAreaPopupTest, TheBragPostNamesTheAreaAndThePopupCloses) {
  auto with = context();
  std::vector<BragPost> posts;
  with.postToWall = [&](const BragPost& p) { posts.push_back(p); };
  auto popup = NewAreaPopup::create(with, *root, {.title = "Candy Cove"});
  rt.advance(1100);
  tapOn("brag");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].name, "Harvora");
  EXPECT_EQ(posts[0].link, "https://facebook.example.test/harvora");
  EXPECT_EQ(
      posts[0].description,
      "I just advanced to the Candy Cove levels in Harvora! Download Harvora for FREE on your mobile device "
      "and Dodar away Rororos with me!");
  EXPECT_TRUE(popup->isClosing());
  EXPECT_FALSE(popup->bragButton().isEnabled());
  EXPECT_FALSE(popup->closeButton().isEnabled());
  // No time has passed since the first tap, so the popup is still there, closing; its disabled
  // button keeps the same brag from being posted twice.
  tapOn("brag");
  EXPECT_EQ(posts.size(), 1u);
}

class BasicPopupTest : public ShellTest {};

TEST_F(BasicPopupTest, TheMessageWrapsToNineTenthsOfTheWindowAndOkayCloses) {
  const std::string message =
      "Your friends sent you 3 lives while you were away, and the next area opens when you win level 24.";
  auto popup = BasicPopup::create(ui, *root, {.title = "Welcome back", .message = message});
  rt.advance(1100);
  auto* title = dynamic_cast<Text*>(rt.find("title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Welcome back");
  Text& text = popup->message();
  // A line break shows that the message really was wrapped; the width check alone would also pass
  // for a short text.
  EXPECT_NE(text.text().find('\n'), std::string::npos);
  EXPECT_LE(text.width(), 0.9f * popup->windowWidth());
  // The search uses a plain space, so it fails if the line breaks between the number and its noun.
  EXPECT_NE(text.text().find("3 lives"), std::string::npos) << "a number keeps its noun";
  std::weak_ptr<DisplayObject> weak = popup;
  popup.reset();
  tapOn("okay");
  rt.advance(760);
  EXPECT_TRUE(weak.expired());
}

TEST_F(BasicPopupTest, TheCloseButtonClosesItToo) {
  auto popup = BasicPopup::create(ui, *root, {.title = "Note", .message = "Hello"});
  rt.advance(1100);
  std::weak_ptr<DisplayObject> weak = popup;
  popup.reset();
  tapOn("close");
  // Closing by the corner button is given the same 760 ms as closing by "Okay!".
  rt.advance(760);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace hv::test
