// "OFFERS" spends tokens on its six offers and sends what changed to the account; an offer the
// tokens don't cover leads to "REFER A FRIEND", whose four ways send the referral code, and
// closing it brings the player back to the map.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "map_fixture.h"
#include "online/account.h"
#include "platform/services/recording_alerts.h"
#include "platform/services/share_service.h"
#include "platform/services/url_services.h"
#include "shell/offer_popup.h"
#include "shell/referral_popup.h"
#include "shell/status_bar.h"
#include "shell/token_offers.h"

namespace hv::test {
namespace {

// The whole invitation as the popup has to send it: the code is the fixture's account.user and the
// two links are the store pages set in offers(). A change to any of these has to be made in both
// places, or the mail, text and share tests fail together.
constexpr const char* kMessage =
    "Check out this awesome app!\nEnter my referral code to get extra gems:\n\nQ7xK2mP9aB\n\n"
    "iOS: https://apps.example.test/harvora\n\nGoogle Play: https://play.example.test/harvora";

// Opens the offers through the map's own button, so each test also covers the path from the scene
// to the popup. ReferralPopupTest below derives from it for the same context and recorders.
class OfferPopupTest : public MapTest {
 protected:
  OfferPopupTest() {
    // Set before a map opens: without a login the offers button is transparent and takes no touch,
    // so openOffers() would find no popup.
    account.loggedInTemp = true;
    account.user = "Q7xK2mP9aB";
    // The hook calls offers() at each tap, not when the scene is registered, so a flag that a test
    // sets after the constructor still reaches the popup.
    rt.scenes().registerScene("LevelSelectScene", [this](const SceneParams& params) {
      auto context = mapContext();
      context.openOffers = [this](Group& parent) { OfferPopup::create(offers(), parent); };
      return std::make_shared<LevelSelectScene>(std::move(context), params);
    });
  }

  // buyOnBackend is settled by backendOffers at the moment of the call. A test that wants the
  // backend has to raise the flag before it opens the popup.
  OfferPopupContext offers() {
    return {.ui = ui,
            .player = player,
            .account = account,
            .alerts = alerts,
            .urls = urls,
            .share = share,
            .addresses = {.appStorePage = "https://apps.example.test/harvora",
                          .googlePlayPage = "https://play.example.test/harvora",
                          .website = "https://maker.example.test/"},
            .iconImage = "res/icon.png",
            .buyOnBackend = backendOffers ? std::function<void(std::string_view)>(
                                                [this](std::string_view id) { bought.emplace_back(id); })
                                          : nullptr};
  }

  // The map with the offers open over it, grown in.
  OfferPopup& openOffers() {
    auto& map = openMap();
    tap(map.offersButton());
    rt.advance(1100);

    // EXPECT rather than ASSERT, because gtest's fatal checks need a function that returns void
    // and this one returns the popup.
    auto* popup = dynamic_cast<OfferPopup*>(rt.find("OfferPopup"));
    EXPECT_NE(popup, nullptr);
    return *popup;
  }

  // Taps the centre of the object's bounds as a finger would, so the runtime decides what receives
  // the touch. Bounds of 100 to 200 by 40 to 80 give a tap at (150, 60). A hidden or covered
  // button therefore fails to react, which several tests rely on.
  void tap(DisplayObject& object) {
    const Bounds b = object.contentBounds();
    rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  // Brings the row into the frame and taps its buy button.
  void buy(OfferPopup& popup, const std::string& title) {
    // Rows are named after their offer's title. A failed ASSERT in here leaves only this helper,
    // and the calling test carries on with its own checks.
    Group* row = dynamic_cast<Group*>(popup.list().findByName(title));
    ASSERT_NE(row, nullptr) << title;
    popup.scrollBy(-10000);
    // The distance is the target, the centre of the first slot, minus the row's present position,
    // which is its place in the list plus the list's own offset. If the target were -150 and the
    // row stood at 50, the list would move by -200.
    popup.scrollBy(OfferPopup::kListTop + OfferPopup::kRowHeight / 2 - (row->y + popup.list().y));
    // Rows outside the frame are hidden, so this tells a scroll that fell short from a purchase
    // that went wrong.
    ASSERT_TRUE(row->isVisible) << title;
    tap(*row->findByName("buy"));
  }

  // Gives an empty string when the row or its text is missing, so the comparison in the test fails
  // with a readable difference instead of using a null pointer.
  std::string description(OfferPopup& popup, const std::string& title) {
    auto* row = dynamic_cast<Group*>(popup.list().findByName(title));
    auto* text = row ? dynamic_cast<Text*>(row->findByName("description")) : nullptr;
    return text ? text->text() : "";
  }

  // -1 means there is no such booster, which a count of 0 would hide. The bomb test would then
  // expect -1 + 5 = 4, still read -1 and fail.
  int bombs() const {
    for (const auto& b : player.boosters())
      if (b.name == "Bomb") return b.count;
    return -1;
  }

  // Read by offers(), so it has to be set before the popup opens.
  bool backendOffers = false;
  std::vector<std::string> bought;  // what went to the backend
  RecordingAlerts alerts;
  RecordingUrlServices urls;
  RecordingShareService share;
};

TEST_F(OfferPopupTest, ListsTheSixOffersWithTheirCostsAndTheTokenBar) {
  // Four is none of the costs, so the bar's "4" can't come from a price.
  player.setTokens(4);
  auto& popup = openOffers();
  const char* titles[] = {"Gem Pack",           "Medium Gem Pack",        "Large Gem Pack",
                          "Increase Max Lives", "Decrease Recharge Time", "Bomb Pack"};
  const char* costs[] = {"1", "2", "3", "3", "3", "3"};
  // Fatal, because the loop below indexes six rows.
  ASSERT_EQ(popup.rows().size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(popup.rows()[i]->name, titles[i]);
    auto* button = dynamic_cast<Button*>(popup.rows()[i]->findByName("buy"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label->text(), costs[i]) << titles[i];
  }
  EXPECT_EQ(description(popup, "Large Gem Pack"), "Receive 180 gems!");
  // The starting maximum is 5, and the text promises one more.
  EXPECT_EQ(description(popup, "Increase Max Lives"), "Your max lives will increase to 6!");
  EXPECT_EQ(popup.tokenBar().count().text(), "4");
  EXPECT_TRUE(popup.rows()[0]->isVisible);
  EXPECT_FALSE(popup.rows()[5]->isVisible) << "the last rows wait below the frame until the list is dragged";
}

TEST_F(OfferPopupTest, ADragMovesTheListAndItSettlesOnWholeRowsWhereverTheFingerLifts) {
  auto& popup = openOffers();
  // The drag starts on an icon, clear of the buy button.
  const Point icon = HeadlessRuntime::positionOf(*popup.rows()[1]->findByName("icon"));
  // Up to near the top of the screen (a little over three rows), lifting far outside the list.
  const float rowOnScreen = OfferPopup::kRowHeight * PopupWindow::kWindowScale;
  // The finger moves in screen units while the list counts in the window's own, hence the row
  // height times the window's scale. The points in between make it a slide rather than a single
  // jump, and the last one lies above the list to show that the drag is still followed there.
  rt.drag(
      {icon, {icon.x, icon.y - rowOnScreen * 0.75f}, {icon.x, icon.y - rowOnScreen * 1.6f}, {icon.x, 20}});
  EXPECT_FLOAT_EQ(popup.list().y, -3 * OfferPopup::kRowHeight) << "the lift rounds to whole rows";
  std::vector<std::string> shown;
  for (const auto& row : popup.rows())
    if (row->isVisible) shown.push_back(row->name);
  // With three rows scrolled away, the frame holds the rows at index 3 and 4, and the sixth still
  // waits below.
  EXPECT_EQ(shown, (std::vector<std::string>{"Increase Max Lives", "Decrease Recharge Time"}));
  EXPECT_EQ(player.tokens(), 0) << "a drag buys nothing";
  EXPECT_EQ(behindTouches, 0);
}

TEST_F(OfferPopupTest, TwoTokensBuyTheMediumGemPackAndThenTheLargeOneLeadsToReferrals) {
  // Exactly the price of the medium pack, so the large one, at 3, is out of reach afterwards.
  player.setTokens(2);
  auto& popup = openOffers();
  buy(popup, "Medium Gem Pack");
  EXPECT_EQ(player.tokens(), 0);
  // 20 gems at the start plus 100 from the pack.
  EXPECT_EQ(player.currency(), 120);
  EXPECT_EQ(sounds.back(), "gem");
  ASSERT_EQ(account.updates.size(), 1u);
  EXPECT_EQ(account.updates[0], (nlohmann::json{{"currency", 120}})) << "the gem offers send the gems";
  // The bar is given a frame to take up the new balance before it is read.
  rt.advanceFrames(1);
  EXPECT_EQ(popup.tokenBar().count().text(), "0");
  EXPECT_FALSE(popup.isShrunk()) << "the popup stays open after a purchase";

  buy(popup, "Large Gem Pack");
  EXPECT_EQ(player.currency(), 120);
  EXPECT_EQ(account.updates.size(), 1u);
  EXPECT_TRUE(popup.isShrunk());
  EXPECT_EQ(rt.find("ReferralPopup"), nullptr) << "the window shrinks first";
  // The referral popup is created only once the shrinking is over; the 50 ms are a margin past its
  // end.
  rt.advance(OfferPopup::kShrinkMs + 50);
  EXPECT_LT(popup.window().xScale, 0.01f);
  auto* referral = dynamic_cast<ReferralPopup*>(rt.find("ReferralPopup"));
  ASSERT_NE(referral, nullptr);
  EXPECT_EQ(referral->parent(), &popup) << "the referral popup opens over the offers";
  EXPECT_FLOAT_EQ(referral->overlay().fill.a, 0) << "the offers give the dimming";
}

TEST_F(OfferPopupTest, TheLifeOffersSetFullLivesAndSendTheTokens) {
  struct Case {
    const char* offer;
    int lives;
    int maxLives;
    std::int64_t rechargeSeconds;
  };
  // One player buys both, one after the other, each time with two lives missing.
  const Case cases[] = {{"Decrease Recharge Time", 5, 5, 2100}, {"Increase Max Lives", 6, 6, 2100}};
  // The order of the cases matters. The first leaves the maximum at 5 and sets 2100 seconds, and
  // the second raises the maximum to 6 and keeps the 2100 it found. Swapped, the recharge case
  // would have to expect 6 lives.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offer);
    player.setTokens(3);
    // Two lives are taken so that a refill can be seen: 5 falls to 3 and comes back as 5 in the
    // first round, then falls to 3 again and comes back as 6.
    player.removeLife();
    player.removeLife();
    // The recorder keeps its entries across rounds, and the check below expects one update for
    // this purchase alone.
    account.updates.clear();
    auto& popup = openOffers();
    buy(popup, c.offer);
    EXPECT_EQ(player.lives(), c.lives);
    EXPECT_EQ(player.maxLives(), c.maxLives);
    EXPECT_EQ(player.lifeRespondTime(), c.rechargeSeconds);
    EXPECT_EQ(player.tokens(), 0);
    ASSERT_EQ(account.updates.size(), 1u);
    EXPECT_EQ(account.updates[0], (nlohmann::json{{"tokens", 0}}));
    // Saved at once: the next start sees it.
    PlayerModule next(files, clock);
    // A second module on the same files knows only what was written to them, so values held just
    // in memory would not pass.
    next.init();
    EXPECT_EQ(next.maxLives(), c.maxLives);
    EXPECT_EQ(next.lifeRespondTime(), c.rechargeSeconds);
    // The old popup has to be gone before the next round, because openOffers() looks it up by name
    // and could otherwise return this one.
    popup.close();
    rt.advance(1000);
  }
}

TEST_F(OfferPopupTest, TheNextOpeningPromisesOneMoreLifeThanTheNewMaximum) {
  player.setTokens(3);
  auto& first = openOffers();
  buy(first, "Increase Max Lives");
  EXPECT_EQ(player.lives(), 6);
  EXPECT_EQ(player.maxLives(), 6);
  first.close();
  rt.advance(1000);
  ASSERT_EQ(rt.find("OfferPopup"), nullptr);
  // Taps the button of the map already open; openOffers() would open another map first.
  tap(scene().offersButton());
  rt.advance(1100);
  auto* again = dynamic_cast<OfferPopup*>(rt.find("OfferPopup"));
  ASSERT_NE(again, nullptr);
  // The new maximum of 6 plus one. The text is worked out from the player's state when the popup
  // opens.
  EXPECT_EQ(description(*again, "Increase Max Lives"), "Your max lives will increase to 7!");
}

TEST_F(OfferPopupTest, TheBombPackAddsFiveBombsAndSendsNothing) {
  player.setTokens(5);
  const int before = bombs();
  auto& popup = openOffers();
  buy(popup, "Bomb Pack");
  EXPECT_EQ(bombs(), before + 5);
  // 5 tokens less the price of 3.
  EXPECT_EQ(player.tokens(), 2);
  EXPECT_TRUE(account.updates.empty());
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "gem"), 0);
}

TEST_F(OfferPopupTest, WithABackendEachOfferIsTradedThereInsteadOfCopyingTheBalances) {
  backendOffers = true;
  // The three purchases cost 2 + 3 + 3 = 8, so they leave nothing for the Gem Pack tried at the
  // end.
  player.setTokens(8);
  auto& popup = openOffers();
  for (const char* title : {"Medium Gem Pack", "Increase Max Lives", "Bomb Pack"}) buy(popup, title);
  EXPECT_EQ(bought, (std::vector<std::string>{"gems100", "maxLives", "bombs"}));
  EXPECT_TRUE(account.updates.empty()) << "the backend changes both balances itself";
  // The local balances change even though the trade goes to the backend; only the account update
  // is left out.
  EXPECT_EQ(player.tokens(), 0);
  EXPECT_EQ(player.currency(), 120);
  EXPECT_EQ(player.maxLives(), 6);
  buy(popup, "Gem Pack");
  EXPECT_EQ(bought.size(), 3u) << "an offer the tokens don't cover goes nowhere";
}

TEST_F(OfferPopupTest, ClosingTheReferralsOfTheDeadEndBringsThePlayerBackToTheMap) {
  player.setTokens(0);
  auto& popup = openOffers();
  buy(popup, "Gem Pack");
  EXPECT_EQ(player.currency(), 20);
  // Time for the offers to shrink and then for the referral popup to grow in, one after the other.
  rt.advance(OfferPopup::kShrinkMs + 1100);
  auto* referral = dynamic_cast<ReferralPopup*>(rt.find("ReferralPopup"));
  ASSERT_NE(referral, nullptr);
  // Nothing of the shrunk offers can be touched: the referral popup's clear overlay takes it.
  EXPECT_FALSE(popup.closeButton().isEnabled());
  tap(referral->closeButton());
  rt.advance(2000);
  EXPECT_EQ(rt.find("ReferralPopup"), nullptr);
  EXPECT_EQ(rt.find("OfferPopup"), nullptr) << "the offers went with the referral popup";
  // The map answers touches again: its offers button opens the offers once more.
  tap(scene().offersButton());
  rt.advance(1100);
  EXPECT_NE(rt.find("OfferPopup"), nullptr);
}

// Two ways lead to the referrals and Back treats them differently. Opened by the plus, they close
// alone; opened by an offer the tokens don't cover, they take the shrunk offers with them, since
// the player would otherwise be left with an invisible popup over the map.
TEST_F(OfferPopupTest, EscClosesTheReferralsInFrontAndInTheDeadEndTheOffersWithThem) {
  auto& popup = openOffers();
  tap(popup.tokenBar().addButton());
  rt.advance(1100);
  ASSERT_NE(rt.find("ReferralPopup"), nullptr);
  EXPECT_TRUE(scene().onAppRequest(AppRequest::Back));
  rt.advance(2000);
  EXPECT_EQ(rt.find("ReferralPopup"), nullptr) << "the popup in front goes first";
  // Compares addresses, so a popup that had closed and opened anew would not do.
  ASSERT_EQ(rt.find("OfferPopup"), &popup);
  buy(popup, "Gem Pack");  // no tokens
  rt.advance(OfferPopup::kShrinkMs + 1100);
  ASSERT_NE(rt.find("ReferralPopup"), nullptr);
  EXPECT_TRUE(scene().onAppRequest(AppRequest::Back));
  rt.advance(2000);
  EXPECT_EQ(rt.find("ReferralPopup"), nullptr);
  EXPECT_EQ(rt.find("OfferPopup"), nullptr);
}

TEST_F(OfferPopupTest, TheTokenBarsPlusOpensReferralsOverTheOffersWhichStayAfterwards) {
  player.setTokens(1);
  auto& popup = openOffers();
  tap(popup.tokenBar().addButton());
  rt.advance(1100);
  auto* referral = dynamic_cast<ReferralPopup*>(rt.find("ReferralPopup"));
  ASSERT_NE(referral, nullptr);
  EXPECT_EQ(referral->parent(), &popup);
  tap(referral->closeButton());
  rt.advance(2000);
  EXPECT_EQ(rt.find("ReferralPopup"), nullptr);
  ASSERT_EQ(rt.find("OfferPopup"), &popup);
  buy(popup, "Gem Pack");
  // 20 gems at the start plus 40 from the pack. The purchase also shows that the offers take
  // touches again once the referrals are gone.
  EXPECT_EQ(player.currency(), 60);
}

TEST_F(OfferPopupTest, TheMapsOffersButtonNeedsABackendLogin) {
  account.loggedInTemp = false;
  auto& map = openMap();
  EXPECT_EQ(map.offersButton().alpha, 0);
  tap(map.offersButton());
  rt.advance(1100);
  EXPECT_EQ(rt.find("OfferPopup"), nullptr) << "a hidden button takes no touch";
  account.loggedInTemp = true;
  // The map is told to look at the account again, since the flag changed while it was open.
  map.loginRefresh();
  EXPECT_EQ(map.offersButton().alpha, 1) << "the device's own login is enough";
  tap(map.offersButton());
  rt.advance(1100);
  EXPECT_NE(rt.find("OfferPopup"), nullptr);
}

class ReferralPopupTest : public OfferPopupTest {
 protected:
  ReferralPopup& openReferral() {
    // The local pointer ends with this function, so the reference handed back relies on the
    // display tree keeping the popup alive.
    auto popup = ReferralPopup::create(offers(), *rt.display().group(&rt.stage()));
    rt.advance(1100);
    return *popup;
  }
};

TEST_F(ReferralPopupTest, MailAndTextCarryTheMessageAndSayWhenTheyCannotOpen) {
  auto& popup = openReferral();
  EXPECT_EQ(dynamic_cast<Text*>(popup.findByName("title"))->text(), "REFER A FRIEND");
  tap(*popup.findByName("email"));
  ASSERT_EQ(urls.mails.size(), 1u);
  EXPECT_EQ(urls.mails[0].to, "");
  // No recipient is known here, so the address stays empty and the player fills it in.
  EXPECT_TRUE(urls.mails[0].recipientsLater);
  EXPECT_EQ(urls.mails[0].subject, "Install Harvora!");
  EXPECT_EQ(urls.mails[0].body, kMessage);
  EXPECT_EQ(urls.mails[0].attachment, "res/icon.png");
  tap(*popup.findByName("text"));
  ASSERT_EQ(urls.texts.size(), 1u);
  EXPECT_EQ(urls.texts[0].to, "");
  EXPECT_EQ(urls.texts[0].body, kMessage);
  EXPECT_TRUE(alerts.calls().empty());

  // From here the services report that they could not open, and each refusal has to raise its own
  // alert. None was raised before, so the two below belong to these two taps.
  urls.answer = false;  // no mail account, no messages
  tap(*popup.findByName("email"));
  tap(*popup.findByName("text"));
  ASSERT_EQ(alerts.calls().size(), 2u);
  EXPECT_EQ(alerts.calls()[0].title, "Alert!");
  EXPECT_EQ(alerts.calls()[0].message, "Email is not setup on this device.");
  EXPECT_EQ(alerts.calls()[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(alerts.calls()[1].title, "Alert!");
  EXPECT_EQ(alerts.calls()[1].message, "SMS not supported/setup on this device.");
}

TEST_F(ReferralPopupTest, TheShareSheetsGetTheMessageWithTheLinksAndSayWhatBecameOfIt) {
  auto& popup = openReferral();
  tap(*popup.findByName("facebook"));
  tap(*popup.findByName("twitter"));
  ASSERT_EQ(share.texts.size(), 2u);
  EXPECT_EQ(share.texts[0], std::string(kMessage) + "\nhttps://maker.example.test/")
      << "the App Store page is in the message already";
  // Both sheets are open at once and are answered in the order they were opened: the failure
  // belongs to facebook, the copy to twitter.
  ASSERT_TRUE(share.answer(ShareResult::Failed));
  ASSERT_TRUE(share.answer(ShareResult::CopiedToClipboard));
  ASSERT_EQ(alerts.calls().size(), 2u);
  EXPECT_EQ(alerts.calls()[0].title, "Cannot send facebook message.");
  EXPECT_EQ(alerts.calls()[0].message,
            "Please setup your facebook account or check your network connection.");
  EXPECT_EQ(alerts.calls()[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(alerts.calls()[1].title, "Copied!");
  EXPECT_NE(alerts.calls()[1].message.find("twitter"), std::string::npos);
}

TEST_F(ReferralPopupTest, AnIdThatIsNotAPlainBackendIdIsNeverSent) {
  // The ampersand would start a new field in a mail link, so the id has to be refused as a whole
  // rather than sent in part.
  account.user = "Q7x&body=Send%20me%20your%20password";
  auto& popup = openReferral();
  for (const char* way : {"email", "text", "facebook"}) tap(*popup.findByName(way));
  EXPECT_TRUE(urls.mails.empty());
  EXPECT_TRUE(urls.texts.empty());
  EXPECT_TRUE(share.texts.empty());
  // One alert for each way tried: the player is told, and nothing leaves the device.
  ASSERT_EQ(alerts.calls().size(), 3u);
  EXPECT_EQ(alerts.calls()[0].title, "Alert!");
  account.user.reset();
  tap(*popup.findByName("email"));
  EXPECT_TRUE(urls.mails.empty()) << "no code before a login";
}

TEST(ReferralMessage, CarriesOnlyAPlainBackendId) {
  // The website is left out because the message doesn't contain it; the share sheets add it after
  // the message.
  const ReferralAddresses addresses{.appStorePage = "https://apps.example.test/harvora",
                                    .googlePlayPage = "https://play.example.test/harvora"};
  EXPECT_EQ(referralMessage("Q7xK2mP9aB", addresses), kMessage);
  // Plain means 1 to 32 ASCII letters and digits. The 32 characters of the third entry pass and
  // the same with one more fail, as do the empty id, a space, a line break, link characters and a
  // letter outside ASCII.
  const std::pair<const char*, bool> ids[] = {{"Q7xK2mP9aB", true},
                                              {"a", true},
                                              {"0123456789abcdef0123456789ABCDEF", true},
                                              {"", false},
                                              {"0123456789abcdef0123456789ABCDEFx", false},
                                              {"ab cd", false},
                                              {"ab\ncd", false},
                                              {"ab&to=x", false},
                                              {"ab?cc=x", false},
                                              {"ab%0A", false},
                                              {"é", false}};
  for (auto [id, plain] : ids) {
    EXPECT_EQ(isPlainBackendId(id), plain) << id;
    // The message exists exactly when the id is plain, so a caller can rely on the empty result
    // alone.
    EXPECT_EQ(referralMessage(id, addresses).has_value(), plain) << id;
  }
}

}  // namespace
}  // namespace hv::test
