/*
 * Exercises saving and loading of JSON records in a temporary folder and reads the raw files as
 * well, to check what is left on disk. A save replaces the file whole and keeps the version before
 * it as `.bak`; a load that meets a broken file sets it aside as `.corrupt`, falls back to the
 * backup and writes that back. Background saves go through a queue that reads, plain saves and the
 * destructor wait for. A failed save returns false or reaches the problem listener, is logged, and
 * leaves the file listed as unsaved until a save of it works.
 */
#include "platform/files.h"

#include "platform/log.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace hv {
namespace {

namespace fs = std::filesystem;
using test::fileNames;
using test::readText;
using test::writeText;
using ::testing::ElementsAre;

class FilesTest : public ::testing::Test {
 protected:
  // The order of these members matters: `docs` is built from `root`, and `files` from both.
  // Teardown runs the other way, so `files` finishes its queued saves before `root` goes.
  test::TempDir root;
  fs::path docs = root.path() / "docs";
  Files files{
      {.resourceDir = root.path() / "res", .documentsDir = docs, .temporaryDir = root.path() / "tmp"}};
  // Starts capturing after `files` is built, so the tests read only lines logged by later calls.
  log::Capture logs;
};

TEST_F(FilesTest, CreatesDocumentsAndTemporaryDirectories) {
  EXPECT_TRUE(fs::is_directory(docs));
  EXPECT_TRUE(fs::is_directory(root.path() / "tmp"));
  EXPECT_EQ(files.documentsPath("a.json"), docs / "a.json");
  EXPECT_EQ(files.temporaryPath("error.jpg"), root.path() / "tmp" / "error.jpg");
  EXPECT_EQ(files.resourcePath("levels/1.json"), root.path() / "res" / "levels/1.json");
}

TEST_F(FilesTest, SaveThenLoadGivesTheRecordAndLeavesNoTemporaryFile) {
  nlohmann::json record = {{"lives", 4}, {"boosters", {{{"count", 2}}}}};
  ASSERT_TRUE(files.save("player_data.json", record));
  EXPECT_THAT(fileNames(docs), ElementsAre("player_data.json"));
  EXPECT_EQ(files.load("player_data.json"), record);

  ASSERT_TRUE(files.save("player_data.json", nlohmann::json::array()));
  EXPECT_THAT(fileNames(docs), ElementsAre("player_data.json", "player_data.json.bak"));
  EXPECT_EQ(files.load("player_data.json"), nlohmann::json::array());
  EXPECT_EQ(nlohmann::json::parse(readText(docs / "player_data.json.bak")), record);
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_FALSE(files.hasUnsavedChanges());
}

TEST_F(FilesTest, MissingFileLoadsAsNothingWithoutAReport) {
  EXPECT_FALSE(files.exists("score_data.json"));
  EXPECT_EQ(files.load("score_data.json"), std::nullopt);
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_TRUE(fileNames(docs).empty());
}

TEST_F(FilesTest, CorruptFileIsReportedWithItsPathAndKeptAside) {
  for (const std::string text : {"{\"lives\": 5", "", "not json", "[1, 2,]", "{} trailing"}) {
    SCOPED_TRACE(text);
    logs.clear();
    // Each text starts in an empty folder: no backup can step in, and the set-aside copy gets the
    // plain `.corrupt` name each time.
    fs::remove_all(docs);
    fs::create_directories(docs);
    writeText(docs / "player_data.json", text);

    EXPECT_EQ(files.load("player_data.json"), std::nullopt);
    EXPECT_FALSE(fs::exists(docs / "player_data.json"));
    EXPECT_EQ(readText(docs / "player_data.json.corrupt"), text);
    EXPECT_TRUE(logs.contains((docs / "player_data.json").string()));
    EXPECT_TRUE(logs.contains("kept as " + (docs / "player_data.json.corrupt").string()));
  }
}

TEST_F(FilesTest, AnOlderCorruptCopyIsNeverOverwritten) {
  const std::vector<std::string> versions = {"first{", "second{", "third{"};
  for (const auto& text : versions) {
    writeText(docs / "score_data.json", text);
    EXPECT_EQ(files.load("score_data.json"), std::nullopt);
  }
  EXPECT_EQ(readText(docs / "score_data.json.corrupt"), "first{");
  EXPECT_EQ(readText(docs / "score_data.json.corrupt.1"), "second{");
  EXPECT_EQ(readText(docs / "score_data.json.corrupt.2"), "third{");
}

TEST_F(FilesTest, SaveIntoAnUnwritableDirectoryFailsAndSaysSo) {
  // A regular file where the directory should be blocks writing even for root.
  writeText(root.path() / "blocker", "x");
  // The constructor reports the folder it cannot make but does not throw; a save on the object
  // then fails with a report of its own.
  Files blocked({.documentsDir = root.path() / "blocker" / "docs", .temporaryDir = root.path() / "tmp"});
  EXPECT_TRUE(logs.contains("Cannot create the documents directory"));

  EXPECT_FALSE(blocked.save("player_data.json", {{"lives", 5}}));
  EXPECT_TRUE(
      logs.contains("Cannot save " + (root.path() / "blocker" / "docs" / "player_data.json").string()));
}

TEST_F(FilesTest, SaveIntoAReadOnlyDirectoryFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  fs::permissions(docs, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(files.save("player_data.json", {{"lives", 5}}));
  fs::permissions(docs, fs::perms::owner_all);
  EXPECT_TRUE(logs.contains("Cannot save"));
}

TEST_F(FilesTest, FailedSaveKeepsTheOldFileWholeLeavesNothingBehindAndIsReported) {
  std::vector<SaveProblem> problems;
  files.setProblemListener([&](const SaveProblem& problem) { problems.push_back(problem); });
  ASSERT_TRUE(files.save("player_data.json", {{"currency", 345}}));
  {
    // Writing fails only while this object lives; the block ends before the load, so the checks
    // and the last save have room again.
    test::NoRoomToWrite full;
    EXPECT_FALSE(files.save("player_data.json", {{"currency", 0}}));
  }
  EXPECT_EQ(files.load("player_data.json"), (nlohmann::json{{"currency", 345}}));
  EXPECT_THAT(fileNames(docs), ElementsAre("player_data.json"));
  EXPECT_TRUE(logs.contains("Cannot save " + (docs / "player_data.json").string()));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, "player_data.json");
  EXPECT_FALSE(problems[0].unreadable);
  EXPECT_FALSE(problems[0].reason.empty());
  EXPECT_TRUE(files.unsavedFiles().contains("player_data.json"));

  // The next save that works makes the change safe again.
  ASSERT_TRUE(files.save("player_data.json", {{"currency", 1}}));
  EXPECT_FALSE(files.hasUnsavedChanges());
}

TEST_F(FilesTest, BackgroundSavesKeepTheirOrderWithEveryOtherSaveAndRead) {
  ASSERT_TRUE(files.save("score_data.json", nlohmann::json::array({1})));
  files.saveInBackground("score_data.json", nlohmann::json::array({1, 2}));
  // A read waits for the queued save: it never sees the file before it.
  EXPECT_EQ(files.load("score_data.json"), nlohmann::json::array({1, 2}));
  // A background save keeps a backup just as a plain one does: the version before it, `[1]`, is
  // now the `.bak` file.
  EXPECT_EQ(nlohmann::json::parse(readText(docs / "score_data.json.bak")), nlohmann::json::array({1}));

  // Queued saves of one file end with the last value, and a plain save after them wins.
  for (int i = 3; i <= 40; ++i) files.saveInBackground("score_data.json", nlohmann::json::array({i}));
  files.saveInBackground("rate.json", {{"currentLevel", 3}});
  // Waits for the 38 queued saves of this file, 3 to 40; if one of them ran later, 99 would be
  // overwritten.
  ASSERT_TRUE(files.save("score_data.json", nlohmann::json::array({99})));
  EXPECT_EQ(nlohmann::json::parse(readText(docs / "score_data.json")), nlohmann::json::array({99}));
  // A save waits only for its own file's queue: the other file is in when a read of it returns.
  EXPECT_EQ(files.load("rate.json"), (nlohmann::json{{"currentLevel", 3}}));
  EXPECT_THAT(fileNames(docs), ElementsAre("rate.json", "score_data.json", "score_data.json.bak"));
  EXPECT_FALSE(files.hasUnsavedChanges());
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(FilesTest, AFailedBackgroundSaveIsReportedAndAGoneFilesWaitsForItsQueue) {
  std::vector<SaveProblem> problems;
  files.setProblemListener([&](const SaveProblem& problem) { problems.push_back(problem); });
  fs::create_directories(docs / "player_data.json");  // a folder where the file should be
  files.saveInBackground("player_data.json", {{"currency", 5}});
  // Waits for the queued save and takes in its result, so the problem has reached the listener
  // when this returns.
  files.collectSaves(true);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, "player_data.json");
  EXPECT_FALSE(problems[0].reason.empty());
  EXPECT_TRUE(files.unsavedFiles().contains("player_data.json"));
  EXPECT_TRUE(logs.contains("Cannot save " + (docs / "player_data.json").string()));
  EXPECT_THAT(fileNames(docs), ElementsAre("player_data.json"));  // no temporary file left

  {
    Files other(
        {.resourceDir = root.path() / "res", .documentsDir = docs, .temporaryDir = root.path() / "tmp"});
    // Nothing waits for these saves here; the destructor at the end of the block has to let the
    // queue finish, so the file ends with 19.
    for (int i = 0; i < 20; ++i) other.saveInBackground("score_data.json", nlohmann::json::array({i}));
  }
  EXPECT_EQ(nlohmann::json::parse(readText(docs / "score_data.json")), nlohmann::json::array({19}));
}

TEST_F(FilesTest, ProblemsFoundBeforeAListenerReachItInOrder) {
  test::NoRoomToWrite full;
  EXPECT_FALSE(files.save("score_data.json", nlohmann::json::array()));
  EXPECT_FALSE(files.save("player_data.json", nlohmann::json::object()));
  std::vector<std::string> told;
  // Setting the listener hands it the two problems found before, oldest first, so a failure that
  // comes before there is a listener is not lost.
  files.setProblemListener([&](const SaveProblem& problem) { told.push_back(problem.file); });
  EXPECT_THAT(told, ElementsAre("score_data.json", "player_data.json"));
  EXPECT_EQ(files.unsavedFiles().size(), 2u);
}

TEST_F(FilesTest, ValueThatCannotBeWrittenAsJsonFailsTheSave) {
  // The bytes ff fe are not valid UTF-8, which the JSON library refuses to write out. The save has
  // to turn that into a plain false and leave no file behind.
  EXPECT_FALSE(files.save("player_data.json", {{"name", std::string("\xff\xfe")}}));
  EXPECT_FALSE(files.exists("player_data.json"));
  EXPECT_TRUE(logs.contains("Cannot save"));
}

// A folder where the file should be cannot be read, for root too, like a file of mode 000 or
// one on a failing disk: not broken, only out of reach, so it is never replaced.
TEST_F(FilesTest, FileThatCannotBeReadIsReportedOnceAndNeverWritten) {
  std::vector<SaveProblem> problems;
  files.setProblemListener([&](const SaveProblem& problem) { problems.push_back(problem); });
  fs::create_directory(docs / "settings_data.json");
  writeText(docs / "settings_data.json" / "inside", "kept");
  // This read marks the file as out of reach. The save below is then refused, since a new file
  // would take the place of data that may still be there.
  const LoadResult first = files.read("settings_data.json");
  EXPECT_TRUE(first.unreadable);
  EXPECT_EQ(first.value, std::nullopt);
  EXPECT_EQ(files.load("settings_data.json"), std::nullopt);
  EXPECT_TRUE(logs.contains("Cannot read save file " + (docs / "settings_data.json").string()));
  EXPECT_TRUE(logs.contains("it is a folder"));

  EXPECT_FALSE(files.save("settings_data.json", {{"music", false}}));
  EXPECT_TRUE(logs.contains("Not saving"));
  EXPECT_TRUE(files.hasUnsavedChanges());
  EXPECT_EQ(readText(docs / "settings_data.json" / "inside"), "kept");
  EXPECT_THAT(fileNames(docs), ElementsAre("settings_data.json"));
  // A read, a load and a refused save all met the same folder, but the listener is told once.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(problems[0].unreadable);
}

TEST_F(FilesTest, FileOfModeZeroCannotBeReadAndIsLeftAlone) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files of mode 000; the folder case covers it";
  writeText(docs / "score_data.json", "[900, 800]");
  fs::permissions(docs / "score_data.json", fs::perms::none);
  EXPECT_TRUE(files.read("score_data.json").unreadable);
  EXPECT_FALSE(files.save("score_data.json", nlohmann::json::array()));
  fs::permissions(docs / "score_data.json", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readText(docs / "score_data.json"), "[900, 800]");
}

TEST_F(FilesTest, BrokenFileGivesWayToThePreviousVersionWhichIsWrittenBack) {
  const nlohmann::json older = {900, 800};
  const nlohmann::json newer = {900, 800, 700};
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  struct Case {
    const char* name;
    std::string text;
    const char* report;
  };
  // The number 5e308 is beyond the largest double, about 1.8e308. The text that is too large is
  // valid JSON, `[1]` padded to three bytes over the limit, so only its size can refuse it. The
  // last one is sound JSON as well and fails only on the caller's shape check.
  const Case cases[] = {
      {"truncated", "[900, 800, 7", "is not valid JSON"},
      {"empty", "", "is not valid JSON"},
      {"number too large", "[900, 5e308]", "a number is too large"},
      {"nested too deep", deep, "nested deeper than 64 levels"},
      {"too large", "[" + std::string(Files::maxSaveFileBytes, ' ') + "1]", "is larger than"},
      {"not the file's shape", "{\"1\": 900}", "is not an array"},
  };
  // An empty string means the shape is fine; any other text is the reason, and the log line
  // carries it.
  const Files::ShapeCheck isArray = [](const nlohmann::json& v) {
    return v.is_array() ? std::string() : "not an array";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(docs);
    fs::create_directories(docs);
    logs.clear();
    ASSERT_TRUE(files.save("score_data.json", older));
    // The two saves leave `newer` in the file and `older` in the backup; the broken text then
    // replaces `newer`, so `older` is the best that can come back.
    ASSERT_TRUE(files.save("score_data.json", newer));
    writeText(docs / "score_data.json", c.text);

    const LoadResult loaded = files.read("score_data.json", isArray);
    EXPECT_EQ(loaded.source, LoadSource::backup);
    EXPECT_EQ(loaded.value, older);
    EXPECT_TRUE(logs.contains(c.report));
    EXPECT_TRUE(logs.contains("using its previous version " + (docs / "score_data.json.bak").string()));
    EXPECT_EQ(readText(docs / "score_data.json.corrupt"), c.text);
    EXPECT_EQ(nlohmann::json::parse(readText(docs / "score_data.json")), older);
    // The first read wrote the backup's value into the file again, so a second read finds it there
    // and needs no fallback.
    EXPECT_EQ(files.read("score_data.json", isArray).source, LoadSource::file);
    // The deeply nested text alone is 200,000 characters long, so a report must not quote the file
    // at length.
    for (const std::string& line : logs.lines()) EXPECT_LT(line.size(), 400u);
  }
}

TEST_F(FilesTest, ABrokenFileNeverPushesOutTheLastGoodVersion) {
  ASSERT_TRUE(files.save("player_data.json", {{"currency", 1}}));
  ASSERT_TRUE(files.save("player_data.json", {{"currency", 2}}));
  writeText(docs / "player_data.json", "{\"currency\": 3");  // broken while the game runs
  ASSERT_TRUE(files.save("player_data.json", {{"currency", 4}}));
  // The backup stays at 1: the third save finds the file broken and does not copy it over the last
  // sound version. Value 2 is gone because the broken text was written over it.
  EXPECT_EQ(nlohmann::json::parse(readText(docs / "player_data.json.bak")),
            (nlohmann::json{{"currency", 1}}));
  EXPECT_EQ(files.load("player_data.json"), (nlohmann::json{{"currency", 4}}));
}

TEST_F(FilesTest, MissingFileWithAPreviousVersionLoadsThatVersion) {
  ASSERT_TRUE(files.save("score_data.json", {100}));
  ASSERT_TRUE(files.save("score_data.json", {100, 200}));
  fs::remove(docs / "score_data.json");
  // A missing file with a backup is treated like a broken one: the backup is loaded, reported and
  // written back. Only without a backup does a missing file load as nothing in silence.
  EXPECT_EQ(files.load("score_data.json"), nlohmann::json({100}));
  EXPECT_TRUE(logs.contains("using its previous version"));
  EXPECT_TRUE(fs::exists(docs / "score_data.json"));
}

TEST_F(FilesTest, BrokenFileWithoutASoundPreviousVersionLoadsAsNothing) {
  writeText(docs / "score_data.json", "[1,");
  writeText(docs / "score_data.json.bak", "[2,");
  // With both versions broken there is nothing to give back. The file is set aside, but the backup
  // stays where it is, unchanged.
  EXPECT_EQ(files.read("score_data.json").source, LoadSource::none);
  EXPECT_TRUE(logs.contains("its previous version " + (docs / "score_data.json.bak").string()));
  EXPECT_EQ(readText(docs / "score_data.json.bak"), "[2,");
  EXPECT_EQ(readText(docs / "score_data.json.corrupt"), "[1,");
}

TEST_F(FilesTest, LeftoverTemporariesAreRemovedAndNothingElse) {
  for (const char* name : {"score_data.json.tmp", "player_data.json.tmp.a1B2c3",
                           "player_data.json.bak.tmp.Zz9yX8", "device_id.tmp", "score_data.json",
                           "score_data.json.bak", "notes.tmp.txt", "player_data.json.corrupt"})
    writeText(docs / name, "x");
  fs::create_directory(docs / "folder.tmp");
  // Four names go: those ending in `.tmp`, or in `.tmp.` and six letters or digits.
  // `notes.tmp.txt` does not end that way and `folder.tmp` is a folder, so both stay.
  EXPECT_EQ(removeLeftoverTemporaries(docs), 4);
  EXPECT_THAT(fileNames(docs), ElementsAre("folder.tmp", "notes.tmp.txt", "player_data.json.corrupt",
                                           "score_data.json", "score_data.json.bak"));
}

TEST_F(FilesTest, KeepAsideCopiesAndLeavesTheOriginal) {
  writeText(docs / "player_data.json", "{\"currency\": \"lots\"}");
  writeText(docs / "player_data.json.corrupt", "older");
  // Unlike a load of a broken file, this copies and leaves the original in place. `.corrupt` is
  // taken, so the copy goes to `.corrupt.1`.
  auto aside = files.keepAside("player_data.json");
  ASSERT_TRUE(aside);
  EXPECT_EQ(*aside, docs / "player_data.json.corrupt.1");
  EXPECT_EQ(readText(*aside), "{\"currency\": \"lots\"}");
  EXPECT_EQ(readText(docs / "player_data.json"), "{\"currency\": \"lots\"}");
  EXPECT_EQ(readText(docs / "player_data.json.corrupt"), "older");
}

TEST(FilesDefaults, DocumentsFollowTheXdgDataHome) {
  struct Case {
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  // Only an absolute `xdg` path counts; unset, empty and relative ones all fall back to
  // `.local/share` under `home`.
  const Case cases[] = {
      {"/x/data", "/home/p", "/x/data/harvora"},
      {nullptr, "/home/p", "/home/p/.local/share/harvora"},
      {"", "/home/p", "/home/p/.local/share/harvora"},
      {"relative/data", "/home/p", "/home/p/.local/share/harvora"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Files::documentsDirFrom(c.xdg, c.home), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(FilesDefaults, TemporaryDirectoryLiesUnderTheSystemOne) {
  test::TempDir root;
  log::Capture logs;
  // No temporary folder is given, so one is chosen directly under the system's and is there once
  // the constructor returns.
  Files files({.documentsDir = root.path() / "docs"});
  EXPECT_EQ(files.temporaryDir().parent_path(), fs::temp_directory_path());
  EXPECT_TRUE(fs::is_directory(files.temporaryDir()));
}

}  // namespace
}  // namespace hv
