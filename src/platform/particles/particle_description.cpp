/*
 * Turns a logical resource name into parsed JSON through a cache that is keyed by file path and
 * checked against the file's modification time. Each failing exit logs one line and returns null
 * JSON with the name, so the caller still holds a description. What load() returns is the caller's
 * own copy, which is why override() can change it without touching the cached parse.
 */
#include "platform/particles/particle_description.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/display/resources.h"
#include "platform/json_reader.h"
#include "platform/log.h"

namespace hv {

namespace {

// A description is a flat record of about sixty keys; anything far larger is not one.
constexpr std::uintmax_t kMaxDescriptionBytes = 1u << 20;

}  // namespace

ParticleDescription ParticleDescription::load(const Resources& resources, std::string_view logical) {
  const std::string name(logical);
  const auto file = resources.path(logical);
  if (!file) {
    log::line("Particles: no description \"{}\" in the resources", name);
    return {nlohmann::json(), name};
  }
  std::error_code error;
  // A failed time lookup is not fatal: it only bypasses the cache, for reading here and for
  // storing below.
  const auto modified = std::filesystem::last_write_time(*file, error);
  auto& cache = resources.parsedFiles();
  if (auto it = cache.find(file->string()); !error && it != cache.end() && it->second.modified == modified) {
    return {*it->second.json, name};
  }
  std::error_code ec;
  if (const auto size = std::filesystem::file_size(*file, ec); !ec && size > kMaxDescriptionBytes) {
    log::line("Particles: {} (\"{}\") is {} bytes, more than a description's {}; its emitter emits nothing",
              file->string(), name, size, kMaxDescriptionBytes);
    return {nlohmann::json(), name};
  }
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    log::line("Particles: cannot open {} (\"{}\")", file->string(), name);
    return {nlohmann::json(), name};
  }
  std::stringstream text;
  text << in.rdbuf();
  JsonRead parsed = readJson(text.str());
  if (!parsed.value) {
    log::line("Particles: {} (\"{}\") is not valid JSON: {}", file->string(), name, parsed.error);
    return {nlohmann::json(), name};
  }
  // Stored before the move below empties the parsed value. The time was taken before the read, so
  // a file changed in between is parsed again on the next load.
  if (!error) cache[file->string()] = {modified, std::make_shared<const nlohmann::json>(*parsed.value)};
  return {std::move(*parsed.value), name};
}

ParticleDescription& ParticleDescription::override(const std::string& key, nlohmann::json value) {
  // An override of a missing description keeps it missing: one bad key must not make it look whole.
  if (json_.is_object()) json_[key] = std::move(value);
  return *this;
}

}  // namespace hv
