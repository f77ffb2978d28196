#include "platform/particles/particle_description.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/display/resources.h"
#include "platform/log.h"

namespace hv {

ParticleDescription ParticleDescription::load(const Resources& resources, std::string_view logical) {
  const std::string name(logical);
  const auto file = resources.path(logical);
  if (!file) {
    log::line("Particles: no description \"{}\" in the resources", name);
    return {nlohmann::json(), name};
  }
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(*file, error);
  auto& parsed = resources.parsedFiles();
  if (auto it = parsed.find(file->string());
      !error && it != parsed.end() && it->second.modified == modified) {
    return {*it->second.json, name};
  }
  std::ifstream in(*file);
  if (!in) {
    log::line("Particles: cannot open {} (\"{}\")", file->string(), name);
    return {nlohmann::json(), name};
  }
  auto json = nlohmann::json::parse(in, nullptr, false);
  if (json.is_discarded()) {
    log::line("Particles: {} (\"{}\") is not valid JSON", file->string(), name);
    return {nlohmann::json(), name};
  }
  if (!error) parsed[file->string()] = {modified, std::make_shared<const nlohmann::json>(json)};
  return {std::move(json), name};
}

ParticleDescription& ParticleDescription::override(const std::string& key, nlohmann::json value) {
  // An override of a missing description keeps it missing: one bad key must not make it look whole.
  if (json_.is_object()) json_[key] = std::move(value);
  return *this;
}

}  // namespace hv
