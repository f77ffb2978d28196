/*
 * Loads the index files of a resource directory into maps of files, fonts and sprite sheets, then
 * answers lookups by logical name. The constructor reads the index files in sorted order; each
 * names sheet tables, whose frames are checked against the size of the sheet's picture before they
 * are kept. Bad entries are logged and skipped, so loading carries on past them. Image lookups try
 * the sheets first, then the loose files, and end in a placeholder when neither serves. The const
 * lookups still write to the mutable record of missing names and the cache of picture sizes.
 */
#include "platform/display/resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json_reader.h"
#include "platform/log.h"

namespace hv {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr float kPlaceholderSize = 64;
// Index files and sheet tables list a few hundred entries; anything far larger is not one.
constexpr std::uintmax_t kMaxTableBytes = 16u << 20;

// Gives the parsed table, or nothing after one log line that says why, so callers need not log a
// failure again.
std::optional<json> readTable(const fs::path& file) {
  std::error_code ec;
  // The size is checked before the file is read into memory. If it cannot be had, the check is
  // passed over and the open and parse below decide.
  if (const auto size = fs::file_size(file, ec); !ec && size > kMaxTableBytes) {
    log::line("Resources: {} is {} bytes, more than a table may hold ({}); it is left out", file.string(),
              size, kMaxTableBytes);
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::line("Resources: cannot open {}", file.string());
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  JsonRead parsed = readJson(text.str());
  if (!parsed.value) {
    log::line("Resources: {} is not valid JSON: {}; it is left out", file.string(), parsed.error);
    return std::nullopt;
  }
  return std::move(parsed.value);
}

// One coordinate of a frame: a whole number from 0 to `most`, or nothing (with a log line).
std::optional<int> coordinate(const json& frame, const char* key, int most, const fs::path& file,
                              const std::string& entry) {
  auto it = frame.find(key);
  if (it == frame.end()) {
    log::line("Resources: {}: frame \"{}\" has no \"{}\"; the frame is left out", file.string(), entry, key);
    return std::nullopt;
  }
  // A float with no fraction counts as whole: 12.0 is accepted, 12.5 is not.
  const bool whole = it->is_number_integer() ||
                     (it->is_number_float() && std::trunc(it->get<double>()) == it->get<double>());
  // A value that is not a number becomes 0 here but is still refused, since `whole` is false for
  // it. The range is tested on the double, so the cast to int at the end cannot overflow.
  const double value = it->is_number() ? it->get<double>() : 0;
  if (!whole || value < 0 || value > most) {
    log::line(
        "Resources: {}: frame \"{}\" has \"{}\" {}, not a whole number from 0 to {}; the frame is "
        "left out",
        file.string(), entry, key, jsonExcerpt(*it, 40), most);
    return std::nullopt;
  }
  return int(value);
}

// The frames of one sheet table that fit its image; the others are logged and left out.
std::map<std::string, SheetFrame> readFrames(const json& frames, Size image, const fs::path& file) {
  std::map<std::string, SheetFrame> out;
  const int width = int(image.width), height = int(image.height);
  for (const auto& [name, entry] : frames.items()) {
    const json* frame = entry.is_object() ? &entry : nullptr;
    if (frame) {
      auto it = entry.find("frame");
      frame = it != entry.end() && it->is_object() ? &*it : nullptr;
    }
    if (!frame) {
      log::line(
          "Resources: {}: frame \"{}\" is {}, not a record with a \"frame\" {{x, y, w, h}}; it is left "
          "out",
          file.string(), name, jsonExcerpt(entry, 40));
      continue;
    }
    // All four are read before any is tested, so a frame with several bad coordinates gets a log
    // line for each.
    auto x = coordinate(*frame, "x", width, file, name);
    auto y = coordinate(*frame, "y", height, file, name);
    auto w = coordinate(*frame, "w", width, file, name);
    auto h = coordinate(*frame, "h", height, file, name);
    if (!x || !y || !w || !h) continue;
    // Each value fits the sheet alone, but the sum may not: in a sheet 100 wide, x 90 with w 20
    // ends at 110 and is refused. An edge exactly on the border is allowed.
    if (*x + *w > width || *y + *h > height) {
      log::line(
          "Resources: {}: frame \"{}\" ({}, {}, {} x {}) reaches outside the {} x {} sheet; it is left "
          "out",
          file.string(), name, *x, *y, *w, *h, width, height);
      continue;
    }
    // The layout size starts as the pixel size and stays so unless a usable "sourceSize" replaces
    // it below.
    SheetFrame read{*x, *y, *w, *h, *w, *h};
    if (auto size = entry.find("sourceSize"); size != entry.end()) {
      const auto side = [&](const char* key) -> std::optional<int> {
        // A "sourceSize" that is not an object yields the end iterator, so it takes the same way
        // out as a missing key.
        auto it = size->is_object() ? size->find(key) : size->end();
        if (it == size->end() || !it->is_number_integer()) return std::nullopt;
        const auto v = it->get<long long>();
        if (v < 1 || v > kMaxImageSide) return std::nullopt;
        return int(v);
      };
      const auto sw = side("w"), sh = side("h");
      // Both sides are taken or neither, so one bad side cannot distort the frame's proportions.
      if (sw && sh) {
        read.width = *sw;
        read.height = *sh;
      } else {
        log::line(
            "Resources: {}: frame \"{}\" has \"sourceSize\" {}, not {{w, h}} of whole numbers from 1 to {}; "
            "its pixel size is used",
            file.string(), name, jsonExcerpt(*size, 40), kMaxImageSide);
      }
    }
    out[name] = read;
  }
  return out;
}
}  // namespace

// Reads only the first 24 bytes: the 8-byte signature, the first chunk's length and type, then
// width at offset 16 and height at 20. A shorter file fails the read and gives none.
std::optional<Size> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(signature, signature + 8, header)) return std::nullopt;
  if (!std::equal(header + 12, header + 16, reinterpret_cast<const unsigned char*>("IHDR")))
    return std::nullopt;
  // PNG stores numbers with the high byte first: bytes 0, 0, 1, 0 give 256. Each byte is widened
  // to unsigned before the shift, so a high byte of 0x80 or more does not land in an int's sign
  // bit.
  auto be32 = [&](int at) {
    return (std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16) |
           (std::uint32_t(header[at + 2]) << 8) | std::uint32_t(header[at + 3]);
  };
  const std::uint32_t width = be32(16), height = be32(20);
  // Compared as unsigned, so a huge claimed side is refused instead of turning negative.
  if (width == 0 || height == 0 || width > std::uint32_t(kMaxImageSide) ||
      height > std::uint32_t(kMaxImageSide)) {
    return std::nullopt;
  }
  return Size{float(width), float(height)};
}

namespace {
// The suffix is 11 characters long, so the length test demands at least one character before it.
bool isIndexFile(const fs::path& file) {
  const auto name = file.filename().string();
  return name.size() > 11 && name.ends_with(".index.json");
}
}  // namespace

// Stops at the first index found. A directory that cannot be read sets `ec` and gives false
// without throwing.
bool Resources::isResourceDir(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (isIndexFile(it->path())) return true;
  }
  return false;
}

Resources::Resources(fs::path dir, std::string defaultSheet)
    : dir_(std::move(dir)), defaultSheet_(std::move(defaultSheet)) {
  std::error_code ec;
  std::vector<fs::path> indexes;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    if (isIndexFile(entry.path())) indexes.push_back(entry.path());
  }
  if (ec) log::line("Resources: cannot read the resource directory {}", dir_.string());
  // Directory order is unspecified. Sorting makes the outcome repeatable: when two index files
  // list the same logical name, the one from the later file name replaces the earlier.
  std::sort(indexes.begin(), indexes.end());
  for (const auto& file : indexes) readIndex(file);
}

void Resources::readIndex(const fs::path& file) {
  auto index = readTable(file);
  if (!index) return;
  if (!index->is_object()) {
    log::line("Resources: {} is {}, not a record of \"files\", \"fonts\" and \"sheets\"; it is left out",
              file.string(), jsonExcerpt(*index, 40));
    return;
  }
  // Each part is a record of logical name to file; entries of another kind are named and skipped.
  auto entries = [&](const char* part, auto&& take) {
    auto it = index->find(part);
    if (it == index->end()) return;
    if (!it->is_object()) {
      log::line("Resources: {}: \"{}\" is {}, not a record; it is left out", file.string(), part,
                jsonExcerpt(*it, 40));
      return;
    }
    for (const auto& [logical, rel] : it->items()) {
      if (!rel.is_string()) {
        log::line("Resources: {}: {} \"{}\" is {}, not a file name; it is left out", file.string(), part,
                  logical, jsonExcerpt(rel, 40));
        continue;
      }
      take(logical, rel.template get<std::string>());
    }
  };
  // File names are joined to the resource directory here, while font paths are kept as the index
  // writes them.
  entries("files", [&](const std::string& logical, const std::string& rel) { files_[logical] = dir_ / rel; });
  entries("fonts", [&](const std::string& family, const std::string& path) { fonts_[family] = path; });
  entries("sheets", [&](const std::string& logical, const std::string& rel) {
    const fs::path tableFile = dir_ / rel;
    auto table = readTable(tableFile);
    if (!table) return;
    if (!table->is_object()) {
      log::line("Resources: {} is {}, not a sheet table {{\"frames\": ...}}; sheet \"{}\" is left out",
                tableFile.string(), jsonExcerpt(*table, 40), logical);
      return;
    }
    Sheet sheet;
    sheet.name = logical;
    // The picture's name defaults to the sheet's logical name, and a string in "meta.image"
    // overrides it.
    std::string image = logical;
    if (auto meta = table->find("meta"); meta != table->end() && meta->is_object()) {
      if (auto it = meta->find("image"); it != meta->end()) {
        if (it->is_string()) {
          image = it->get<std::string>();
        } else {
          log::line("Resources: {}: \"meta.image\" is {}, not a file name; \"{}\" is used",
                    tableFile.string(), jsonExcerpt(*it, 40), logical);
        }
      }
    }
    sheet.image = dir_ / image;
    auto frames = table->find("frames");
    if (frames == table->end() || !frames->is_object()) {
      log::line("Resources: {} has no \"frames\" table; sheet \"{}\" is left out", tableFile.string(),
                logical);
      return;
    }
    // Frames are checked against the sheet's picture when it can be measured.
    const Size bounds = pngSize(sheet.image).value_or(Size{float(kMaxImageSide), float(kMaxImageSide)});
    // A picture that cannot be measured does not drop the sheet; its frames are then held only to
    // the largest allowed side.
    sheet.frames = readFrames(*frames, bounds, tableFile);
    // A table that is empty from the start is still registered. One whose entries were all refused
    // is not, so unusable() can report it if it is the default sheet.
    if (sheet.frames.empty() && !frames->empty()) {
      log::line("Resources: {}: no frame is usable; sheet \"{}\" is left out", tableFile.string(), logical);
      return;
    }
    addSheet(std::move(sheet));
  });
  // Reached once the index has parsed as a record, even if some of its parts were skipped.
  // unusable() takes a count of zero to mean that no index could be read.
  ++indexesRead_;
}

std::optional<std::string> Resources::unusable() const {
  if (indexesRead_ == 0) {
    return fmt::format("the resource directory {} holds no readable index (*.index.json)", dir_.string());
  }
  if (!defaultSheet_.empty() && sheets_.count(defaultSheet_) == 0) {
    return fmt::format("the resource directory {} has no usable \"{}\" sheet", dir_.string(), defaultSheet_);
  }
  return std::nullopt;
}

// A sheet already registered under the same name is replaced whole; the frames of the two are not
// merged.
void Resources::addSheet(Sheet sheet) {
  const std::string name = sheet.name;
  sheets_[name] = std::move(sheet);
}

void Resources::addFile(std::string logical, fs::path file) {
  files_[std::move(logical)] = std::move(file);
}

std::optional<fs::path> Resources::path(std::string_view logical) const {
  if (auto it = files_.find(logical); it != files_.end()) return it->second;
  return std::nullopt;
}

const Sheet* Resources::sheet(std::string_view name) const {
  auto it = sheets_.find(name);
  return it == sheets_.end() ? nullptr : &it->second;
}

bool Resources::hasFrame(std::string_view sheetName, std::string_view frameName) const {
  const Sheet* s = sheet(sheetName);
  // The frame map has no transparent comparison, unlike the maps of this class, so the key must be
  // built as a string.
  return s && s->frames.count(std::string(frameName));
}

ImageSource Resources::placeholder(std::string_view name) const {
  // insert() reports whether the name is new, which keeps the log to one line per name however
  // often it is drawn.
  if (missing_.insert(std::string(name)).second) log::line("Missing image: \"{}\"", name);
  ImageSource src;
  src.kind = ImageSource::Kind::Placeholder;
  src.name = name;
  src.width = src.height = kPlaceholderSize;
  return src;
}

// The result points into preferredSheets_, defaultSheet_ or a key of sheets_, so it must not be
// kept across a call to preferSheets().
const std::string* Resources::sheetHolding(std::string_view frameName) const {
  // Without a sheet named by the game, a bare name finds nothing.
  if (defaultSheet_.empty()) return nullptr;
  for (const std::string& preferred : preferredSheets_) {
    if (hasFrame(preferred, frameName)) return &preferred;
  }
  if (hasFrame(defaultSheet_, frameName)) return &defaultSheet_;
  // The map is ordered by name, so a frame held by several other sheets comes from the first of
  // them alphabetically.
  for (const auto& [name, s] : sheets_) {
    if (name != defaultSheet_ && s.frames.count(std::string(frameName))) return &name;
  }
  return nullptr;
}

ImageSource Resources::frame(std::string_view frameName) const {
  const std::string* holder = sheetHolding(frameName);
  return holder ? frame(*holder, frameName) : placeholder(frameName);
}

ImageSource Resources::image(std::string_view logical) const {
  // A picture that is also a frame of a sheet (the particle textures) is drawn from the sheet, so
  // that drawing it among sprites needs no change of texture.
  if (hasFrame(logical)) return frame(logical);
  auto file = path(logical);
  if (!file) return placeholder(logical);
  // The header is read once per logical name and the size reused. A failed measurement is not
  // stored, so the file is tried again at the next request.
  auto cached = imageSizes_.find(logical);
  Size size;
  if (cached != imageSizes_.end()) {
    size = cached->second;
  } else {
    auto measured = pngSize(*file);
    if (!measured) return placeholder(logical);
    size = *measured;
    imageSizes_.emplace(std::string(logical), size);
  }
  ImageSource src;
  src.kind = ImageSource::Kind::File;
  src.name = logical;
  src.path = file->string();
  src.srcW = int(size.width);
  src.srcH = int(size.height);
  src.width = size.width;
  src.height = size.height;
  return src;
}

ImageSource Resources::frame(std::string_view sheetName, std::string_view frameName) const {
  const Sheet* s = sheet(sheetName);
  if (!s) return placeholder(frameName);
  auto it = s->frames.find(std::string(frameName));
  if (it == s->frames.end()) return placeholder(frameName);
  ImageSource src;
  src.kind = ImageSource::Kind::SheetFrame;
  src.name = frameName;
  src.path = s->image.string();
  src.srcX = it->second.x;
  src.srcY = it->second.y;
  src.srcW = it->second.w;
  src.srcH = it->second.h;
  // A frame stored as 50 x 50 with a "sourceSize" of 100 x 100 keeps srcW at 50 and gets a width
  // of 100, so it is drawn stretched. Frames registered by hand may leave the layout size at 0,
  // and then the pixel size serves.
  src.width = float(it->second.width > 0 ? it->second.width : it->second.w);
  src.height = float(it->second.height > 0 ? it->second.height : it->second.h);
  return src;
}

std::optional<fs::path> Resources::font(std::string_view family) const {
  if (auto it = fonts_.find(family); it != fonts_.end()) return it->second;
  return std::nullopt;
}

}  // namespace hv
