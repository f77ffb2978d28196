// "player_data.json": its exact format, older files, and files that are corrupt or hold bad fields.
#include "player_fixture.h"

#include <gmock/gmock.h>

namespace hv {
namespace {

using test::readText;
using test::T;
using test::writeText;

class PlayerSaveFileTest : public test::PlayerTest {};

TEST_F(PlayerSaveFileTest, FileHoldsExactlyTheRecordsKeys) {
  auto player = start();
  player->addBooster("Basket");
  // Boosters are stored without names and are known by their place in the array, so the Basket's
  // count is in the third entry. Changing the order of the built-in boosters would hand saved
  // counts to the wrong ones. The comparison also fails on an additional key, which shows that
  // usedLifeAt is left out while no life is at stake.
  const nlohmann::json expected = {
      {"lives", 5},
      {"lifeLostAt", 0},
      {"currency", 20},
      {"tokens", 0},
      {"maxLives", 5},
      {"lifeRespondTime", 2400},
      {"boosters",
       {{{"usedAt", 0}, {"count", 0}},
        {{"usedAt", 0}, {"count", 0}},
        {{"usedAt", 0}, {"count", 1}},
        {{"usedAt", 0}, {"count", 0}}}},
  };
  EXPECT_EQ(readPlayerFile(), expected);
  // The JSON library treats 0 and 0.0 as equal, so the comparison above would not notice a time
  // written as a decimal.
  EXPECT_TRUE(readPlayerFile()["boosters"][0]["usedAt"].is_number_integer());

  player->isUsingLife(true);
  nlohmann::json staked = expected;
  staked["usedLifeAt"] = T;
  EXPECT_EQ(readPlayerFile(), staked);
}

// The inner scope ends the first run before the second loads. The sums are 20 + 30 - 5 = 45 gems
// and 7 - 2 = 5 tokens; the two Wheelbarrows are in the last place, index 3.
TEST_F(PlayerSaveFileTest, EverythingSavedComesBackInTheNextRun) {
  {
    auto player = start();
    player->addCurrency(30);
    player->useCurrency(5);
    player->setTokens(7);
    player->useTokens(2);
    player->addBooster("Wheelbarrow");
    player->addBooster("Wheelbarrow");
    player->removeLife();
    player->isUsingLife(true);
  }
  auto player = start();
  EXPECT_EQ(player->currency(), 45);
  EXPECT_EQ(player->tokens(), 5);
  EXPECT_EQ(player->boosters()[3].count, 2);
  EXPECT_EQ(player->lives(), 4);
  EXPECT_EQ(player->lifeLostAt(), T);
  EXPECT_EQ(player->usedLifeAt(), T);
  EXPECT_TRUE(logs.lines().empty());
}

// A missing key keeps its default, and a short array fills the boosters from the front and leaves
// the others at 0. This counts as a sound file: nothing is logged and no copy is set aside.
TEST_F(PlayerSaveFileTest, OlderFilesWithoutNewerKeysOrWithShortBoosterArraysLoadWithoutComplaint) {
  writePlayerFile({{"lives", 3},
                   {"lifeLostAt", T},
                   {"currency", 77},
                   {"boosters", {{{"usedAt", 0}, {"count", 3}}, {{"usedAt", 0}, {"count", 1}}}}});
  auto player = start();
  EXPECT_EQ(player->lives(), 3);
  EXPECT_EQ(player->currency(), 77);
  EXPECT_EQ(player->tokens(), 0);
  EXPECT_EQ(player->maxLives(), 5);
  EXPECT_EQ(player->lifeRespondTime(), 2400);
  EXPECT_EQ(player->boosters()[0].count, 3);
  EXPECT_EQ(player->boosters()[1].count, 1);
  EXPECT_EQ(player->boosters()[2].count, 0);
  EXPECT_EQ(player->boosters()[3].count, 0);
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_FALSE(std::filesystem::exists(playerFile().string() + ".corrupt"));
}

// A decimal without a fraction, such as 3.0, is read as a whole number; 2.5 is refused in the
// table of wrong types below.
TEST_F(PlayerSaveFileTest, WholeNumbersWrittenAsDecimalsAreAccepted) {
  writePlayerFile({{"lives", 3.0},
                   {"lifeLostAt", T},
                   {"currency", 25.0},
                   {"boosters", {{{"usedAt", 0.0}, {"count", 2.0}}}}});
  auto player = start();
  EXPECT_EQ(player->lives(), 3);
  EXPECT_EQ(player->currency(), 25);
  EXPECT_EQ(player->boosters()[0].count, 2);
  EXPECT_TRUE(logs.lines().empty());
}

// The text breaks off in the middle, so no field can be recovered. The file is moved aside, not
// copied, and none takes its place until the first change saves the defaults, here 20 + 1 gems.
// That save must leave the copy as it was.
TEST_F(PlayerSaveFileTest, CorruptFileIsReportedKeptAsideAndTheRecordStartsFresh) {
  const std::string text = "{\"lives\": 3, \"currency\": 345,";
  writeText(playerFile(), text);
  auto player = start();
  EXPECT_EQ(player->lives(), 5);
  EXPECT_EQ(player->currency(), 20);
  EXPECT_TRUE(logs.contains(playerFile().string()));
  EXPECT_EQ(readText(playerFile().string() + ".corrupt"), text);
  EXPECT_FALSE(std::filesystem::exists(playerFile()));

  player->addCurrency(1);
  EXPECT_EQ(readPlayerFile()["currency"], 21);
  EXPECT_EQ(readText(playerFile().string() + ".corrupt"), text);
}

// The text parses here and only one field is bad, so the others are still loaded and the boosters
// fall back to 0. Since the repaired record is written during the start, the next start finds a
// sound file and has nothing to report.
TEST_F(PlayerSaveFileTest, BadBoostersArrayNeverCostsThePlayerTheirGems) {
  const nlohmann::json saved = {
      {"lives", 3}, {"lifeLostAt", T}, {"currency", 345}, {"tokens", 4}, {"boosters", "lots"}};
  writePlayerFile(saved);
  auto player = start();
  EXPECT_EQ(player->currency(), 345);
  EXPECT_EQ(player->tokens(), 4);
  EXPECT_EQ(player->lives(), 3);
  for (const Booster& booster : player->boosters()) EXPECT_EQ(booster.count, 0);
  EXPECT_TRUE(logs.contains(playerFile().string() + ": \"boosters\" is not an array"));

  // The file as found is kept, and a sound one takes its place at once.
  EXPECT_EQ(nlohmann::json::parse(readText(playerFile().string() + ".corrupt")), saved);
  EXPECT_EQ(readPlayerFile()["currency"], 345);
  EXPECT_EQ(readPlayerFile()["boosters"].size(), 4u);
  logs.clear();
  EXPECT_EQ(start()->currency(), 345);
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(PlayerSaveFileTest, FieldOfTheWrongTypeKeepsItsDefaultAndTheRestLoads) {
  using json = nlohmann::json;
  // This entry must stay second in the arrays below, because the place makes it the Blaster's.
  const json fourBlasters = {{"usedAt", 0}, {"count", 4}};
  struct Case {
    const char* name;
    json saved;
    const char* report;
    int lives;
    int currency;
    int blasters;
  };
  // The last three numbers are the values expected after loading. In "half a life" the 2.5 is
  // refused, so the lives are the default 5, while the 99 gems load. In the two booster cases the
  // first entry is bad and the second still reaches the Blaster with 4, so a refused entry does
  // not shift those after it.
  const Case cases[] = {
      {"text gems", {{"currency", "lots"}, {"lives", 2}}, "\"currency\" is not a whole number", 2, 20, 0},
      {"half a life", {{"lives", 2.5}, {"currency", 99}}, "\"lives\" is not a whole number", 5, 99, 0},
      {"stake", {{"usedLifeAt", "yes"}, {"currency", 99}}, "\"usedLifeAt\" is not a whole number", 5, 99, 0},
      {"period", {{"lifeRespondTime", json::object()}, {"lives", 1}}, "\"lifeRespondTime\"", 1, 20, 0},
      {"too large", {{"tokens", 1e30}, {"currency", 99}}, "\"tokens\" is not a whole number", 5, 99, 0},
      {"negative gems", {{"currency", -3}, {"lives", 2}}, "\"currency\" is -3, outside 0", 2, 20, 0},
      {"credited purchases",
       {{"currency", 99}, {"creditedPurchases", {"t-1", 7}}},
       "\"creditedPurchases\" is not a list of at most 100 transaction ids",
       5,
       99,
       0},
      {"booster entry",
       {{"currency", 99}, {"boosters", {7, fourBlasters}}},
       "\"boosters\"[0] is not an object",
       5,
       99,
       4},
      {"booster count",
       {{"currency", 99}, {"boosters", {{{"usedAt", 0}, {"count", "x"}}, fourBlasters}}},
       "\"boosters\"[0].count is not a whole number",
       5,
       99,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder and log, or the file, the copy or the report of the case
    // before could satisfy its checks.
    std::filesystem::remove_all(files.documentsDir());
    logs.clear();
    json saved = c.saved;
    saved["lifeLostAt"] = T;  // the clock has just started, so no life is due at the start
    writePlayerFile(saved);
    auto player = start();
    EXPECT_TRUE(logs.contains(playerFile().string() + ": " + c.report));
    EXPECT_EQ(nlohmann::json::parse(readText(playerFile().string() + ".corrupt")), saved);
    EXPECT_EQ(player->lives(), c.lives);
    EXPECT_EQ(player->currency(), c.currency);
    EXPECT_EQ(player->boosters()[0].count, 0);
    EXPECT_EQ(player->boosters()[1].count, c.blasters);
    EXPECT_EQ(player->usedLifeAt(), std::nullopt);
    EXPECT_EQ(player->lifeRespondTime(), 2400);
    // The repaired record is on disk straight after the start, without any change by the player.
    EXPECT_EQ(readPlayerFile()["currency"], c.currency);
  }
}

// The text is valid JSON, but a list has no fields to keep, so it is treated like an unreadable
// file and not like a record with one bad field.
TEST_F(PlayerSaveFileTest, FileThatIsNotAnObjectIsKeptAsideAndReplaced) {
  writeText(playerFile(), "[1, 2, 3]");
  auto player = start();
  EXPECT_EQ(player->currency(), 20);
  EXPECT_TRUE(logs.contains("not a JSON object"));
  EXPECT_EQ(readText(playerFile().string() + ".corrupt"), "[1, 2, 3]");
  // Like any broken file without a previous version: the defaults, written at the first change.
  player->addCurrency(1);
  EXPECT_EQ(readPlayerFile()["currency"], 21);
}

// The life that falls due is saved during the start, and a save writes the whole record. The
// boosters must therefore be loaded before that life is added, or their saved counts would be
// overwritten with 0.
TEST_F(PlayerSaveFileTest, LivesAddedAtStartDoNotWipeTheSavedBoosters) {
  writePlayerFile({{"lives", 4}, {"lifeLostAt", T}, {"boosters", {{{"usedAt", 0}, {"count", 2}}}}});
  clock.set(T + 2401);
  auto player = start();
  EXPECT_EQ(player->lives(), 5);
  EXPECT_EQ(readPlayerFile()["lives"], 5);
  EXPECT_EQ(readPlayerFile()["boosters"][0]["count"], 2);
}

TEST_F(PlayerSaveFileTest, FailedSaveIsReportedAndTheRecordInMemoryStays) {
  // An ordinary file stands where a parent folder is needed, so the documents folder cannot be
  // created and every save fails, whatever rights the test runs with.
  writeText(files.documentsDir().parent_path() / "blocker", "x");
  Files blocked({.documentsDir = files.documentsDir().parent_path() / "blocker" / "docs",
                 .temporaryDir = files.temporaryDir()});
  PlayerModule player(blocked, clock);
  player.init();
  player.addCurrency(10);
  EXPECT_EQ(player.currency(), 30);
  EXPECT_FALSE(player.save());
  EXPECT_TRUE(logs.contains("Cannot save"));
}

// The two kinds of count follow different rules: removing a booster that is not there takes its
// count to -1, while useCurrency refuses a sum above the balance, returns false and changes
// nothing. Spending the exact balance of 20 is allowed.
TEST_F(PlayerSaveFileTest, BoostersAreAddressedByNameAndGemsNeverGoBelowZero) {
  auto player = start();
  player->addBooster("Bomb");
  player->addBooster("Bomb");
  player->removeBooster("Blaster");
  EXPECT_EQ(player->boosters()[0].count, 2);
  EXPECT_EQ(player->boosters()[1].count, -1);
  EXPECT_FALSE(player->useCurrency(25));
  EXPECT_EQ(player->currency(), 20);
  EXPECT_TRUE(player->useCurrency(20));
  EXPECT_EQ(player->currency(), 0);
  EXPECT_EQ(readPlayerFile()["currency"], 0);

  // With the file gone, finding it again after the next call proves that the call saved the
  // record.
  std::filesystem::remove(playerFile());
  player->addBooster("Umbrella");  // no such booster: nothing changes, but the record is saved
  EXPECT_EQ(readPlayerFile()["boosters"][0]["count"], 2);

  EXPECT_EQ(player->getBoosterDescription("Basket"), "Collect all Rororos of one type!");
  EXPECT_EQ(player->getBoosterDescription("Umbrella"), std::nullopt);
}

// The transaction id guards against a second credit: the first call takes 20 gems to 42 and the
// repeat leaves them there. The loop then adds 100 credits of 1 gem, which gives 142 and fills the
// list with u-0 to u-99. That pushes out t-1, the oldest, though its gems stay.
TEST_F(PlayerSaveFileTest, APurchaseIsCreditedOnceWithItsTransactionNotedInTheSameSave) {
  {
    auto player = start();
    EXPECT_EQ(player->creditPurchase("t-1", 22), PlayerModule::Credit::credited);
    EXPECT_EQ(readPlayerFile()["currency"], 42);
    EXPECT_EQ(readPlayerFile()["creditedPurchases"], (nlohmann::json{"t-1"}));
    EXPECT_EQ(player->creditPurchase("t-1", 22), PlayerModule::Credit::alreadyCredited);
    EXPECT_EQ(player->currency(), 42);
    for (int i = 0; i < int(PlayerModule::kCreditedKept); ++i)
      player->creditPurchase("u-" + std::to_string(i), 1);
  }
  auto player = start();
  EXPECT_EQ(player->currency(), 142);
  EXPECT_TRUE(player->hasCredited("u-99"));
  EXPECT_FALSE(player->hasCredited("t-1")) << "only the latest are kept";
  EXPECT_EQ(readPlayerFile()["creditedPurchases"].size(), PlayerModule::kCreditedKept);
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(PlayerSaveFileTest, BuiltInBoosters) {
  auto player = start();
  const auto& boosters = player->boosters();
  // Name, cost and the level from which it is available, in the order in which the file stores the
  // boosters. The loop runs to boosterKinds, so a further booster needs a row here.
  const std::tuple<std::string, int, int> expected[] = {
      {"Bomb", 10, 12}, {"Blaster", 19, 19}, {"Basket", 24, 24}, {"Wheelbarrow", 32, 28}};
  for (std::size_t i = 0; i < boosterKinds; ++i) {
    EXPECT_EQ(boosters[i].name, std::get<0>(expected[i]));
    EXPECT_EQ(boosters[i].cost, std::get<1>(expected[i]));
    EXPECT_EQ(boosters[i].levelAvailable, std::get<2>(expected[i]));
  }
  EXPECT_EQ(player->getBoosterDescription("Wheelbarrow"),
            "Smash all the Rocks, or cut down all the Webs from the board!");
}

}  // namespace
}  // namespace hv
