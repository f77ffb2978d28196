// Hand-made save files that each once cost a player something, run through the game's loaders:
// values outside their sense, broken files with a previous version, times after now, keys the
// game does not know, and files that cannot be read.
#include "player/score_table.h"
#include "player/settings.h"
#include "player_fixture.h"

#include <gmock/gmock.h>

#include <limits>

namespace hv {
namespace {

namespace fs = std::filesystem;
using test::readText;
using test::T;
using test::writeText;
using ::testing::ElementsAre;

// Reads a fixture from the test sources. The tests write its text into the documents folder, so
// the loaders repair or replace that copy and the fixture stays as it was for the next run.
std::string fixture(const std::string& name) {
  return readText(fs::path(HARVORA_TEST_DIR) / "fixtures" / name);
}

class SaveFixturesTest : public test::PlayerTest {
 protected:
  fs::path docPath(std::string_view name) const { return files.documentsPath(name); }
  // The suffix goes after the whole name, so player_data.json is looked for as
  // player_data.json.corrupt; replacing the extension would lose the .json.
  bool keptAside(std::string_view name) const { return fs::exists(docPath(name).string() + ".corrupt"); }
};

// A case is one start from a folder that holds just its own files, followed by a second start from
// what the first one left on disk.
TEST_F(SaveFixturesTest, PlayerRecordsOutOfSenseBrokenOrFromTheFuture) {
  struct Case {
    const char* file;
    bool withPreviousVersion;  // player_previous_version.json lies beside it as the .bak
    // A part of a log line, searched for as text, so a case can leave out what does not matter to
    // it.
    const char* report;
    bool keptAside;
    int lives, maxLives, currency, tokens, bombs, blasters;
    std::int64_t lifeLostAt;
    // Empty where the game should hold no such time. When the clock went back, both times come out
    // as T.
    std::optional<std::int64_t> usedLifeAt;
  };
  // One bad value is replaced by itself and the rest of the record survives: the lives of
  // -2147483648 become 5, while the currency of 7, which is not the usual 20, comes from the file.
  // A file that cannot be parsed, or is no object, gives way as a whole to its previous version,
  // hence the same 3, 5, 345, 4, 1, 2 in the last cases. Times after now are corrected without a
  // copy kept aside.
  const Case cases[] = {
      {"player_max_lives_20000.json",
       false,
       "\"maxLives\" is 20000, outside 1 to 100",
       true,
       0,
       5,
       20,
       0,
       0,
       0,
       T,
       {}},
      // Every missing life is due at once: added in one step, not one save per life.
      {"player_max_lives_2000000000.json",
       false,
       "\"maxLives\" is 2000000000",
       true,
       5,
       5,
       20,
       0,
       0,
       0,
       5 * 2400,
       {}},
      {"player_lives_min_int.json",
       false,
       "\"lives\" is -2147483648, outside 0 to 1000",
       true,
       5,
       5,
       7,
       0,
       0,
       0,
       T,
       {}},
      {"player_max_lives_zero.json",
       false,
       "\"maxLives\" is 0, outside 1 to 100",
       true,
       3,
       5,
       20,
       0,
       0,
       0,
       T,
       {}},
      {"player_negative_gems.json",
       false,
       "\"currency\" is -50, outside 0 to",
       true,
       4,
       5,
       20,
       0,
       0,
       0,
       T,
       {}},
      {"player_negative_booster.json",
       false,
       "\"boosters\"[0].count is not a whole number from 0",
       true,
       5,
       5,
       20,
       0,
       0,
       2,
       T,
       {}},
      {"player_clock_went_back.json", false, "\"lifeLostAt\" 1700100000 lies after now", false, 2, 5, 20, 0,
       0, 0, T, T},
      {"player_life_lost_near_2_63.json", false, "lies after now", false, 2, 5, 20, 0, 0, 0, T, {}},
      {"player_truncated.json", true, "using its previous version", true, 3, 5, 345, 4, 1, 2, T, {}},
      {"player_number_too_large.json", true, "a number is too large", true, 3, 5, 345, 4, 1, 2, T, {}},
      {"player_not_an_object.json", true, "not a JSON object", true, 3, 5, 345, 4, 1, 2, T, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Without an empty folder, a .corrupt or .bak file of the case before could make this one pass
    // or change what it loads.
    fs::remove_all(files.documentsDir());
    fs::create_directories(files.documentsDir());
    logs.clear();
    writeText(playerFile(), fixture(c.file));
    if (c.withPreviousVersion)
      writeText(Files::backupName(playerFile()), fixture("player_previous_version.json"));

    auto player = start();
    // This message is built when the report was not found, so the log may be empty; calling
    // front() on an empty list is undefined, hence the check.
    EXPECT_TRUE(logs.contains(c.report)) << (logs.lines().empty() ? "" : logs.lines().front());
    EXPECT_EQ(keptAside(PlayerModule::fileName), c.keptAside);
    EXPECT_EQ(player->lives(), c.lives);
    EXPECT_EQ(player->maxLives(), c.maxLives);
    EXPECT_EQ(player->currency(), c.currency);
    EXPECT_EQ(player->tokens(), c.tokens);
    EXPECT_EQ(player->boosters()[0].count, c.bombs);
    EXPECT_EQ(player->boosters()[1].count, c.blasters);
    EXPECT_EQ(player->lifeLostAt(), c.lifeLostAt);
    EXPECT_EQ(player->usedLifeAt(), c.usedLifeAt);
    // What the game now holds is on disk, and a second start finds nothing to complain of.
    logs.clear();
    // Loads the repaired file. A repair held just in memory would bring the same complaint again
    // here.
    auto again = start();
    EXPECT_EQ(again->currency(), c.currency);
    EXPECT_EQ(again->lives(), c.lives);
    // The message is evaluated on failure alone, when there is at least one line, so front() needs
    // no check here.
    EXPECT_TRUE(logs.lines().empty()) << logs.lines().front();
  }
}

// Lives that came due while the game was closed are added by start() itself, with no call to
// updateTime().
TEST_F(SaveFixturesTest, LivesDueAtStartAreAddedWithOneSave) {
  // Four lives due: with one save per life the previous version would hold three or four lives.
  const nlohmann::json saved = {{"lives", 1}, {"lifeLostAt", T - 4 * 2400 - 1}, {"currency", 9}};
  writePlayerFile(saved);
  auto player = start();
  EXPECT_EQ(player->lives(), 5);
  // The record is 9601 seconds old: four lives of 2400 make 9600, and the second left over counts
  // towards the next life. The time therefore moves to T - 9601 + 9600 = T - 1 and not to T.
  EXPECT_EQ(player->lifeLostAt(), T - 1);
  EXPECT_EQ(readPlayerFile()["lives"], 5);
  // A save turns the file it replaces into the previous version. The original record is still
  // there, so exactly one save was made; a second would have pushed it out.
  EXPECT_EQ(nlohmann::json::parse(readText(Files::backupName(playerFile()))), saved);
}

TEST_F(SaveFixturesTest, KeysAndBoosterFieldsTheGameDoesNotKnowAreWrittenBack) {
  writeText(playerFile(), fixture("player_unknown_keys.json"));
  auto player = start();
  // Changes one known value so that the record is written again; 30 gems in the file become 35,
  // and the unknown keys have to come through that save.
  player->addCurrency(5);
  const nlohmann::json file = readPlayerFile();
  EXPECT_EQ(file["currency"], 35);
  EXPECT_EQ(file["friendsInvited"], nlohmann::json({"a", "b"}));
  EXPECT_EQ(file["dailySpin"], (nlohmann::json{{"day", 3}}));
  // Stops the test if an entry is missing, because reading past the end of a const JSON array is
  // undefined.
  ASSERT_EQ(file["boosters"].size(), 5u);
  EXPECT_EQ(file["boosters"][0], (nlohmann::json{{"usedAt", 0}, {"count", 1}, {"colour", "red"}}));
  // The game has four boosters, so the fifth entry belongs to none of them and must still keep its
  // place.
  EXPECT_EQ(file["boosters"][4], (nlohmann::json{{"name", "Umbrella"}, {"count", 2}}));
  EXPECT_FALSE(file.contains("usedLifeAt"));
  // An unknown key is no fault, so nothing is logged.
  EXPECT_TRUE(logs.lines().empty());

  writeText(files.documentsPath(SettingsModule::fileName), fixture("settings_unknown_keys.json"));
  SettingsModule settings(files);
  settings.init();
  EXPECT_FALSE(settings.sounds);
  // Saves by itself: the file is read back below with no other call in between.
  settings.changeValue("music", false);
  const auto saved = nlohmann::json::parse(readText(files.documentsPath(SettingsModule::fileName)));
  EXPECT_EQ(saved["vibration"], "soft");
  EXPECT_EQ(saved["music"], false);
}

// Entry n - 1 holds level n. A bad score becomes 0 in its place, so {100, 0, 300, 0} still has
// level 3 at 300; a table that is broken as a whole is replaced by its previous version.
TEST_F(SaveFixturesTest, ScoreTablesOutOfSenseOrBroken) {
  struct Case {
    const char* file;
    bool withPreviousVersion;
    const char* report;
    std::vector<std::int64_t> scores;
  };
  const Case cases[] = {
      {"score_out_of_range.json",
       false,
       "the score of level 2 is not a whole number from 0 to",
       {100, 0, 300, 0}},
      {"score_truncated.json", true, "using its previous version", {900, 800}},
      {"score_number_too_large.json", true, "a number is too large", {900, 800}},
      {"score_not_an_array.json", true, "not an array", {900, 800}},
  };
  const fs::path table = files.documentsPath(ScoreTable::fileName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(files.documentsDir());
    fs::create_directories(files.documentsDir());
    logs.clear();
    writeText(table, fixture(c.file));
    if (c.withPreviousVersion) writeText(Files::backupName(table), fixture("score_previous_version.json"));
    EXPECT_EQ(ScoreTable::loadOrCreate(files).scores(), c.scores);
    EXPECT_TRUE(logs.contains(c.report));
    // Holds for the single bad score too: the file is kept before its value is replaced by 0.
    EXPECT_TRUE(keptAside(ScoreTable::fileName));
    // Every later reader (the game scene, the stars of a button) finds the same table.
    EXPECT_EQ(ScoreTable::load(files)->scores(), c.scores);
  }
}

TEST_F(SaveFixturesTest, LogLinesShowOnlyAnExcerptOfAHugeBadValue) {
  const fs::path table = files.documentsPath(ScoreTable::fileName);
  writeText(table, "[100, \"" + std::string(100'000, 'x') + "\", 300]");
  EXPECT_THAT(ScoreTable::loadOrCreate(files).scores(), ElementsAre(100, 0, 300));
  // Without this the loop below would pass on an empty log and prove nothing.
  ASSERT_FALSE(logs.lines().empty());
  for (const std::string& line : logs.lines()) EXPECT_LT(line.size(), 400u);

  logs.clear();
  writePlayerFile({{"currency", std::string(100'000, 'y')}, {"boosters", {std::string(100'000, 'z')}}});
  start();
  ASSERT_TRUE(logs.contains("\"currency\" is not a whole number"));
  for (const std::string& line : logs.lines()) EXPECT_LT(line.size(), 400u);
}

TEST_F(SaveFixturesTest, NestingTooDeepInAnySaveFileIsABrokenFileNotACrash) {
  // The brackets match, so the depth is the one thing wrong. A parser that calls itself for each
  // level could run out of stack at 100,000.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  for (std::string_view name : {PlayerModule::fileName, ScoreTable::fileName, SettingsModule::fileName}) {
    SCOPED_TRACE(name);
    logs.clear();
    writeText(files.documentsPath(name), deep);
    // The three loaders run in every round, whichever file is the bad one; the .corrupt name
    // checked below tells which file was rejected.
    start();
    ScoreTable::loadOrCreate(files);
    SettingsModule(files).init();
    EXPECT_TRUE(logs.contains("nested deeper than 64 levels"));
    EXPECT_TRUE(keptAside(name));
  }
}

// A folder where the file should be cannot be read, for root too (root reads files of mode 000).
TEST_F(SaveFixturesTest, RecordAndTableThatCannotBeReadAreNeverReplaced) {
  for (std::string_view name : {PlayerModule::fileName, ScoreTable::fileName}) {
    fs::create_directory(files.documentsPath(name));
    // A file inside shows later that the folder was neither replaced nor emptied.
    writeText(files.documentsPath(name) / "inside", "kept");
  }
  // The previous version of the table is used for this run, but nothing is written.
  writeText(Files::backupName(files.documentsPath(ScoreTable::fileName)), "[900, 800]");

  auto player = start();
  EXPECT_EQ(player->lives(), 5);
  // Would normally save; here the change stays in memory and the record is listed as unsaved.
  player->addCurrency(10);
  EXPECT_EQ(ScoreTable::loadOrCreate(files).level(), 2);
  // Asked twice because the first call must not have changed anything on disk: both find the two
  // entries of the previous version.
  EXPECT_EQ(ScoreTable::loadOrCreate(files).level(), 2);
  EXPECT_TRUE(logs.contains("Cannot read save file " + playerFile().string()));
  EXPECT_FALSE(logs.contains("Cannot save"));
  for (std::string_view name : {PlayerModule::fileName, ScoreTable::fileName}) {
    EXPECT_TRUE(fs::is_directory(files.documentsPath(name)));
    EXPECT_EQ(readText(files.documentsPath(name) / "inside"), "kept");
    EXPECT_FALSE(keptAside(name));
  }
  EXPECT_TRUE(files.unsavedFiles().contains(std::string(PlayerModule::fileName)));
}

TEST_F(SaveFixturesTest, ATableOfModeZeroIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files of mode 000; the folder case above covers it";
  const fs::path table = files.documentsPath(ScoreTable::fileName);
  writeText(table, "[900, 800, 700]");
  fs::permissions(table, fs::perms::none);
  ScoreTable::loadOrCreate(files);
  // The rights must come back before the text can be compared.
  fs::permissions(table, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readText(table), "[900, 800, 700]");
}

TEST_F(SaveFixturesTest, TheLivesClockNeverOverflowsAtTheEndOfTime) {
  constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();
  // Ten seconds before the largest time, adding the 2400 seconds of a life would overflow, which
  // is undefined for signed numbers.
  clock.set(kEnd - 10);
  auto player = start();
  player->removeLife();
  EXPECT_EQ(player->lifeLostAt(), kEnd - 10);
  EXPECT_EQ(player->timeUntilNextLife(), 2400);
  EXPECT_EQ(player->timeUntilMaxLives(), 2400);
  clock.set(kEnd);
  player->updateTime();
  // Only 10 of the 2400 seconds have passed, so no life is due. A wrapped sum would look long past
  // and give one.
  EXPECT_EQ(player->lives(), 4);

  // Taking away the smallest number means adding 2^63 to 2400, which does not fit; the recharge
  // time stops at kEnd.
  player->decreaseRechargeTime(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(player->lifeRespondTime(), kEnd);
  player->removeLife();
  EXPECT_EQ(player->timeUntilNextLife(), kEnd);
  // Two lives are missing now, so the sum would be far beyond kEnd and is held there.
  EXPECT_EQ(player->timeUntilMaxLives(), kEnd);
  player->addLife();
  EXPECT_EQ(player->lifeLostAt(), kEnd);
}

}  // namespace
}  // namespace hv
