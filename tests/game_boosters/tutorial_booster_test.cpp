// A tutorial step that asks for a booster and names the cells it may take, driven through the entry
// points the tutorial uses: the bar's tab, the step's cells, and the end of the booster's wait.
#include "boosters_fixture.h"

namespace hv::test {
namespace {

// The tutorial's part as the coming tutorial plays it: each step shown in turn, a step with a
// booster leaving only that tab on.
class TutorialScene : public PowerupScene {
 public:
  using PowerupScene::PowerupScene;
  void showTutorialStep() override {
    ++shown;
    if (state.tutorialStep >= int(level.tutorial.size())) {
      startPlay();
      return;
    }
    ++state.tutorialStep;
    const TutorialStep& step = level.tutorial[std::size_t(state.tutorialStep - 1)];
    if (step.booster) {
      boosterBarDisableAll();
      boosterBar->enableBoosterByName(*step.booster);
    }
  }
  void endTutorialBoosterStep() override { ++ended; }
  int shown = 0;
  int ended = 0;
};

class TutorialBooster : public BoosterSceneTest {
 protected:
  TutorialScene& openTutorial() {
    auto level = boosterLevel({"1231231", "2312312"}, 12);
    level.tutorial = {TutorialStep{.message = "Pick the Bomb!", .booster = "Bomb"},
                      TutorialStep{.message = "Now use it here!", .monsters = {{1, 1}}}};
    catalogue.levels.assign(12, plainLevel(1));
    for (int i = 0; i < 12; ++i) catalogue.levels[std::size_t(i)].number = i + 1;
    catalogue.levels.back() = std::move(level);
    rt.scenes().registerScene("GameScene", [this](const SceneParams& params) -> std::shared_ptr<Scene> {
      return std::make_shared<TutorialScene>(context, *catalogue.level(params.get<int>("Level", 0)));
    });
    EXPECT_TRUE(rt.scenes().gotoScene("GameScene", SceneParams().set("Level", 12)));
    rt.advance(100);
    untilPlaying();
    return *static_cast<TutorialScene*>(rt.scenes().current());
  }
};

TEST_F(TutorialBooster, OnlyTheStepsBoosterAndCellsCanBeUsedAndItCannotBeCancelled) {
  TutorialScene& tutorial = openTutorial();
  ASSERT_TRUE(state().introMode);
  ASSERT_EQ(state().tutorialStep, 1);
  EXPECT_TRUE(tab("Bomb").isEnabled);
  EXPECT_FALSE(tab("Extra Moves").isEnabled);

  tapTab("Bomb");
  ASSERT_EQ(state().sceneState, SceneState::Booster);
  EXPECT_EQ(state().tutorialStep, 2) << "picking the booster shows the next step";
  EXPECT_TRUE(board().at(1, 1).isTutorial);
  // Another cell is no target, and the bottom bar gives nothing back.
  touchCell(1, 2);
  EXPECT_TRUE(highlightedCells().empty());
  liftAt(1, 2);
  tapBottomBar();
  EXPECT_EQ(state().sceneState, SceneState::Booster);

  auto pieces = piecesIn({{1, 1}});
  touchCell(1, 1);
  EXPECT_EQ(highlightedCells(), (std::set<std::pair<int, int>>{{1, 1}}));
  liftAt(1, 1);
  EXPECT_EQ(tutorial.ended, 0) << "the step ends after the booster's wait";
  untilPlaying();
  EXPECT_EQ(alive(pieces), 0);
  EXPECT_EQ(tutorial.ended, 1);
  // After the settle the dispatch showed the next step, which ended the tutorial.
  EXPECT_FALSE(state().introMode);
  EXPECT_EQ(tutorial.shown, 3);
  EXPECT_EQ(tab("Bomb").count, 0);
  EXPECT_TRUE(tab("Extra Moves").isEnabled);
}

TEST_F(TutorialBooster, TheStepsTargetIsAimedByKeysAndEscCannotCancelIt) {
  TutorialScene& tutorial = openTutorial();
  tapTab("Bomb");
  ASSERT_EQ(state().sceneState, SceneState::Booster);
  EXPECT_TRUE(rt.sendRequest(AppRequest::Back));
  EXPECT_EQ(state().sceneState, SceneState::Booster);
  rt.sendRequest(AppRequest::Select);  // shows the cursor in the middle, on no target of the step
  rt.sendRequest(AppRequest::Select);
  EXPECT_TRUE(highlightedCells().empty());
  EXPECT_EQ(state().sceneState, SceneState::Booster);

  auto pieces = piecesIn({{1, 1}});
  for (int i = 0; i < 4; ++i) rt.sendRequest(AppRequest::Down);
  for (int i = 0; i < 3; ++i) rt.sendRequest(AppRequest::Left);
  ASSERT_EQ(scene().keys->cursor(), (CellPosition{1, 1}));
  EXPECT_EQ(highlightedCells(), (std::set<std::pair<int, int>>{{1, 1}}));
  rt.sendRequest(AppRequest::Select);
  untilPlaying();
  EXPECT_EQ(alive(pieces), 0);
  EXPECT_EQ(tutorial.ended, 1);
  EXPECT_FALSE(state().introMode);
}

}  // namespace
}  // namespace hv::test
