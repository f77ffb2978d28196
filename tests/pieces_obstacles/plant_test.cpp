// Plants and watering cans: stages by watering, the log lines and the "rock" sound, the frame that
// changes after the delay, and a grown plant that answers "grown" exactly once.
#include "pieces/plant.h"
#include "piece_fixture.h"
#include "pieces/watering_can.h"

namespace hv::testing {
namespace {

using PlantTest = PieceFixture;

// Health is the plant's progress: it starts at stage minus one, rises by one per watering and
// stops at 3, where the plant is grown. The tests rely on two clocks, as waterPlant changes health
// and gives its answer at once while the picture and the sound follow when the delay has run. That
// answer is true only for the watering that completes the growth, and the counting tests depend on
// this. Cans are checked beside plants where they share behaviour, such as selection, reset and
// empty splats.
struct StageCase {
  int stage;
  int waterings;  // until the plant is fully grown
};

class PlantStageTest : public PlantTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(PlantStageTest, GrowsOneStagePerWateringAndCompletesAtTheLast) {
  const auto [stage, waterings] = GetParam();
  auto plant = place(Plant::create(context, stage));
  EXPECT_EQ(plant->health, stage - 1);
  EXPECT_EQ(frameName(plant->plant.get()), "plant" + std::to_string(stage - 1));
  for (int i = 1; i <= waterings; ++i) {
    SCOPED_TRACE(i);
    // Only the last watering answers true: from stage 1 the answers are false, false, true as
    // health goes 1, 2, 3.
    EXPECT_EQ(plant->waterPlant(0), i == waterings);
    EXPECT_EQ(plant->health, stage - 1 + i);
    // Even with a zero delay the picture is read only after frames have run.
    rt.advanceFrames(2);
    EXPECT_EQ(frameName(plant->plant.get()), "plant" + std::to_string(stage - 1 + i));
  }
  EXPECT_TRUE(plant->isGrown());
  EXPECT_EQ(plant->id, PieceId{std::string("plant")});
  EXPECT_EQ(countLines("Watering plant"), waterings);
  EXPECT_EQ(countLines("Plant is fully grown!"), 1);
  // The completing watering sounds too, unlike a rock's breaking hit.
  EXPECT_EQ(sounds.size(), std::size_t(waterings));
  for (const auto& s : sounds) EXPECT_EQ(s.id, "rock");
}

INSTANTIATE_TEST_SUITE_P(Stages, PlantStageTest,
                         ::testing::Values(StageCase{1, 3}, StageCase{2, 2}, StageCase{3, 1}),
                         [](const auto& info) { return "stage" + std::to_string(info.param.stage); });

// The scene's loop: each can of the chain waters the plant until one watering answers "grown",
// and every such answer counts toward the objective.
int countedOverMoves(Plant& plant, const std::vector<int>& cansPerMove) {
  int counted = 0;
  for (int cans : cansPerMove) {
    for (int c = 0; c < cans; ++c) {
      if (plant.waterPlant(0)) {
        ++counted;
        // Ends only this move. Later moves still water the plant, so a grown plant that answered
        // true again would be counted twice.
        break;
      }
    }
    // Reset between moves must leave health alone, or one can a move could never grow the plant.
    plant.reset();
  }
  return counted;
}

// Each number in cansPerMove is the cans used in one move, so {1, 1} is two moves and {2} is one.
struct CountCase {
  std::string label;
  int stage;
  std::vector<int> cansPerMove;
  int counted;
};

void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.label;
}

class GrownPlantTest : public PlantTest, public ::testing::WithParamInterface<CountCase> {};

// With one can a move from stage 1, the third move answers true and the fourth and fifth answer
// false, which gives a count of 1.
TEST_P(GrownPlantTest, CountsOnceHoweverOftenItIsWatered) {
  const auto& c = GetParam();
  auto plant = place(Plant::create(context, c.stage));
  EXPECT_EQ(countedOverMoves(*plant, c.cansPerMove), c.counted);
  EXPECT_LE(plant->health, Plant::kGrownHealth);
}

// Stage 4 starts with health 3, already grown, so no watering can complete it and nothing is
// counted.
INSTANTIATE_TEST_SUITE_P(Moves, GrownPlantTest,
                         ::testing::Values(CountCase{"threeCansInOneMove", 1, {3}, 1},
                                           CountCase{"fiveCansInOneMove", 1, {5}, 1},
                                           CountCase{"oneCanAMoveForFiveMoves", 1, {1, 1, 1, 1, 1}, 1},
                                           CountCase{"twoCansNotEnough", 1, {2}, 0},
                                           CountCase{"stageThreeWateredTwice", 3, {1, 1}, 1},
                                           CountCase{"madeGrown", 4, {2, 2}, 0}),
                         [](const auto& info) { return info.param.label; });

TEST_F(PlantTest, WateringAGrownPlantChangesNothing) {
  auto plant = place(Plant::create(context, 3));
  ASSERT_TRUE(plant->waterPlant(0));
  rt.advanceFrames(2);
  // Cleared after the completing watering has played out, so whatever shows up later comes from
  // the extra one.
  logs.clear();
  sounds.clear();
  const int children = layer->numChildren();

  EXPECT_FALSE(plant->waterPlant(0));
  rt.advance(100);
  EXPECT_EQ(plant->health, 3);
  EXPECT_EQ(frameName(plant->plant.get()), "plant3");
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(layer->numChildren(), children);
  EXPECT_EQ(plant->id, PieceId{std::string("plant")}) << "keeps its identity until reset";
}

TEST_F(PlantTest, HealthAndAnswerAtOnceFrameAfterTheDelay) {
  auto plant = place(Plant::create(context, 3));
  EXPECT_TRUE(plant->waterPlant(400));
  EXPECT_EQ(plant->health, 3);
  EXPECT_EQ(countLines("Plant is fully grown!"), 1);
  // 350 ms falls short of the 400 ms delay and 450 ms is past it, leaving room for frame steps on
  // both sides.
  rt.advance(350);
  EXPECT_EQ(frameName(plant->plant.get()), "plant2");
  EXPECT_TRUE(sounds.empty());
  rt.advance(100);
  EXPECT_EQ(frameName(plant->plant.get()), "plant3");
  EXPECT_EQ(soundIds(), std::vector<std::string>{"rock"});
}

TEST_F(PlantTest, ResetForgetsTheLentIdentity) {
  auto plant = place(Plant::create(context, 1));
  plant->id = 4;  // the scene lends the chain's kind to a plant that starts a chain
  plant->reset();
  EXPECT_EQ(plant->id, PieceId{});
  auto can = place(WateringCan::create(context));
  can->id = 2;
  can->reset();
  EXPECT_EQ(can->id, PieceId{});
}

TEST_F(PlantTest, PlantsAndCansSelectWithoutARing) {
  auto plant = place(Plant::create(context, 1));
  auto can = place(WateringCan::create(context));
  // Borrowed pointers to the shared base; plant and can keep ownership for the whole loop.
  for (SparklingPiece* piece : std::vector<SparklingPiece*>{plant.get(), can.get()}) {
    SCOPED_TRACE(pieceTypeName(piece->type));
    piece->isSelected(true);
    EXPECT_FALSE(piece->isSelectable);
    EXPECT_EQ(layer->indexOf(piece), layer->numChildren() - 1);
    rt.advance(150);
    EXPECT_NEAR(piece->sprite->xScale, 0.7f, 1e-4);
    rt.advance(320);
    // The rest scale differs, 0.5 for a plant and 0.45 for a can, so it is asked of the piece.
    EXPECT_FLOAT_EQ(piece->sprite->xScale, piece->restScale());
    piece->isSelected(false);
    EXPECT_TRUE(piece->isSelectable);
  }
}

TEST_F(PlantTest, SplatsOfPlantsAndCansAreEmptyAndGoAway) {
  auto plant = place(Plant::create(context, 1), 92, 92);
  auto can = place(WateringCan::create(context));
  // Drops the sparkles recorded when the two pieces were made, so an empty list afterwards speaks
  // for the splats alone.
  emitters.clear();
  for (auto splat : {plant->createSplat(), can->createSplat()}) {
    EXPECT_EQ(splat->numChildren(), 0);
    layer->insert(splat);
  }
  EXPECT_TRUE(emitters.empty());
  const int withSplats = layer->numChildren();
  // An empty splat still removes itself, within the same 2050 ms that a key's burst is given.
  rt.advance(2050);
  EXPECT_EQ(layer->numChildren(), withSplats - 2);
}

TEST_F(PlantTest, CansAreNeverHitAndPlantsNeverCarryPowerups) {
  auto can = place(WateringCan::create(context));
  EXPECT_FALSE(can->attack(0, true));
  auto plant = place(Plant::create(context, 2));
  // The call is accepted but has no effect on a plant.
  plant->addSpecial(3);
  EXPECT_FALSE(plant->hasSpecial());
  EXPECT_FALSE(can->waterPlant(0)) << "only plants grow";
}

}  // namespace
}  // namespace hv::testing
