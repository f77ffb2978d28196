#pragma once
// The resource directory: logical names of files, sprite sheets and fonts mapped to what the build
// produced (res/*.index.json). Lookups never crash: a missing name gives a placeholder and one log
// line naming it. A malformed index or sheet table is logged with its file and entry and what could
// be read is kept; unusable() says when too little is left to start the game.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/display/image_source.h"
#include "platform/geometry.h"

namespace hv {

struct SheetFrame {
  int x = 0, y = 0, w = 0, h = 0;  // the frame's pixels in the sheet
  // The size the game lays the frame out at, in content units: the table's "sourceSize". A frame
  // stored smaller than it is laid out (art rasterised at the scale it is drawn at) is stretched
  // to it. Zero: the pixel size.
  int width = 0, height = 0;
};

struct Sheet {
  std::string name;             // logical name, as the index lists it
  std::filesystem::path image;  // the PNG on disk
  std::map<std::string, SheetFrame> frames;
};

class Resources {
 public:
  Resources() = default;
  // Reads every res/*.index.json under `dir`. Problems are logged; what could be read is kept.
  // `defaultSheet` is the sheet that frame(name) and hasFrame(name) look in first (the game names
  // it); a frame it does not hold is looked for in the other sheets, by their names in order.
  // Without a default sheet, only frame(sheet, name) finds frames.
  explicit Resources(std::filesystem::path dir, std::string defaultSheet = {});

  // Why the directory cannot serve the game (no readable index, or no usable game sprite sheet);
  // none when it can.
  std::optional<std::string> unusable() const;

  const std::filesystem::path& dir() const { return dir_; }
  // True when `dir` holds a resource index (a *.index.json), as a build's or an install's res/ does.
  static bool isResourceDir(const std::filesystem::path& dir);

  // The file on disk for a logical name ("audio/select_3.mp3"), if the build produced one.
  std::optional<std::filesystem::path> path(std::string_view logical) const;
  bool has(std::string_view logical) const { return path(logical).has_value(); }

  // An image file by logical name ("graphics/sparkle2.png"): from a sheet when one holds a frame of
  // that name (see frame(name)), else the loose file.
  ImageSource image(std::string_view logical) const;
  // A frame of a sheet; without a sheet name, of the first sheet holding it: the preferred sheets
  // in order, then the default, then the others.
  ImageSource frame(std::string_view frameName) const;
  ImageSource frame(std::string_view sheet, std::string_view frameName) const;
  bool hasFrame(std::string_view sheet, std::string_view frameName) const;
  bool hasFrame(std::string_view frameName) const { return sheetHolding(frameName) != nullptr; }
  const Sheet* sheet(std::string_view name) const;
  const std::string& defaultSheet() const { return defaultSheet_; }
  // The sheets a bare frame name is looked for in first, in order: those the screen holds now (see
  // Display::useSheets), so that a frame copied into several sheets is drawn from one it holds.
  void preferSheets(std::vector<std::string> sheets) { preferredSheets_ = std::move(sheets); }

  // The font file of a family name ("GrilledCheeseBTNToasted"); none when unknown.
  std::optional<std::filesystem::path> font(std::string_view family) const;

  // Registers a frame or file by hand (tests, generated content).
  void addSheet(Sheet sheet);
  void addFile(std::string logical, std::filesystem::path file);

  // Parsed JSON files (particle descriptions) by path and modification time, so an effect that
  // bursts again is not read and parsed again.
  struct ParsedFile {
    std::filesystem::file_time_type modified;
    std::shared_ptr<const nlohmann::json> json;
  };
  std::map<std::string, ParsedFile, std::less<>>& parsedFiles() const { return parsedFiles_; }

  // Every name that was asked for and not found, for the resolve test.
  const std::set<std::string>& missing() const { return missing_; }

 private:
  void readIndex(const std::filesystem::path& file);
  // The name of the sheet a bare frame name is taken from; null when no sheet holds it.
  const std::string* sheetHolding(std::string_view frameName) const;
  ImageSource placeholder(std::string_view name) const;

  std::filesystem::path dir_;
  std::string defaultSheet_;
  std::vector<std::string> preferredSheets_;
  std::map<std::string, std::filesystem::path, std::less<>> files_;
  std::map<std::string, Sheet, std::less<>> sheets_;
  std::map<std::string, std::filesystem::path, std::less<>> fonts_;
  mutable std::map<std::string, Size, std::less<>> imageSizes_;
  mutable std::set<std::string> missing_;
  mutable std::map<std::string, ParsedFile, std::less<>> parsedFiles_;
  int indexesRead_ = 0;
};

// The largest picture side the game loads, in pixels.
inline constexpr int kMaxImageSide = 16384;
// The most pixels a picture the game loads may have (its sheets have some 7 million).
inline constexpr long long kMaxImagePixels = 1LL << 25;

// Reads the pixel size from a PNG file's header without decoding it; none when the header is not a
// PNG's or claims a side of 0 or above kMaxImageSide.
std::optional<Size> pngSize(const std::filesystem::path& file);

}  // namespace hv
