// The art manifest (assets/art/manifest.json) and what the build made of it (res/) agree: every frame
// and picture is there with its size, the sheets hold nothing unlisted, and the frame tables have the
// JSON-hash layout the resource loader reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A missing file gives null and a malformed one gives a discarded value, because the parser is
// told not to throw. Neither is an object, so the is_object() checks in SetUp stop on both.
json readJson(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return json();
  return json::parse(in, nullptr, false);
}

struct PngSize {
  int w = 0, h = 0;
};

// Width and height from a PNG's IHDR chunk.
std::optional<PngSize> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
  // type, then the width at 16 and the height at 20. A shorter file fails the read and gives
  // nullopt.
  std::array<unsigned char, 24> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(sig, sig + 8, head.begin())) return std::nullopt;
  // PNG stores integers high byte first, so they are put together by shifts, whatever the byte
  // order of the host. Bytes 0, 0, 3, 52 give 3 * 256 + 52 = 820.
  auto be = [&](int at) {
    return static_cast<int>(head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]);
  };
  return PngSize{be(16), be(20)};
}

// True when the manifest entry lists `sheet` among the other sheets it is copied into.
bool alsoIn(const json& entry, const std::string& sheet) {
  // An entry without the key counts as an empty list. The list is held in a local so that begin
  // and end belong to the same array.
  const json list = entry.value("also_in_sheet", json::array());
  return std::find(list.begin(), list.end(), sheet) != list.end();
}

class ArtManifest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use manifest and index
  // without checking them again. The index must be read before the tables, since it names their
  // files.
  void SetUp() override {
    manifest = readJson(fs::path(HARVORA_SOURCE_DIR) / "assets/art/manifest.json");
    ASSERT_TRUE(manifest.is_object()) << "assets/art/manifest.json is missing or not JSON";
    index = readJson(res / "art.index.json");
    ASSERT_TRUE(index.is_object()) << "res/art.index.json is missing: build the harvora_art target";
    for (auto& [sheet, table] : index.at("sheets").items())
      tables[sheet] = readJson(res / table.get<std::string>());
  }

  // These methods are const, so the lookup cannot add a missing key: "frames" and "files" must be
  // present in the manifest.
  bool hasFrame(const std::string& name) const { return manifest["frames"].contains(name); }
  bool hasFile(const std::string& name) const { return manifest["files"].contains(name); }

  fs::path res = fs::path(HARVORA_BUILD_DIR) / "res";
  json manifest, index;
  // Keyed by the sheet's image name, such as tile_sheet.png, not by the name of its table file.
  std::map<std::string, json> tables;
};

TEST_F(ArtManifest, EveryFrameIsInItsSheetWithItsSize) {
  for (auto& [name, rec] : manifest["frames"].items()) {
    std::string sheet = rec["sheet"];
    // This check comes before the lookup because operator[] on the map would add an empty entry
    // for an unknown sheet.
    ASSERT_TRUE(tables.count(sheet)) << name << ": sheet " << sheet
                                     << " has no frame table in art.index.json";
    const json& frames = tables[sheet]["frames"];
    ASSERT_TRUE(frames.contains(name)) << name << " missing from " << sheet;
    // The game lays the frame out at its own size; its pixels are that size at the scale it is
    // drawn at (820 x 1100 drawn at 0.7: 574 x 770).
    const int w = rec["w"], h = rec["h"];
    // An entry without drawn_at counts as 1. The cap means a picture drawn enlarged is still
    // stored at its own size, not at a larger one.
    const double scale = std::min(1.0, rec.value("drawn_at", 1.0));
    EXPECT_EQ(frames[name]["sourceSize"], (json{{"w", w}, {"h", h}})) << name;
    // Part pixels round up: 101 wide at 0.5 is 50.5, stored as 51. The small subtraction keeps a
    // product that lands a hair above a whole number from gaining an extra pixel.
    EXPECT_EQ(frames[name]["frame"]["w"], int(std::ceil(w * scale - 1e-6))) << name;
    EXPECT_EQ(frames[name]["frame"]["h"], int(std::ceil(h * scale - 1e-6))) << name;
  }
}

TEST_F(ArtManifest, SheetsHoldOnlyListedFrames) {
  for (auto& [sheet, table] : tables) {
    for (auto& [name, frame] : table["frames"].items()) {
      // A loose picture listed as also in this sheet is a frame of it under its file name.
      if (manifest["files"].contains(name)) {
        EXPECT_TRUE(alsoIn(manifest["files"][name], sheet)) << name;
        // A loose picture is judged by its "files" entry alone, so the frame rules below are
        // skipped for it.
        continue;
      }
      // Fatal, because the lookup below would otherwise add an empty record for the unknown name
      // and compare against that.
      ASSERT_TRUE(hasFrame(name)) << sheet << " holds " << name << ", which the manifest does not list";
      // A frame of one sheet may be copied into another, the one that names it as also in it.
      const auto& listed = manifest["frames"][name];
      EXPECT_TRUE(listed["sheet"] == sheet || alsoIn(listed, sheet)) << name;
    }
  }
}

TEST_F(ArtManifest, FrameTablesHaveTheJsonHashLayout) {
  // With no tables the loop below would run zero times and the test would pass without checking
  // anything.
  ASSERT_FALSE(tables.empty());
  for (auto& [sheet, table] : tables) {
    ASSERT_TRUE(table.contains("meta")) << sheet;
    EXPECT_EQ(table["meta"]["image"], sheet);
    EXPECT_EQ(table["meta"]["scale"], "1");
    // The size comes from the picture itself, so a table that is consistent within itself but
    // belongs to another build of the sheet still fails.
    auto size = pngSize(res / sheet);
    ASSERT_TRUE(size) << sheet << " is not a PNG";
    EXPECT_EQ(table["meta"]["size"]["w"], size->w) << sheet;
    EXPECT_EQ(table["meta"]["size"]["h"], size->h) << sheet;
    std::vector<std::array<int, 4>> boxes;
    for (auto& [name, fr] : table["frames"].items()) {
      const json& r = fr.at("frame");
      int x = r.at("x"), y = r.at("y"), w = r.at("w"), h = r.at("h");
      EXPECT_FALSE(fr.at("rotated").get<bool>()) << name;
      EXPECT_FALSE(fr.at("trimmed").get<bool>()) << name;
      const int sw = fr.at("sourceSize").at("w"), sh = fr.at("sourceSize").at("h");
      EXPECT_TRUE(sw >= w && sh >= h) << name << ": stored larger than it is laid out";
      // An untrimmed sprite starts at 0,0 and covers its whole layout size, so this is compared
      // with sourceSize and not with the stored pixels, which may be fewer.
      EXPECT_EQ(fr.at("spriteSourceSize"), (json{{"x", 0}, {"y", 0}, {"w", sw}, {"h", sh}})) << name;
      EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= size->w && y + h <= size->h)
          << name << " lies outside " << sheet;
      boxes.push_back({x, y, w, h});
    }
    // Starting j after i tests each pair once and never a frame against itself.
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const auto &a = boxes[i], &b = boxes[j];
        // Boxes are apart when one ends at or before the start of the other on either axis.
        // Touching is allowed: x 0 with width 184 and a neighbour at x 184 gives 184 <= 184.
        bool apart = a[0] + a[2] <= b[0] || b[0] + b[2] <= a[0] || a[1] + a[3] <= b[1] || b[1] + b[3] <= a[1];
        EXPECT_TRUE(apart) << sheet << ": frames " << i << " and " << j << " overlap";
      }
  }
}

TEST_F(ArtManifest, LooseFilesAreIndexedWithTheirSize) {
  for (auto& [name, rec] : manifest["files"].items()) {
    // The manifest name is a key into the index, whose value is the path under res. That path need
    // not equal the name.
    ASSERT_TRUE(index["files"].contains(name)) << name << " is not in art.index.json";
    fs::path file = res / index["files"][name].get<std::string>();
    auto size = pngSize(file);
    ASSERT_TRUE(size) << name << ": " << file << " is missing or not a PNG";
    EXPECT_EQ(size->w, rec["w"]) << name;
    EXPECT_EQ(size->h, rec["h"]) << name;
  }
}

TEST_F(ArtManifest, BorderSheetHasEverySideSetInThreeThemes) {
  const json& table = tables["tile_sheet.png"];
  // 16 side sets times 3 themes make 48. Together with the presence checks below, the exact count
  // leaves no room for any other frame.
  EXPECT_EQ(table["frames"].size(), 48u);
  const std::vector<std::string> sides = {"top", "bottom", "left", "right"};
  // Each bit stands for one side in the order of the list: 1 top, 2 bottom, 4 left, 8 right. Mask
  // 5 gives bounds_top_left, and mask 0 stays plain bounds.
  for (int mask = 0; mask < 16; ++mask) {
    std::string name = "bounds";
    if (mask == 15) {
      name += "_all";
    } else {
      for (int s = 0; s < 4; ++s)
        if (mask & (1 << s)) name += "_" + sides[s];
    }
    for (std::string theme : {"", "-volcano", "-desert"}) {
      ASSERT_TRUE(table["frames"].contains(name + theme)) << name + theme;
      EXPECT_EQ(table["frames"][name + theme]["sourceSize"], (json{{"w", 184}, {"h", 184}}));
    }
  }
}

// Frame and file names the game builds from a stem and a number.
struct NumberedName {
  // The number is not padded, so "stream00%d" runs from stream001 to stream0014.
  const char* pattern;  // printf pattern with one %d
  int first, last;
  bool file;
};

TEST_F(ArtManifest, NumberedNamesAreComplete) {
  const NumberedName cases[] = {
      {"Powerup_%d", 1, 11, false},
      {"Powerup_active_%d", 1, 11, false},
      {"Powerup_area_%d", 1, 11, false},
      {"stream00%d", 1, 14, false},
      {"score_%d", 0, 9, false},
      {"snow%d", 1, 5, false},
      {"%d-splat", 1, 5, false},
      {"shovel%d", 1, 5, false},
      {"rock%d", 1, 3, false},
      {"plant%d", 0, 3, false},
      {"tile_%d", 1, 2, false},
      {"gem_package0%d", 1, 4, false},
      {"graphics/%d_chunk.png", 1, 5, true},
      {"graphics/levelselect_area_%d.png", 1, 6, true},
  };
  char buf[128];
  for (const NumberedName& c : cases) {
    for (int n = c.first; n <= c.last; ++n) {
      std::snprintf(buf, sizeof buf, c.pattern, n);
      EXPECT_TRUE(c.file ? hasFile(buf) : hasFrame(buf)) << buf;
    }
  }
  for (int k = 1; k <= 5; ++k)
    for (int n = 1; n <= 15; ++n)
      EXPECT_TRUE(hasFrame("object_" + std::to_string(k) + "_" + std::to_string(n)));
}

TEST_F(ArtManifest, EveryEntryNamesItsSourceAndUse) {
  for (const char* group : {"frames", "files"}) {
    for (auto& [name, rec] : manifest[group].items()) {
      // The svg path is relative to assets/art in the source tree, not to the build's res
      // directory. A missing key makes at() throw, which also fails the test.
      EXPECT_TRUE(fs::exists(fs::path(HARVORA_SOURCE_DIR) / "assets/art" / rec.at("svg").get<std::string>()))
          << name;
      EXPECT_FALSE(rec.at("use").get<std::string>().empty()) << name;
      EXPECT_GT(rec.at("w").get<int>(), 0) << name;
      EXPECT_GT(rec.at("h").get<int>(), 0) << name;
    }
  }
}

}  // namespace
