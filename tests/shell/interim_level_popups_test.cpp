// Until the level-end popups exist, a won level leads on, a lost one is played again, and an offer
// of extra moves is declined; the scene is always torn down before it is left.
#include "shell/interim_level_popups.h"

#include <gtest/gtest.h>

#include "platform/headless_runtime.h"
#include "platform/log.h"

namespace hv {
namespace {

// A stub stands in for the game scene and notes the level it was opened with, so the tests see
// where the popups lead without building a level.
class InterimLevelPopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.scenes().registerScene("GameScene", [this](const SceneParams& params) {
      opened.push_back(params.get<int>("Level", 0));
      return std::make_shared<Scene>();
    });
  }

  log::Capture logs;
  HeadlessRuntime rt;
  std::vector<int> opened;
  // Holds on to the runtime's timers and scenes, so it is declared after the runtime and is
  // destroyed before it.
  InterimLevelPopups popups{rt.timers(), rt.scenes(), 24};
  Group root;
};

TEST_F(InterimLevelPopupsTest, AWonLevelLeadsOnAfterAPause) {
  struct Case {
    int level, next;
  };
  // With 24 levels, 3 leads to 4, 23 to the last level, and 24 has no successor and goes round to
  // 1.
  for (const Case c : {Case{3, 4}, Case{23, 24}, Case{24, 1}}) {
    opened.clear();
    popups.LevelCompletePopup(root, {.Score = 5000, .Level = c.level});
    // Stops 100 ms short of the pause. The next 200 ms end 100 ms past it, so the change is pinned
    // to that window.
    rt.advance(InterimLevelPopups::kPauseMs - 100);
    EXPECT_TRUE(opened.empty()) << "level " << c.level << " was left before its last board was seen";
    rt.advance(200);
    EXPECT_EQ(opened, std::vector<int>{c.next}) << "after level " << c.level;
    rt.advance(100);  // let the scene change finish
  }
}

TEST_F(InterimLevelPopupsTest, ALostLevelIsTornDownThenPlayedAgain) {
  std::vector<std::string> order;
  // Takes the place of the fixture's stub, so that the opening and the teardown land in one list
  // and their order can be compared.
  rt.scenes().registerScene("GameScene", [&](const SceneParams& params) {
    order.push_back("open " + std::to_string(params.get<int>("Level", 0)));
    return std::make_shared<Scene>();
  });
  popups.LevelFailedPopup(
      root, {.Level = 7, .Score = 900, .CleanupFunction = [&] { order.push_back("teardown"); }});
  rt.advance(InterimLevelPopups::kPauseMs + 100);
  EXPECT_EQ(order, (std::vector<std::string>{"teardown", "open 7"}));
}

TEST_F(InterimLevelPopupsTest, ExtraMovesAreDeclinedAtOnce) {
  bool declined = false, bought = false;
  popups.OutOfMovesPopup(
      root,
      {.Level = 9, .PurchaseFunction = [&] { bought = true; }, .CancelFunction = [&] { declined = true; }});
  // No time is advanced first: the cancel function has to run inside the call.
  EXPECT_TRUE(declined);
  EXPECT_FALSE(bought);
}

TEST_F(InterimLevelPopupsTest, NothingIsLeftRunningWhenItGoes) {
  {
    // Destroyed at the end of this block with its pause still running. A timer left behind would
    // later call into an object that no longer exists.
    InterimLevelPopups shortLived(rt.timers(), rt.scenes(), 24);
    shortLived.LevelCompletePopup(root, {.Score = 1, .Level = 1});
    EXPECT_EQ(rt.timers().activeCount(), 1);
  }
  rt.advance(InterimLevelPopups::kPauseMs + 100);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(rt.timers().activeCount(), 0);
}

}  // namespace
}  // namespace hv
