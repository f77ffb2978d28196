// The four board boosters in a game scene: the preview under the finger, the cells cleared when it
// lifts, the obstacles, snow, keys and gems, cancelling, the stock and the win.
#include "boosters_fixture.h"

namespace hv::test {
namespace {

using Cells = std::set<std::pair<int, int>>;

// Rows 1 to 4 of kinds 1 to 3, no three of a kind in a row.
const std::vector<std::string> kRows = {"1231231", "2312312", "3123123", "1231231"};

// Tests open a scene, pick a booster from its tab, touch a cell to preview and lift there to
// apply. Expected cells are pairs of row and column, with row 1 at the bottom of a window of 9
// rows and 7 columns.
class BoardBoosters : public BoosterSceneTest {
 protected:
  // The stock goes into the player record before the scene opens. Every call adds to the same
  // player, so a test that opens several levels must spend what it was given or the counts pile
  // up.
  PowerupScene& openWith(LevelDefinition level, const std::string& booster, int stock = 1) {
    for (int i = 0; i < stock; ++i) player.addBooster(booster);
    return openLevel(std::move(level));
  }
};

// One cell in the middle and two opposite corners of the window, so a preview or a clearing that
// reaches past the board's edge would show here.
TEST_F(BoardBoosters, TheBombPreviewsItsTargetAndClearsItWithoutAMove) {
  struct Case {
    CellPosition target;
  };
  for (const Case& c : {Case{{5, 4}}, Case{{1, 1}}, Case{{9, 7}}}) {
    openWith(boosterLevel(kRows), "Bomb");
    const int moves = state().movesLeft;
    tapTab("Bomb");
    touchCell(c.target.row, c.target.column);
    EXPECT_EQ(highlightedCells(), (Cells{{c.target.row, c.target.column}}));
    EXPECT_EQ(selectedCells(), (Cells{{c.target.row, c.target.column}}));
    // The pieces are noted before the lift, because afterwards the cells are refilled and hold
    // other pieces.
    auto pieces = piecesIn({{c.target.row, c.target.column}});
    liftAt(c.target.row, c.target.column);
    untilPlaying();
    EXPECT_EQ(alive(pieces), 0) << c.target.row << "," << c.target.column;
    // One cleared Rororo gives 100 points. The exact score also shows that the refill set off no
    // further scoring.
    EXPECT_EQ(state().levelScore, 100);
    EXPECT_EQ(state().movesLeft, moves);
    EXPECT_TRUE(highlightedCells().empty());
    EXPECT_TRUE(boardIsFull());
    // Closes this pass's scene before the next one opens. The pass added one Bomb and used one, so
    // the next starts with a stock of one again.
    rt.scenes().clear();
  }
}

// The preview already counts what the special will set off: aiming at (3,2) lights all nine cells
// of column 2, not just the target, and the same nine pieces are gone after the lift.
TEST_F(BoardBoosters, ABombOnAColumnSpecialClearsItsColumn) {
  openWith(boosterLevel(kRows), "Bomb");
  giveSpecial(3, 2, kColumnSpecial);
  tapTab("Bomb");
  touchCell(3, 2);
  Cells column;
  for (int r = 1; r <= 9; ++r) column.insert({r, 2});
  EXPECT_EQ(highlightedCells(), column);
  auto pieces = piecesIn(column);
  liftAt(3, 2);
  untilPlaying();
  EXPECT_EQ(alive(pieces), 0);
}

// Three Bombs are put in stock. The rock and the snow take one each, so the count of 1 at the end
// proves that the key took none.
TEST_F(BoardBoosters, TheBombCracksARockBreaksSnowAndIgnoresAKey) {
  auto level = boosterLevel({});
  fixKinds(level, 1, "1231231");
  fixKinds(level, 2, "23.2312");
  level.map = {mapCell(2, 3, {"rock1"}), mapCell(3, 3, {"snow2"}), mapCell(3, 5, {"key1"})};
  openWith(std::move(level), "Bomb", 3);
  auto* rock = dynamic_cast<Rock*>(scene().pieceAt(2, 3));
  ASSERT_NE(rock, nullptr);
  ASSERT_EQ(rock->health, 3);
  useOn("Bomb", 2, 3);
  // A hit takes one health, from 3 to 2. The rock must still be the same object in the same cell,
  // not a new one put in its place.
  EXPECT_EQ(rock->health, 2);
  EXPECT_EQ(scene().pieceAt(2, 3), rock);

  auto* snowed = scene().pieceAt(3, 3);
  ASSERT_TRUE(snowed->hasSnowCover());
  useOn("Bomb", 3, 3);
  // Snow takes the hit for the piece beneath it: the same piece is still in the cell, only without
  // its cover.
  EXPECT_EQ(scene().pieceAt(3, 3), snowed);
  EXPECT_FALSE(snowed->hasSnowCover());

  // A key is no target: nothing shows, lifting spends nothing, the booster stays out.
  tapTab("Bomb");
  touchCell(3, 5);
  EXPECT_TRUE(highlightedCells().empty());
  liftAt(3, 5);
  rt.advance(1000);
  EXPECT_EQ(state().sceneState, SceneState::Booster);
  // typeAt answers Gem for an empty cell, so reading Key here also shows that the cell still holds
  // something.
  EXPECT_EQ(typeAt(3, 5), PieceType::Key);
  EXPECT_EQ(tab("Bomb").count, 1);
}

TEST_F(BoardBoosters, TheBlasterClearsARowAndAColumnAndHitsTheRockBeside) {
  auto level = boosterLevel({});
  fixKinds(level, 1, "1231231");
  fixKinds(level, 2, "23.2312");
  fixKinds(level, 3, "3123.23");
  fixKinds(level, 4, "123.231");
  level.map = {mapCell(2, 3, {"rock1"})};
  fixGem(level, 4, 4);
  openWith(std::move(level), "Blaster");
  tapTab("Blaster");
  touchCell(2, 4);
  Cells expected;
  // Row 2 gives 7 cells and column 4 gives 9. They share (2,4), which the set keeps once, so 15
  // cells light up, the rock and the gem included.
  for (int c = 1; c <= 7; ++c) expected.insert({2, c});
  for (int r = 1; r <= 9; ++r) expected.insert({r, 4});
  EXPECT_EQ(highlightedCells(), expected);
  Cells rororos = expected;
  rororos.erase({2, 3});  // the rock
  rororos.erase({4, 4});  // the gem
  auto pieces = piecesIn(rororos);
  BoardPiece* gem = scene().pieceAt(4, 4);
  liftAt(2, 4);
  untilPlaying();
  EXPECT_EQ(alive(pieces), 0);
  EXPECT_EQ(dynamic_cast<Rock*>(scene().pieceAt(2, 3))->health, 2);
  // Of the 15 cells, the rock and the gem are not cleared, which leaves 13 Rororos and 1300
  // points. Cracking the rock adds nothing to the score.
  EXPECT_EQ(state().levelScore, 100 * int(rororos.size()));
  // The gem stays, and falls with the pieces under it gone.
  bool gemOnBoard = false;
  // The gem is looked for by its pointer over the whole board, since it need not be in (4,4) any
  // more.
  board().forEachCell([&](BoardCell& cell) { gemOnBoard = gemOnBoard || cell.object.get() == gem; });
  EXPECT_TRUE(gemOnBoard);
}

// The target itself can't be cleared, yet the lines through it can, so here the selected cell and
// the highlighted cells differ. In the other previews the target is lit as well.
TEST_F(BoardBoosters, TheBlasterOnABorderCellClearsTheLinesThroughIt) {
  auto level = boosterLevel(kRows);
  level.map = {mapCell(5, 1, {"bounds"})};
  openWith(std::move(level), "Blaster");
  tapTab("Blaster");
  touchCell(5, 1);
  Cells expected;
  for (int c = 2; c <= 7; ++c) expected.insert({5, c});
  for (int r = 1; r <= 9; ++r)
    if (r != 5) expected.insert({r, 1});
  EXPECT_EQ(highlightedCells(), expected);
  EXPECT_EQ(selectedCells(), (Cells{{5, 1}}));
  liftAt(5, 1);
  untilPlaying();
  // Six cells are left in row 5 and eight in column 1, so 14 pieces give 1400 points.
  EXPECT_EQ(state().levelScore, 100 * int(expected.size()));
}

TEST_F(BoardBoosters, TheBasketTakesEveryRororoOfItsKindAndARowSpecialAmongThem) {
  openWith(boosterLevel(kRows), "Basket");
  Cells ones;
  // Gathered from the board, not written out, and before the special is given, so the set holds
  // just the cells whose piece is of kind 1.
  board().forEachInWindow([&](BoardCell& cell) {
    if (cell.object && idKind(cell.object->id) == 1) ones.insert({cell.row, cell.column});
  });
  // Rows 1 to 4 hold 3, 2, 2 and 3 pieces of kind 1. The random rows above use kinds 4 and 5 and
  // add none.
  ASSERT_EQ(ones.size(), 10u);
  giveSpecial(4, 1, kRowSpecial);  // a kind-1 Rororo
  tapTab("Basket");
  touchCell(1, 1);
  Cells expected = ones;
  // The special at (4,1) brings its whole row. Columns 1, 4 and 7 are in the set already, so four
  // cells are new and the preview has 14.
  for (int c = 1; c <= 7; ++c) expected.insert({4, c});
  EXPECT_EQ(highlightedCells(), expected);
  auto pieces = piecesIn(expected);
  liftAt(1, 1);
  untilPlaying();
  EXPECT_EQ(alive(pieces), 0);
}

TEST_F(BoardBoosters, TheWheelbarrowCutsEveryWebAndNoWebSpreadsAfter) {
  auto level = boosterLevel({});
  fixKinds(level, 1, "1.31.31");
  fixKinds(level, 2, "2312312");
  level.map = {mapCell(1, 2, {"web"}), mapCell(1, 5, {"web"}), mapCell(6, 6, {"web"}),
               mapCell(3, 3, {"rock1"})};
  openWith(std::move(level), "Wheelbarrow");
  tapTab("Wheelbarrow");
  touchCell(1, 2);
  EXPECT_EQ(highlightedCells(), (Cells{{1, 2}, {1, 5}, {6, 6}}));
  liftAt(1, 2);
  untilPlaying();
  // Three webs at 100 points each. The rock is neither lit nor hit, so it adds nothing.
  EXPECT_EQ(state().levelScore, 300);
  int webs = 0;
  board().forEachCell([&](BoardCell& cell) { webs += cell.object && cell.object->type == PieceType::Web; });
  EXPECT_EQ(webs, 0);
  EXPECT_EQ(dynamic_cast<Rock*>(scene().pieceAt(3, 3))->health, 3);  // rocks are left alone
}

// Opens with a single web far from the Bomb's target and from the chain, so a change in the count
// can only come from spreading.
TEST_F(BoardBoosters, NoWebSpreadsAfterABoosterButOneDoesAfterTheNextMove) {
  auto level = boosterLevel({});
  fixKinds(level, 1, "1231231");
  fixKinds(level, 2, "2312312");
  fixKinds(level, 3, "3123123");
  level.map = {mapCell(8, 6, {"web"})};
  openWith(std::move(level), "Bomb");
  const auto webs = [&] {
    int n = 0;
    board().forEachCell([&](BoardCell& cell) { n += cell.object && cell.object->type == PieceType::Web; });
    return n;
  };
  // The Bomb takes (1,1), outside columns 2 to 4, so the three pieces of kind 1 that the chain
  // needs are still in place.
  useOn("Bomb", 1, 1);
  EXPECT_EQ(webs(), 1);
  // A move that clears no web lets it spread.
  drawChain({{1, 4}, {2, 3}, {3, 2}});
  lift();
  untilPlaying();
  EXPECT_EQ(webs(), 2);
}

// The refusal comes at the tap on the tab, before any aiming: the scene never leaves Playing, and
// both the tab and the saved record keep their one Wheelbarrow.
TEST_F(BoardBoosters, AWheelbarrowWithNothingToSmashStaysInStock) {
  openWith(boosterLevel(kRows), "Wheelbarrow");
  tapTab("Wheelbarrow");
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  EXPECT_EQ(tab("Wheelbarrow").count, 1);
  EXPECT_EQ(savedStock("Wheelbarrow"), 1);
  EXPECT_TRUE(logs.contains("No Rocks or Webs to clear!"));
  EXPECT_NE(rt.findAll("boosterMessage").size(), 0u);
}

// Follows the whole round trip of a cancelled booster. What picking it changed (hints disarmed,
// bar hidden, info panel shown) must be undone, with the stock untouched.
TEST_F(BoardBoosters, ATouchOnTheBottomBarGivesTheTurnBack) {
  openWith(boosterLevel(kRows), "Bomb");
  ASSERT_TRUE(scene().hints->isArmed());
  tapTab("Bomb");
  EXPECT_FALSE(scene().hints->isArmed()) << "no hint while a booster is out";
  EXPECT_FALSE(HeadlessRuntime::isShown(bar()));
  ASSERT_NE(scene().boosters->infoPanel(), nullptr);
  touchCell(5, 4);
  liftAt(5, 5);  // lifted over another cell: no target, nothing applied
  EXPECT_TRUE(highlightedCells().empty());
  EXPECT_EQ(state().sceneState, SceneState::Booster);
  tapBottomBar();
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  EXPECT_TRUE(HeadlessRuntime::isShown(bar()));
  EXPECT_EQ(scene().boosters->infoPanel(), nullptr);
  EXPECT_TRUE(tab("Bomb").isEnabled);
  EXPECT_EQ(tab("Bomb").count, 1);
  EXPECT_EQ(savedStock("Bomb"), 1);
  EXPECT_TRUE(scene().hints->isArmed());
  // Chains can be drawn again.
  drawChain({{1, 4}, {2, 3}, {3, 2}});
  EXPECT_EQ(state().chain.size(), 3u);
}

// Row numbers grow upwards, so Right goes from (5,4) to (5,5) and a later Down to (4,5).
TEST_F(BoardBoosters, TheKeyboardAimsABoosterSpaceAppliesItAndEscGivesTheTurnBack) {
  openWith(boosterLevel(kRows), "Bomb", 2);
  const int moves = state().movesLeft;
  tapTab("Bomb");
  ASSERT_EQ(state().sceneState, SceneState::Booster);
  rt.sendRequest(AppRequest::Up);  // the cursor shows in the middle and aims there
  EXPECT_EQ(highlightedCells(), (Cells{{5, 4}}));
  rt.sendRequest(AppRequest::Right);
  EXPECT_EQ(highlightedCells(), (Cells{{5, 5}}));
  EXPECT_TRUE(rt.sendRequest(AppRequest::Back));
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  EXPECT_TRUE(highlightedCells().empty());
  EXPECT_TRUE(HeadlessRuntime::isShown(bar()));
  EXPECT_EQ(tab("Bomb").count, 2);
  // The same Back request can open the pause menu. While a booster is out it must only cancel the
  // booster.
  EXPECT_FALSE(logs.contains("Opening PauseMenuPopup"));

  tapTab("Bomb");
  // The cursor kept its place at (5,5) through the cancel, so Down lands on (4,5) and not below
  // the middle cell.
  rt.sendRequest(AppRequest::Down);
  EXPECT_EQ(highlightedCells(), (Cells{{4, 5}}));
  auto pieces = piecesIn({{4, 5}});
  rt.sendRequest(AppRequest::Select);
  untilPlaying();
  EXPECT_EQ(alive(pieces), 0);
  EXPECT_EQ(tab("Bomb").count, 1);
  EXPECT_EQ(savedStock("Bomb"), 1);
  EXPECT_EQ(state().movesLeft, moves);
  EXPECT_TRUE(boardIsFull());
}

TEST_F(BoardBoosters, WithTapsOnABoosterIsAimedAndAppliedByATapAndLeavesNoChain) {
  // Set before the level opens. One tap then both aims and applies, and must not also be taken as
  // the first link of a chain.
  taps = true;
  openWith(boosterLevel(kRows), "Bomb");
  tapTab("Bomb");
  auto pieces = piecesIn({{2, 3}});
  const Point p = onScreen(2, 3);
  rt.tap(p.x, p.y);
  untilPlaying();
  EXPECT_EQ(alive(pieces), 0);
  EXPECT_EQ(tab("Bomb").count, 0);
  EXPECT_TRUE(state().chain.empty());
}

TEST_F(BoardBoosters, MovingOffTheBoardDropsThePreviewAndNoChainCanBeDrawn) {
  openWith(boosterLevel(kRows), "Bomb");
  tapTab("Bomb");
  touchCell(1, 1);
  EXPECT_EQ(highlightedCells().size(), 1u);
  EXPECT_TRUE(state().chain.empty());
  // A height below the board, where no cell lies under the finger. Lifting there applies nothing
  // and keeps the booster out, unlike a fresh tap on the bottom bar, which cancels it.
  const float barY = scene().display.centerY() + 450;
  rt.touchMove(100, barY);
  EXPECT_TRUE(highlightedCells().empty());
  rt.touchUp(100, barY);
  EXPECT_EQ(state().sceneState, SceneState::Booster);
  EXPECT_EQ(tab("Bomb").count, 1);
  // Dragging over the board only moves the preview.
  touchCell(1, 1);
  moveTo(2, 2);
  EXPECT_EQ(highlightedCells(), (Cells{{2, 2}}));
  EXPECT_TRUE(state().chain.empty());
}

TEST_F(BoardBoosters, TheStockGoesDownOnceAndIsSavedBeforeTheClearing) {
  openWith(boosterLevel(kRows), "Bomb", 2);
  tapTab("Bomb");
  touchCell(5, 4);
  liftAt(5, 4);
  // Saved at once, while the clearing still runs.
  EXPECT_EQ(savedStock("Bomb"), 1);
  EXPECT_EQ(state().sceneState, SceneState::Waiting);
  // More touches during the clearing spend nothing more.
  touchCell(6, 4);
  liftAt(6, 4);
  untilPlaying();
  EXPECT_EQ(tab("Bomb").count, 1);
  EXPECT_EQ(savedStock("Bomb"), 1);
  // The sound is counted as a second sign that the booster ran once, whatever was touched during
  // the clearing.
  EXPECT_EQ(soundCount("booster"), 1);
  EXPECT_EQ(tab("Bomb").frame(), BoosterTab::kOwned);
}

TEST_F(BoardBoosters, ABoosterThatReachesTheObjectiveWinsTheLevel) {
  auto level = boosterLevel(kRows);
  level.GameInfo.type = ObjectiveType::Mud;
  // boosterLevel asks for an amount of 1,000,000, which keeps the other tests from winning by
  // chance. Here one patch of mud is enough, and it lies under the Bomb's target.
  level.GameInfo.amount = 1;
  level.map = {mapCell(1, 1, {"mud"})};
  openWith(std::move(level), "Bomb");
  useOn("Bomb", 1, 1);
  EXPECT_EQ(state().levelEnd, LevelEnd::Completed);
  EXPECT_GT(state().finalePoints, 0);  // the moves left went into the finale
  EXPECT_EQ(savedStock("Bomb"), 0);
}

TEST_F(BoardBoosters, AfterABlasterWinsTheBarStaysOffThroughTheFinale) {
  auto level = boosterLevel(kRows);
  level.GameInfo.type = ObjectiveType::Mud;
  level.GameInfo.amount = 2;
  // The mud lies at both ends of row 3, so a single Blaster at (3,4) reaches the two patches and
  // wins in one go.
  level.map = {mapCell(3, 1, {"mud"}), mapCell(3, 7, {"mud"})};
  openWith(std::move(level), "Blaster");
  tapTab("Blaster");
  touchCell(3, 4);
  liftAt(3, 4);
  // The bar comes back when the Blaster's wait ends, by then the level is won.
  bool offAfterTheWin = true, wonSeen = false;
  // Goes frame by frame, since a bar that came on only briefly would be missed by a check at the
  // end. The 4000 frames are a limit in case the level never ends.
  for (int i = 0; i < 4000 && state().levelEnd == LevelEnd::None; ++i) {
    rt.advanceFrames(1);
    // wonSeen stays set once the win is seen, so the frames after it are checked as well, even if
    // the scene state moves on.
    if (state().sceneState == SceneState::Won) wonSeen = true;
    if (wonSeen && scene().boosterBar && tab("Extra Moves").isEnabled) offAfterTheWin = false;
  }
  EXPECT_TRUE(wonSeen);
  EXPECT_TRUE(offAfterTheWin);
  EXPECT_EQ(state().levelEnd, LevelEnd::Completed);
}

// Extra Moves needs no target: the count goes from 3 to 8 and the counter shows it within the
// call, with the scene still in Playing.
TEST_F(BoardBoosters, ExtraMovesAddFiveAtOnce) {
  openWith(boosterLevel(kRows), "Bomb");
  state().movesLeft = 3;
  scene().useBooster("Extra Moves");
  EXPECT_EQ(state().movesLeft, 8);
  EXPECT_EQ(scene().hud->movesCounter()->text(), "8");
  EXPECT_EQ(state().sceneState, SceneState::Playing);
}

TEST_F(BoardBoosters, TheTabsFollowTheLevelAndLevelTwelveLendsABomb) {
  // The player owns no boosters here. At level 11 the Bomb is locked and a tap on its tab does
  // nothing; at level 12 the tab shows one, though the record holds none.
  openLevel(boosterLevel(kRows, 11));
  EXPECT_EQ(tab("Bomb").frame(), BoosterTab::kLocked);
  EXPECT_EQ(tab("Extra Moves").frame(), BoosterTab::kBoughtOnUse);
  tapTab("Bomb");
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  rt.scenes().clear();

  openLevel(boosterLevel(kRows, 12));
  EXPECT_EQ(tab("Bomb").frame(), BoosterTab::kOwned);
  EXPECT_EQ(tab("Bomb").count_label->text(), "x1");
  EXPECT_EQ(tab("Blaster").frame(), BoosterTab::kLocked);
  useOn("Bomb", 5, 4);
  EXPECT_EQ(tab("Bomb").frame(), BoosterTab::kNoneOwned);
  EXPECT_FALSE(HeadlessRuntime::isShown(*tab("Bomb").count_label));
  EXPECT_TRUE(HeadlessRuntime::isShown(*tab("Bomb").add_icon));
  EXPECT_TRUE(logs.contains("Used a Temporary Booster"));
  // The lent Bomb is counted on the tab only. Using it must leave the player's own stock at 0, in
  // memory and in the file, and not take it below.
  EXPECT_EQ(player.boosters()[0].count, 0);
  EXPECT_EQ(savedStock("Bomb"), 0);
}

TEST_F(BoardBoosters, EachLevelThatIntroducesABoosterLendsOne) {
  for (auto [level, name] :
       {std::pair{19, "Blaster"}, std::pair{24, "Basket"}, std::pair{28, "Wheelbarrow"}}) {
    openLevel(boosterLevel(kRows, level));
    for (const auto& t : bar().boosters()) {
      // Skips tabs that carry no count, which must happen before the count is read below. A count
      // of 0 is not skipped, so the boosters that aren't lent are checked too.
      if (!t->count) continue;
      SCOPED_TRACE(std::to_string(level) + " " + t->name);
      EXPECT_EQ(t->hasTemporary, t->name == name);
      EXPECT_EQ(*t->count, t->name == name ? 1 : 0);
    }
    rt.scenes().clear();
  }
}

TEST_F(BoardBoosters, DuringAChainTheBarIsOff) {
  openWith(boosterLevel(kRows), "Bomb");
  // The chain is left held, without a lift, because the bar is off only while it is being drawn.
  drawChain({{1, 4}, {2, 3}, {3, 2}});
  EXPECT_FALSE(tab("Bomb").isEnabled);
  tapTab("Bomb");
  EXPECT_NE(state().sceneState, SceneState::Booster);
}

TEST_F(BoardBoosters, EdgeStarsRunOnlyWhileABoosterIsOut) {
  openWith(boosterLevel(kRows), "Bomb");
  tapTab("Bomb");
  rt.advance(1600);
  EXPECT_GT(countTagged("boosterStar"), 20);
  tapBottomBar();
  // Gives the stars already on the screen time to finish. After that none may be left, which shows
  // that no new ones were started.
  rt.advance(1500);
  EXPECT_EQ(countTagged("boosterStar"), 0);
}

}  // namespace
}  // namespace hv::test
