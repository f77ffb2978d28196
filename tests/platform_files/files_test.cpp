#include "platform/files.h"

#include "platform/log.h"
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
  test::TempDir root;
  fs::path docs = root.path() / "docs";
  Files files{
      {.resourceDir = root.path() / "res", .documentsDir = docs, .temporaryDir = root.path() / "tmp"}};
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
  EXPECT_THAT(fileNames(docs), ElementsAre("player_data.json"));
  EXPECT_EQ(files.load("player_data.json"), nlohmann::json::array());
  EXPECT_TRUE(logs.lines().empty());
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

TEST_F(FilesTest, FailedSaveKeepsTheOldFileWhole) {
  ASSERT_TRUE(files.save("player_data.json", {{"currency", 345}}));
  // The temporary name taken by a directory makes the write fail before the rename.
  fs::create_directory(docs / "player_data.json.tmp");
  EXPECT_FALSE(files.save("player_data.json", {{"currency", 0}}));
  EXPECT_EQ(files.load("player_data.json"), (nlohmann::json{{"currency", 345}}));
  EXPECT_TRUE(logs.contains("Cannot save"));
}

TEST_F(FilesTest, ValueThatCannotBeWrittenAsJsonFailsTheSave) {
  EXPECT_FALSE(files.save("player_data.json", {{"name", std::string("\xff\xfe")}}));
  EXPECT_FALSE(files.exists("player_data.json"));
  EXPECT_TRUE(logs.contains("Cannot save"));
}

TEST_F(FilesTest, DirectoryInPlaceOfAFileIsReportedAndLeftAlone) {
  fs::create_directory(docs / "settings_data.json");
  EXPECT_EQ(files.load("settings_data.json"), std::nullopt);
  EXPECT_TRUE(logs.contains("not a regular file"));
  EXPECT_TRUE(fs::is_directory(docs / "settings_data.json"));
}

TEST_F(FilesTest, KeepAsideCopiesAndLeavesTheOriginal) {
  writeText(docs / "player_data.json", "{\"currency\": \"lots\"}");
  writeText(docs / "player_data.json.corrupt", "older");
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
  Files files({.documentsDir = root.path() / "docs"});
  EXPECT_EQ(files.temporaryDir().parent_path(), fs::temp_directory_path());
  EXPECT_TRUE(fs::is_directory(files.temporaryDir()));
}

}  // namespace
}  // namespace hv
