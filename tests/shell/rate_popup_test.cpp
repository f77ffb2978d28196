/*
 * Drives the rating popup by touch over a full-screen rectangle that counts what gets through to
 * it. A touch on the star row sets the number of stars and enables the rate button; rating then
 * stores the fact in the RateModule, logs it and swaps the stars for a message. Up to three stars
 * lead from there to a feedback mail, four or five to the store page. Either button, or closing,
 * ends in the completion callback, and the recorders show which way was taken.
 */
#include "shell/rate_popup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/device_clock.h"
#include "platform/display/font_metrics.h"
#include "platform/files.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "platform/services/url_services.h"
#include "player/rate_module.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv::test {
namespace {

class RatePopupTest : public ::testing::Test {
 protected:
  RatePopupTest() {
    root = rt.display().group(&rt.stage());
    auto behind = rt.display().rect(root.get(), 320, 568, 640, 1136);
    // Covers the whole 640 by 1136 screen and counts only the start of a touch, so a tap adds one
    // however long it lasts.
    behind->setTouchListener([this](const TouchEvent& e) {
      if (e.phase == TouchPhase::Began) ++behindTouches;
      return true;
    });
    // The number that a rating later leaves in didUserRate.
    rate.init(110);
  }

  RatePopupContext context() {
    return {.ui = {rt, {}},
            .rate = &rate,
            .urls = &urls,
            .storePageUrl = "https://store.example/app/harvora",
            .supportAddress = "support@example.org",
            .support = {.accountId = std::nullopt,
                        .version = "1.1.0",
                        .device = "Desktop",
                        .osVersion = "12",
                        .deviceId = "dev-1"},
            .logEvent = [this](std::string_view event, const nlohmann::json& fields) {
              events.push_back(std::string(event) + " " + fields.dump());
            }};
  }

  std::shared_ptr<RatePopup> openPopup() {
    auto popup = RatePopup::create(context(), *root, [this] { ++completed; });
    // The popup waits before it shows and then grows; the last 100 ms are a margin.
    rt.advance(RatePopup::kShowDelayMs + PopupWindow::kGrowMs + 100);
    return popup;
  }

  Point centreOf(const std::string& name) {
    DisplayObject* object = rt.find(name);
    EXPECT_NE(object, nullptr) << name;
    if (!object) return {};
    const Bounds b = object->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }

  void tapOn(const std::string& name) {
    const Point p = centreOf(name);
    rt.tap(p.x, p.y);
    rt.advance(50);
  }

  // The full stars exist from the start and are only shown or hidden, so the visible ones are
  // counted.
  int litStars() {
    int lit = 0;
    for (int n = 1; n <= 5; ++n) lit += rt.find("star_full_" + std::to_string(n))->isVisible;
    return lit;
  }

  Button& button(const std::string& name) {
    auto* b = dynamic_cast<Button*>(rt.find(name));
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }

  log::Capture logs;
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  ApproximateFontMetrics metrics;
  // Holds on to the resources and metrics above, as rate does to files and clock, so the order of
  // these members matters: each has to be built before its user and destroyed after it.
  HeadlessRuntime rt{{640, 1136}, resources, metrics};
  TempDir dir;
  Files files{{.documentsDir = dir.path() / "docs", .temporaryDir = dir.path() / "tmp"}};
  ManualDeviceClock clock{1'700'000'000};
  RateModule rate{files, clock};
  RecordingUrlServices urls;
  std::shared_ptr<Group> root;
  std::vector<std::string> events;
  int completed = 0;
  int behindTouches = 0;
};

TEST_F(RatePopupTest, ShowsAfterHalfASecondWithEmptyStarsAndADisabledRate) {
  auto popup = RatePopup::create(context(), *root, [this] { ++completed; });
  rt.advance(RatePopup::kShowDelayMs - 100);
  EXPECT_EQ(popup->window().alpha, 0);
  rt.tap(320, 568);
  EXPECT_EQ(behindTouches, 0);  // nothing behind it takes touches even before it shows
  // With the time already passed this makes the show delay, the growing and 100 ms more, the same
  // as in openPopup().
  rt.advance(PopupWindow::kGrowMs + 200);
  EXPECT_GT(popup->window().alpha, 0.99f);
  EXPECT_EQ(litStars(), 0);
  EXPECT_FALSE(button("rate").isEnabled());
  tapOn("rate");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(rate.didUserRate, std::nullopt);
}

TEST_F(RatePopupTest, TouchingAStarFillsUpToItAndSlidingChangesIt) {
  auto popup = openPopup();
  const Point third = centreOf("star_empty_3");
  rt.tap(third.x, third.y);
  rt.advance(300);
  EXPECT_EQ(popup->stars(), 3);
  EXPECT_EQ(litStars(), 3);
  EXPECT_TRUE(button("rate").isEnabled());

  const Point first = centreOf("star_empty_1"), fifth = centreOf("star_empty_5");
  // One touch that slides from the first star over the third to the fifth, so the number follows
  // the finger rather than where it went down.
  rt.drag({first, third, fifth});
  rt.advance(300);
  EXPECT_EQ(popup->stars(), 5);
  EXPECT_EQ(litStars(), 5);
  rt.drag({fifth, first});
  EXPECT_EQ(popup->stars(), 1);
  EXPECT_EQ(litStars(), 1);
}

// The row is five slots of kStarStep, centred on 0, so it reaches from -2.5 to 2.5 steps. At 0 the
// finger is 2.5 steps from the left edge, past two whole slots and so in the third. One unit
// beyond either end gives 0, no star.
TEST_F(RatePopupTest, StarAtMapsTheRowIntoFiveSlots) {
  EXPECT_EQ(RatePopup::starAt(-2.5f * RatePopup::kStarStep - 1), 0);
  EXPECT_EQ(RatePopup::starAt(-2.5f * RatePopup::kStarStep + 1), 1);
  EXPECT_EQ(RatePopup::starAt(0), 3);
  EXPECT_EQ(RatePopup::starAt(2.5f * RatePopup::kStarStep - 1), 5);
  EXPECT_EQ(RatePopup::starAt(2.5f * RatePopup::kStarStep + 1), 0);
}

TEST_F(RatePopupTest, RatingLeadsByStarsToFeedbackOrTheStore) {
  struct Case {
    int stars;
    std::string message, button, type;
  } cases[] = {
      {1, "Oh no!\nSend us feedback to make the game better!", "sendFeedback", "feedback"},
      {2, "Oh no!\nSend us feedback to make the game better!", "sendFeedback", "feedback"},
      {3, "Thanks!\nSend us feedback to make the game better!", "sendFeedback", "feedback"},
      {4, "Awesome!\nWould you like to rate Harvora on the app store?", "rateNow", "rate"},
      {5, "Awesome!\nWould you like to rate Harvora on the app store?", "rateNow", "rate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stars);
    events.clear();
    // Recorder, rating and counter start afresh, because all five cases share one fixture and each
    // expects exactly one outcome.
    urls = {};
    rate.didUserRate.reset();
    completed = 0;
    auto popup = openPopup();
    tapOn("star_empty_" + std::to_string(c.stars));
    tapOn("rate");
    EXPECT_EQ(rate.didUserRate, 110);
    EXPECT_EQ(rate.sessionCount, 1);
    EXPECT_FALSE(rt.find("stars")->isVisible);
    auto* message = dynamic_cast<Text*>(rt.find("message"));
    ASSERT_NE(message, nullptr);
    // The message may break into more lines to fit the window; its words stay as they are.
    std::string words = message->text(), expected = c.message;
    // Line breaks count as spaces on both sides, so only the words are compared here.
    std::replace(words.begin(), words.end(), '\n', ' ');
    std::replace(expected.begin(), expected.end(), '\n', ' ');
    EXPECT_EQ(words, expected);
    // The first break is part of the text itself, so "Oh no!" has to stand alone on its line
    // however the rest wraps.
    EXPECT_EQ(message->text().substr(0, message->text().find('\n')),
              c.message.substr(0, c.message.find('\n')));
    tapOn(c.button);
    rt.advance(1000);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(rt.find("RatePopup"), nullptr);
    const std::string stars = std::to_string(c.stars);
    // Two events per case: the rating itself as "local", then the way the player took from the
    // message.
    EXPECT_EQ(events,
              (std::vector<std::string>{"Rating {\"stars\":" + stars + ",\"type\":\"local\"}",
                                        "Rating {\"stars\":" + stars + ",\"type\":\"" + c.type + "\"}"}));
    if (c.type == "rate") {
      EXPECT_EQ(urls.urls, (std::vector<std::string>{"https://store.example/app/harvora"}));
      EXPECT_TRUE(urls.mails.empty());
    } else {
      ASSERT_EQ(urls.mails.size(), 1u);
      EXPECT_EQ(urls.mails[0].to, "support@example.org");
      EXPECT_EQ(urls.mails[0].subject, "Harvora Feedback");
      EXPECT_TRUE(urls.urls.empty());
    }
  }
}

TEST_F(RatePopupTest, ClosingWithoutRatingRecordsNothingAndRunsTheCompletion) {
  auto popup = openPopup();
  // Choosing stars alone records nothing; that waits for the rate button, which is never pressed
  // here.
  tapOn("star_empty_4");
  tapOn("close");
  rt.advance(1000);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(rate.didUserRate, std::nullopt);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(urls.urls.empty() && urls.mails.empty());
}

TEST(FeedbackMail, HoldsTheSupportBlock) {
  const MailMessage mail = feedbackMail(
      "s@example.org",
      {.accountId = "abc123", .version = "1.1.0", .device = "iPhone", .osVersion = "7.1", .deviceId = "D-1"});
  EXPECT_EQ(mail.to, "s@example.org");
  EXPECT_EQ(mail.subject, "Harvora Feedback");
  EXPECT_EQ(
      mail.body,
      "Feedback:\n\n\n\n\n\n\n\n\n\n\n-------INFO FOR SUPPORT-------\nAccount ID: abc123\nVersion: 1.1.0\n"
      "Device: iPhone\nOS Version: 7.1\nDevice ID: D-1");
  // Without an account id the block says so in words, and the other fields may be empty.
  EXPECT_NE(feedbackMail("", {}).body.find("Account ID: Not Logged In\n"), std::string::npos);
}

}  // namespace
}  // namespace hv::test
