// The popups as the game scene opens them: in its root, in front of the board, and leaving the
// level only after the scene has been torn down.
#include <gtest/gtest.h>

#include "game/game_scene_fixture.h"
#include "ingame/level_popups_impl.h"

namespace hv {
namespace {

// Drives the popups inside a running GameScene with taps, touches and close or back requests on a
// simulated clock. The scene factory notes in opened the level of every scene it builds, and the
// popups' way out notes in order whether the scene was already torn down when the popup left.
// SetUp links the popups to the context before it opens level 2, so a test starts in a settled
// scene with opened holding one 2 and order empty.
class GameScenePopupsTest : public test::GameSceneTest {
 protected:
  void SetUp() override {
    context.popups = &popups;
    catalogue.levels = {test::plainLevel(1), test::plainLevel(2)};
    catalogue.levels[1].number = 2;
    rt.scenes().registerScene("GameScene", [this](const SceneParams& params) -> std::shared_ptr<Scene> {
      opened.push_back(params.get<int>("Level", 0));
      return std::make_shared<GameScene>(context, *catalogue.level(params.get<int>("Level", 0)));
    });
    ASSERT_TRUE(rt.scenes().gotoScene("GameScene", SceneParams().set("Level", 2)));
    rt.advance(kSettled);
  }
  // The cast is unchecked; it holds because the factory registered in SetUp builds a GameScene.
  GameScene& current() { return *static_cast<GameScene*>(rt.scenes().current()); }
  void tapOn(const std::string& name) {
    DisplayObject* object = rt.find(name);
    ASSERT_NE(object, nullptr) << name;
    const Bounds b = object->contentBounds();
    rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  std::vector<int> opened;
  std::vector<std::string> order;
  LevelPopupsImpl popups{PopupContext{
      .ui = {rt, {}}, .catalogue = catalogue, .gotoLevelSelect = [this](const LevelSelectParams& where) {
        // The state is read before the scene change, because current() may be another scene
        // afterwards. An entry of "torn down" therefore proves that the clean-up ran before the
        // way out.
        order.push_back(current().isTornDown() ? "torn down" : "still running");
        rt.scenes().gotoScene("GameScene", SceneParams().set("Level", where.Level.value_or(1)));
      }}};
};

TEST_F(GameScenePopupsTest, ALostLevelIsTornDownBeforeItIsPlayedAgain) {
  current().failLevel();
  DisplayObject* popup = rt.find("LevelFailedPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->parent(), &current().view());
  EXPECT_EQ(current().view().child(current().view().numChildren() - 1), popup) << "in front of everything";
  rt.advance(1100);
  GameScene* lost = &current();
  tapOn("restart");
  EXPECT_EQ(order, std::vector<std::string>{"torn down"});
  rt.advance(200);
  EXPECT_NE(&current(), lost);
  // The first 2 comes from SetUp and the second from the restart, so the same level was built
  // anew.
  EXPECT_EQ(opened, (std::vector<int>{2, 2}));
  EXPECT_EQ(rt.find("LevelFailedPopup"), nullptr) << "the popup went with its scene";
}

TEST_F(GameScenePopupsTest, PausingBeforeTheFirstMoveLeavesWithoutAWarning) {
  current().openPauseMenu();
  ASSERT_NE(rt.find("PauseMenuPopup"), nullptr);
  rt.advance(1100);
  tapOn("menu_btn");
  EXPECT_EQ(order, std::vector<std::string>{"torn down"});
  EXPECT_EQ(rt.find("LoseLifePopup"), nullptr);
}

TEST_F(GameScenePopupsTest, ResumingHandsTheBoardBack) {
  current().openPauseMenu();
  rt.advance(1100);
  tapOn("resume");
  rt.advance(400);
  EXPECT_EQ(rt.find("PauseMenuPopup"), nullptr);
  EXPECT_FALSE(current().isTornDown());
  EXPECT_TRUE(order.empty());
}

// The window's close button in a level: with a life at stake the exit warning comes first, and a
// second close while it shows quits; with none at stake the application quits at once.
TEST_F(GameScenePopupsTest, ClosingWithALifeAtStakeWarnsFirstAndASecondCloseQuits) {
  current().putLifeAtStake();
  // This fixture's scene is a plain GameScene: the finger goes by hand.
  const Point first = current().cellCentre(1, 1), second = current().cellCentre(1, 2);
  // The finger goes down on one cell and on to its neighbour but is never lifted, so the chain is
  // still open when the close request arrives.
  rt.touchDown(first.x, first.y);
  rt.touchMove(second.x, second.y);
  ASSERT_FALSE(current().state.chain.empty());
  EXPECT_TRUE(rt.sendRequest(AppRequest::Close)) << "the close is held off";
  ASSERT_NE(rt.find("LoseLifePopup"), nullptr);
  EXPECT_TRUE(current().state.chain.empty()) << "the chain behind the warning is dropped";
  rt.advance(1100);
  // A request answered with false is one the game does not hold off, so no popup has to ask for
  // the quit here.
  EXPECT_FALSE(rt.sendRequest(AppRequest::Close)) << "closing again while warned quits";
  EXPECT_FALSE(current().isTornDown());
}

TEST_F(GameScenePopupsTest, ClosingWithoutALifeAtStakeQuitsAtOnce) {
  EXPECT_FALSE(rt.sendRequest(AppRequest::Close));
  EXPECT_EQ(rt.find("LoseLifePopup"), nullptr);
}

TEST_F(GameScenePopupsTest, TheCloseWarningsExitSpendsTheLifeAndQuitsAndItsCloseButtonGoesBack) {
  current().putLifeAtStake();
  ASSERT_TRUE(rt.sendRequest(AppRequest::Close));
  rt.advance(1500);
  tapOn("close");
  rt.advance(1000);
  EXPECT_EQ(rt.find("LoseLifePopup"), nullptr);
  EXPECT_FALSE(rt.quitRequested());
  EXPECT_FALSE(current().isTornDown()) << "the level goes on";

  ASSERT_TRUE(rt.sendRequest(AppRequest::Close)) << "a later close warns again";
  rt.advance(1100);
  tapOn("exit");
  EXPECT_TRUE(current().isTornDown());
  // The close request was answered with true long before the exit button was pressed, so the popup
  // has to ask the runtime to quit by itself.
  EXPECT_TRUE(rt.quitRequested());
  EXPECT_TRUE(order.empty()) << "no change of scene: the application ends";
}

TEST_F(GameScenePopupsTest, TheBackKeyPausesAsThePauseButtonDoes) {
  // Counts the scene's direct children by name, since a search that returns a single object could
  // not tell one pause popup from two.
  const auto pausePopups = [&] {
    int n = 0;
    for (const auto& child : current().view().children()) n += child->name == "PauseMenuPopup";
    return n;
  };
  EXPECT_TRUE(rt.sendRequest(AppRequest::Back));
  EXPECT_EQ(pausePopups(), 1);
  rt.sendRequest(AppRequest::Back);
  EXPECT_EQ(pausePopups(), 1) << "not twice";
}

}  // namespace
}  // namespace hv
