#include "platform/display/resources.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace hv {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr float kPlaceholderSize = 64;

std::optional<json> readJson(const fs::path& file) {
  std::ifstream in(file);
  if (!in) {
    log::line("Resources: cannot open {}", file.string());
    return std::nullopt;
  }
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    log::line("Resources: {} is not valid JSON", file.string());
    return std::nullopt;
  }
  return j;
}
}  // namespace

std::optional<Size> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(signature, signature + 8, header)) return std::nullopt;
  auto be32 = [&](int at) {
    return (std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16) |
           (std::uint32_t(header[at + 2]) << 8) | std::uint32_t(header[at + 3]);
  };
  return Size{float(be32(16)), float(be32(20))};
}

namespace {
bool isIndexFile(const fs::path& file) {
  const auto name = file.filename().string();
  return name.size() > 11 && name.ends_with(".index.json");
}
}  // namespace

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
  std::sort(indexes.begin(), indexes.end());
  for (const auto& file : indexes) readIndex(file);
}

void Resources::readIndex(const fs::path& file) {
  auto index = readJson(file);
  if (!index || !index->is_object()) return;
  if (auto it = index->find("files"); it != index->end() && it->is_object()) {
    for (const auto& [logical, rel] : it->items()) {
      if (rel.is_string()) files_[logical] = dir_ / rel.get<std::string>();
    }
  }
  if (auto it = index->find("fonts"); it != index->end() && it->is_object()) {
    for (const auto& [family, path] : it->items()) {
      if (path.is_string()) fonts_[family] = path.get<std::string>();
    }
  }
  if (auto it = index->find("sheets"); it != index->end() && it->is_object()) {
    for (const auto& [logical, rel] : it->items()) {
      if (!rel.is_string()) continue;
      const fs::path tableFile = dir_ / rel.get<std::string>();
      auto table = readJson(tableFile);
      if (!table) continue;
      Sheet sheet;
      sheet.name = logical;
      const auto image = table->value("/meta/image"_json_pointer, std::string(logical));
      sheet.image = dir_ / image;
      if (auto frames = table->find("frames"); frames != table->end() && frames->is_object()) {
        for (const auto& [frameName, entry] : frames->items()) {
          const auto& f = entry.value("frame", json::object());
          sheet.frames[frameName] = {f.value("x", 0), f.value("y", 0), f.value("w", 0), f.value("h", 0)};
        }
      } else {
        log::line("Resources: {} has no \"frames\" table", tableFile.string());
      }
      addSheet(std::move(sheet));
    }
  }
}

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
  return s && s->frames.count(std::string(frameName));
}

ImageSource Resources::placeholder(std::string_view name) const {
  if (missing_.insert(std::string(name)).second) log::line("Missing image: \"{}\"", name);
  ImageSource src;
  src.kind = ImageSource::Kind::Placeholder;
  src.name = name;
  src.width = src.height = kPlaceholderSize;
  return src;
}

ImageSource Resources::image(std::string_view logical) const {
  auto file = path(logical);
  if (!file) {
    // A frame of the game's sheet may stand in for a loose picture of the same base name.
    return placeholder(logical);
  }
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
  src.width = float(it->second.w);
  src.height = float(it->second.h);
  return src;
}

std::optional<fs::path> Resources::font(std::string_view family) const {
  if (auto it = fonts_.find(family); it != fonts_.end()) return it->second;
  return std::nullopt;
}

}  // namespace hv
