// Five more moves for 15 gems in a real level: bought with enough gems, or after the gem offer
// that "OH DARN!" makes to a player short of them, and the level won with the moves bought.
#include <gtest/gtest.h>

#include "autoplay/autoplay_strategy.h"
#include "game/game_scene.h"
#include "game/register_game_scene.h"
#include "game_turns/turns_fixture.h"
#include "ingame/level_popups_impl.h"
#include "ingame/out_of_moves_popup.h"
#include "shell/out_of_jewels_popup.h"
#include "shell/store_hooks.h"
#include "store/store_fixture.h"

namespace hv {
namespace {

// A score level of one move whose objective the first move does not reach and six moves do.
constexpr int kObjective = 4000;

// Runs a real level scene on top of the store fixture. openLevel starts the game with the given
// gems and enters level 5, runOutOfMoves spends its one move and returns the offer, buyMoves taps
// the purchase, and playOn plays until the level ends. Call them in that order, as each relies on
// the state the one before leaves.
class ExtraMovesTest : public test::StoreTest {
 protected:
  void openLevel(int gems) {
    startGame(gems);
    // Built in order of need: the out-of-gems hook in popups is made from storeContext, and the
    // game context takes the address of popups.
    storeContext.emplace(popupContext());
    popups.emplace(
        PopupContext{.ui = {rt, [this](std::string_view id, float) { sounds.emplace_back(id); }},
                     .catalogue = catalogue,
                     .files = &game->files,
                     .player = &player(),
                     .gotoLevelSelect = [](const LevelSelectParams&) {},
                     .logEvent =
                         [this](std::string_view event, const nlohmann::json& fields) {
                           events.push_back(std::string(event) + " " + fields.dump());
                         },
                     .updateUser = [this](const nlohmann::json& fields) { account.updateUser(fields); },
                     .openOutOfJewels = openOutOfJewels(*storeContext)});
    context.emplace(GameContext{.runtime = rt,
                                .catalogue = catalogue,
                                .random = random,
                                .playSound = [this](std::string_view id, float) { sounds.emplace_back(id); },
                                .hintsOn = [] { return false; },
                                .nowSeconds = [this] { return clock.now(); },
                                .isUsingLife = {},
                                .makeEmitter = {},
                                .player = &player(),
                                .files = &game->files,
                                .popups = &*popups,
                                .setMusicTrack = {},
                                .updateUser = {},
                                .completedLevel = {}});
    catalogue.levels.clear();
    // Levels 1 to 4 are fillers that put the one-move level in fifth place. All must be in the
    // catalogue before gotoScene opens level 5.
    for (int i = 1; i < 5; ++i) catalogue.levels.push_back(test::scoreLevel(i, 20, 1000));
    catalogue.levels.push_back(test::scoreLevel(5, 1, kObjective));
    registerGameScene(rt.scenes(), *context);
    ASSERT_TRUE(rt.scenes().gotoScene("GameScene", SceneParams().set("Level", 5)));
    untilPlaying();
  }
  // The scene works with context, popups and random, which are destroyed before the base fixture
  // and its runtime. Clearing the scenes here ends the scene while they still exist.
  void TearDown() override { rt.scenes().clear(); }

  // The cast is unchecked, so this may be called only while a GameScene is the current scene.
  GameScene& scene() { return *static_cast<GameScene*>(rt.scenes().current()); }
  GameState& state() { return scene().state; }
  void untilPlaying() {
    // Runs frames until the board takes a new move or the level has ended, for 3000 frames at
    // most, so a stuck turn fails instead of hanging. The current scene is tested first because
    // state() dereferences it.
    for (int i = 0; i < 3000; ++i) {
      if (rt.scenes().current() && (state().levelEnd != LevelEnd::None ||
                                    (state().sceneState == SceneState::Playing && state().chain.empty())))
        return;
      rt.advanceFrames(1);
    }
    FAIL() << "the turn did not start";
  }
  void playMove() {
    ASSERT_EQ(state().sceneState, SceneState::Playing);
    // The autoplay strategy picks a chain of at least three cells, and the drag passes through
    // their centres as a finger would, so the move goes through the game's own touch handling.
    const ChainChoice choice = AutoplayStrategy().choose(scene().board, state().objective);
    ASSERT_GE(choice.cells.size(), 3u);
    std::vector<Point> points;
    for (auto [r, c] : choice.cells) points.push_back(scene().cellCentre(r, c));
    rt.drag(points);
  }
  // Plays the one move, which leads to the offer.
  OutOfMovesPopup& runOutOfMoves() {
    playMove();
    rt.advance(5000);
    auto* popup = dynamic_cast<OutOfMovesPopup*>(rt.find("OutOfMovesPopup"));
    // An expectation, because the fatal assertions work only in functions returning void and this
    // one returns a reference.
    EXPECT_NE(popup, nullptr);
    // If the first move reached the objective there would be no need for an offer, so the level's
    // premise is checked here.
    EXPECT_LT(state().levelScore, kObjective);
    rt.advance(1100);
    return *popup;
  }
  // Searches inside the offer alone, since "OH DARN!" has a "buy" button too.
  void buyMoves() { tapOn("buy", dynamic_cast<Group*>(rt.find("OutOfMovesPopup"))); }
  // Plays the moves bought until the level ends.
  void playOn() {
    for (int move = 0; move < OutOfMovesPopup::kPrice && state().levelEnd == LevelEnd::None; ++move) {
      // The offer coming back would mean that the bought moves ran out before the objective was
      // reached.
      ASSERT_EQ(rt.find("OutOfMovesPopup"), nullptr) << "the offer came again after " << move << " moves";
      playMove();
      untilPlaying();
    }
  }

  LevelCatalogue catalogue;
  // A fixed seed makes the run repeat, which the score limits in these tests depend on.
  Random random{1};
  std::optional<StorePopupContext> storeContext;
  std::optional<LevelPopupsImpl> popups;
  std::optional<GameContext> context;
};

TEST_F(ExtraMovesTest, FifteenGemsBuyFiveMovesAndTheLevelIsWonWithThem) {
  openLevel(15);
  runOutOfMoves();
  buyMoves();
  // No time passes between the tap and these checks: the gems, the saved record and the moves
  // change at once, and only the popup takes time to leave.
  EXPECT_EQ(player().currency(), 0);
  EXPECT_EQ(savedGems(), 0);
  EXPECT_EQ(state().movesLeft, 5);
  EXPECT_EQ(soundCount("gem"), 1);
  EXPECT_EQ(account.updates.back(), (nlohmann::json{{"currency", 0}}));
  EXPECT_NE(std::find(events.begin(), events.end(), "Boosters {\"name\":\"Extra Moves\"}"), events.end());
  rt.advance(1000);
  EXPECT_EQ(rt.find("OutOfMovesPopup"), nullptr);
  playOn();
  EXPECT_EQ(state().levelEnd, LevelEnd::Completed);
  EXPECT_GE(state().levelScore, kObjective);
  EXPECT_GT(state().movesLeft, -1);
}

TEST_F(ExtraMovesTest, FourteenGemsLeadToOhDarnWhosePackReturnsToTheOffer) {
  // One gem short of the price of 15.
  openLevel(14);
  // The reference is read again after the gem purchase, which works because the offer stays open
  // beneath the other popup.
  OutOfMovesPopup& offer = runOutOfMoves();
  const int countdown = offer.countdown();
  buyMoves();
  auto* darn = dynamic_cast<OutOfJewelsPopup*>(rt.find("OutOfJewelsPopup"));
  ASSERT_NE(darn, nullptr);
  EXPECT_EQ(darn->parent(), &scene().view()) << "in the offer's parent, over it";
  ASSERT_NE(darn->offered(), nullptr);
  EXPECT_EQ(darn->offered()->title, "Gem Pack 1");
  EXPECT_EQ(player().currency(), 14) << "nothing spent";
  EXPECT_EQ(state().movesLeft, 0);

  rt.advance(1100);
  tapOn("buy", darn);
  // The store request goes out only after the send delay, so the wait runs just past it.
  rt.advance(StoreModule::kSendDelayMs + 20);
  ASSERT_EQ(sandbox().requests().size(), 1u);
  // The test answers as the store would. The pack adds 22 gems, 14 + 22 = 36, and the second try
  // at the moves leaves 36 - 15 = 21.
  sandbox().approve(0);
  EXPECT_EQ(player().currency(), 36);
  rt.advance(1000);
  EXPECT_EQ(rt.find("OutOfJewelsPopup"), nullptr);
  ASSERT_NE(rt.find("OutOfMovesPopup"), nullptr) << "the offer waited below";
  EXPECT_LT(offer.countdown(), countdown) << "its countdown ran on";

  buyMoves();
  EXPECT_EQ(player().currency(), 21);
  EXPECT_EQ(state().movesLeft, 5);
  rt.advance(1000);
  playOn();
  EXPECT_EQ(state().levelEnd, LevelEnd::Completed);
}

}  // namespace
}  // namespace hv
