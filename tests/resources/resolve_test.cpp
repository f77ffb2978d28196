// Every picture, sheet frame, particle description and sound the game asks for by name must exist
// in what the build produced: names written in the code are checked by reading the sources, and
// names made up while playing (a Rororo's kind, a border tile, a digit) by opening every level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "game/game_context.h"
#include "game/register_game_scene.h"
#include "levels/level_catalogue_loader.h"
#include "platform/display/resources.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "ui/sound_effects.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {
namespace fs = std::filesystem;

const fs::path kRes = fs::path(HARVORA_BUILD_DIR) / "res";
const fs::path kSource = fs::path(HARVORA_SOURCE_DIR) / "src";

// A Frame is looked up by its bare name with hasFrame(), a File by its path with has(). `where` is
// the source path relative to src and only serves the failure message.
struct NameUse {
  enum class Kind { Frame, File } kind;
  std::string name;
  std::string where;
};

// Names given as plain literals to the display factory and the particle loader.
std::vector<NameUse> namesInSources() {
  // Takes a literal that is the last argument. The arguments before it may hold one level of
  // parentheses but no quote: image(at(x), "rock1") gives rock1, while image("a.png", "b") is
  // passed over. A brace inside the literal rules it out, so a format pattern such as "tile_{}" is
  // not taken for a name.
  static const std::regex frameCall(R"re(\bimage\(\s*(?:[^;"()]|\([^()"]*\))*?,\s*"([^"{}]+)"\s*\))re");
  // Gives both branches: image(f, on ? "a" : "b") yields a and b. frameCall cannot see such a
  // call, as it wants the comma right before the quote.
  static const std::regex ternaryFrames(
      R"re(\bimage\(\s*(?:[^;"()]|\([^()"]*\))*?,\s*(?:[^;"()]|\([^()"]*\))*?\?\s*"([^"{}]+)"\s*:\s*"([^"{}]+)"\s*\))re");
  // The leading arguments are optional here, so mask("a.png") and mask(f, "a.png") both match.
  static const std::regex fileCall(
      R"re(\b(?:imageFile|mask)\(\s*(?:(?:[^;"()]|\([^()"]*\))*?,\s*)?"([^"{}]+)"\s*\))re");
  static const std::regex particleCall(
      R"re(ParticleDescription::load\(\s*(?:[^;"()]|\([^()"]*\))*?,\s*"([^"{}]+)"\s*\))re");
  static const std::regex textureKey(R"re("textureFileName"\s*,\s*"([^"{}]+)")re");
  std::vector<NameUse> uses;
  for (const char* folder : {"game", "pieces", "ingame", "player", "shell", "online", "ui"}) {
    const fs::path dir = kSource / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      const std::string where = fs::relative(entry.path(), kSource).string();
      // Group 0 is the whole call, so the names start at group 1. The iterators point into
      // `source`, which must stay a named string for as long as the walk lasts.
      auto collect = [&](const std::regex& re, NameUse::Kind kind) {
        for (std::sregex_iterator it(source.begin(), source.end(), re), end; it != end; ++it) {
          for (std::size_t g = 1; g < it->size(); ++g) {
            if ((*it)[g].matched) uses.push_back({kind, (*it)[g].str(), where});
          }
        }
      };
      // The text still holds its comments, so a call quoted in one is checked as well. A name used
      // twice is listed twice, each time with its own file.
      collect(frameCall, NameUse::Kind::Frame);
      collect(ternaryFrames, NameUse::Kind::Frame);
      collect(fileCall, NameUse::Kind::File);
      collect(particleCall, NameUse::Kind::File);
      collect(textureKey, NameUse::Kind::File);
    }
  }
  return uses;
}

// `logs` is declared before `resources` so that the capture is already in place while the
// Resources constructor reads the folder. Each test gets a fresh pair, so missing() starts anew.
class ResolveTest : public ::testing::Test {
 protected:
  log::Capture logs;
  Resources resources{kRes, std::string(gameSprites)};
};

TEST_F(ResolveTest, NamesWrittenInTheCodeResolve) {
  const auto uses = namesInSources();
  // The scan itself must see the game's code, or this test would pass on nothing.
  ASSERT_GT(uses.size(), 10u) << "the source scan found almost no names; has the display factory changed?";
  for (const auto& use : uses) {
    const bool found =
        use.kind == NameUse::Kind::Frame ? resources.hasFrame(use.name) : resources.has(use.name);
    EXPECT_TRUE(found) << '"' << use.name << "\" used in " << use.where << " is not in the build's resources";
  }
}

TEST_F(ResolveTest, EverySoundOfTheTableResolves) {
  for (const auto& [id, file] : SoundEffects::table()) {
    EXPECT_TRUE(resources.has(file)) << "sound \"" << id << "\" plays \"" << file
                                     << "\", which the build lacks";
  }
  // The two music files are checked by path, whatever the table holds.
  EXPECT_TRUE(resources.has("audio/level_select_music.mp3"));
  EXPECT_TRUE(resources.has("audio/game_music.mp3"));
}

TEST_F(ResolveTest, EveryLevelOpensWithoutAMissingName) {
  auto loaded = loadLevelCatalogue(kRes / "levels");
  ASSERT_TRUE(loaded.catalogue) << "the level catalogue in " << (kRes / "levels") << " does not load";
  const LevelCatalogue& catalogue = *loaded.catalogue;
  // Without a level the loop below would run zero times and the test would pass on nothing.
  ASSERT_GT(catalogue.count(), 0);
  ApproximateFontMetrics metrics;
  for (int n = 1; n <= catalogue.count(); ++n) {
    HeadlessRuntime rt({640, 1136}, resources, metrics);
    // The seed is the level number and the clock below is fixed, so neither differs from one run
    // to the next.
    Random random{std::uint64_t(n)};
    GameContext context{.runtime = rt,
                        .catalogue = catalogue,
                        .random = random,
                        .playSound = {},
                        .hintsOn = {},
                        .nowSeconds = [] { return std::int64_t(1'700'000'000); },
                        .isUsingLife = {},
                        .makeEmitter = {}};
    registerGameScene(rt.scenes(), context);
    ASSERT_TRUE(rt.scenes().gotoScene("GameScene", SceneParams().set("Level", n)));
    // The banner, the fill or the pan, the first settle and an idle hint.
    rt.advance(12000);
    ASSERT_EQ(rt.scenes().currentName(), "GameScene") << "level " << n;
    EXPECT_GT(rt.stage().contentBounds().height(), 0) << "level " << n << " built nothing";
    // `context` and `random` are declared after `rt` and so are destroyed before it; clearing here
    // ends the scene while both still exist.
    rt.scenes().clear();
  }
  // `resources` is shared by all the levels, so one check after the loop covers every name they
  // asked for in vain.
  std::string missing;
  for (const auto& name : resources.missing()) missing += " \"" + name + "\"";
  EXPECT_TRUE(resources.missing().empty()) << "names that resolved to nothing:" << missing;
}

}  // namespace
}  // namespace hv
