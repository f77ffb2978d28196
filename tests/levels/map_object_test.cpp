/*
 * Checks how the object names in level maps are read. A table of good names goes through
 * readMapObject and must give an object and no problem text; a table of bad names must give no
 * object and a problem text with a set fragment. The remaining tests call the helpers directly, to
 * settle which word wins in a mixed name, which kinds put a piece in a cell and which border tile
 * names exist. The tests share no state, so they can run alone or in any order.
 */
#include "levels/map_object.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hv {
namespace {

// An empty digit is an expectation too: the reading must then carry no digit at all.
struct RecognitionCase {
  std::string name;
  MapObjectKind kind;
  std::optional<int> digit;
};

class MapObjectRecognition : public testing::TestWithParam<RecognitionCase> {};

TEST_P(MapObjectRecognition, ReadsKindAndDigit) {
  const RecognitionCase& c = GetParam();
  MapObjectReading reading = readMapObject(c.name);
  // This has to be an ASSERT, because the lines below dereference the object and must not run
  // without one.
  ASSERT_TRUE(reading.object) << c.name << ": " << reading.problem;
  EXPECT_EQ(reading.object->kind, c.kind) << c.name;
  EXPECT_EQ(reading.object->digit, c.digit) << c.name;
  // The full name is kept, not just the recognised word: "rock2_cracked" stays whole although its
  // kind is Rock and its digit 2.
  EXPECT_EQ(reading.object->name, c.name);
  EXPECT_TRUE(reading.problem.empty());
}

// Snow is valid with or without a digit, whereas a bare "rock", "key", "lock" or "plant" is
// refused in the problem table below.
INSTANTIATE_TEST_SUITE_P(
    Names, MapObjectRecognition,
    testing::Values(RecognitionCase{"bounds", MapObjectKind::Bounds, std::nullopt},
                    RecognitionCase{"bounds_top_left", MapObjectKind::Bounds, std::nullopt},
                    RecognitionCase{"bounds_top_bottom_right", MapObjectKind::Bounds, std::nullopt},
                    RecognitionCase{"rock1", MapObjectKind::Rock, 1},
                    RecognitionCase{"rock3", MapObjectKind::Rock, 3},
                    RecognitionCase{"web", MapObjectKind::Web, std::nullopt},
                    RecognitionCase{"weed", MapObjectKind::Weed, std::nullopt},
                    RecognitionCase{"mud", MapObjectKind::Mud, std::nullopt},
                    RecognitionCase{"key3", MapObjectKind::Key, 3},
                    RecognitionCase{"key5", MapObjectKind::Key, 5},
                    RecognitionCase{"lock4", MapObjectKind::Lock, 4},
                    RecognitionCase{"can", MapObjectKind::Can, std::nullopt},
                    RecognitionCase{"plant1", MapObjectKind::Plant, 1},
                    RecognitionCase{"plant4", MapObjectKind::Plant, 4},
                    RecognitionCase{"snow", MapObjectKind::Snow, std::nullopt},
                    RecognitionCase{"snow3", MapObjectKind::Snow, 3},
                    // Recognised by the word the name contains, the digit at its fixed position.
                    RecognitionCase{"rock2_cracked", MapObjectKind::Rock, 2},
                    RecognitionCase{"weedy", MapObjectKind::Weed, std::nullopt}));

TEST(MapObjectRecognition, FirstListedWordWins) {
  // "bounds" comes before every other word, "rock" before "snow", "web" before "weed".
  EXPECT_EQ(recogniseMapObject("bounds_mud"), MapObjectKind::Bounds);
  // The order of the word list decides, not the position in the name: "snowrock" starts with snow
  // and "weedweb" with weed, yet Rock and Web win.
  EXPECT_EQ(recogniseMapObject("snowrock"), MapObjectKind::Rock);
  EXPECT_EQ(recogniseMapObject("weedweb"), MapObjectKind::Web);
  EXPECT_EQ(recogniseMapObject("mudkey"), MapObjectKind::Mud);
  // A name without a known word, the empty name included, gives no kind rather than a default one.
  EXPECT_EQ(recogniseMapObject("stone"), std::nullopt);
  EXPECT_EQ(recogniseMapObject(""), std::nullopt);
}

// The fragment is matched anywhere in the problem text, so the wording around it can change
// without breaking the test.
struct ProblemCase {
  std::string name;
  std::string fragment;
};

class MapObjectProblems : public testing::TestWithParam<ProblemCase> {};

TEST_P(MapObjectProblems, NamesWhatIsWrong) {
  const ProblemCase& c = GetParam();
  MapObjectReading reading = readMapObject(c.name);
  EXPECT_FALSE(reading.object) << c.name;
  EXPECT_NE(reading.problem.find(c.fragment), std::string::npos) << c.name << ": " << reading.problem;
}

// The digit is looked up by position, not searched for. In "xrock1" the word rock is recognised,
// but the 5th character is "k" and the 1 comes 6th, so the name is refused. "snowy" fails the same
// way: snow may end after four characters, but a 5th one must be a digit from 1 to 5.
INSTANTIATE_TEST_SUITE_P(
    Names, MapObjectProblems,
    testing::Values(ProblemCase{"stone", "unknown object \"stone\""},
                    ProblemCase{"Rock1", "unknown object"},  // the words are lower case
                    ProblemCase{"rock", "5th character must be the rock level 1 to 3"},
                    ProblemCase{"rock4", "rock level 1 to 3"}, ProblemCase{"rock0", "rock level 1 to 3"},
                    ProblemCase{"xrock1", "5th character"},  // the digit position is fixed
                    ProblemCase{"key", "4th character must be the Rororo kind 1 to 5"},
                    ProblemCase{"key6", "Rororo kind 1 to 5"},
                    ProblemCase{"lock", "5th character must be the Rororo kind"},
                    ProblemCase{"plant", "6th character must be the growth stage 1 to 4"},
                    ProblemCase{"plant5", "growth stage 1 to 4"},
                    ProblemCase{"snow6", "5th character must be the Rororo kind 1 to 5"},
                    ProblemCase{"snowy", "5th character"}, ProblemCase{"bounds_up", "not a border tile"}));

TEST(MapObjectKinds, OnlyBordersAndMudPutNoPieceInTheCell) {
  EXPECT_FALSE(makesPiece(MapObjectKind::Bounds));
  EXPECT_FALSE(makesPiece(MapObjectKind::Mud));
  for (MapObjectKind kind :
       {MapObjectKind::Rock, MapObjectKind::Web, MapObjectKind::Weed, MapObjectKind::Key, MapObjectKind::Lock,
        MapObjectKind::Can, MapObjectKind::Plant, MapObjectKind::Snow}) {
    EXPECT_TRUE(makesPiece(kind)) << mapObjectWord(kind);
  }
}

TEST(MapObjectKinds, AllSixteenBorderTilesAreKnown) {
  int known = 0;
  const char* sides[] = {"top", "bottom", "left", "right"};
  // Each bit of the mask stands for one side, in the order of the array. Mask 5 has bits 0 and 2
  // set and gives "bounds_top_left"; mask 0 adds nothing and leaves plain "bounds".
  for (int mask = 0; mask < 16; ++mask) {
    std::string name = "bounds";
    // All four sides together have a name of their own. Spelling them out is refused, as the last
    // check of this test shows.
    if (mask == 15) {
      name = "bounds_all";
    } else {
      for (int s = 0; s < 4; ++s) {
        if (mask & (1 << s)) name += std::string("_") + sides[s];
      }
    }
    if (isBorderTileName(name)) ++known;
    EXPECT_TRUE(isBorderTileName(name)) << name;
  }
  EXPECT_EQ(known, 16);
  EXPECT_FALSE(isBorderTileName("bounds_left_top"));  // sides go in the order top, bottom, left, right
  EXPECT_FALSE(isBorderTileName("bounds_top_bottom_left_right"));
}

}  // namespace
}  // namespace hv
