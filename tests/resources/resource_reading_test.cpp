// Reading the resource indexes and sprite-sheet tables: a malformed entry is named with its file and
// left out, everything else is kept.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/display/resources.h"
#include "platform/log.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

using test::TempDir;
using test::writeText;

// Maps the sheet's logical name to its table. No picture is named here, so a test that wants the
// frames measured against one gives it in the table's "meta.image".
constexpr const char* kIndex = R"({"sheets": {"game_sprites.png": "game_sprites.json"}})";

// One faulty table and what must remain of it. `sheetKept` separates a fault that costs the whole
// sheet from one that costs a single entry.
struct TableCase {
  std::string name;
  std::string table;   // the text of game_sprites.json
  std::string logged;  // a fragment of the log line that names the fault
  bool sheetKept;      // the good frame "good" is still there
};

class SheetTable : public testing::TestWithParam<TableCase> {};

// Both files are written before Resources is built, because its constructor does the reading, and
// the capture starts before it so that the log lines are caught.
TEST_P(SheetTable, NamesTheFileAndEntryAndKeepsTheRest) {
  const TableCase& c = GetParam();
  TempDir dir;
  writeText(dir.path() / "art.index.json", kIndex);
  writeText(dir.path() / "game_sprites.json", c.table);
  log::Capture capture;
  Resources resources(dir.path(), std::string(gameSprites));
  EXPECT_TRUE(capture.contains("game_sprites.json")) << testing::PrintToString(capture.lines());
  EXPECT_TRUE(capture.contains(c.logged)) << testing::PrintToString(capture.lines());
  EXPECT_EQ(resources.hasFrame("good"), c.sheetKept);
  if (c.sheetKept) {
    // The numbers are those of kGood: a faulty neighbour must not shift or replace the values of a
    // good frame.
    const ImageSource good = resources.frame("good");
    EXPECT_EQ(good.srcX, 2);
    EXPECT_EQ(good.srcW, 8);
    EXPECT_FALSE(resources.unusable());
  } else {
    // A lost game sheet makes the whole folder unusable, and the reason names the sheet, not just
    // its table. The ASSERT stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(resources.unusable());
    EXPECT_NE(resources.unusable()->find("game_sprites.png"), std::string::npos);
  }
}

// A fragment, not a whole JSON text: each user wraps it in "{\"frames\": {" and "}}" and adds the
// comma to its neighbours.
const std::string kGood = R"("good": {"frame": {"x": 2, "y": 3, "w": 8, "h": 9}})";

// 5e308 is beyond the largest double, about 1.8e308, so the text fails to parse and the sheet is
// lost; 1e300 parses, and only its frame is faulted. ReachesOutside has coordinates that are each
// in range, but 16000 + 1000 = 17000 passes 16384, the bound used when no picture was measured.
// The expected fragments show values as the JSON library prints them, without spaces and with keys
// sorted, hence "h" before "w" in LaidOutSizeZero.
INSTANTIATE_TEST_SUITE_P(
    Faults, SheetTable,
    testing::Values(
        TableCase{"AnArray", "[1, 2, 3]", "not a sheet table", false},
        TableCase{"NotJson", "{\"frames\": ", "is not valid JSON", false},
        TableCase{"NumberTooLarge", R"({"frames": {"bad": {"frame": {"x": 5e308}}}})",
                  "a number is too large", false},
        TableCase{"TooDeep", "{\"frames\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
                  "nested deeper than 64", false},
        TableCase{"NoFrames", R"({"meta": {}})", "has no \"frames\" table", false},
        TableCase{"FrameNotObject", "{\"frames\": {\"bad\": 5, " + kGood + "}}", "frame \"bad\" is 5", true},
        TableCase{"FrameWithoutFrame", "{\"frames\": {\"bad\": {\"rotated\": false}, " + kGood + "}}",
                  "frame \"bad\" is {\"rotated\":false}", true},
        TableCase{"CoordinateText",
                  "{\"frames\": {\"bad\": {\"frame\": {\"x\": \"left\", \"y\": 0, \"w\": 8, \"h\": 8}}, " +
                      kGood + "}}",
                  "frame \"bad\" has \"x\" \"left\"", true},
        TableCase{"CoordinateHuge",
                  "{\"frames\": {\"bad\": {\"frame\": {\"x\": 1e300, \"y\": 0, \"w\": 8, \"h\": 8}}, " +
                      kGood + "}}",
                  "not a whole number from 0 to 16384", true},
        TableCase{
            "CoordinateNegative",
            "{\"frames\": {\"bad\": {\"frame\": {\"x\": 0, \"y\": -4, \"w\": 8, \"h\": 8}}, " + kGood + "}}",
            "frame \"bad\" has \"y\" -4", true},
        TableCase{"CoordinateMissing",
                  "{\"frames\": {\"bad\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 8}}, " + kGood + "}}",
                  "frame \"bad\" has no \"h\"", true},
        TableCase{"ReachesOutside",
                  "{\"frames\": {\"bad\": {\"frame\": {\"x\": 16000, \"y\": 0, \"w\": 1000, \"h\": 8}}, " +
                      kGood + "}}",
                  "reaches outside the 16384 x 16384 sheet", true},
        TableCase{"ImageNotText", "{\"meta\": {\"image\": 7}, \"frames\": {" + kGood + "}}",
                  "\"meta.image\" is 7", true},
        TableCase{"LaidOutSizeZero",
                  "{\"frames\": {\"bad\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8}, "
                  "\"sourceSize\": {\"w\": 0, \"h\": 8}}, " +
                      kGood + "}}",
                  "frame \"bad\" has \"sourceSize\" {\"h\":8,\"w\":0}", true}),
    [](const testing::TestParamInfo<TableCase>& info) { return info.param.name; });

// Art rasterised at the scale it is drawn at is stored smaller than the game lays it out: the frame
// shows its pixels stretched to its "sourceSize"; a size that cannot be read leaves the pixel size.
TEST(ResourceIndex, AFrameStoredSmallerIsLaidOutAtItsSourceSize) {
  TempDir dir;
  writeText(dir.path() / "art.index.json", kIndex);
  // "window" is stored at 0.7 of its layout size: 574 / 820 and 770 / 1100. "oddSize" asks for
  // 60.5, which is not a whole number.
  writeText(dir.path() / "game_sprites.json", R"({"frames": {
    "window": {"frame": {"x": 4, "y": 6, "w": 574, "h": 770}, "sourceSize": {"w": 820, "h": 1100}},
    "plain": {"frame": {"x": 0, "y": 0, "w": 30, "h": 20}},
    "oddSize": {"frame": {"x": 0, "y": 0, "w": 30, "h": 20}, "sourceSize": {"w": 60.5, "h": 40}}}})");
  log::Capture capture;
  Resources resources(dir.path(), std::string(gameSprites));
  const ImageSource window = resources.frame("window");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array<int, 4>{window.srcX, window.srcY, window.srcW, window.srcH}),
            (std::array<int, 4>{4, 6, 574, 770}));
  // srcW and srcH stay in sheet pixels, while width and height are the size the game lays out.
  EXPECT_EQ(window.width, 820);
  EXPECT_EQ(window.height, 1100);
  const ImageSource plain = resources.frame("plain");
  EXPECT_EQ(plain.width, 30);
  EXPECT_EQ(plain.height, 20);
  // The frame survives its unreadable size and falls back to its 30 pixels, neither 60 nor 61.
  const ImageSource odd = resources.frame("oddSize");
  EXPECT_EQ(odd.width, 30);
  EXPECT_TRUE(capture.contains("frame \"oddSize\" has \"sourceSize\""))
      << testing::PrintToString(capture.lines());
}

TEST(ResourceIndex, EntriesOfTheWrongKindAreNamedAndTheRestKept) {
  TempDir dir;
  writeText(dir.path() / "game_sprites.json", "{\"frames\": {" + kGood + "}}");
  // Three faults of different reach: one bad entry in "files", a whole section of the wrong kind,
  // and one bad entry in "sheets" beside a good one.
  writeText(dir.path() / "art.index.json",
            R"({"files": {"a.png": 5, "b.png": "b.png"}, "fonts": [1],
                "sheets": {"game_sprites.png": "game_sprites.json", "other.png": {"x": 1}}})");
  log::Capture capture;
  Resources resources(dir.path(), std::string(gameSprites));
  EXPECT_TRUE(capture.contains("art.index.json: files \"a.png\" is 5, not a file name"));
  EXPECT_TRUE(capture.contains("art.index.json: \"fonts\" is [1], not a record"));
  EXPECT_TRUE(capture.contains("art.index.json: sheets \"other.png\" is {\"x\":1}, not a file name"));
  EXPECT_FALSE(resources.has("a.png"));
  // No b.png was written to the folder, so has() answers from the index entry and not from the
  // disk.
  EXPECT_TRUE(resources.has("b.png"));
  EXPECT_TRUE(resources.hasFrame("good"));
  // Faults beside the game's own sheet are logged but do not make the folder unusable.
  EXPECT_FALSE(resources.unusable());
}

// The index is valid JSON of the wrong kind. As it is the only one in the folder, nothing is left
// to read and the folder counts as unusable.
TEST(ResourceIndex, AnIndexThatIsNotARecordIsNamed) {
  TempDir dir;
  writeText(dir.path() / "art.index.json", "[\"files\"]");
  log::Capture capture;
  Resources resources(dir.path(), std::string(gameSprites));
  EXPECT_TRUE(capture.contains("art.index.json is [\"files\"], not a record"));
  ASSERT_TRUE(resources.unusable());
  EXPECT_NE(resources.unusable()->find("no readable index"), std::string::npos);
}

TEST(ResourceIndex, FramesAreCheckedAgainstTheSheetPicture) {
  TempDir dir;
  writeText(dir.path() / "art.index.json", kIndex);
  // Against the 32 x 16 picture, "good" ends at 2 + 8 = 10 across and 3 + 9 = 12 down and fits,
  // while "wide" ends at 10 + 30 = 40 and is left out. Both would pass the 16384 bound.
  writeText(dir.path() / "game_sprites.json",
            "{\"meta\": {\"image\": \"sheet.png\"}, \"frames\": {" + kGood +
                ", \"wide\": {\"frame\": {\"x\": 10, \"y\": 0, \"w\": 30, \"h\": 8}}}}");
  // A 32 x 16 PNG header is all the measuring reads.
  const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                    'I',  'H', 'D', 'R', 0,    0,    0,    32,   0, 0, 0, 16};
  // The length is given because the header holds zero bytes; a string built from the pointer alone
  // would end at the first of them.
  writeText(dir.path() / "sheet.png", std::string(reinterpret_cast<const char*>(header), sizeof header));
  log::Capture capture;
  Resources resources(dir.path(), std::string(gameSprites));
  EXPECT_TRUE(resources.hasFrame("good"));
  EXPECT_FALSE(resources.hasFrame("wide"));
  EXPECT_TRUE(capture.contains("frame \"wide\" (10, 0, 30 x 8) reaches outside the 32 x 16 sheet"));
}

// A loose picture that the game's sheet also holds (a particle texture) comes from the sheet, so it
// is drawn without a change of texture; other pictures stay loose files.
TEST(ResourceIndex, APictureThatIsAlsoAFrameOfTheGameSheetComesFromTheSheet) {
  TempDir dir;
  const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                    'I',  'H', 'D', 'R', 0,    0,    0,    8,    0, 0, 0, 8};
  writeText(dir.path() / "p.png", std::string(reinterpret_cast<const char*>(header), sizeof header));
  log::Capture quiet;
  // The folder has no index, so all that `resources` knows comes from the addSheet() and addFile()
  // calls below.
  Resources resources(dir.path(), std::string(gameSprites));
  resources.addSheet(
      {std::string(gameSprites), dir.path() / "sheet.png", {{"graphics/chunk.png", {10, 20, 8, 8}}}});
  // Both names point at the same loose file, so only the sheet's frame of the same name can make
  // their results differ.
  resources.addFile("graphics/chunk.png", dir.path() / "p.png");
  resources.addFile("graphics/other.png", dir.path() / "p.png");

  const ImageSource chunk = resources.image("graphics/chunk.png");
  EXPECT_EQ(chunk.kind, ImageSource::Kind::SheetFrame);
  EXPECT_EQ(chunk.path, (dir.path() / "sheet.png").string());
  const std::array<int, 4> region{chunk.srcX, chunk.srcY, chunk.srcW, chunk.srcH};
  EXPECT_EQ(region, (std::array<int, 4>{10, 20, 8, 8}));
  // The picture keeps the name it was asked for, although its path is now the sheet's.
  EXPECT_EQ(chunk.name, "graphics/chunk.png");

  const ImageSource other = resources.image("graphics/other.png");
  EXPECT_EQ(other.kind, ImageSource::Kind::File);
  EXPECT_EQ(other.path, (dir.path() / "p.png").string());
}

// `measured` tells whether pngSize() must give a size; the sides are unsigned so that a case can
// hold values above the int range.
struct PngCase {
  std::string name;
  std::uint32_t width, height;
  bool measured;
};

class PngHeader : public testing::TestWithParam<PngCase> {};

TEST_P(PngHeader, SidesAreMeasuredOnlyWithinTheGamesReach) {
  const PngCase& c = GetParam();
  TempDir dir;
  unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG stores its sides with the high byte first, the width at bytes 16 to 19 and the height at
  // 20 to 23. 16385 is 0x4001, so it is written as 0, 0, 0x40, 0x01.
  for (int i = 0; i < 4; ++i) {
    header[16 + i] = static_cast<unsigned char>(c.width >> (24 - 8 * i));
    header[20 + i] = static_cast<unsigned char>(c.height >> (24 - 8 * i));
  }
  writeText(dir.path() / "p.png", std::string(reinterpret_cast<const char*>(header), sizeof header));
  EXPECT_EQ(pngSize(dir.path() / "p.png").has_value(), c.measured);

  Resources resources;
  resources.addFile("graphics/p.png", dir.path() / "p.png");
  log::Capture quiet;
  const ImageSource source = resources.image("graphics/p.png");
  if (c.measured) {
    EXPECT_EQ(source.kind, ImageSource::Kind::File);
    // The casts lose nothing here: a measured side is at most 16384.
    EXPECT_EQ(source.srcW, int(c.width));
    EXPECT_EQ(source.srcH, int(c.height));
  } else {
    EXPECT_EQ(source.kind, ImageSource::Kind::Placeholder) << "an unmeasurable picture is a placeholder";
  }
}

// 16384 is the last side accepted and 16385 the first refused. 0x80000000 is one more than the
// largest 32-bit int and 0xffffffff would read as -1 if taken as signed, so both show that the
// range is checked before any such conversion can matter. One bad side is enough, as ZeroHigh
// shows.
INSTANTIATE_TEST_SUITE_P(Sizes, PngHeader,
                         testing::Values(PngCase{"Small", 32, 16, true},
                                         PngCase{"Largest", 16384, 16384, true},
                                         PngCase{"AllOnes", 0xffffffffu, 0xffffffffu, false},
                                         PngCase{"AboveIntRange", 0x80000000u, 4, false},
                                         PngCase{"JustTooWide", 16385, 4, false},
                                         PngCase{"ZeroHigh", 4, 0, false}),
                         [](const testing::TestParamInfo<PngCase>& info) { return info.param.name; });

}  // namespace
}  // namespace hv
