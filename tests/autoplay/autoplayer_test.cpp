/*
 * Runs whole autoplay sessions through runAutoplay and checks the JSON it writes, together with
 * the files it leaves in a data folder. A test fills in AutoplayOptions, hands them to play, and
 * reads back the status and the parsed lines: one line per run and then a summary, or a single
 * error line when the request is refused. Status 0 goes with finished runs, 1 with a stuck run, 2
 * with a refused request and 3 with failed saves. Tests on saved data pass a temporary folder as
 * dataDir and read the disk after play has returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "autoplay/autoplayer.h"
#include "levels/level_catalogue_loader.h"
#include "platform/files.h"
#include "platform/log.h"
#include "player/score_table.h"
#include "support/temp_dir.h"

namespace hv::test {
namespace {

// Each line is parsed on its own, so one that is not valid JSON, an empty one included, throws and
// fails the calling test. The newline after the last object adds no entry.
std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The -1 is a status no test here expects, so a value that was never set cannot pass for a result.
struct Played {
  int status = -1;
  std::vector<nlohmann::json> lines;
};

const std::filesystem::path kLevels = std::filesystem::path(HARVORA_BUILD_DIR) / "res" / "levels";

// Takes the options by value so that it can fill in the built levels when the caller names no
// folder. A folder the caller does name is kept, which lets a test point at one that does not
// exist.
Played play(AutoplayOptions options) {
  if (!options.levelsDir) options.levelsDir = kLevels;
  std::ostringstream out;
  Played played;
  played.status = runAutoplay(options, out);
  played.lines = jsonLines(out.str());
  return played;
}

TEST(Autoplayer, FinishesEveryRunOfLevelOneAsWonOrLost) {
  const Played played = play({.level = 1, .runs = 20});
  EXPECT_EQ(played.status, 0);
  // Twenty runs and the summary line.
  ASSERT_EQ(played.lines.size(), 21u);
  for (int r = 0; r < 20; ++r) {
    const auto& line = played.lines[std::size_t(r)];
    SCOPED_TRACE(line.dump());
    EXPECT_EQ(line["level"], 1);
    // With no seed given the runs count up from 1: run 0 has seed 1 and run 19 has seed 20.
    EXPECT_EQ(line["seed"], 1 + r);
    EXPECT_TRUE(line["result"] == "won" || line["result"] == "lost");
    EXPECT_GT(line["moves"].get<int>(), 0);
    EXPECT_GT(line["frames"].get<long long>(), 0);
    if (line["result"] == "won") {
      EXPECT_GE(line["score"].get<int>(), 1000);  // level 1 asks for 1000 points
      EXPECT_GE(line["stars"].get<int>(), 1);
    }
  }
  const auto& summary = played.lines.back();
  EXPECT_EQ(summary["summary"], true);
  EXPECT_EQ(summary["runs"], 20);
  EXPECT_EQ(summary["won"].get<int>() + summary["lost"].get<int>(), 20);
  EXPECT_EQ(summary["stuck"], 0);
}

TEST(Autoplayer, TheSameSeedPlaysTheSameRun) {
  // The real time taken differs between two equal runs, so it is removed before the lines are
  // compared as text. The parameter is a copy, so the caller's line keeps the field.
  auto withoutWallTime = [](nlohmann::json line) {
    EXPECT_TRUE(line.contains("wallMs"));
    line.erase("wallMs");
    return line.dump();
  };
  for (int level : {1, 6}) {
    const Played first = play({.level = level, .runs = 1, .seed = 77});
    const Played second = play({.level = level, .runs = 1, .seed = 77});
    ASSERT_EQ(first.lines.size(), 2u);
    ASSERT_EQ(second.lines.size(), 2u);
    EXPECT_EQ(first.lines[0]["seed"], 77);
    EXPECT_EQ(withoutWallTime(first.lines[0]), withoutWallTime(second.lines[0]));
    // Another seed deals another board.
    const Played other = play({.level = level, .runs = 1, .seed = 78});
    EXPECT_NE(withoutWallTime(first.lines[0]), withoutWallTime(other.lines[0]));
  }
}

TEST(Autoplayer, FindsThePiecesOfATallBoardWhoseViewHasMoved) {
  auto loaded = loadLevelCatalogue(kLevels);
  ASSERT_TRUE(loaded.catalogue);
  const auto& levels = loaded.catalogue->levels;
  // Picks the level by its size and not by a fixed number, so the test follows changes in the
  // catalogue.
  auto tall =
      std::find_if(levels.begin(), levels.end(), [](const LevelDefinition& l) { return l.levelSize > 9; });
  ASSERT_NE(tall, levels.end()) << "no level taller than the view";
  // Set up before play, because the message about the finger is looked for in the log and not in
  // the JSON.
  log::Capture lines;
  const Played played = play({.level = tall->number, .runs = 2, .showLog = true});
  EXPECT_FALSE(lines.contains("Autoplay: the finger drew"));
  ASSERT_EQ(played.lines.size(), 3u);
  for (int r = 0; r < 2; ++r) {
    EXPECT_NE(played.lines[std::size_t(r)]["result"], "stuck") << played.lines[std::size_t(r)].dump();
    EXPECT_GT(played.lines[std::size_t(r)]["moves"].get<int>(), 0);
  }
}

// Every tutorial of the catalogue can be played through as its steps ask, chain by chain.
TEST(Autoplayer, FollowsEveryTutorialOfTheCatalogueToItsEnd) {
  auto loaded = loadLevelCatalogue(kLevels);
  ASSERT_TRUE(loaded.catalogue);
  // Counts the levels really played. If the tutorials all loaded empty, the loop would skip every
  // level and check nothing, so the test asks for at least ten at the end.
  int withTutorial = 0;
  for (const LevelDefinition& level : loaded.catalogue->levels) {
    if (level.tutorial.empty()) continue;
    ++withTutorial;
    SCOPED_TRACE(fmt::format("level {}", level.number));
    // A fresh capture for each level, so a refused chain is reported under the level that caused
    // it.
    log::Capture lines;
    const Played played = play({.level = level.number, .runs = 1, .seed = 5, .showLog = true});
    ASSERT_EQ(played.lines.size(), 2u);
    const auto& line = played.lines[0];
    EXPECT_NE(line["result"], "stuck") << line.dump();
    EXPECT_EQ(line["tutorialSteps"], level.tutorial.size()) << line.dump();
    EXPECT_FALSE(lines.contains("Autoplay: the finger drew"));
    EXPECT_FALSE(lines.contains("Cancel selected objects.")) << "a tutorial chain was refused";
  }
  EXPECT_GE(withTutorial, 10);
}

TEST(Autoplayer, KeepsItsScoresInTheGivenDataFolder) {
  TempDir folder{"autoplay"};
  const Played played = play({.level = 1, .runs = 3, .dataDir = folder.path()});
  ASSERT_EQ(played.status, 0);
  // The highest score among the won runs. With wins of 1200 and 1500 and a loss at 1800 the table
  // must hold 1500; with no win it must hold no score for level 1.
  std::int64_t best = 0;
  bool anyWin = false;
  for (int r = 0; r < 3; ++r) {
    if (played.lines[std::size_t(r)]["result"] != "won") continue;
    anyWin = true;
    best = std::max(best, played.lines[std::size_t(r)]["score"].get<std::int64_t>());
  }
  Files files({.resourceDir = {}, .documentsDir = folder.path(), .temporaryDir = folder.path() / "tmp"});
  const auto table = ScoreTable::load(files);
  ASSERT_TRUE(table);
  if (anyWin)
    EXPECT_EQ(table->bestScore(1), best);
  else
    EXPECT_FALSE(table->bestScore(1));
  EXPECT_TRUE(files.exists("player_data.json"));
}

TEST(Autoplayer, ALevelBeyondTheNextOneIsPracticeAndMarksNoLevelBeforeItReached) {
  TempDir folder;
  const Played played = play({.level = 3, .runs = 2, .dataDir = folder.path()});
  ASSERT_EQ(played.status, 0);
  EXPECT_EQ(played.lines[0]["result"], "won") << played.lines[0].dump();  // level 3 has no move limit
  Files files({.resourceDir = {}, .documentsDir = folder.path(), .temporaryDir = folder.path() / "tmp"});
  const auto table = ScoreTable::load(files);
  ASSERT_TRUE(table);
  // The folder starts empty, and winning level 3 must leave the reached level at 0, or levels 1
  // and 2 would count as passed though no run played them.
  EXPECT_EQ(table->level(), 0) << table->toJson().dump();
}

TEST(Autoplayer, NeverPlaysInAPlayersSaves) {
  TempDir folder;
  const std::string player = R"({"lives":2,"currency":37})";
  const std::string scores = "[1200,900,0]";
  // Two save files without kAutoplayFolderMark: the folder is not empty and not the autoplayer's
  // own, so it must be refused.
  writeText(folder.path() / "player_data.json", player);
  writeText(folder.path() / "score_data.json", scores);
  const Played played = play({.level = 1, .runs = 2, .dataDir = folder.path()});
  EXPECT_EQ(played.status, 2);
  ASSERT_EQ(played.lines.size(), 1u);
  EXPECT_NE(played.lines[0]["error"].get<std::string>().find("is not empty"), std::string::npos)
      << played.lines[0].dump();
  EXPECT_EQ(readText(folder.path() / "player_data.json"), player);
  EXPECT_EQ(readText(folder.path() / "score_data.json"), scores);
  // The names are compared as well as the contents, so an added file, such as the mark, is noticed
  // too.
  EXPECT_EQ(fileNames(folder.path()), (std::vector<std::string>{"player_data.json", "score_data.json"}));
}

TEST(Autoplayer, PlaysAgainInAFolderItMadeItself) {
  TempDir parent;
  const auto folder = parent.path() / "runs";
  ASSERT_EQ(play({.level = 1, .runs = 1, .dataDir = folder}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / kAutoplayFolderMark));
  // The folder is no longer empty, but the mark left by the first call lets the second one in.
  EXPECT_EQ(play({.level = 1, .runs = 1, .dataDir = folder}).status, 0);
}

TEST(Autoplayer, ARunWhoseSavesFailedSaysSoAndTheAutoplayerFails) {
  TempDir folder;
  const auto data = folder.path() / "data";
  // Folders where the save files should be: no save can succeed, for root too.
  std::filesystem::create_directories(data / "player_data.json");
  std::filesystem::create_directories(data / "score_data.json");
  // The mark gets the autoplayer past the check for an empty folder. Without it the request would
  // end with status 2 before any save was tried.
  writeText(data / kAutoplayFolderMark, "autoplay\n");
  log::Capture quiet;
  const Played played = play({.level = 1, .runs = 2, .dataDir = data});
  EXPECT_EQ(played.status, 3);
  ASSERT_EQ(played.lines.size(), 3u);
  // A failed save does not end the session: both runs still print their line, and the summary
  // counts them.
  for (int r = 0; r < 2; ++r) {
    const auto& line = played.lines[std::size_t(r)];
    EXPECT_EQ(line["saved"], false) << line.dump();
    EXPECT_FALSE(line["saveError"].get<std::string>().empty()) << line.dump();
  }
  EXPECT_EQ(played.lines.back()["unsaved"], 2);

  const Played fine = play({.level = 1, .runs = 1, .dataDir = folder.path() / "fresh"});
  EXPECT_EQ(fine.status, 0);
  EXPECT_EQ(fine.lines[0]["saved"], true);
  EXPECT_FALSE(fine.lines[0].contains("saveError"));
}

TEST(Autoplayer, NamesWhatItCannotPlay) {
  // The fragment is only a part of the expected error, so the words around it may change.
  struct Case {
    AutoplayOptions options;
    std::string fragment;
  };
  const std::vector<Case> cases{
      {{.level = 999}, "there is no level 999"},
      {{.level = 0}, "there is no level 0"},
      {{.level = 1, .runs = 0}, "runs must be at least 1"},
      {{.level = 1, .levelsDir = std::filesystem::path(HARVORA_TEST_DIR) / "no-such-folder"},
       "level catalogue"},
  };
  for (const auto& c : cases) {
    log::Capture quiet;
    const Played played = play(c.options);
    EXPECT_EQ(played.status, 2) << c.fragment;
    ASSERT_EQ(played.lines.size(), 1u);
    EXPECT_NE(played.lines[0]["error"].get<std::string>().find(c.fragment), std::string::npos)
        << played.lines[0].dump();
  }
}

TEST(Autoplayer, ALevelThatCannotEndInTimeIsReportedStuckWithItsSeed) {
  // The limit of 600 frames is too short for level 5 to end. The summary then lists seed 9, with
  // which the run can be repeated.
  const Played played = play({.level = 5, .runs = 1, .seed = 9, .frameLimit = 600});
  EXPECT_EQ(played.status, 1);
  ASSERT_EQ(played.lines.size(), 2u);
  EXPECT_EQ(played.lines[0]["result"], "stuck");
  EXPECT_LE(played.lines[0]["frames"].get<int>(), 600);
  EXPECT_EQ(played.lines[1]["stuckSeeds"], nlohmann::json::array({9}));
}

}  // namespace
}  // namespace hv::test

namespace hv::test {
namespace {

TEST(AutoplayerBoosters, UsesTheBoostersTheLevelOffersAndSaysHowMany) {
  TempDir folder("autoplay-boosters");
  const Played with = play({.level = 19, .runs = 3, .dataDir = folder.path() / "runs", .boosters = true});
  ASSERT_EQ(with.status, 0);
  ASSERT_EQ(with.lines.size(), 4u);
  int used = 0;
  for (int r = 0; r < 3; ++r) {
    const auto& line = with.lines[std::size_t(r)];
    SCOPED_TRACE(line.dump());
    ASSERT_TRUE(line.contains("boosters"));
    // One Bomb, one Blaster and the Blaster level 19 lends.
    EXPECT_LE(line["boosters"].get<int>(), 3);
    used += line["boosters"].get<int>();
  }
  // Runs that used no booster would also keep within the limit above, so at least one use over the
  // three runs is required.
  EXPECT_GT(used, 0);
  EXPECT_EQ(with.lines.back()["boostersUsed"], used);
  // Each run holds one of each booster of level 19 at most, and none of those of later levels.
  Files files(
      {.resourceDir = {}, .documentsDir = folder.path() / "runs", .temporaryDir = folder.path() / "tmp"});
  const auto saved = files.load("player_data.json");
  ASSERT_TRUE(saved);
  // The saved boosters are read by position: entries 0 and 1 may have one left, entries 2 and 3
  // must have none.
  const auto& boosters = (*saved)["boosters"];
  ASSERT_EQ(boosters.size(), 4u);
  for (int i : {0, 1}) EXPECT_LE(boosters[std::size_t(i)]["count"].get<int>(), 1);
  for (int i : {2, 3}) EXPECT_EQ(boosters[std::size_t(i)]["count"].get<int>(), 0);

  const Played without = play({.level = 19, .runs = 1});
  // Without the option the fields are absent rather than 0, which keeps boosters not allowed apart
  // from boosters not used.
  EXPECT_FALSE(without.lines[0].contains("boosters"));
  EXPECT_FALSE(without.lines.back().contains("boostersUsed"));
}

}  // namespace
}  // namespace hv::test
