/*
 * Exercises loadLevelCatalogue from the outside: each test fills a temporary folder with area
 * files, loads it and looks at the result, which carries a catalogue or a list of errors. The
 * first tests read values back from good records. Two tables then drive the bad input:
 * kBrokenCases alters one record inside a good catalogue, kFolderCases spoils whole files or the
 * set of files. In both, a case holds a function that does the damage and the place and message
 * fragment to expect. A case in the record table must break one rule and still satisfy the others,
 * because its test accepts exactly one error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "level_fixture.h"
#include "levels/level_catalogue_loader.h"

namespace hv {
namespace {

using nlohmann::json;
using testing_levels::LevelFolder;
using testing_levels::validLevel;

// Puts each error on its own indented line; the tests stream it into their assertions, so an
// unexpected load result shows what the loader complained about.
std::string allErrors(const std::vector<LevelError>& errors) {
  std::string text;
  for (const auto& e : errors) text += "  " + e.text() + "\n";
  return text;
}

TEST(LevelLoader, LoadsAValidAreaWithLevelNumbersInOrder) {
  LevelFolder folder;
  folder.writeArea(1, validLevel());
  // Differs from the records of area 1 in Moves alone, which is how the checks below tell the two
  // areas apart.
  json second = validLevel();
  second["Moves"] = 33;
  folder.writeArea(2, second, 3);  // the last area written may hold fewer than twelve
  LevelLoadResult result = loadLevelCatalogue(folder.path());
  ASSERT_TRUE(result.catalogue) << allErrors(result.errors);
  EXPECT_TRUE(result.errors.empty());
  const LevelCatalogue& catalogue = *result.catalogue;
  // Twelve levels of area 1 and three of area 2 make 15. Numbers start at 1, so 0 and 16 are the
  // nearest ones outside and must give null.
  EXPECT_EQ(catalogue.count(), 15);
  EXPECT_EQ(catalogue.level(0), nullptr);
  EXPECT_EQ(catalogue.level(16), nullptr);
  // An assertion that stops the test, because the next lines dereference the pointer.
  ASSERT_NE(catalogue.level(13), nullptr);
  EXPECT_EQ(catalogue.level(13)->number, 13);
  // Level 13 is the first record of area 2 and level 12 the last of area 1, so 33 and 20 together
  // pin the border between the files.
  EXPECT_EQ(catalogue.level(13)->Moves, 33);
  EXPECT_EQ(catalogue.level(12)->Moves, 20);
}

TEST(LevelLoader, ReadsEveryFieldOfARecord) {
  LevelFolder folder;
  json level = validLevel();
  level["seed"] = 4711;
  // Appended after the three cells of the valid record, so it is read back below as map[3].
  level["map"].push_back({{"row", 2}, {"column", 2}, {"objects", {"mud", "snow3"}}, {"fillable", false}});
  // Step 1 is the one with an empty monsters list; a step that names a booster may not list any.
  level["tutorial"][1]["booster"] = "Bomb";
  level["tutorial"][0]["dontShowFinger"] = true;
  level["tutorial"][0]["inOrder"] = true;
  // Level 12 lends the Bomb its tutorial asks for.
  json area = json::array();
  // Eleven plain records come first, which makes the altered one the twelfth and so level 12.
  for (int i = 1; i < 12; ++i) area.push_back(validLevel());
  area.push_back(level);
  folder.write("area01.json", area.dump());
  LevelLoadResult result = loadLevelCatalogue(folder.path());
  ASSERT_TRUE(result.catalogue) << allErrors(result.errors);
  const LevelDefinition& d = *result.catalogue->level(12);
  EXPECT_EQ(d.Objective, "Score 5,000 Points in 20 Moves!");
  // The extra parentheses keep the commas inside the braces from being taken as separators of
  // macro arguments.
  EXPECT_EQ(d.Stars, (std::array<int, 3>{5000, 9000, 13000}));
  EXPECT_EQ(d.GameInfo.type, ObjectiveType::Score);
  EXPECT_EQ(d.GameInfo.amount, 5000);
  EXPECT_EQ(d.seed, 4711);
  ASSERT_EQ(d.map.size(), 4u);
  // The text "rock2" is split on loading: the word gives the kind and the trailing digit the
  // number checked next.
  EXPECT_EQ(d.map[1].objects.at(0).kind, MapObjectKind::Rock);
  EXPECT_EQ(d.map[1].objects.at(0).digit, 2);
  // For a border cell the whole name is kept, since it says which corner the border takes.
  EXPECT_EQ(d.map[2].objects.at(0).name, "bounds_bottom_right");
  const MapCell& snowy = d.map[3];
  EXPECT_EQ(snowy.fillable, false);
  ASSERT_EQ(snowy.objects.size(), 2u);  // mud may go with one piece
  EXPECT_EQ(snowy.objects[1].kind, MapObjectKind::Snow);
  EXPECT_EQ(snowy.objects[1].digit, 3);
  ASSERT_EQ(d.tutorial.size(), 2u);
  EXPECT_EQ(d.tutorial[0].monsters.size(), 3u);
  // Monsters keep the order of the file: the third cell listed, row 3 and column 4, is at index 2.
  // Chains depend on that order.
  EXPECT_EQ(d.tutorial[0].monsters[2], (CellRef{3, 4}));
  EXPECT_EQ(d.tutorial[0].monsterCount, 3);
  EXPECT_EQ(d.tutorial[0].positionY, -250);
  EXPECT_TRUE(d.tutorial[0].dontShowFinger);
  EXPECT_TRUE(d.tutorial[0].inOrder);
  EXPECT_EQ(d.tutorial[1].booster, "Bomb");
  // A count left out stays empty instead of becoming 0, so a reader can tell "not given" from a
  // written 0.
  EXPECT_EQ(d.tutorial[1].monsterCount, std::nullopt);
  ASSERT_EQ(d.tutorialTypes.size(), 3u);
  EXPECT_EQ(d.tutorialTypes[1].kind, 1);
  EXPECT_FALSE(d.tutorialTypes[1].isGem);
}

TEST(LevelLoader, FillsTheDefaults) {
  LevelFolder folder;
  json plain = validLevel();  // no levelSize, topRow, types or seed
  json tall = validLevel();
  // The tutorial chain in row 3 is still in view at this size: nine rows show, so a board of 11
  // shows rows 3 to 11. One row more would make the record invalid, as the case
  // TutorialChainBelowTheView has it.
  tall["levelSize"] = 11;
  tall["GameInfo"]["types"] = {1, 3, 3};
  json lowTop = validLevel();
  lowTop["topRow"] = 7;
  // Three records suffice because this is the last area, the one that may be short.
  folder.write("area01.json", json::array({plain, tall, lowTop}).dump());
  LevelLoadResult result = loadLevelCatalogue(folder.path());
  ASSERT_TRUE(result.catalogue) << allErrors(result.errors);
  const LevelCatalogue& c = *result.catalogue;
  // The record names neither size nor top row: the size falls back to 9, the top row to the size,
  // and the types to all five kinds.
  EXPECT_EQ(c.level(1)->levelSize, 9);
  EXPECT_EQ(c.level(1)->topRow, 9);
  EXPECT_EQ(c.level(1)->GameInfo.types, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(c.level(1)->seed, std::nullopt);
  EXPECT_TRUE(c.level(1)->GameInfo.dropColumns.empty());
  EXPECT_EQ(c.level(2)->levelSize, 11);
  EXPECT_EQ(c.level(2)->topRow, 11);                                   // the top row follows the size
  EXPECT_EQ(c.level(2)->GameInfo.types, (std::vector<int>{1, 3, 3}));  // kept as written: list position draws
  // A top row that is written wins over the size, which is still 9 here.
  EXPECT_EQ(c.level(3)->topRow, 7);
}

TEST(LevelLoader, ReadsAGemAmongTheFixedPiecesOfADropLevel) {
  LevelFolder folder;
  json drop = validLevel();
  // Replaces the whole GameInfo, so the type and amount of the score level do not linger beside
  // the drop columns.
  drop["GameInfo"] = {{"type", "drop"}, {"amount", 2}, {"dropColumns", {4}}};
  // The "type" of a fixed piece is either a number or the text "gem"; the text is accepted on drop
  // levels alone. Being pushed last, it is the back() read below.
  drop["tutorialTypes"].push_back({{"row", 6}, {"column", 4}, {"type", "gem"}});
  folder.writeArea(1, drop, 1);
  LevelLoadResult result = loadLevelCatalogue(folder.path());
  ASSERT_TRUE(result.catalogue) << allErrors(result.errors);
  const LevelDefinition& d = *result.catalogue->level(1);
  EXPECT_EQ(d.GameInfo.type, ObjectiveType::Drop);
  EXPECT_EQ(d.GameInfo.dropColumns, (std::vector<int>{4}));
  EXPECT_TRUE(d.tutorialTypes.back().isGem);
}

// One broken field per case: the loader must name the file, the level, the field and the fault,
// report that one problem only, and hand out no catalogue.
struct BrokenCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  std::string name;
  // Alters a fresh valid record in place; no case sees the changes of another.
  std::function<void(json&)> breakIt;
  // Compared exactly, array indices included and counted from 0. Empty when the record as a whole
  // is at fault.
  std::string field;
  // Needs only to occur somewhere in the message, so the rest of the wording may change without
  // touching the table.
  std::string fragment;
};

// Gives the record a valid drop objective, which the drop column cases then spoil. Columns 3 and 4
// are chosen clear of column 1, whose top cell is a border.
void toDrop(json& l) {
  l["GameInfo"] = {{"type", "drop"}, {"amount", 2}, {"dropColumns", {3, 4}}};
}

// Paths such as map[1] refer to the record of validLevel: map[0] is mud at row 1, column 1, map[1]
// the rock2 at row 5, column 4, map[2] the border at row 9, column 1, and tutorial[0] the chain in
// row 3 over columns 2 to 4. Changing that record shifts the indices and numbers expected here.
const BrokenCase kBrokenCases[] = {
    // required fields
    {"NoObjective", [](json& l) { l.erase("Objective"); }, "Objective", "missing required field"},
    {"NoStars", [](json& l) { l.erase("Stars"); }, "Stars", "missing required field"},
    {"NoMoves", [](json& l) { l.erase("Moves"); }, "Moves", "missing required field"},
    {"NoGameInfo", [](json& l) { l.erase("GameInfo"); }, "GameInfo", "missing required field"},
    {"NoMap", [](json& l) { l.erase("map"); }, "map", "missing required field"},
    {"NoObjectiveType", [](json& l) { l["GameInfo"].erase("type"); }, "GameInfo.type",
     "missing required field"},
    {"NoAmount", [](json& l) { l["GameInfo"].erase("amount"); }, "GameInfo.amount", "missing required field"},
    {"NoCellRow", [](json& l) { l["map"][0].erase("row"); }, "map[0].row", "missing required field"},
    {"NoCellObjects", [](json& l) { l["map"][0].erase("objects"); }, "map[0].objects",
     "missing required field"},
    {"NoStepMessage", [](json& l) { l["tutorial"][1].erase("message"); }, "tutorial[1].message",
     "missing required field"},
    {"NoStepPosition", [](json& l) { l["tutorial"][1].erase("position"); }, "tutorial[1].position",
     "missing required field"},
    {"NoFixedType", [](json& l) { l["tutorialTypes"][0].erase("type"); }, "tutorialTypes[0].type",
     "missing required field"},
    // wrong types
    {"RecordNotObject", [](json& l) { l = 5; }, "", "a level must be a record"},
    {"MovesText", [](json& l) { l["Moves"] = "twenty"; }, "Moves", "must be a whole number, not \"twenty\""},
    {"MovesFraction", [](json& l) { l["Moves"] = 12.5; }, "Moves", "must be a whole number"},
    {"ObjectiveNumber", [](json& l) { l["Objective"] = 5; }, "Objective", "must be a text"},
    {"ObjectiveEmpty", [](json& l) { l["Objective"] = ""; }, "Objective", "must not be empty"},
    {"LevelSizeText", [](json& l) { l["levelSize"] = "9"; }, "levelSize", "must be a whole number"},
    {"MapNotArray", [](json& l) { l["map"] = json::object(); }, "map", "must be an array"},
    {"FillableText", [](json& l) { l["map"][0]["fillable"] = "no"; }, "map[0].fillable",
     "must be true or false"},
    {"ObjectNotText", [](json& l) { l["map"][0]["objects"] = {3}; }, "map[0].objects[0]", "must be a text"},
    {"GameInfoArray", [](json& l) { l["GameInfo"] = json::array(); }, "GameInfo", "must be a record"},
    {"PositionText", [](json& l) { l["tutorial"][0]["position"]["x"] = "left"; }, "tutorial[0].position.x",
     "must be a number"},
    {"SeedText", [](json& l) { l["seed"] = "abc"; }, "seed", "must be a whole number"},
    {"FingerNumber", [](json& l) { l["tutorial"][0]["dontShowFinger"] = 1; }, "tutorial[0].dontShowFinger",
     "must be true or false"},
    {"UnknownField", [](json& l) { l["levelsize"] = 11; }, "levelsize", "unknown field"},
    {"UnknownGameInfoField", [](json& l) { l["GameInfo"]["dropColumn"] = {4}; }, "GameInfo.dropColumn",
     "unknown field"},
    // values
    {"TwoStars",
     [](json& l) {
       // A braced list of plain values becomes a JSON array. Here 5000 stays in the list, so the
       // score amount still equals a threshold and the missing third star is the one problem.
       l["Stars"] = {5000, 9000};
     },
     "Stars", "three ascending whole numbers"},
    {"StarsDescending",
     [](json& l) {
       // The same three numbers in another order, so the amount 5000 still matches and the order
       // alone is wrong.
       l["Stars"] = {9000, 5000, 13000};
     },
     "Stars", "thresholds must ascend"},
    {"StarsEqual",
     [](json& l) {
       // Equal neighbours count as not ascending: each threshold must be strictly above the one
       // before.
       l["Stars"] = {5000, 5000, 13000};
     },
     "Stars", "thresholds must ascend"},
    {"StarText", [](json& l) { l["Stars"][1] = "9000"; }, "Stars[1]", "must be a whole number"},
    {"StarZero",
     [](json& l) {
       // The list ascends and contains the amount 5000, which leaves the zero as the only thing to
       // report.
       l["Stars"] = {0, 5000, 13000};
     },
     "Stars", "above 0"},
    {"NoMoves0", [](json& l) { l["Moves"] = 0; }, "Moves", "at least 1"},
    {"AmountZero",
     [](json& l) {
       // A mud objective, because on a score level an amount of 0 would also fail to equal one of
       // the Stars.
       l["GameInfo"] = {{"type", "mud"}, {"amount", 0}};
     },
     "GameInfo.amount", "at least 1"},
    {"LevelSizeZero", [](json& l) { l["levelSize"] = 0; }, "levelSize", "at least 1 row"},
    // upper bounds: what the board, the counters and the popups can hold
    {"LevelSizeMillion", [](json& l) { l["levelSize"] = 1000000; }, "levelSize", "at most 36 rows"},
    {"LevelSizeIntMax", [](json& l) { l["levelSize"] = 2147483647; }, "levelSize", "at most 36 rows"},
    {"LevelSizeBeyondInt", [](json& l) { l["levelSize"] = 4294967296LL; }, "levelSize",
     "must be a whole number"},
    {"MovesHuge", [](json& l) { l["Moves"] = 2147483647; }, "Moves", "at most 999"},
    {"StarHuge",
     [](json& l) {
       // Fits a 32-bit int and ascends, so it passes the type and order rules and is stopped by
       // the upper bound of 999999999.
       l["Stars"] = {5000, 9000, 2000000000};
     },
     "Stars[2]", "at most 999999999"},
    {"AmountHuge",
     [](json& l) {
       // The amount is also more than the single mud cell on the map, yet one error is expected:
       // the bound for any board is reported in place of the count.
       l["GameInfo"] = {{"type", "mud"}, {"amount", 2000000000}};
     },
     "GameInfo.amount", "more than any board can hold"},
    {"MonsterCountHuge", [](json& l) { l["tutorial"][1]["monsterCount"] = 1000000; },
     "tutorial[1].monsterCount", "at most 252"},
    {"PositionFarAway", [](json& l) { l["tutorial"][0]["position"]["y"] = 1e300; }, "tutorial[0].position.y",
     "within 2000 content units"},
    {"ObjectiveTooLong", [](json& l) { l["Objective"] = std::string(5000, 'x'); }, "Objective",
     "at most 500"},
    {"TopRowAboveSize", [](json& l) { l["topRow"] = 10; }, "topRow", "from 1 to levelSize 9"},
    {"ScoreNotAThreshold", [](json& l) { l["GameInfo"]["amount"] = 6000; }, "GameInfo.amount",
     "must equal one of the Stars 5000, 9000, 13000"},
    {"UnknownObjective", [](json& l) { l["GameInfo"]["type"] = "gems"; }, "GameInfo.type",
     "unknown objective \"gems\""},
    {"KindSix",
     [](json& l) {
       // Kind 1 is valid and 6 is not, so the path points at index 1 and not at the list.
       l["GameInfo"]["types"] = {1, 6};
     },
     "GameInfo.types[1]", "Rororo kinds are 1 to 5"},
    {"NoKinds", [](json& l) { l["GameInfo"]["types"] = json::array(); }, "GameInfo.types", "at least one"},
    // the board
    {"CellAboveBoard", [](json& l) { l["map"][1]["row"] = 10; }, "map[1]",
     "cell (row 10, column 4) is outside the board of 9 rows and 7 columns"},
    {"CellColumnZero", [](json& l) { l["map"][0]["column"] = 0; }, "map[0]", "outside the board"},
    {"TallBoardCellAbove",
     [](json& l) {
       // On this board row 10 would be inside, so the cell has to go to row 12 to fall off the
       // top. Eleven rows still keep the tutorial's row 3 in view.
       l["levelSize"] = 11;
       l["map"][1]["row"] = 12;
     },
     "map[1]", "outside the board of 11 rows"},
    {"UnknownObject", [](json& l) { l["map"][0]["objects"] = {"stone"}; }, "map[0].objects[0]",
     "unknown object \"stone\""},
    {"RockWithoutDigit", [](json& l) { l["map"][1]["objects"] = {"rock"}; }, "map[1].objects[0]",
     "rock level 1 to 3"},
    {"TwoPiecesInOneEntry",
     [](json& l) {
       // The first piece is accepted and the second one blamed, hence index 1.
       l["map"][1]["objects"] = {"rock2", "web"};
     },
     "map[1].objects[1]", "holds both \"rock2\" and \"web\""},
    {"TwoPiecesInTwoEntries",
     [](json& l) {
       // Row 5, column 4 already holds the rock2 of map[1]. The one-piece rule follows the cell,
       // not the entry, and the later entry, map[3], gets the blame.
       l["map"].push_back({{"row", 5}, {"column", 4}, {"objects", {"snow"}}});
     },
     "map[3].objects[0]", "a cell holds one piece"},
    {"MudTwice",
     [](json& l) {
       // Mud may share a cell with a piece but not with a second mud.
       l["map"][0]["objects"] = {"mud", "mud"};
     },
     "map[0].objects[1]", "\"mud\" twice"},
    {"MudOnBorder",
     [](json& l) {
       // A border takes its cell out of play, so even mud, which goes with other pieces, is
       // refused there.
       l["map"][2]["objects"] = {"bounds_bottom_right", "mud"};
     },
     "map[2].objects[1]", "out of play and cannot hold mud"},
    {"PieceOnBorder",
     [](json& l) {
       // The same border cell with a piece in place of mud; the message then names the piece.
       l["map"][2]["objects"] = {"bounds_bottom_right", "weed"};
     },
     "map[2].objects[1]", "out of play and cannot hold \"weed\""},
    // objectives the map cannot meet
    {"TooMuchMud",
     [](json& l) {
       // The valid map has one mud cell, and 3 is more than 1 but small enough to pass the bound
       // for any board.
       l["GameInfo"] = {{"type", "mud"}, {"amount", 3}};
     },
     "GameInfo.amount", "asks for 3 mud cells but the map has 1"},
    {"TooManyWeeds",
     [](json& l) {
       // No weed is on the map, so even the smallest valid amount, 1, cannot be met.
       l["GameInfo"] = {{"type", "weed"}, {"amount", 1}};
     },
     "GameInfo.amount", "asks for 1 weeds but the map has 0"},
    {"TooManyLocks",
     [](json& l) {
       // The map gets one lock and its matching key, so the key rule holds and only the count, 2
       // asked against 1 present, is wrong.
       l["GameInfo"] = {{"type", "unlock"}, {"amount", 2}};
       l["map"].push_back({{"row", 1}, {"column", 3}, {"objects", {"lock3"}}});
       l["map"].push_back({{"row", 2}, {"column", 3}, {"objects", {"key3"}}});
     },
     "GameInfo.amount", "asks for 2 buried Rororos but the map has 1"},
    {"LockWithoutKey",
     [](json& l) {
       // The amount matches the one lock added, which leaves the key as the problem: lock3 needs a
       // key3, and key4 is of another kind. The whole map is named, since no single cell is to
       // blame. The spare key4 is not reported.
       l["GameInfo"] = {{"type", "unlock"}, {"amount", 1}};
       l["map"].push_back({{"row", 1}, {"column", 3}, {"objects", {"lock3"}}});
       l["map"].push_back({{"row", 2}, {"column", 3}, {"objects", {"key4"}}});
     },
     "map", "kind 3 (\"lock3\") but no \"key3\""},
    // drop columns
    {"DropColumnEight",
     [](json& l) {
       // Needed first: on the score level the mere presence of dropColumns would be the error
       // reported.
       toDrop(l);
       l["GameInfo"]["dropColumns"] = {3, 8};
     },
     "GameInfo.dropColumns[1]", "columns are 1 to 7, not 8"},
    {"DropColumnTwice",
     [](json& l) {
       toDrop(l);
       // The third entry repeats the first, so index 2 is blamed and the message points back to
       // index 0.
       l["GameInfo"]["dropColumns"] = {3, 5, 3};
     },
     "GameInfo.dropColumns[2]", "column 3 is listed twice (also at dropColumns[0])"},
    {"DropWithoutColumns",
     [](json& l) {
       toDrop(l);
       // The level is still a drop level, so the absent list is an error and not a default as on
       // other levels.
       l["GameInfo"].erase("dropColumns");
     },
     "GameInfo.dropColumns", "a drop level needs at least one drop column"},
    {"DropColumnsOnScoreLevel", [](json& l) { l["GameInfo"]["dropColumns"] = {4}; }, "GameInfo.dropColumns",
     "only drop levels have drop columns"},
    {"DropColumnOutOfPlay",
     [](json& l) {
       toDrop(l);
       // Column 1 is within 1 to 7, but its cell in row 9, where pieces enter, is the border of
       // map[2].
       l["GameInfo"]["dropColumns"] = {1};
     },
     "GameInfo.dropColumns[0]", "column 1 is out of play at the entry row 9"},
    // tutorial
    {"TutorialCellOutside", [](json& l) { l["tutorial"][0]["monsters"][2]["row"] = 12; },
     "tutorial[0].monsters[2]", "cell (row 12, column 4) is outside the board"},
    {"TutorialCellOutOfPlay",
     [](json& l) {
       // The border cell itself. It lies on the board, so the complaint is about play and not
       // about position.
       l["tutorial"][0]["monsters"][2] = {{"row", 9}, {"column", 1}};
     },
     "tutorial[0].monsters[2]", "out of play"},
    {"TutorialChainTooLong", [](json& l) { l["tutorial"][0]["monsterCount"] = 4; },
     "tutorial[0].monsterCount", "a chain of 4 but the step lets only 3 cells be used"},
    {"TutorialNegativeCount", [](json& l) { l["tutorial"][0]["monsterCount"] = -1; },
     "tutorial[0].monsterCount", "0 or more"},
    {"TutorialUnknownBooster", [](json& l) { l["tutorial"][1]["booster"] = "Hammer"; }, "tutorial[1].booster",
     "unknown booster \"Hammer\""},
    {"TutorialBoosterWithCells", [](json& l) { l["tutorial"][0]["booster"] = "Bomb"; }, "tutorial[0].booster",
     "lists no monsters"},
    {"TutorialCellWithoutPiece",
     [](json& l) {
       // No object and not fillable: the cell is in play but starts empty. It touches row 3,
       // column 3 diagonally, so the chain's neighbour rule is still met.
       l["map"].push_back({{"row", 4}, {"column", 4}, {"objects", json::array()}, {"fillable", false}});
       l["tutorial"][0]["monsters"][2] = {{"row", 4}, {"column", 4}};
     },
     "tutorial[0].monsters[2]", "cell (row 4, column 4) holds no piece at the start"},
    {"TutorialChainNotNeighbours",
     [](json& l) {
       // The same three cells of the same kind in another order: from column 2 to column 4 is a
       // step of two. The next step, 4 to 3, is fine, so only index 1 is reported.
       l["tutorial"][0]["monsters"] = {
           {{"row", 3}, {"column", 2}}, {{"row", 3}, {"column", 4}}, {{"row", 3}, {"column", 3}}};
     },
     "tutorial[0].monsters[1]", "does not neighbour the one before it (row 3, column 2)"},
    {"TutorialChainOfRandomKind", [](json& l) { l["tutorialTypes"].erase(2); }, "tutorial[0].monsters[2]",
     "holds a random Rororo: fix its kind in tutorialTypes"},
    {"TutorialChainOfTwoKinds", [](json& l) { l["tutorialTypes"][2]["type"] = 2; }, "tutorial[0].monsters[2]",
     "a Rororo of kind 2 but the chain is of kind 1"},
    {"TutorialChainOverRock",
     [](json& l) {
       // The rock is put on a diagonal neighbour of the chain's second cell, so distance cannot be
       // the reason for the refusal.
       l["map"].push_back({{"row", 4}, {"column", 4}, {"objects", {"rock1"}}});
       l["tutorial"][0]["monsters"][2] = {{"row", 4}, {"column", 4}};
     },
     "tutorial[0].monsters[2]", "holds a rock1, which cannot join a chain"},
    {"TutorialChainOfTwo",
     [](json& l) {
       l["tutorial"][0]["monsters"].erase(2);
       // Lowered along with the list; a count of 3 over two cells would break the rule about the
       // count instead.
       l["tutorial"][0]["monsterCount"] = 2;
     },
     "tutorial[0].monsters", "a chain of 2, but a chain takes at least 3"},
    {"TutorialChainBelowTheView", [](json& l) { l["levelSize"] = 12; }, "tutorial[0].monsters[0]",
     "lies below the rows in view (4 to 12)"},
    {"TutorialChainOverMovedPieces",
     [](json& l) {
       // Fixes the row above the first chain to one kind, so that a second chain there would be
       // valid if nothing had moved.
       for (int c = 2; c <= 4; ++c) l["tutorialTypes"].push_back({{"row", 4}, {"column", c}, {"type", 2}});
       // A copy, so moving its cells to row 4 leaves the first step as it was.
       json step = l["tutorial"][0];
       for (auto& cell : step["monsters"]) cell["row"] = 4;
       // Placed right after the original step. Clearing row 3 lets the pieces of row 4 drop, so
       // their kinds are no longer certain. All three cells are affected, but only the first is
       // expected in the errors.
       l["tutorial"].insert(l["tutorial"].begin() + 1, step);
     },
     "tutorial[1].monsters[0]", "may have moved after the earlier tutorial chain cleared (row 3, column 2)"},
    {"TutorialBoosterNotOffered", [](json& l) { l["tutorial"][1]["booster"] = "Blaster"; },
     "tutorial[1].booster", "level 14 does not offer a Blaster to use: only level 19 lends one"},
    {"FixedPieceOutside", [](json& l) { l["tutorialTypes"][0]["column"] = 8; }, "tutorialTypes[0]",
     "cell (row 3, column 8) is outside the board"},
    {"FixedPieceKindSeven", [](json& l) { l["tutorialTypes"][0]["type"] = 7; }, "tutorialTypes[0].type",
     "a Rororo kind 1 to 5 or \"gem\", not 7"},
    {"FixedGemOnScoreLevel", [](json& l) { l["tutorialTypes"][0]["type"] = "gem"; }, "tutorialTypes[0].type",
     "only be placed on a drop level"},
    {"FixedPieceOnRock",
     [](json& l) {
       // The cell is taken by the rock2 from the start, so a piece fixed there could not show.
       l["tutorialTypes"].push_back({{"row", 5}, {"column", 4}, {"type", 2}});
     },
     "tutorialTypes[3]", "would never appear"},
    {"FixedPieceTwice",
     [](json& l) {
       // Repeats the cell of tutorialTypes[0] with another kind; the later entry is the one
       // reported.
       l["tutorialTypes"].push_back({{"row", 3}, {"column", 2}, {"type", 2}});
     },
     "tutorialTypes[3]", "already fixed by tutorialTypes[0]"},
};

class BrokenLevel : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLevel, IsReportedWithFileLevelAndField) {
  const BrokenCase& c = GetParam();
  LevelFolder folder;
  json good = validLevel();
  json broken = validLevel();
  // Applied to a copy of its own, so the good record stays valid for area 1 and for the first
  // place of area 2.
  c.breakIt(broken);
  // Level 14: the second record of area 2, so the number is worked out from the area.
  folder.writeArea(1, good);
  // The broken record comes second after a full area: 12 + 2 = 14. The good one before it must not
  // add errors.
  folder.write("area02.json", json::array({good, broken}).dump(2));

  LevelLoadResult result = loadLevelCatalogue(folder.path());
  EXPECT_FALSE(result.catalogue) << "a broken catalogue must not be handed out";
  // Exactly one, which catches both a missed problem and follow-up errors caused by the same
  // damage. It stops the test, as the element is read next.
  ASSERT_EQ(result.errors.size(), 1u) << allErrors(result.errors);
  const LevelError& e = result.errors[0];
  EXPECT_EQ(e.file, "area02.json");
  EXPECT_EQ(e.level, 14);
  EXPECT_EQ(e.field, c.field);
  // The fragment may sit anywhere in the message; a mismatch prints the full text.
  EXPECT_NE(e.message.find(c.fragment), std::string::npos) << e.text();
}

// The case name replaces the running index in the test's name, so a failure reads as "NoStars" and
// a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Fields, BrokenLevel, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

// The step after a booster's names its targets: the Basket takes a Rororo, not a rock.
TEST(LevelLoader, RefusesATutorialTargetTheBoosterCannotTake) {
  LevelFolder folder;
  json basket = validLevel();
  // Replaces both tutorial steps: the first picks the booster and lists no cells, the second aims
  // at the rock2 in row 5, column 4. A target step of one cell is not held to the minimum of three
  // for a chain.
  basket["tutorial"] = json::parse(R"([
    {"message": "Pick the Basket!", "monsters": [], "position": {"x": 0, "y": 0}, "booster": "Basket"},
    {"message": "Tap the rock!", "monsters": [{"row": 5, "column": 4}], "monsterCount": 1,
     "position": {"x": 0, "y": 0}}])");
  json area = json::array();
  // Eleven plain records and then the Basket level make it the twelfth of area 2, and 12 + 12
  // gives level 24, where a Basket may be asked for.
  for (int i = 1; i < 12; ++i) area.push_back(validLevel());
  folder.writeArea(1, validLevel());
  area.push_back(basket);
  folder.write("area02.json", area.dump());
  LevelLoadResult result = loadLevelCatalogue(folder.path());
  ASSERT_EQ(result.errors.size(), 1u) << allErrors(result.errors);
  EXPECT_EQ(result.errors[0].level, 24);
  EXPECT_EQ(result.errors[0].field, "tutorial[1].monsters[0]");
  EXPECT_NE(
      result.errors[0].message.find("the Basket takes a Rororo, but cell (row 5, column 4) holds a rock2"),
      std::string::npos)
      << result.errors[0].text();
  // On a Rororo it is fine.
  basket["tutorial"][1]["monsters"][0] = {{"row", 3}, {"column", 2}};
  // The array holds its own copy from the push_back, so the corrected record has to be put back
  // before the file is written again.
  area.back() = basket;
  folder.write("area02.json", area.dump());
  EXPECT_TRUE(loadLevelCatalogue(folder.path()).catalogue);
}

// Loading must go on after an error, both within a record and on to later records.
TEST(LevelLoader, ReportsEveryProblemNotJustTheFirst) {
  LevelFolder folder;
  json a = validLevel();
  a["Moves"] = "many";
  a["map"][0]["objects"] = {"stone"};
  json b = validLevel();
  // The amount 5000 no longer equals a threshold either, but the total of three below means that
  // the order of the Stars is reported and that consequence is not.
  b["Stars"] = {3, 2, 1};
  folder.write("area01.json", json::array({validLevel(), a, validLevel(), b}).dump());
  LevelLoadResult result = loadLevelCatalogue(folder.path());
  EXPECT_FALSE(result.catalogue);
  ASSERT_EQ(result.errors.size(), 3u) << allErrors(result.errors);
  // Errors come in the order of the levels, and within level 2 Moves comes before map.
  EXPECT_EQ(result.errors[0].text(), "area01.json, level 2, Moves: must be a whole number, not \"many\"");
  EXPECT_EQ(result.errors[1].level, 2);
  EXPECT_EQ(result.errors[1].field, "map[0].objects[0]");
  EXPECT_EQ(result.errors[2].level, 4);
  EXPECT_EQ(result.errors[2].field, "Stars");
}

// Problems of whole files and of the folder.
struct FolderCase {
  std::string name;
  // Writes the files itself, unlike BrokenCase, which alters one record inside files that are
  // otherwise good.
  std::function<void(const LevelFolder&)> fill;
  // The file to be blamed, which may be one that does not exist, as in GapBeforeLastArea.
  std::string file;
  std::string fragment;
};

// Sizes are picked to pass the limits not under test. TooLarge writes 9 x 1048576 = 9437184
// blanks, above the 8388608 bytes allowed, inside brackets that would otherwise form a valid,
// empty array.
const FolderCase kFolderCases[] = {
    {"NotJson", [](const LevelFolder& f) { f.write("area01.json", "[{\"Objective\": }"); }, "area01.json",
     "is not valid JSON"},
    {"NumberTooLarge",
     [](const LevelFolder& f) { f.write("area01.json", R"([{"Objective": "x", "Moves": 5e308}])"); },
     "area01.json", "a number is too large"},
    {"NestedTooDeep",
     [](const LevelFolder& f) {
       // The brackets balance and the 200000 bytes are far below the size limit, so the depth is
       // the only thing to object to.
       f.write("area01.json", std::string(100000, '[') + std::string(100000, ']'));
     },
     "area01.json", "nested deeper than 64 levels"},
    {"TooLarge", [](const LevelFolder& f) { f.write("area01.json", "[" + std::string(9u << 20, ' ') + "]"); },
     "area01.json", "at most 8388608 bytes"},
    {"NotAnArray", [](const LevelFolder& f) { f.write("area01.json", "{}"); }, "area01.json",
     "must be an array"},
    {"Empty", [](const LevelFolder& f) { f.write("area01.json", "[]"); }, "area01.json", "holds 0 levels"},
    {"ThirteenLevels", [](const LevelFolder& f) { f.writeArea(1, validLevel(), 13); }, "area01.json",
     "holds 13 levels; an area holds 12"},
    {"ShortAreaBeforeAnother",
     [](const LevelFolder& f) {
       // Eleven levels would be fine in the last area; here area 2 follows, so area 1 has to be
       // full.
       f.writeArea(1, validLevel(), 11);
       f.writeArea(2, validLevel());
     },
     "area01.json", "holds 11 levels"},
    {"GapBeforeLastArea",
     [](const LevelFolder& f) {
       // Area 1 is complete, so the hole at 2 is the problem, and the error names the absent file
       // and not area03.json.
       f.writeArea(1, validLevel());
       f.writeArea(3, validLevel());
     },
     "area02.json", "is missing but area03.json exists"},
    {"MisnamedArea", [](const LevelFolder& f) { f.write("area1.json", "[]"); }, "area1.json",
     "not an area file"},
    {"TwelfthArea",
     [](const LevelFolder& f) {
       f.writeArea(1, validLevel());
       // The name has the right form but the number is too high. Areas 2 to 11 are absent as well,
       // yet the first error must be about this file and not about a gap.
       f.writeArea(12, validLevel());
     },
     "area12.json", "not an area file"},
};

class BrokenFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(BrokenFolder, IsReportedWithTheFile) {
  const FolderCase& c = GetParam();
  LevelFolder folder;
  c.fill(folder);
  LevelLoadResult result = loadLevelCatalogue(folder.path());
  EXPECT_FALSE(result.catalogue);
  // At least one error, not exactly one: a spoiled file may bring further errors, and only the
  // first is checked.
  ASSERT_FALSE(result.errors.empty());
  const LevelError& e = result.errors[0];
  EXPECT_EQ(e.file, c.file) << allErrors(result.errors);
  // Level 0 stands for "no level", since the problem belongs to the file.
  EXPECT_EQ(e.level, 0);
  EXPECT_NE(e.message.find(c.fragment), std::string::npos) << e.text();
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFolder, testing::ValuesIn(kFolderCases),
                         [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

TEST(LevelLoader, AFolderWithoutAreasIsAnError) {
  LevelFolder folder;
  // The folder exists and is not empty, but nothing in it looks like an area file.
  folder.write("README.md", "levels go here");
  LevelLoadResult result = loadLevelCatalogue(folder.path());
  EXPECT_FALSE(result.catalogue);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].message.find("holds no area files"), std::string::npos);

  // A path that was not created must come back as an ordinary error, with a message different from
  // that of a folder without areas.
  LevelLoadResult missing = loadLevelCatalogue(folder.path() / "nowhere");
  EXPECT_FALSE(missing.catalogue);
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].text().find("nowhere: the level folder does not exist"), std::string::npos);
}

TEST(LevelLoader, OtherFilesBesideTheAreasAreIgnored) {
  LevelFolder folder;
  folder.writeArea(1, validLevel());
  // Names unlike an area file are passed over, in contrast to area1.json in kFolderCases, which is
  // close enough to be reported as a slip.
  folder.write("README.md", "notes");
  LevelLoadResult result = loadLevelCatalogue(folder.path());
  ASSERT_TRUE(result.catalogue) << allErrors(result.errors);
  EXPECT_EQ(result.catalogue->count(), 12);
}

TEST(LevelError, TextLeavesOutWhatIsUnknown) {
  // All parts known: file, level and field are joined by commas, and a colon leads to the message.
  EXPECT_EQ((LevelError{"area03.json", 27, "GameInfo.amount", "too big"}.text()),
            "area03.json, level 27, GameInfo.amount: too big");
  EXPECT_EQ((LevelError{"area03.json", 27, "", "bad"}.text()), "area03.json, level 27: bad");
  // Level 0 and an empty field are the two marks for "unknown", and each drops its part together
  // with the comma before it.
  EXPECT_EQ((LevelError{"area03.json", 0, "", "bad"}.text()), "area03.json: bad");
}

}  // namespace
}  // namespace hv
