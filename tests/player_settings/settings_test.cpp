/*
 * Checks that the switches a player sets survive from one run to the next through a JSON file in
 * the documents folder. The fixture gives a test its own temporary folder and log capture; a test
 * may plant a file there, then builds a settings module over it and compares the module's state,
 * the file on disk and the log lines. Two parameterized suites run one body over the switch names
 * and over several unsound files. Unsound text is set aside under a second name, and defaults
 * stand in for what could not be read.
 */
#include "player/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

using nlohmann::json;

class SettingsTest : public ::testing::Test {
 protected:
  test::TempDir root;
  // Built from root, so root has to be declared first: members are constructed in declaration
  // order and destroyed in reverse, which keeps the folder alive as long as the paths into it are
  // in use.
  Files files{{.documentsDir = root.path() / "docs", .temporaryDir = root.path() / "tmp"}};
  log::Capture logs;

  std::filesystem::path file() const { return files.documentsPath(SettingsModule::fileName); }
  // Where the first unsound file found is kept.
  std::filesystem::path aside() const { return file().string() + ".corrupt"; }

  // Creates the parent folder first, because the fixture merely names the docs path and a test may
  // plant a file before anything has been saved.
  void writeFile(const std::string& text) {
    std::filesystem::create_directories(file().parent_path());
    test::writeText(file(), text);
  }
  json readFile() const { return json::parse(test::readText(file())); }

  // A new run of the game reading what the last one left.
  SettingsModule start() {
    // A module built without init(), as in SettingsModule(files), serves the tests below as the
    // defaults to compare with.
    SettingsModule settings(files);
    settings.init();
    return settings;
  }
};

// The file's object: the four switches as given, and the ways of playing off unless given.
json switches(const char* text) {
  // The keys in the text are laid over these four, so a text naming the first four switches gives
  // an object of eight keys. A switch left out of the text is not filled in unless it is one of
  // these four.
  json value = {{"tapToChain", false}, {"reducedMotion", false}, {"largeText", false}, {"leftHanded", false}};
  value.update(json::parse(text));
  return value;
}

TEST_F(SettingsTest, WithoutAFileEverySwitchIsOnAndNothingIsWritten) {
  SettingsModule settings = start();
  EXPECT_TRUE(settings.sounds);
  EXPECT_TRUE(settings.music);
  EXPECT_TRUE(settings.notifications);
  EXPECT_TRUE(settings.hints);
  EXPECT_FALSE(settings.tapToChain || settings.reducedMotion || settings.largeText || settings.leftHanded);
  // With no file to read, init() must leave none behind. The unsound files further down are the
  // case where init() itself writes.
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SettingsTest, SaveWritesOneObjectOfAllTheSwitches) {
  SettingsModule settings(files);
  settings.music = false;
  settings.hints = false;
  ASSERT_TRUE(settings.save());
  EXPECT_EQ(readFile(),
            switches(R"({"sounds": true, "music": false, "notifications": true, "hints": false})"));
}

// Each switch, turned from its default and back again, reaches the file alone and comes back in the
// next run.
class EachSwitchTest : public SettingsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EachSwitchTest, ChangeValueSavesAndTheNextRunReadsIt) {
  const std::string name = GetParam();
  SettingsModule settings = start();
  json expected = switches(R"({"sounds": true, "music": true, "notifications": true, "hints": true})");
  // The default comes from the expected object, so one body turns sounds from true to false and
  // tapToChain from false to true.
  const bool standard = expected[name].get<bool>();
  ASSERT_TRUE(settings.changeValue(name, !standard));
  ASSERT_NE(settings.find(name), nullptr);
  EXPECT_EQ(*settings.find(name), !standard);
  expected[name] = !standard;
  // Comparing the whole object, not just the named key, is what shows that no other switch moved.
  EXPECT_EQ(readFile(), expected);

  SettingsModule next = start();
  EXPECT_EQ(next.toJson(), expected);
  EXPECT_TRUE(logs.lines().empty());

  ASSERT_TRUE(next.changeValue(name, standard));
  expected[name] = standard;
  EXPECT_EQ(readFile(), expected);
}

INSTANTIATE_TEST_SUITE_P(Switches, EachSwitchTest,
                         ::testing::Values("sounds", "music", "notifications", "hints", "tapToChain",
                                           "reducedMotion", "largeText", "leftHanded"));

// One key of the eight is given. The other seven keep their defaults, and their absence is no
// fault: nothing is logged and the file is not filled in.
TEST_F(SettingsTest, AKeyAbsentFromTheFileKeepsItsDefault) {
  writeFile(R"({"music": false})");
  SettingsModule settings = start();
  EXPECT_EQ(settings.toJson(),
            switches(R"({"sounds": true, "music": false, "notifications": true, "hints": true})"));
  EXPECT_TRUE(logs.lines().empty());
  // A sound file is left as it is.
  EXPECT_EQ(test::readText(file()), R"({"music": false})");
}

TEST_F(SettingsTest, AFileThatIsNotJsonIsKeptAsideAndEverySwitchIsOn) {
  // The text breaks off inside a value, so the parse fails as a whole and not even sounds can be
  // taken from it.
  writeFile(R"({"sounds": fal)");
  SettingsModule settings = start();
  EXPECT_EQ(settings.toJson(), SettingsModule(files).toJson());
  EXPECT_TRUE(logs.contains(file().string()));
  EXPECT_EQ(test::readText(aside()), R"({"sounds": fal)");
  // The next change writes a sound file without touching the one kept aside.
  ASSERT_TRUE(settings.changeValue("hints", false));
  EXPECT_EQ(readFile()["hints"], false);
  EXPECT_EQ(test::readText(aside()), R"({"sounds": fal)");
}

// The loaded object is checked twice: against the module after init() and against the file that
// init() wrote anew.
struct UnsoundCase {
  const char* name;
  const char* text;
  json loaded;                     // the switches after init
  std::vector<std::string> named;  // what the log lines name
};

class UnsoundFileTest : public SettingsTest, public ::testing::WithParamInterface<UnsoundCase> {};

TEST_P(UnsoundFileTest, TheSoundSwitchesAreReadTheFileIsKeptAsideAndWrittenAgain) {
  const UnsoundCase& c = GetParam();
  writeFile(c.text);
  SettingsModule settings = start();
  EXPECT_EQ(settings.toJson(), c.loaded);
  for (const auto& fragment : c.named) EXPECT_TRUE(logs.contains(fragment)) << fragment;
  EXPECT_TRUE(logs.contains(file().string()));
  EXPECT_EQ(test::readText(aside()), c.text);
  EXPECT_EQ(readFile(), c.loaded);
}

// Soundness is judged key by key. In WrongKinds the two real booleans are taken as false, while
// "off" and 0 are not converted, so music and hints stay at true. The name becomes part of the
// test's name, which gtest limits to letters, digits and underscores and requires to be unique.
INSTANTIATE_TEST_SUITE_P(
    Files, UnsoundFileTest,
    ::testing::Values(
        UnsoundCase{"WrongKinds",
                    R"({"sounds": false, "music": "off", "hints": 0, "notifications": false})",
                    switches(R"({"sounds": false, "music": true, "notifications": false, "hints": true})"),
                    {"\"music\" is not true or false (\"off\")", "\"hints\" is not true or false (0)"}},
        UnsoundCase{"Null",
                    R"({"sounds": null, "music": false})",
                    switches(R"({"sounds": true, "music": false, "notifications": true, "hints": true})"),
                    {"\"sounds\" is not true or false (null)"}},
        UnsoundCase{"NotAnObject",
                    R"([false, false, false, false])",
                    switches(R"({"sounds": true, "music": true, "notifications": true, "hints": true})"),
                    {"not a JSON object"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, AnUnknownSwitchIsNamedAndNothingIsSaved) {
  SettingsModule settings = start();
  EXPECT_FALSE(settings.changeValue("volume", false));
  EXPECT_EQ(settings.find("volume"), nullptr);
  EXPECT_TRUE(logs.contains("there is no setting \"volume\""));
  // The name is refused before any save, so a mistyped switch cannot bring a file into being.
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_EQ(settings.toJson(), SettingsModule(files).toJson());
}

TEST_F(SettingsTest, AFailedSaveIsReportedAndTheSwitchStaysSetInMemory) {
  // A directory where the file should be: the save cannot replace it.
  std::filesystem::create_directories(file());
  // Without init() the directory is not read as settings, so the save is the step that meets it.
  SettingsModule settings(files);
  EXPECT_FALSE(settings.changeValue("sounds", false));
  EXPECT_FALSE(settings.sounds);
}

}  // namespace
}  // namespace hv
