#include "platform/particles/emitter_settings.h"

#include <stdexcept>

#include "platform/log.h"
#include "platform/particles/particle_description.h"

namespace hv {
namespace {

// A bad key of a description: names it for the log line.
struct BadKey : std::runtime_error {
  BadKey(const std::string& key, const std::string& why) : std::runtime_error(why), key(key) {}
  std::string key;
};

class Reader {
 public:
  explicit Reader(const nlohmann::json& json) : json_(json) {}

  // A number key; a missing one takes `fallback`, one of another type is a fault.
  float number(const std::string& key, float fallback) const {
    auto it = json_.find(key);
    if (it == json_.end() || it->is_null()) return fallback;
    if (!it->is_number()) throw BadKey(key, "is not a number");
    return it->get<float>();
  }
  float required(const std::string& key) const {
    if (!json_.contains(key)) throw BadKey(key, "is missing");
    return number(key, 0);
  }
  std::string text(const std::string& key) const {
    auto it = json_.find(key);
    if (it == json_.end() || it->is_null()) return {};
    if (!it->is_string()) throw BadKey(key, "is not a text");
    return it->get<std::string>();
  }
  Color color(const std::string& prefix, Color fallback) const {
    return {number(prefix + "Red", fallback.r), number(prefix + "Green", fallback.g),
            number(prefix + "Blue", fallback.b), number(prefix + "Alpha", fallback.a)};
  }
  ColorVariance variance(const std::string& prefix) const {
    return {number(prefix + "Red", 0), number(prefix + "Green", 0), number(prefix + "Blue", 0),
            number(prefix + "Alpha", 0)};
  }

 private:
  const nlohmann::json& json_;
};

EmitterSettings read(const nlohmann::json& json) {
  const Reader r(json);
  EmitterSettings s;
  const float type = r.number("emitterType", 0);
  if (type == 0) {
    s.mode = EmitterSettings::Mode::Gravity;
  } else if (type == 1) {
    s.mode = EmitterSettings::Mode::Radial;
  } else {
    throw BadKey("emitterType", "is neither 0 (gravity) nor 1 (radial)");
  }
  const float maxParticles = r.required("maxParticles");
  if (maxParticles < 0) throw BadKey("maxParticles", "is negative");
  s.maxParticles = int(maxParticles);
  s.lifespan = r.required("particleLifespan");
  if (!(s.lifespan > 0)) throw BadKey("particleLifespan", "must be above 0");
  s.lifespanVariance = r.number("particleLifespanVariance", 0);
  s.duration = r.number("duration", -1);
  s.angle = r.number("angle", 0);
  s.angleVariance = r.number("angleVariance", 0);

  s.speed = r.number("speed", 0);
  s.speedVariance = r.number("speedVariance", 0);
  s.sourceVarianceX = r.number("sourcePositionVariancex", 0);
  s.sourceVarianceY = r.number("sourcePositionVariancey", 0);
  s.gravityX = r.number("gravityx", 0);
  s.gravityY = r.number("gravityy", 0);
  s.radialAcceleration = r.number("radialAcceleration", 0);
  s.radialAccelerationVariance = r.number("radialAccelVariance", 0);
  s.tangentialAcceleration = r.number("tangentialAcceleration", 0);
  s.tangentialAccelerationVariance = r.number("tangentialAccelVariance", 0);

  s.maxRadius = r.number("maxRadius", 0);
  s.maxRadiusVariance = r.number("maxRadiusVariance", 0);
  s.minRadius = r.number("minRadius", 0);
  s.minRadiusVariance = r.number("minRadiusVariance", 0);
  s.rotatePerSecond = r.number("rotatePerSecond", 0);
  s.rotatePerSecondVariance = r.number("rotatePerSecondVariance", 0);

  s.startColor = r.color("startColor", {1, 1, 1, 1});
  s.startColorVariance = r.variance("startColorVariance");
  s.finishColor = r.color("finishColor", s.startColor);
  s.finishColorVariance = r.variance("finishColorVariance");
  s.startSize = r.number("startParticleSize", 0);
  s.startSizeVariance = r.number("startParticleSizeVariance", 0);
  s.finishSize = r.number("finishParticleSize", -1);
  s.finishSizeVariance = r.number("finishParticleSizeVariance", 0);
  s.rotationStart = r.number("rotationStart", 0);
  s.rotationStartVariance = r.number("rotationStartVariance", 0);
  s.rotationEnd = r.number("rotationEnd", s.rotationStart);
  s.rotationEndVariance = r.number("rotationEndVariance", 0);

  s.blend = blendModeOf(int(r.number("blendFuncSource", 770)), int(r.number("blendFuncDestination", 771)));
  s.texture = r.text("textureFileName");
  return s;
}

}  // namespace

BlendMode blendModeOf(int source, int destination) {
  constexpr int kZero = 0, kOne = 1, kSrcColor = 768, kOneMinusSrcColor = 769, kSrcAlpha = 770,
                kOneMinusSrcAlpha = 771, kDstColor = 774;
  if (destination == kOne && (source == kSrcAlpha || source == kOne)) return BlendMode::Add;
  if ((source == kDstColor && (destination == kZero || destination == kOneMinusSrcAlpha)) ||
      (source == kZero && destination == kSrcColor))
    return BlendMode::Multiply;
  if (source == kOne && destination == kOneMinusSrcColor) return BlendMode::Screen;
  return BlendMode::Normal;
}

std::optional<EmitterSettings> readEmitterSettings(const ParticleDescription& description) {
  const auto& json = description.json();
  const std::string& name = description.name().empty() ? std::string("(unnamed)") : description.name();
  if (!json.is_object()) {
    log::line("Particles: description \"{}\" is not a JSON object; its emitter emits nothing", name);
    return std::nullopt;
  }
  try {
    return read(json);
  } catch (const BadKey& bad) {
    log::line("Particles: description \"{}\": \"{}\" {}; its emitter emits nothing", name, bad.key,
              bad.what());
  } catch (const nlohmann::json::exception& e) {
    log::line("Particles: description \"{}\" cannot be read ({}); its emitter emits nothing", name, e.what());
  }
  return std::nullopt;
}

}  // namespace hv
