#include <gtest/gtest.h>

#include <algorithm>

#include "autoplay/autoplay_strategy.h"
#include "game/board_fixture.h"

namespace hv::test {
namespace {

Objective objectiveOf(ObjectiveType type) {
  return Objective{type, 10, {}, {}, 0, 0};
}

std::vector<int> kindsOf(const BoardModel& board, const std::vector<CellPosition>& cells) {
  std::vector<int> kinds;
  for (auto [r, c] : cells) kinds.push_back(idKind(board.pieceAt(r, c)->id));
  return kinds;
}

bool neighbours(CellPosition a, CellPosition b) {
  return std::abs(a.row - b.row) <= 1 && std::abs(a.column - b.column) <= 1 && !(a == b);
}

TEST(AutoplayStrategy, TakesTheLongestChainOfOneKindAlongNeighbours) {
  // A chain of three 1s and one of four 2s; no other kind touches its own.
  BoardModel board = boardFrom({
      "3434343",
      "5111515",
      "2222343",
  });
  const ChainChoice choice = AutoplayStrategy().choose(board, objectiveOf(ObjectiveType::Score));
  ASSERT_EQ(choice.cells.size(), 4u);
  EXPECT_EQ(kindsOf(board, choice.cells), (std::vector<int>{2, 2, 2, 2}));
  for (std::size_t i = 1; i < choice.cells.size(); ++i)
    EXPECT_TRUE(neighbours(choice.cells[i - 1], choice.cells[i]));
}

TEST(AutoplayStrategy, FindsNothingWithoutThreeOfAKind) {
  BoardModel board = boardFrom({
      "1234512",
      "3451234",
      "5123451",
  });
  EXPECT_TRUE(AutoplayStrategy().choose(board, objectiveOf(ObjectiveType::Score)).cells.empty());
}

TEST(AutoplayStrategy, BreaksTiesByTheObjective) {
  // Two chains of three: the 1s on the left, the 2s on the right.
  BoardModel board = boardFrom({
      "4545454",
      "1114222",
  });
  // Mud under the 2s.
  for (int c = 5; c <= 7; ++c) board.at(1, c).back = CellBack::Mud;
  ChainChoice choice = AutoplayStrategy().choose(board, objectiveOf(ObjectiveType::Mud));
  EXPECT_EQ(kindsOf(board, choice.cells), (std::vector<int>{2, 2, 2}));

  // A weed beside the 1s instead, on a weed level.
  BoardModel weedy = boardFrom({
      "W545454",
      "1114222",
  });
  choice = AutoplayStrategy().choose(weedy, objectiveOf(ObjectiveType::Weed));
  EXPECT_EQ(kindsOf(weedy, choice.cells), (std::vector<int>{1, 1, 1}));
  EXPECT_GT(choice.objectiveValue, 0);
}

TEST(AutoplayStrategy, ABuriedRororoCountsOnlyWithItsKey) {
  BoardModel board = boardFrom({
      "2323232",
      "KC13131",
  });
  board.at(1, 2).back = CellBack::Buried;
  const Objective unlock = objectiveOf(ObjectiveType::Unlock);
  const std::vector<CellPosition> withKey{{1, 1}, {1, 2}, {1, 3}};
  const std::vector<CellPosition> withoutKey{{1, 2}, {1, 3}, {2, 2}};
  EXPECT_GT(AutoplayStrategy::objectiveValue(board, unlock, withKey),
            AutoplayStrategy::objectiveValue(board, unlock, withoutKey));
}

}  // namespace
}  // namespace hv::test

namespace hv::test {
namespace {

TEST(AutoplayBoosters, ChoosesTheBoosterAndTargetThatClearTheMostOfTheObjective) {
  // Mud under the 1s of row 2 and under one 3; a Basket of 1s clears four muds, a Blaster on row 2
  // five.
  BoardModel board = boardFrom({
      "2323232",
      "1412131",
      "3434343",
  });
  for (int c : {1, 3, 5, 7}) board.at(2, c).back = CellBack::Mud;
  board.at(1, 4).back = CellBack::Mud;
  board.windowBottomRow = 1;
  board.windowTopRow = 3;
  const Objective mud = objectiveOf(ObjectiveType::Mud);
  const AutoplayStrategy strategy;

  const auto basket = strategy.chooseBooster(board, mud, {BoardBooster::Basket});
  ASSERT_TRUE(basket);
  EXPECT_EQ(basket->value, 4);
  EXPECT_EQ(idKind(board.pieceAt(basket->target.row, basket->target.column)->id), 1);

  const auto best =
      strategy.chooseBooster(board, mud, {BoardBooster::Bomb, BoardBooster::Basket, BoardBooster::Blaster});
  ASSERT_TRUE(best);
  EXPECT_EQ(best->booster, BoardBooster::Blaster);
  EXPECT_EQ(best->value, 5);
  EXPECT_EQ(best->target.row, 2);

  // Nothing of the objective within reach: no choice. The board's marks and effects are untouched.
  EXPECT_FALSE(strategy.chooseBooster(board, objectiveOf(ObjectiveType::Unlock), {BoardBooster::Blaster}));
  board.forEachInWindow([](BoardCell& cell) {
    EXPECT_FALSE(cell.isHighlighted);
    EXPECT_TRUE(cell.object->effects.empty());
  });
}

TEST(AutoplayBoosters, SpendsABoosterWhenItIsWorthItOrTheMovesRunOut) {
  struct Case {
    int value, movesLeft;
    bool spends;
  };
  for (const Case& c : {Case{3, 20, true}, Case{2, 20, false}, Case{1, 2, true}, Case{1, 3, false}})
    EXPECT_EQ(AutoplayStrategy::worthUsing({BoardBooster::Bomb, {1, 1}, c.value, c.value}, c.movesLeft),
              c.spends)
        << c.value << " with " << c.movesLeft << " moves";
}

}  // namespace
}  // namespace hv::test
