// What the rules read off each obstacle and helper piece as it is made, and the art it shows.
#include <functional>

#include "piece_fixture.h"
#include "pieces/drop_gem.h"
#include "pieces/key.h"
#include "pieces/plant.h"
#include "pieces/rock.h"
#include "pieces/watering_can.h"
#include "pieces/web.h"
#include "pieces/weed.h"

namespace hv::testing {
namespace {

// A table of expected values drives one test that makes each piece and compares its public fields,
// its bounds and its first picture. The pieces are not put in a layer, so everything checked is
// set by create alone. The remaining tests cover what does not fit the table: the colour of a key
// and which pieces ask the context for an emitter while being made.
struct TraitsCase {
  std::string label;
  std::function<std::shared_ptr<BoardPiece>(PieceContext&)> make;
  PieceType type;
  // Holds a number for a key's kind and a name for weeds, rocks, webs and gems; it is left at its
  // default for plants and cans.
  PieceId id;
  int score;
  bool isMoveable, isSelectable, isHighlightable;
  // The scale of the sprite inside the piece, not of the piece itself.
  float restScale;
  std::string art;  // the picture the piece shows first
};

void PrintTo(const TraitsCase& c, std::ostream* os) {
  *os << c.label;
}

// Rock levels share one type, id and score and differ only in art. Plant art counts from zero
// while stages count from one, so stage 3 shows "plant2".
std::vector<TraitsCase> traitsCases() {
  return {
      {"weed", [](PieceContext& c) { return Weed::create(c); }, PieceType::Weed, std::string("weed"), 500,
       true, false, true, 0.5f, "weed"},
      {"rock1", [](PieceContext& c) { return Rock::create(c, 1); }, PieceType::Stump, std::string("stump"),
       100, false, false, true, 0.5f, "rock1"},
      {"rock3", [](PieceContext& c) { return Rock::create(c, 3); }, PieceType::Stump, std::string("stump"),
       100, false, false, true, 0.5f, "rock3"},
      {"web", [](PieceContext& c) { return Web::create(c); }, PieceType::Web, std::string("web"), 100, false,
       false, true, 0.5f, "web"},
      {"key4", [](PieceContext& c) { return Key::create(c, 4); }, PieceType::Key, 4, 0, false, true, false,
       0.45f, "shovel4"},
      {"plant1", [](PieceContext& c) { return Plant::create(c, 1); }, PieceType::Plant, PieceId{}, 100, false,
       false, false, 0.5f, "plant0"},
      {"plant3", [](PieceContext& c) { return Plant::create(c, 3); }, PieceType::Plant, PieceId{}, 100, false,
       false, false, 0.5f, "plant2"},
      {"can", [](PieceContext& c) { return WateringCan::create(c); }, PieceType::Can, PieceId{}, 0, false,
       false, false, 0.45f, "can"},
      {"gem", [](PieceContext& c) { return DropGem::create(c); }, PieceType::Gem, std::string("gem"), 1000,
       true, false, false, 0.7f, "jewel"},
  };
}

class PieceTraitsTest : public PieceFixture, public ::testing::WithParamInterface<TraitsCase> {};

TEST_P(PieceTraitsTest, MadeWithItsTraitsAndArt) {
  const auto& c = GetParam();
  auto piece = c.make(context);
  EXPECT_EQ(piece->type, c.type);
  EXPECT_EQ(piece->id, c.id);
  EXPECT_EQ(piece->score, c.score);
  EXPECT_EQ(piece->isMoveable, c.isMoveable);
  EXPECT_EQ(piece->isSelectable, c.isSelectable);
  EXPECT_EQ(piece->isHighlightable, c.isHighlightable);
  EXPECT_EQ(piece->squishState, "back");

  // Asserted, not just expected, because the lines below dereference the pointer.
  ASSERT_TRUE(piece->bounds);
  EXPECT_FLOAT_EQ(piece->bounds->radius, 40);
  // The circle is never drawn but must still answer hit tests, so hiding it must not switch off
  // its hit testing.
  EXPECT_FALSE(piece->bounds->isVisible);
  EXPECT_TRUE(piece->bounds->isHitTestable);
  EXPECT_EQ(piece->bounds->parent(), piece.get());

  ASSERT_TRUE(piece->sprite);
  EXPECT_FLOAT_EQ(piece->sprite->xScale, c.restScale);
  EXPECT_FLOAT_EQ(piece->sprite->yScale, c.restScale);
  // The picture is read from child 0, so the sprite must hold exactly that one child for the check
  // to mean anything.
  ASSERT_EQ(piece->sprite->numChildren(), 1);
  EXPECT_EQ(frameName(piece->sprite->child(0)), c.art);
}

// The labels become part of the test names, so they must be unique and use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Pieces, PieceTraitsTest, ::testing::ValuesIn(traitsCases()),
                         [](const auto& info) { return info.param.label; });

TEST_F(PieceFixture, KeyTakesTheColourOfItsKind) {
  auto key = Key::create(context, 3);
  EXPECT_EQ(key->kind(), 3);
  // Channels run from 0 to 1, so a byte value is divided by 255: 214 becomes about 0.839.
  EXPECT_FLOAT_EQ(key->colour.r, 214 / 255.f);
  EXPECT_FLOAT_EQ(key->colour.g, 0);
  EXPECT_FLOAT_EQ(key->colour.b, 30 / 255.f);
}

TEST_F(PieceFixture, KeysPlantsAndCansSparkleFromTheGameParticles) {
  std::vector<std::shared_ptr<BoardPiece>> pieces{Key::create(context, 1), Plant::create(context, 2),
                                                  WateringCan::create(context)};
  // One emitter per piece, recorded in the order of the braced list, is what lets index i pair a
  // piece with its emitter below.
  ASSERT_EQ(emitters.size(), pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(pieceTypeName(pieces[i]->type));
    EXPECT_EQ(emitters[i].parent, pieces[i].get());
    EXPECT_EQ(emitters[i].source, "game_particle.json");
    EXPECT_EQ(emitters[i].description["textureFileName"], "graphics/sparkle.png");
    // The fixture keeps only a weak pointer, so a successful lock also shows that the emitter is
    // still held by something other than the record.
    auto emitter = emitters[i].emitter.lock();
    ASSERT_TRUE(emitter);
    EXPECT_FLOAT_EQ(emitter->rotation, 180);
  }
}

TEST_F(PieceFixture, ObstaclesAndGemsHaveNoSteadySparkle) {
  // The returned pieces are dropped at once, which does no harm: an emitter is recorded when it is
  // asked for and the record stays.
  Weed::create(context);
  Rock::create(context, 2);
  Web::create(context);
  DropGem::create(context);
  EXPECT_TRUE(emitters.empty());
}

}  // namespace
}  // namespace hv::testing
