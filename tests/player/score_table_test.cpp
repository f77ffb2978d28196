// "score_data.json": best scores per level, the file at start-up, and the merge with the account.
#include "player/score_table.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hv {
namespace {

using test::readText;
using test::writeText;
using ::testing::ElementsAre;
using Scores = std::vector<std::int64_t>;

class ScoreTableTest : public ::testing::Test {
 protected:
  test::TempDir root;
  // Takes its paths from root, so root has to be declared first: members are built in the order of
  // their declaration.
  Files files{{.documentsDir = root.path() / "docs", .temporaryDir = root.path() / "tmp"}};
  log::Capture logs;

  std::filesystem::path scoreFile() const { return files.documentsPath(ScoreTable::fileName); }
};

TEST_F(ScoreTableTest, FirstStartWritesTheEmptyTable) {
  ScoreTable table = ScoreTable::loadOrCreate(files);
  EXPECT_EQ(table.level(), 0);
  EXPECT_EQ(readText(scoreFile()), "[]");
  // A missing file is the normal first start, not a problem to log.
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(ScoreTableTest, BestScoreIsStoredOnlyWhenBeaten) {
  // Round brackets make eleven levels of 500 each; braces would make a table of the two scores 11
  // and 500.
  ScoreTable table(Scores(11, 500));
  // A level not reached has no score at all, which is different from a score of 0.
  EXPECT_EQ(table.bestScore(12), std::nullopt);
  EXPECT_TRUE(table.recordScore(12, 900));
  EXPECT_EQ(table.bestScore(12), 900);
  EXPECT_EQ(table.level(), 12);
  EXPECT_FALSE(table.recordScore(12, 700));
  // An equal score does not beat the old one, so the caller is told that nothing changed.
  EXPECT_FALSE(table.recordScore(12, 900));
  EXPECT_EQ(table.bestScore(12), 900);
  EXPECT_TRUE(table.recordScore(3, 501));

  ASSERT_TRUE(table.save(files));
  auto loaded = ScoreTable::load(files);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->scores(), table.scores());
  EXPECT_EQ(nlohmann::json::parse(readText(scoreFile()))[11], 900);
}

// The length of the table is the highest level reached, so a level further on fills those before
// it with 0: a score for level 6 after three levels adds levels 4 and 5 as 0.
TEST_F(ScoreTableTest, ReachedLevelsNeverLeaveAGap) {
  ScoreTable table(Scores{100, 200});
  EXPECT_TRUE(table.unlockLevel(3));
  EXPECT_FALSE(table.unlockLevel(2));
  EXPECT_THAT(table.scores(), ElementsAre(100, 200, 0));
  EXPECT_TRUE(table.recordScore(6, 50));
  EXPECT_THAT(table.scores(), ElementsAre(100, 200, 0, 0, 0, 50));
  // Levels count from 1, so level 0 is refused and must not turn into index -1.
  EXPECT_FALSE(table.recordScore(0, 50));
  EXPECT_EQ(table.bestScore(0), std::nullopt);
}

TEST_F(ScoreTableTest, CorruptTableIsKeptAsideAndReplacedByTheEmptyOne) {
  writeText(scoreFile(), "[100, 200");
  ScoreTable table = ScoreTable::loadOrCreate(files);
  EXPECT_EQ(table.level(), 0);
  // There is no previous version to fall back on, so the empty table is written.
  EXPECT_EQ(readText(scoreFile()), "[]");
  EXPECT_EQ(readText(scoreFile().string() + ".corrupt"), "[100, 200");
  EXPECT_TRUE(logs.contains(scoreFile().string()));
}

TEST_F(ScoreTableTest, UnsoundEntriesCountAsReachedSoLaterLevelsStay) {
  writeText(scoreFile(), "[100, \"x\", 300.0, null, 500]");
  ScoreTable table = ScoreTable::loadOrCreate(files);
  // 300.0 is a whole number and becomes 300. Text and null become 0 instead of being dropped,
  // which would move the 500 of level 5 down to level 3.
  EXPECT_THAT(table.scores(), ElementsAre(100, 0, 300, 0, 500));
  EXPECT_TRUE(logs.contains(scoreFile().string() + ": the score of level 2 is not a whole number"));
  EXPECT_TRUE(logs.contains("level 4"));
  // The copy keeps the original text, not the repaired values, so what was lost can still be
  // looked up.
  EXPECT_EQ(readText(scoreFile().string() + ".corrupt"), "[100, \"x\", 300.0, null, 500]");
  EXPECT_EQ(nlohmann::json::parse(readText(scoreFile())), nlohmann::json({100, 0, 300, 0, 500}));
}

// Valid JSON of the wrong kind is treated like a file that cannot be parsed.
TEST_F(ScoreTableTest, TableThatIsNotAnArrayIsKeptAsideAndReplaced) {
  writeText(scoreFile(), "{\"1\": 100}");
  ScoreTable table = ScoreTable::loadOrCreate(files);
  EXPECT_EQ(table.level(), 0);
  EXPECT_TRUE(logs.contains("not an array"));
  EXPECT_EQ(readText(scoreFile().string() + ".corrupt"), "{\"1\": 100}");
  EXPECT_EQ(readText(scoreFile()), "[]");
}

// Each level is compared on its own. With {100} here and {50, 0, 700} online, level 1 keeps 100,
// level 2 is added with 0 and level 3 takes 700; the online table never lowers a score.
TEST_F(ScoreTableTest, MergeTakesTheAccountsScoreWhereItIsMissingOrHigher) {
  struct Case {
    const char* name;
    Scores local;
    Scores online;
    Scores merged;
  };
  const Case cases[] = {
      {"device higher", {1200}, {900}, {1200}},
      {"device without a value", {}, {500}, {500}},
      {"account higher", {100, 200}, {150}, {150, 200}},
      {"account further", {100}, {50, 0, 700}, {100, 0, 700}},
      {"nothing online", {100, 200}, {}, {100, 200}},
      {"both empty", {}, {}, {}},
  };
  for (const Case& c : cases) {
    ScoreTable table(c.local);
    table.merge(c.online);
    EXPECT_EQ(table.scores(), c.merged) << c.name;
  }
}

// The limit is on how far the merge looks, not on the table: 305 online levels give a fresh table
// 300, while a device table of 305 keeps its last five untouched.
TEST_F(ScoreTableTest, MergeLooksAtNoMoreThan300Levels) {
  ScoreTable fresh;
  fresh.merge(Scores(305, 7));
  EXPECT_EQ(fresh.level(), 300);

  ScoreTable longer(Scores(305, 1));
  longer.merge(Scores(305, 9));
  EXPECT_EQ(longer.bestScore(300), 9);
  EXPECT_EQ(longer.bestScore(301), 1);
  EXPECT_EQ(longer.level(), 305);
}

TEST_F(ScoreTableTest, AccountScoresAreReadWithTheSameCare) {
  // Starts as true, so the false below must come from fromJson().
  bool sound = true;
  auto online = ScoreTable::fromJson(nlohmann::json({900, "bad", 20}), "the account's scores", &sound);
  ASSERT_TRUE(online);
  EXPECT_FALSE(sound);
  EXPECT_THAT(online->scores(), ElementsAre(900, 0, 20));
  EXPECT_TRUE(logs.contains("the account's scores: the score of level 2"));
  // Leaves out the flag, which is optional. A value that is no array gives no table rather than an
  // empty one, so a caller can tell the two apart.
  EXPECT_EQ(ScoreTable::fromJson(nlohmann::json("x"), "the account's scores"), std::nullopt);
}

}  // namespace
}  // namespace hv
