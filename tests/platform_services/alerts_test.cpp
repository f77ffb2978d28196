// Alerts: the desktop's modal layer in the display tree, and the recording alerts of tests.
#include "platform/headless_runtime.h"
#include "platform/services/display_alerts.h"
#include "platform/services/recording_alerts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hv {
namespace {

using ::testing::ElementsAre;

class DisplayAlertsTest : public ::testing::Test {
 protected:
  HeadlessRuntime rt;
  // Built from rt, so it must stay declared after it. Members are destroyed in reverse order,
  // which lets the runtime outlive the alerts.
  DisplayAlerts alerts{rt};
  std::vector<std::string> chosen;

  // The callback keeps its own copy of the title and records title and index together, so button 1
  // of "Wait" would add "Wait:1" to chosen.
  Alert alert(const std::string& title, std::vector<std::string> buttons) {
    return {
        .title = title,
        .message = "Something to tell the player",
        .buttons = std::move(buttons),
        .onChoice = [this, title](int button) { chosen.push_back(title + ":" + std::to_string(button)); }};
  }
  // Taps the button where it stands on the stage instead of calling onChoice, so the hit test and
  // the closing of the alert are exercised as well.
  void press(int button) {
    DisplayObject* target = rt.find("alert_button_" + std::to_string(button));
    // A failed ASSERT leaves only this helper; the calling test goes on with nothing pressed.
    ASSERT_NE(target, nullptr);
    const Point at = HeadlessRuntime::positionOf(*target);
    rt.tap(at.x, at.y);
  }
};

TEST_F(DisplayAlertsTest, ShowsTitleMessageAndButtonsOnTopAndAnswersWithTheIndex) {
  auto board = rt.display().rect(&rt.stage(), 320, 568, 640, 1136);
  int boardTouches = 0;
  board->setTouchListener([&](const TouchEvent& event) {
    // A tap has more than one phase; counting only Began makes it count once.
    if (event.phase == TouchPhase::Began) ++boardTouches;
    return true;
  });

  alerts.show(alert("Progress Not Saved", {"Retry", "OK"}));
  ASSERT_NE(alerts.layer(), nullptr);
  // The last child of the stage is the one in front.
  EXPECT_EQ(rt.stage().child(rt.stage().numChildren() - 1), alerts.layer());
  EXPECT_EQ(static_cast<Text*>(rt.find("alert_title"))->text(), "Progress Not Saved");
  EXPECT_EQ(static_cast<Text*>(rt.find("alert_message"))->text(), "Something to tell the player");

  // The screen around the panel takes the touch; nothing below it gets one.
  rt.tap(20, 20);
  EXPECT_EQ(boardTouches, 0);
  EXPECT_TRUE(chosen.empty());

  press(1);
  EXPECT_THAT(chosen, ElementsAre("Progress Not Saved:1"));
  EXPECT_EQ(alerts.layer(), nullptr);
  EXPECT_EQ(rt.find("alert"), nullptr);
  // The same point as before now reaches the board, which shows that the open alert held the first
  // tap back.
  rt.tap(20, 20);
  EXPECT_EQ(boardTouches, 1);
}

TEST_F(DisplayAlertsTest, TheFrameLoopRunsOnWhileAnAlertIsOpen) {
  int fired = 0;
  auto timer = rt.timers().after(500, [&] { ++fired; });
  alerts.show(alert("Wait", {}));
  // 600 ms passes the 500 ms timer once; an alert that blocked the loop would leave fired at 0.
  rt.advance(600);
  EXPECT_EQ(fired, 1);
  EXPECT_NE(alerts.layer(), nullptr);
  press(0);  // no buttons given: one "OK"
  EXPECT_THAT(chosen, ElementsAre("Wait:0"));
}

TEST_F(DisplayAlertsTest, AlertsShownMeanwhileWaitTheirTurn) {
  alerts.show(alert("First", {"OK"}));
  alerts.show(alert("Second", {"OK"}));
  // The alert on screen counts as pending too: one showing and one waiting make 2.
  EXPECT_EQ(alerts.pending(), 2u);
  EXPECT_EQ(static_cast<Text*>(rt.find("alert_title"))->text(), "First");
  press(0);
  // Answering the first alert is enough to bring up the second; the test advances no frames
  // itself.
  EXPECT_EQ(static_cast<Text*>(rt.find("alert_title"))->text(), "Second");
  press(0);
  EXPECT_THAT(chosen, ElementsAre("First:0", "Second:0"));
  EXPECT_EQ(alerts.pending(), 0u);
}

TEST_F(DisplayAlertsTest, StaysInFrontOfWhatIsPutOnTheStageLater) {
  alerts.show(alert("On top", {"OK"}));
  auto popup = rt.display().group(&rt.stage());
  // The layer has this one frame to get back in front of the newer group.
  rt.advanceFrames(1);
  EXPECT_EQ(rt.stage().child(rt.stage().numChildren() - 1), alerts.layer());
}

TEST(RecordingAlerts, KeepsEveryCallAndLetsTheTestAnswer) {
  RecordingAlerts alerts;
  std::vector<int> answers;
  alerts.show({.title = "A", .message = "a", .buttons = {"No", "Yes"}, .onChoice = [&](int b) {
                 answers.push_back(b);
               }});
  alerts.show({.title = "B", .message = "b"});
  ASSERT_EQ(alerts.calls().size(), 2u);
  EXPECT_EQ(alerts.calls()[0].title, "A");
  // An alert shown without buttons is recorded with a single "OK".
  EXPECT_THAT(alerts.calls()[1].buttons, ElementsAre("OK"));
  EXPECT_EQ(alerts.openCount(), 2u);

  // The valid indexes here are 0 and 1. A refused answer must not reach the callback, which is why
  // answers ends up holding just one entry.
  EXPECT_FALSE(alerts.answer(0, 2));  // no third button
  EXPECT_TRUE(alerts.answer(0, 1));
  EXPECT_FALSE(alerts.answer(0, 0));  // answered already
  EXPECT_FALSE(alerts.answer(5, 0));
  EXPECT_THAT(answers, ElementsAre(1));
  EXPECT_TRUE(alerts.isAnswered(0));
  EXPECT_EQ(alerts.openCount(), 1u);
  EXPECT_TRUE(alerts.answer(1, 0));  // no callback: answering is still fine
  EXPECT_EQ(alerts.openCount(), 0u);
}

}  // namespace
}  // namespace hv
