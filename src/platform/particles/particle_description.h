#pragma once
// A particle-designer description (the JSON an effect artist exports), read from the resources
// (parsed once per file and kept there) and copied for every emitter, so single keys can be
// changed before building:
//
//   auto splash = ParticleDescription::load(resources, "splash_particle.json");
//   splash.override("textureFileName", "graphics/mud_particle.png").override("startParticleSize", 15);
//   auto emitter = particles.emitter(layer, splash);
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace hv {

class Resources;

class ParticleDescription {
 public:
  ParticleDescription() = default;
  // `name` says where the description came from, for log lines.
  ParticleDescription(nlohmann::json json, std::string name)
      : json_(std::move(json)), name_(std::move(name)) {}

  // Reads the description of a logical name ("splash_particle.json"). A missing or broken file is
  // logged with its name and gives an empty description, whose emitter emits nothing.
  static ParticleDescription load(const Resources& resources, std::string_view logical);

  // Replaces (or adds) one key; returns *this so overrides chain.
  ParticleDescription& override(const std::string& key, nlohmann::json value);

  const nlohmann::json& json() const { return json_; }
  const std::string& name() const { return name_; }

 private:
  nlohmann::json json_;
  std::string name_;
};

}  // namespace hv
