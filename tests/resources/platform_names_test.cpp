// The platform layer serves any game: it names none of this game's sheets or files, and the
// default sheet of bare frame names is whatever the game hands it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/resources.h"
#include "platform/log.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {
namespace fs = std::filesystem;

// Code without its comments: examples in comments may quote any name.
std::string codeOf(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  static const std::regex comment(R"(//[^\n]*)");
  return std::regex_replace(text.str(), comment, "");
}

// The logical names of the sheets the build made, with and without their extension.
std::vector<std::string> sheetNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(HARVORA_BUILD_DIR) / "res")) {
    if (!entry.path().string().ends_with(".index.json")) continue;
    std::ifstream in(entry.path());
    const auto index = nlohmann::json::parse(in, nullptr, false);
    if (!index.is_object() || !index.contains("sheets")) continue;
    for (const auto& [logical, table] : index["sheets"].items()) {
      names.push_back(logical);
      names.push_back(fs::path(logical).stem().string());
    }
  }
  return names;
}

TEST(PlatformNamesTest, PlatformCodeNamesNoSheetOfTheGame) {
  const auto names = sheetNames();
  ASSERT_FALSE(names.empty()) << "the build made no sheets";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(HARVORA_SOURCE_DIR) / "src/platform")) {
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    ++files;
    const std::string code = codeOf(entry.path());
    for (const auto& name : names) {
      EXPECT_EQ(code.find(name), std::string::npos) << entry.path().string() << " names \"" << name << "\"";
    }
  }
  EXPECT_GT(files, 10);
}

// Bare names look in the sheet the game names first, then in the others: a frame may move to
// another sheet (the level's) without its users changing.
TEST(PlatformNamesTest, BareFrameNamesLookInTheDefaultSheetTheGameNamesFirst) {
  test::TempDir dir;
  Sheet sheet{.name = std::string(gameSprites),
              .image = dir.path() / "sheet.png",
              .frames = {{"rock1", {1, 2, 30, 40}}}};
  Sheet other{.name = "other.png",
              .image = dir.path() / "other.png",
              .frames = {{"tile", {0, 0, 8, 8}}, {"rock1", {0, 0, 9, 9}}}};

  Resources named(dir.path(), std::string(gameSprites));
  named.addSheet(sheet);
  named.addSheet(other);
  EXPECT_EQ(named.defaultSheet(), gameSprites);
  EXPECT_TRUE(named.hasFrame("rock1"));
  EXPECT_EQ(named.frame("rock1").kind, ImageSource::Kind::SheetFrame);
  EXPECT_EQ(named.frame("rock1").srcW, 30);
  EXPECT_EQ(named.frame("rock1").path, sheet.image.string());
  EXPECT_TRUE(named.hasFrame("tile"));
  EXPECT_EQ(named.frame("tile").path, other.image.string());
  EXPECT_EQ(named.frame("other.png", "rock1").srcW, 9);

  log::Capture quiet;
  Resources unnamed(dir.path());
  unnamed.addSheet(sheet);
  EXPECT_FALSE(unnamed.hasFrame("rock1"));
  EXPECT_EQ(unnamed.frame("rock1").kind, ImageSource::Kind::Placeholder);
  EXPECT_TRUE(unnamed.hasFrame(gameSprites, "rock1"));
}

}  // namespace
}  // namespace hv
