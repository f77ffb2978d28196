/*
 * Plays levels move by move and checks what each turn leads to: the moves count, the life at
 * stake, the win or loss, and what is then saved, sent and shown. A test opens a level with a
 * number, a count of moves and a target, plays with playMove or drag, and reads the scene state,
 * sounds, log, player and files. A target of kFarAway keeps a win out of the way, while 300 is met
 * by the first move. Score tables are saved before the level is opened. Without usePopups a popup
 * leaves just a log line; with it, the tests call the popup's callbacks themselves. The last tests
 * check the objective and star functions without a scene.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "game/turn_flow.h"
#include "turns_fixture.h"

namespace hv::test {
namespace {

constexpr int kFarAway = 10'000'000;  // an objective no test reaches

struct MovesCase {
  int level;
  int spentPerMove;
};

class MovesCounted : public TurnsTest, public ::testing::WithParamInterface<MovesCase> {};

// Checked after each move, not just at the end: at level 9 the count goes 9, 8, 7, while at level
// 4 it stays at 10.
TEST_P(MovesCounted, OnlyFromLevelFiveOn) {
  const auto [number, spent] = GetParam();
  open(scoreLevel(number, 10, kFarAway));
  for (int move = 1; move <= 3; ++move) {
    playMove();
    EXPECT_EQ(state().movesLeft, 10 - move * spent) << "after move " << move;
  }
  EXPECT_EQ(state().sceneState, SceneState::Playing);
}

// Levels 4 and 5 stand on either side of the change; 1 and 9 lie well away from it.
INSTANTIATE_TEST_SUITE_P(Levels, MovesCounted,
                         ::testing::Values(MovesCase{1, 0}, MovesCase{4, 0}, MovesCase{5, 1},
                                           MovesCase{9, 1}));

// The level starts with a single move, so if moves were counted here the first of the four would
// already bring up the out-of-moves popup.
TEST_F(TurnsTest, LevelsOneToFourNeverRunOutOfMoves) {
  open(scoreLevel(3, 1, kFarAway));
  for (int move = 0; move < 4; ++move) playMove();
  EXPECT_EQ(state().movesLeft, 1);
  EXPECT_EQ(state().levelEnd, LevelEnd::None);
  EXPECT_FALSE(logged("OutOfMovesPopup"));
}

// Seven moves let the test see the turns before, at and after five. The sound is counted along
// with the banner, so a second showing would be noticed even if its sprite had gone.
TEST_F(TurnsTest, TheBannerShowsAtTheTurnWithFiveMovesLeftOnly) {
  open(scoreLevel(5, 7, kFarAway));
  playMove();  // 6 left
  EXPECT_EQ(banner(), nullptr);
  EXPECT_EQ(soundCount("moves"), 0);

  playMove();  // 5 left
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(soundCount("moves"), 1);
  EXPECT_EQ(banner()->parent(), &scene().view());
  // As the last child of the view the banner stands in front of everything else in it.
  EXPECT_EQ(scene().view().children().back().get(), banner());
  EXPECT_FLOAT_EQ(banner()->x, scene().screenCentre().x);
  EXPECT_FLOAT_EQ(banner()->y, scene().screenCentre().y);
  // The samples are taken 520, 1120 and 1320 ms after the move returns: fully visible, fading,
  // gone. The banner is looked up anew each time because it removes itself, and the assertion
  // before the alpha check guards against a null pointer.
  rt.advance(520);
  EXPECT_NEAR(banner()->xScale, 0.8f, 1e-3);
  EXPECT_FLOAT_EQ(banner()->alpha, 1.f);
  rt.advance(600);  // fading since 1000 ms
  ASSERT_NE(banner(), nullptr);
  EXPECT_LT(banner()->alpha, 1.f);
  rt.advance(200);
  EXPECT_EQ(banner(), nullptr);

  playMove();  // 4 left
  EXPECT_EQ(state().movesLeft, 4);
  EXPECT_EQ(banner(), nullptr);
  EXPECT_EQ(soundCount("moves"), 1);
}

TEST_F(TurnsTest, TheFirstAcceptedMovePutsTheLifeAtStake) {
  open(scoreLevel(5, 10, kFarAway));
  // The board is partly random, so the strategy finds a chain that can really be drawn. Its first
  // two cells then make a drag that is valid but one piece short of a move.
  const ChainChoice choice = AutoplayStrategy().choose(scene().board, state().objective);
  ASSERT_GE(choice.cells.size(), 3u);

  drag({choice.cells[0], choice.cells[1]});  // too short: cancelled
  untilPlaying();
  EXPECT_EQ(state().movesLeft, 10);
  EXPECT_FALSE(state().lifeInUse);
  EXPECT_FALSE(player.usedLifeAt());
  // A cancelled chain must not even write the player record.
  EXPECT_FALSE(files.exists("player_data.json"));

  // The clock is moved before each move so that the stored time tells which move set it. After the
  // second move at +90 it must still read +30.
  clock.set(kStart + 30);
  playMove();
  EXPECT_TRUE(state().lifeInUse);
  EXPECT_EQ(player.usedLifeAt(), kStart + 30);
  EXPECT_EQ(files.load("player_data.json")->at("usedLifeAt"), kStart + 30);

  clock.set(kStart + 90);
  playMove();
  EXPECT_EQ(player.usedLifeAt(), kStart + 30);
}

// This move spends the last move and meets the target at once, and the win must take precedence
// over running out of moves.
TEST_F(TurnsTest, ReachingTheObjectiveOnTheLastMoveWins) {
  open(scoreLevel(5, 1, 300));
  playMove();
  EXPECT_EQ(state().movesLeft, 0);
  EXPECT_EQ(state().levelEnd, LevelEnd::Completed);
  EXPECT_EQ(soundCount("won"), 1);
  EXPECT_EQ(music, (std::vector<std::string>{"audio/game_music.mp3", "none"}));
  EXPECT_FALSE(logged("OutOfMovesPopup"));
  // The strategy picks the chain, so the score is not known in advance and is read from the state.
  EXPECT_TRUE(logged(fmt::format("Opening LevelCompletePopup (Score {}, Level 5)", state().levelScore)));
  // The scene is torn down behind a still of its last frame.
  EXPECT_TRUE(scene().isTornDown());
  ASSERT_EQ(scene().view().children().size(), 1u);
  EXPECT_EQ(scene().view().children().front()->name, "finalBoard");
  // The life stays with the player.
  EXPECT_FALSE(player.usedLifeAt());
  EXPECT_EQ(player.lives(), 5);
}

// The win is saved when the objective is reached, some time before the level ends. The test
// compares the record file at those two moments.
TEST_F(TurnsTest, TheLevelEndDoesNotWriteThePlayerRecordTheWinHasWritten) {
  open(scoreLevel(5, 1, 300));
  playMove(false);
  // Stops in the first frame in which the win is kept. The check that the level has not ended yet
  // makes sure the first look at the file falls between the two events.
  for (int i = 0; i < 2000 && !state().winKept; ++i) rt.advanceFrames(1);
  ASSERT_TRUE(state().winKept);
  ASSERT_EQ(state().levelEnd, LevelEnd::None);
  // Every save replaces the file by a rename, so a save made after this one shows as a new file.
  files.collectSaves(true);
  const auto record = files.documentsPath("player_data.json");
  struct stat atWin {};
  ASSERT_EQ(::stat(record.c_str(), &atWin), 0);
  untilPlaying();
  ASSERT_EQ(state().levelEnd, LevelEnd::Completed);
  files.collectSaves(true);
  struct stat atEnd {};
  ASSERT_EQ(::stat(record.c_str(), &atEnd), 0);
  // The same inode means no save has replaced the file in between.
  EXPECT_EQ(atEnd.st_ino, atWin.st_ino);
  EXPECT_FALSE(player.usedLifeAt());
}

// The counterpart of DropLevelWin, which adds to the objective while the board is clearing and
// does complete. Here no clearing is under way, so the target is met but nothing ends.
TEST_F(TurnsTest, AnObjectiveReachedWhileThePlayerMayDrawWaitsForTheBoard) {
  open(scoreLevel(5, 10, kFarAway));
  scene().addToObjective(kFarAway);
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  EXPECT_EQ(soundCount("won"), 0);
}

// Fixed rows put three ones at (1, 1) to (1, 3), with mud under each, and a fourth mud lies at (1,
// 7), out of the chain's reach. The same move therefore gives 3/4 with a target of four and wins
// with a target of three: the count decides, even though one mud is still on the board.
TEST_F(TurnsTest, MudClearedCountsAndTheLastMudWins) {
  LevelDefinition level = scoreLevel(6, 10, 3);
  level.GameInfo.type = ObjectiveType::Mud;
  fixRow(level, 1, "1112345");
  fixRow(level, 2, "2345234");
  for (int c = 1; c <= 3; ++c) level.map.push_back({1, c, {MapObject{"mud", MapObjectKind::Mud, {}}}, {}});
  level.map.push_back({1, 7, {MapObject{"mud", MapObjectKind::Mud, {}}}, {}});
  LevelDefinition bigger = level;
  bigger.GameInfo.amount = 4;

  open(bigger);
  drag({{1, 1}, {1, 2}, {1, 3}});
  untilPlaying();
  EXPECT_EQ(state().objective.count, 3);
  EXPECT_EQ(objectiveProgressText(state().objective), "3/4");
  EXPECT_EQ(state().levelEnd, LevelEnd::None);

  // The first scene is removed before the same level is opened again with the smaller target.
  rt.scenes().clear();
  open(level);
  drag({{1, 1}, {1, 2}, {1, 3}});
  untilPlaying();
  EXPECT_EQ(state().levelEnd, LevelEnd::Completed);
  EXPECT_EQ(soundCount("won"), 1);
}

// With no popup to offer more moves, running out counts as a refusal and the loss follows
// directly. Both openings are still logged.
TEST_F(TurnsTest, OutOfMovesWithoutItsPopupLosesTheLevel) {
  open(scoreLevel(5, 1, kFarAway));
  playMove();
  EXPECT_EQ(state().levelEnd, LevelEnd::Failed);
  EXPECT_TRUE(logged("Opening OutOfMovesPopup (Level 5)"));
  EXPECT_TRUE(logged(fmt::format("Opening LevelFailedPopup (Score {}, Level 5)", state().levelScore)));
  // The count goes from 1 to 0 and does not pass five, so this sound belongs to running out, not
  // to the five-moves banner.
  EXPECT_EQ(soundCount("moves"), 1);
  EXPECT_EQ(soundCount("failed"), 1);
  // Nothing more can be drawn; the popup would tear the scene down when it leaves.
  EXPECT_NE(state().sceneState, SceneState::Playing);
  EXPECT_FALSE(scene().isTornDown());
}

// The clock is moved on before the move, so the time of the loss differs from the time the level
// was opened.
TEST_F(TurnsTest, ALossSpendsTheLifeAndRenewsTheLivesReminder) {
  open(scoreLevel(5, 1, kFarAway));
  clock.set(kStart + 100);
  playMove();
  ASSERT_EQ(state().levelEnd, LevelEnd::Failed);
  EXPECT_EQ(player.lives(), 4);
  EXPECT_FALSE(player.usedLifeAt());
  EXPECT_EQ(player.lifeLostAt(), clock.now());
  // The old reminder is cancelled and one new one added under the same name, so they do not pile
  // up from loss to loss.
  EXPECT_EQ(notificationsCancelled, std::vector<std::string>{"lives"});
  ASSERT_EQ(notificationsAdded.size(), 1u);
  EXPECT_EQ(notificationsAdded[0].first, "lives");
  EXPECT_EQ(notificationsAdded[0].second, 2400);
  // The key must be gone from the saved file, not just reset in memory, or the next start would
  // find a life still at stake.
  EXPECT_FALSE(files.load("player_data.json")->contains("usedLifeAt"));
}

// Goes through both answers to the popup in one level: the purchase continues play, the refusal
// loses. The callbacks are called directly in place of the buttons.
TEST_F(TurnsTest, TheOutOfMovesPopupBuysFiveMovesOrLoses) {
  usePopups();
  open(scoreLevel(5, 1, kFarAway));
  playMove(false);
  ASSERT_EQ(popups->outOfMoves.size(), 1u);
  EXPECT_EQ(popups->outOfMoves[0].Level, 5);
  EXPECT_EQ(state().levelEnd, LevelEnd::None);
  // Neither ended nor playing: the scene waits for the popup's answer.
  EXPECT_NE(state().sceneState, SceneState::Playing);

  popups->outOfMoves[0].PurchaseFunction();
  EXPECT_EQ(state().movesLeft, 5);
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  playMove();  // drawn at once
  EXPECT_EQ(state().movesLeft, 4);

  // Four moves are left. Three go here and the next one spends the last, which brings the popup up
  // a second time.
  for (int i = 0; i < 3; ++i) playMove();
  playMove(false);
  ASSERT_EQ(popups->outOfMoves.size(), 2u);
  popups->outOfMoves[1].CancelFunction();
  ASSERT_EQ(popups->failed.size(), 1u);
  EXPECT_EQ(popups->failed[0].Level, 5);
  EXPECT_EQ(popups->failed[0].Score, state().levelScore);
  EXPECT_EQ(player.lives(), 4);
  // The loss itself leaves the scene standing; this callback tears it down.
  popups->failed[0].CleanupFunction();
  EXPECT_TRUE(scene().isTornDown());
}

// The menu is opened once before and once after the first accepted move, and the two recorded
// requests are compared.
TEST_F(TurnsTest, ThePauseMenuWarnsOnlyOnceALifeIsAtStake) {
  usePopups();
  open(scoreLevel(5, 10, kFarAway));
  scene().openPauseMenu();
  playMove();
  scene().openPauseMenu();
  ASSERT_EQ(popups->pause.size(), 2u);
  EXPECT_FALSE(popups->pause[0].showWarning);
  EXPECT_TRUE(popups->pause[1].showWarning);
  EXPECT_EQ(popups->pause[1].Level, 5);
  popups->pause[1].CleanupFunction();
  EXPECT_TRUE(scene().isTornDown());
}

// The saved table has a best of 50 for level 5. By the time the popup opens the file already holds
// the new score, so the old best must have been remembered from before the win was stored.
TEST_F(TurnsTest, TheCompletePopupGetsTheScoreBeforeTheTableChanges) {
  usePopups();
  ASSERT_TRUE(files.save("score_data.json", nlohmann::json::array({10, 20, 30, 40, 50})));
  open(scoreLevel(5, 1, 300));
  playMove();
  ASSERT_EQ(popups->complete.size(), 1u);
  EXPECT_EQ(popups->complete[0].Level, 5);
  EXPECT_EQ(popups->complete[0].Score, state().levelScore);
  // The win stored its score when the objective was reached; the popup still hears the best before.
  EXPECT_EQ(popups->complete[0].previousBest, 50);
  EXPECT_EQ(ScoreTable::load(files)->bestScore(5), state().levelScore);
  EXPECT_FALSE(logged("Opening LevelCompletePopup"));
}

struct BestScoreCase {
  const char* name;
  std::vector<std::int64_t> before;  // the table before the win
  bool beaten;
};

class BestScore : public TurnsTest, public ::testing::WithParamInterface<BestScoreCase> {};

// A table lists one score per level from level 1, so its fifth entry belongs to level 5. A better
// score must reach both the file and the account; otherwise the table stays as it was and no
// update is sent.
TEST_P(BestScore, IsWrittenOnlyWhenBeaten) {
  const auto& c = GetParam();
  ASSERT_TRUE(files.save("score_data.json", nlohmann::json(c.before)));
  open(scoreLevel(5, 1, 300));
  playMove();
  ASSERT_EQ(state().levelEnd, LevelEnd::Completed);
  const auto table = ScoreTable::load(files);
  ASSERT_TRUE(table);
  const std::int64_t score = state().levelScore;
  if (c.beaten) {
    EXPECT_EQ(table->bestScore(5), score);
    // With four entries the table grows to five levels; a longer one must not shrink.
    EXPECT_EQ(table->level(), std::max<int>(5, int(c.before.size())));
    // Sent when the objective is reached, and again when the end of the clearing or the finale
    // raised the score.
    ASSERT_FALSE(accountUpdates.empty());
    EXPECT_EQ(accountUpdates.back()["scores"], table->toJson());
    EXPECT_EQ(accountUpdates.back()["currency"], player.currency());
  } else {
    EXPECT_EQ(table->scores(), c.before);
    EXPECT_TRUE(accountUpdates.empty());
  }
}

// Zero marks a level reached but not won. As the fifth entry it is beaten by any score, but as the
// fourth it leaves level 5 out of reach, so that win is practice. With {1, 1, 1, 1} level 5 is the
// next to play and its win is stored.
INSTANTIATE_TEST_SUITE_P(Wins, BestScore,
                         ::testing::Values(BestScoreCase{"NoEntry", {1, 1, 1, 1}, true},
                                           // Beyond the next level to play: practice stores nothing.
                                           BestScoreCase{"Practice", {}, false},
                                           BestScoreCase{"PracticeAfterAnUnwonLevel", {1, 1, 1, 0}, false},
                                           BestScoreCase{"ReachedNotWon", {1, 1, 1, 1, 0}, true},
                                           BestScoreCase{"Lower", {1, 1, 1, 1, 10}, true},
                                           BestScoreCase{"Higher", {1, 1, 1, 1, 99'999'999}, false},
                                           BestScoreCase{
                                               "HigherWithLaterLevels", {1, 1, 1, 1, 99'999'999, 5}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DropGemCase {
  const char* name;
  std::vector<std::int64_t> before;
  int gems;  // gems given by the win
};

class DropLevelWin : public TurnsTest, public ::testing::WithParamInterface<DropGemCase> {};

// The first move shows that the level does not end without a gem. The gem is then counted by hand
// during the second move, so the test does not depend on how pieces fall.
TEST_P(DropLevelWin, GivesAGemTheFirstTimeOnly) {
  const auto& c = GetParam();
  ASSERT_TRUE(files.save("score_data.json", nlohmann::json(c.before)));
  LevelDefinition level = scoreLevel(5, 10, 1);
  level.GameInfo.type = ObjectiveType::Drop;
  level.GameInfo.dropColumns = {4};
  open(level);
  playMove();
  ASSERT_EQ(state().levelEnd, LevelEnd::None);
  // A gem is collected while the next move clears.
  const ChainChoice choice = AutoplayStrategy().choose(scene().board, state().objective);
  ASSERT_GE(choice.cells.size(), 3u);
  drag(choice.cells);
  // The objective has to be raised while the board is clearing, because reaching it while the
  // player may draw does not end the level.
  ASSERT_EQ(state().sceneState, SceneState::Waiting);
  scene().addToObjective(1);
  untilPlaying();
  ASSERT_EQ(state().levelEnd, LevelEnd::Completed);
  EXPECT_EQ(player.currency(), 20 + c.gems);
  // The won gem is sent in an update of its own, with a currency but no scores, which tells it
  // apart from the update that stores the best score. The player starts with 20, so one gem makes
  // 21.
  const bool gemSent = std::any_of(accountUpdates.begin(), accountUpdates.end(), [](const auto& u) {
    return u.contains("currency") && !u.contains("scores") && u["currency"] == 21;
  });
  EXPECT_EQ(gemSent, c.gems == 1);
}

// A fifth entry of zero still counts as a first win, and a practice win earns nothing.
INSTANTIATE_TEST_SUITE_P(Wins, DropLevelWin,
                         ::testing::Values(DropGemCase{"NoEntry", {1, 1, 1, 1}, 1},
                                           DropGemCase{"Practice", {}, 0},
                                           DropGemCase{"ReachedNotWon", {1, 1, 1, 1, 0}, 1},
                                           DropGemCase{"WonBefore", {1, 1, 1, 1, 99'999'999}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
  ObjectiveType type;
  int count, amount;
  std::string text;
  float progress;
};

class ObjectiveText : public ::testing::TestWithParam<TextCase> {};

// The objective takes the amount before the count, the reverse of the order in TextCase.
TEST_P(ObjectiveText, ShowsCountOfAmountButNotOnScoreLevels) {
  const auto& c = GetParam();
  Objective objective{c.type, c.amount, {}, {}, c.count, 0};
  EXPECT_EQ(objectiveProgressText(objective), c.text);
  EXPECT_FLOAT_EQ(objectiveProgress(objective), c.progress);
  EXPECT_EQ(objectiveReached(objective), c.count >= c.amount);
}

// Weed at 14 of 13 shows that the text keeps the overshoot while the progress stops at 1. The
// score level has no text, yet still reports 4500 / 9000 = 0.5.
INSTANTIATE_TEST_SUITE_P(Types, ObjectiveText,
                         ::testing::Values(TextCase{ObjectiveType::Mud, 3, 22, "3/22", 3.f / 22},
                                           TextCase{ObjectiveType::Unlock, 4, 4, "4/4", 1},
                                           TextCase{ObjectiveType::Weed, 14, 13, "14/13", 1},
                                           TextCase{ObjectiveType::Drop, 0, 2, "0/2", 0},
                                           TextCase{ObjectiveType::Score, 4500, 9000, "", 0.5f}));

// A threshold counts as soon as it is equalled: 999 gives no star and 1000 gives one. Scores far
// above the last threshold stay at three.
TEST(Stars, CountTheThresholdsReached) {
  const std::array<int, 3> stars{1000, 2500, 4000};
  EXPECT_EQ(starsForScore(stars, 0), 0);
  EXPECT_EQ(starsForScore(stars, 999), 0);
  EXPECT_EQ(starsForScore(stars, 1000), 1);
  EXPECT_EQ(starsForScore(stars, 3999), 2);
  EXPECT_EQ(starsForScore(stars, 4000), 3);
  EXPECT_EQ(starsForScore(stars, 1'000'000), 3);
}

}  // namespace
}  // namespace hv::test
