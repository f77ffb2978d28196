// The shipped levels: they load, and the first two areas teach the game one thing at a time.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "levels/level_catalogue_loader.h"
#include "levels/level_texts.h"

namespace hv {
namespace {

const LevelCatalogue& shippedCatalogue() {
  static const LevelLoadResult result =
      loadLevelCatalogue(std::filesystem::path(HARVORA_SOURCE_DIR) / "assets/levels");
  if (!result.catalogue) {
    for (const auto& e : result.errors) ADD_FAILURE() << e.text();
    std::abort();
  }
  return *result.catalogue;
}

bool has(const LevelDefinition& level, MapObjectKind kind) {
  for (const MapCell& cell : level.map) {
    for (const MapObject& object : cell.objects) {
      if (object.kind == kind) return true;
    }
  }
  return false;
}

const MapObject* pieceAt(const LevelDefinition& level, CellRef at) {
  for (const MapCell& cell : level.map) {
    if (cell.row != at.row || cell.column != at.column) continue;
    for (const MapObject& object : cell.objects) {
      if (makesPiece(object.kind)) return &object;
    }
  }
  return nullptr;
}

bool hasMud(const LevelDefinition& level, CellRef at) {
  for (const MapCell& cell : level.map) {
    if (cell.row != at.row || cell.column != at.column) continue;
    for (const MapObject& object : cell.objects) {
      if (object.kind == MapObjectKind::Mud) return true;
    }
  }
  return false;
}

// The kind a tutorial cell is known to hold at the start, from the fixed pieces or the map.
std::optional<int> knownKind(const LevelDefinition& level, CellRef at) {
  for (const FixedPiece& piece : level.tutorialTypes) {
    if (piece.row == at.row && piece.column == at.column && !piece.isGem) return piece.kind;
  }
  if (const MapObject* piece = pieceAt(level, at)) {
    if (piece->kind == MapObjectKind::Key || piece->kind == MapObjectKind::Lock ||
        piece->kind == MapObjectKind::Snow) {
      return piece->digit;
    }
  }
  return std::nullopt;
}

std::string comma(int n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

TEST(ShippedCatalogue, HoldsAllElevenAreas) {
  EXPECT_EQ(shippedCatalogue().count(), kAreaCount * kLevelsPerArea);
}

// From area 3 on every area mixes the objectives (at least four of the five kinds) and shapes its
// boards: some level of the area has walls, empty cells, a tall board or a lowered entry row.
TEST(ShippedCatalogue, EveryLaterAreaMixesObjectivesAndBoardShapes) {
  for (int area = 3; area <= kAreaCount; ++area) {
    SCOPED_TRACE(fmt::format("area {}", area));
    std::set<ObjectiveType> types;
    int shaped = 0;
    for (int n = kLevelsPerArea * (area - 1) + 1; n <= kLevelsPerArea * area; ++n) {
      const LevelDefinition& level = *shippedCatalogue().level(n);
      types.insert(level.GameInfo.type);
      bool unfilled = false;
      for (const MapCell& cell : level.map) unfilled = unfilled || cell.fillable == false;
      if (has(level, MapObjectKind::Bounds) || unfilled || level.levelSize > 9 ||
          level.topRow < level.levelSize)
        ++shaped;
    }
    EXPECT_GE(types.size(), 4u);
    EXPECT_GE(shaped, kLevelsPerArea / 2);
  }
}

// Only a weed level moves its window down a board taller than the screen: on any other level the
// rows below the first window would never come into play.
TEST(ShippedCatalogue, BoardsTallerThanTheScreenAreWeedLevels) {
  for (const LevelDefinition& level : shippedCatalogue().levels) {
    if (level.levelSize > 9) {
      EXPECT_EQ(level.GameInfo.type, ObjectiveType::Weed) << "level " << level.number;
    }
  }
}

// Star thresholds ascend, and the moves leave room to play on the levels that count them.
TEST(ShippedCatalogue, StarsAscendAndMovesAreReasonable) {
  for (const LevelDefinition& level : shippedCatalogue().levels) {
    SCOPED_TRACE(fmt::format("level {}", level.number));
    EXPECT_LT(level.Stars[0], level.Stars[1]);
    EXPECT_LT(level.Stars[1], level.Stars[2]);
    EXPECT_GE(level.Moves, 5);
    EXPECT_LE(level.Moves, 60);
  }
}

TEST(ShippedCatalogue, HasEveryObjectiveTypeInTheFirstTwoAreas) {
  std::set<ObjectiveType> seen;
  for (int n = 1; n <= 24; ++n) seen.insert(shippedCatalogue().level(n)->GameInfo.type);
  for (ObjectiveType type : {ObjectiveType::Score, ObjectiveType::Mud, ObjectiveType::Weed,
                             ObjectiveType::Unlock, ObjectiveType::Drop}) {
    EXPECT_TRUE(seen.count(type)) << objectiveTypeName(type);
  }
}

TEST(ShippedCatalogue, ObjectiveTextsSayTheAmountAndTheMoves) {
  for (const LevelDefinition& level : shippedCatalogue().levels) {
    SCOPED_TRACE(fmt::format("level {}: {}", level.number, level.Objective));
    const LevelGameInfo& info = level.GameInfo;
    const std::string amount =
        info.type == ObjectiveType::Score ? comma(info.amount) : std::to_string(info.amount);
    EXPECT_NE(level.Objective.find(" " + amount + " "), std::string::npos);
    if (level.number <= 4) {
      // The moves are neither shown nor spent on the first four levels.
      EXPECT_EQ(level.Objective.find("Moves"), std::string::npos);
      EXPECT_EQ(level.Objective.back(), '!');
    } else {
      EXPECT_TRUE(level.Objective.ends_with(fmt::format(" in {} Moves!", level.Moves)));
    }
    if (info.type == ObjectiveType::Weed) {
      EXPECT_NE(level.Objective.find(std::string(WEED) + "s"), std::string::npos);
    }
    if (info.type == ObjectiveType::Mud) {
      EXPECT_NE(level.Objective.find("Mud Puddles"), std::string::npos);
    }
  }
}

TEST(ShippedCatalogue, IntroducesObstaclesOneAtATimeEachWithATutorial) {
  const MapObjectKind order[] = {MapObjectKind::Mud, MapObjectKind::Rock, MapObjectKind::Web,
                                 MapObjectKind::Snow, MapObjectKind::Lock};
  int previous = 0;
  for (MapObjectKind kind : order) {
    int first = 0;
    for (int n = 1; n <= 24 && !first; ++n) {
      if (has(*shippedCatalogue().level(n), kind)) first = n;
    }
    ASSERT_GT(first, 0) << mapObjectWord(kind) << " never appears in levels 1 to 24";
    EXPECT_GT(first, previous) << mapObjectWord(kind) << " is introduced together with the one before";
    EXPECT_FALSE(shippedCatalogue().level(first)->tutorial.empty()) << "level " << first;
    previous = first;
  }
}

TEST(ShippedCatalogue, HasADropLevelAndATallWeedLevelBeforeTheEndOfAreaTwo) {
  bool drop = false;
  bool tallWeed = false;
  for (int n = 1; n < 24; ++n) {
    const LevelDefinition& level = *shippedCatalogue().level(n);
    drop = drop || level.GameInfo.type == ObjectiveType::Drop;
    tallWeed = tallWeed || (level.GameInfo.type == ObjectiveType::Weed && level.levelSize == 11);
  }
  EXPECT_TRUE(drop);
  EXPECT_TRUE(tallWeed);
}

// Levels 12, 19, 24 and 28 hand out a Bomb, a Blaster, a Basket and a Wheelbarrow: their tutorials
// pick it and aim it.
struct BoosterLevel {
  int level;
  std::string booster;
};

class BoosterIntroduction : public testing::TestWithParam<BoosterLevel> {};

TEST_P(BoosterIntroduction, PicksTheBoosterThenAimsItAtOneCell) {
  const LevelDefinition& level = *shippedCatalogue().level(GetParam().level);
  const auto& steps = level.tutorial;
  auto pick =
      std::find_if(steps.begin(), steps.end(), [](const TutorialStep& s) { return s.booster.has_value(); });
  ASSERT_NE(pick, steps.end());
  EXPECT_EQ(*pick->booster, GetParam().booster);
  EXPECT_TRUE(pick->monsters.empty());
  ASSERT_NE(pick + 1, steps.end());
  EXPECT_EQ((pick + 1)->monsters.size(), 1u);
  EXPECT_EQ((pick + 1)->monsterCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, BoosterIntroduction,
                         testing::Values(BoosterLevel{12, "Bomb"}, BoosterLevel{19, "Blaster"},
                                         BoosterLevel{24, "Basket"}, BoosterLevel{28, "Wheelbarrow"}));

TEST(ShippedCatalogue, BoosterBoardsSuitTheirBooster) {
  // 12: the Bomb frees a mud cell that no chain can reach, walled in by rocks.
  const LevelDefinition& bomb = *shippedCatalogue().level(12);
  const CellRef trapped = bomb.tutorial[1].monsters[0];
  EXPECT_TRUE(hasMud(bomb, trapped));
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dc = -1; dc <= 1; ++dc) {
      CellRef n{trapped.row + dr, trapped.column + dc};
      if ((dr || dc) && n.row >= 1 && n.column >= 1 && n.column <= kBoardColumns) {
        const MapObject* piece = pieceAt(bomb, n);
        EXPECT_TRUE(piece && piece->kind == MapObjectKind::Rock) << n.row << "," << n.column;
      }
    }
  }
  // 19: the Blaster's row and column through the target are all mud.
  const LevelDefinition& blaster = *shippedCatalogue().level(19);
  const CellRef cross = blaster.tutorial[1].monsters[0];
  for (int c = 1; c <= kBoardColumns; ++c) EXPECT_TRUE(hasMud(blaster, {cross.row, c})) << "column " << c;
  for (int r = 1; r <= blaster.levelSize; ++r) EXPECT_TRUE(hasMud(blaster, {r, cross.column})) << "row " << r;
  // 24: the Basket's kind stands on most of the mud.
  const LevelDefinition& basket = *shippedCatalogue().level(24);
  const std::optional<int> kind = knownKind(basket, basket.tutorial[1].monsters[0]);
  ASSERT_TRUE(kind);
  int mud = 0;
  int mudOfKind = 0;
  for (const MapCell& cell : basket.map) {
    if (!hasMud(basket, {cell.row, cell.column})) continue;
    ++mud;
    if (knownKind(basket, {cell.row, cell.column}) == kind) ++mudOfKind;
  }
  EXPECT_GT(mudOfKind * 2, mud);
  // 28: the Wheelbarrow is aimed at a rock, on a board of several rocks.
  const LevelDefinition& wheelbarrow = *shippedCatalogue().level(28);
  const MapObject* target = pieceAt(wheelbarrow, wheelbarrow.tutorial[1].monsters[0]);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->kind, MapObjectKind::Rock);
  int rocks = 0;
  for (const MapCell& cell : wheelbarrow.map) {
    const MapObject* piece = pieceAt(wheelbarrow, {cell.row, cell.column});
    if (piece && piece->kind == MapObjectKind::Rock) ++rocks;
  }
  EXPECT_GE(rocks, 4);
}

// Every chain a tutorial asks for must be drawable on the board it will meet: its cells are known
// pieces of one kind, neighbours in order, and no earlier tutorial chain has moved them.
TEST(ShippedCatalogue, TutorialChainsAreDrawable) {
  for (const LevelDefinition& level : shippedCatalogue().levels) {
    std::vector<CellRef> cleared;
    for (std::size_t i = 0; i < level.tutorial.size(); ++i) {
      const TutorialStep& step = level.tutorial[i];
      SCOPED_TRACE(fmt::format("level {} tutorial[{}]", level.number, i));
      EXPECT_FALSE(step.message.empty());
      const bool asksForChain = !step.monsters.empty() && step.monsterCount.value_or(1) != 0 &&
                                !step.booster && !(i > 0 && level.tutorial[i - 1].booster);
      if (!asksForChain) continue;
      EXPECT_EQ(step.monsterCount.value_or(static_cast<int>(step.monsters.size())),
                static_cast<int>(step.monsters.size()));
      EXPECT_GE(step.monsters.size(), 3u);
      std::optional<int> kind = knownKind(level, step.monsters[0]);
      ASSERT_TRUE(kind) << "the first cell holds no known piece";
      for (std::size_t k = 0; k < step.monsters.size(); ++k) {
        const CellRef cell = step.monsters[k];
        EXPECT_EQ(knownKind(level, cell), kind) << "cell " << cell.row << "," << cell.column;
        if (level.levelSize > 9) {
          EXPECT_GT(cell.row, level.levelSize - 9) << "below the rows in view";
        }
        if (k > 0) {
          const CellRef last = step.monsters[k - 1];
          EXPECT_LE(std::abs(cell.row - last.row), 1);
          EXPECT_LE(std::abs(cell.column - last.column), 1);
          EXPECT_FALSE(cell == last);
        }
        // Pieces move only above a cleared cell, or slide in from a neighbouring column.
        for (const CellRef& gone : cleared) {
          if (std::abs(gone.column - cell.column) <= 1) {
            EXPECT_LT(cell.row, gone.row) << cell.row << "," << cell.column;
          }
        }
      }
      cleared.insert(cleared.end(), step.monsters.begin(), step.monsters.end());
    }
  }
}

}  // namespace
}  // namespace hv
