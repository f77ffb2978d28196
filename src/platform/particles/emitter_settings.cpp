/*
 * Turns the JSON of a particle description into EmitterSettings. readEmitterSettings() checks that
 * the JSON is an object and calls read(), which fetches each key through a Reader with its default
 * and bounds. There are two grades of fault: a number out of range is logged and clamped, while a
 * wrong type or a value with no sensible substitute throws BadKey. That exception ends the whole
 * read, and readEmitterSettings() turns it into a log line and an empty result, so callers see no
 * BadKey.
 */
#include "platform/particles/emitter_settings.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/log.h"
#include "platform/particles/particle_description.h"

namespace hv {
namespace {

// A bad key of a description: names it for the log line.
struct BadKey : std::runtime_error {
  // `why` becomes what() and completes a sentence that starts with the key, as in "speed" is not a
  // number.
  BadKey(const std::string& key, const std::string& why) : std::runtime_error(why), key(key) {}
  std::string key;
};

// Bounds of the keys: far beyond any effect the game shows, and small enough that an emitter's
// work per frame stays bounded (at most kMaxParticles particles, born at most kMaxParticles a
// kMinLifespan).
constexpr double kMaxParticles = 1000;
constexpr double kMinLifespan = 0.01;  // seconds
constexpr double kMaxSeconds = 3600;   // lifespans and durations
constexpr double kMaxAngle = 36000;    // degrees, and degrees a second
constexpr double kMaxLength = 100000;  // content units, and units a second (squared)
constexpr double kMaxSize = 2000;      // content units
constexpr double kMaxBlendFactor = 65535;

// Typed access to one description's keys. It holds references to the JSON and the name, so both
// must outlive it.
class Reader {
 public:
  Reader(const nlohmann::json& json, const std::string& name) : json_(json), name_(name) {}

  // A number key within [low, high]; a missing one takes `fallback`, one of another type is a
  // fault, one out of range is logged and clamped.
  float number(const std::string& key, float fallback, double low, double high) const {
    // exact() has already thrown for a wrong type, so an empty result here means a missing or null
    // key.
    const std::optional<double> read = exact(key);
    if (!read) return fallback;
    const double value = *read;
    if (value < low || value > high) {
      // With "angle" at 40000 and a limit of 36000, the line is logged and 36000 is returned.
      const double used = std::clamp(value, low, high);
      log::line("Particles: description \"{}\": \"{}\" is {}, out of {} to {}; {} is used", name_, key, value,
                low, high, used);
      return float(used);
    }
    return float(value);
  }
  // A number key as written; none when missing.
  std::optional<double> exact(const std::string& key) const {
    // Null counts as missing, so a key can be set to null to get its default.
    auto it = json_.find(key);
    if (it == json_.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) throw BadKey(key, "is not a number");
    const double value = it->get<double>();
    if (std::isnan(value)) throw BadKey(key, "is not a number");
    return value;
  }
  float required(const std::string& key, double low, double high) const {
    if (!json_.contains(key)) throw BadKey(key, "is missing");
    return number(key, 0, low, high);
  }
  // Missing or null gives an empty text and is no fault; any other type is.
  std::string text(const std::string& key) const {
    auto it = json_.find(key);
    if (it == json_.end() || it->is_null()) return {};
    if (!it->is_string()) throw BadKey(key, "is not a text");
    return it->get<std::string>();
  }
  Color color(const std::string& prefix, Color fallback) const {
    // Each channel is a key of its own, such as "startColorRed", and falls back by itself, so a
    // description may give only some of them.
    return {number(prefix + "Red", fallback.r, 0, 1), number(prefix + "Green", fallback.g, 0, 1),
            number(prefix + "Blue", fallback.b, 0, 1), number(prefix + "Alpha", fallback.a, 0, 1)};
  }
  // Unlike a colour, a variance may be negative, and a missing channel means no variation.
  ColorVariance variance(const std::string& prefix) const {
    return {number(prefix + "Red", 0, -1, 1), number(prefix + "Green", 0, -1, 1),
            number(prefix + "Blue", 0, -1, 1), number(prefix + "Alpha", 0, -1, 1)};
  }

 private:
  const nlohmann::json& json_;
  const std::string& name_;
};

EmitterSettings read(const nlohmann::json& json, const std::string& name) {
  const Reader r(json, name);
  EmitterSettings s;
  // The mode is read exactly: a clamped mode would be another effect altogether.
  const double type = r.exact("emitterType").value_or(0);
  if (type == 0) {
    s.mode = EmitterSettings::Mode::Gravity;
  } else if (type == 1) {
    s.mode = EmitterSettings::Mode::Radial;
  } else {
    throw BadKey("emitterType", "is neither 0 (gravity) nor 1 (radial)");
  }
  // Checked before the clamp, which would turn -5 into 0 and hide the mistake. A missing key
  // passes as 0 here and is reported by required() below.
  if (r.exact("maxParticles").value_or(0) < 0) throw BadKey("maxParticles", "is negative");
  // The conversion drops any fraction, so 12.7 gives 12; 5000 is clamped to 1000.
  s.maxParticles = int(r.required("maxParticles", 0, kMaxParticles));
  // Zero and negative lifespans are faults, but a small positive one such as 0.001 is only raised
  // to kMinLifespan below.
  if (!(r.exact("particleLifespan").value_or(1) > 0)) throw BadKey("particleLifespan", "must be above 0");
  s.lifespan = r.required("particleLifespan", kMinLifespan, kMaxSeconds);
  s.lifespanVariance = r.number("particleLifespanVariance", 0, -kMaxSeconds, kMaxSeconds);
  // -1 is both the default and the lowest value accepted, so -5 is logged and becomes -1.
  s.duration = r.number("duration", -1, -1, kMaxSeconds);
  s.angle = r.number("angle", 0, -kMaxAngle, kMaxAngle);
  s.angleVariance = r.number("angleVariance", 0, -kMaxAngle, kMaxAngle);

  // The keys of both modes are read whatever the mode is, so a wrong type in a radial key also
  // rejects a gravity description.
  s.speed = r.number("speed", 0, -kMaxLength, kMaxLength);
  s.speedVariance = r.number("speedVariance", 0, -kMaxLength, kMaxLength);
  // Keys are matched by exact spelling, with the axis in lower case; one ending in a capital X
  // would count as missing and give 0.
  s.sourceVarianceX = r.number("sourcePositionVariancex", 0, -kMaxLength, kMaxLength);
  s.sourceVarianceY = r.number("sourcePositionVariancey", 0, -kMaxLength, kMaxLength);
  s.gravityX = r.number("gravityx", 0, -kMaxLength, kMaxLength);
  s.gravityY = r.number("gravityy", 0, -kMaxLength, kMaxLength);
  s.radialAcceleration = r.number("radialAcceleration", 0, -kMaxLength, kMaxLength);
  // The variance keys shorten the word to "Accel", unlike the keys of the values they belong to.
  s.radialAccelerationVariance = r.number("radialAccelVariance", 0, -kMaxLength, kMaxLength);
  s.tangentialAcceleration = r.number("tangentialAcceleration", 0, -kMaxLength, kMaxLength);
  s.tangentialAccelerationVariance = r.number("tangentialAccelVariance", 0, -kMaxLength, kMaxLength);

  s.maxRadius = r.number("maxRadius", 0, -kMaxLength, kMaxLength);
  s.maxRadiusVariance = r.number("maxRadiusVariance", 0, -kMaxLength, kMaxLength);
  s.minRadius = r.number("minRadius", 0, -kMaxLength, kMaxLength);
  s.minRadiusVariance = r.number("minRadiusVariance", 0, -kMaxLength, kMaxLength);
  s.rotatePerSecond = r.number("rotatePerSecond", 0, -kMaxAngle, kMaxAngle);
  s.rotatePerSecondVariance = r.number("rotatePerSecondVariance", 0, -kMaxAngle, kMaxAngle);

  s.startColor = r.color("startColor", {1, 1, 1, 1});
  s.startColorVariance = r.variance("startColorVariance");
  // Needs startColor to be read first. With a start red of 0.2 and only "finishColorAlpha" given
  // as 0, the finish colour keeps red 0.2 and gets alpha 0.
  s.finishColor = r.color("finishColor", s.startColor);
  s.finishColorVariance = r.variance("finishColorVariance");
  s.startSize = r.number("startParticleSize", 0, 0, kMaxSize);
  s.startSizeVariance = r.number("startParticleSizeVariance", 0, -kMaxSize, kMaxSize);
  // The default -1 lies outside the real sizes, so a missing finish size stays distinct from a
  // written 0.
  s.finishSize = r.number("finishParticleSize", -1, -1, kMaxSize);
  s.finishSizeVariance = r.number("finishParticleSizeVariance", 0, -kMaxSize, kMaxSize);
  s.rotationStart = r.number("rotationStart", 0, -kMaxAngle, kMaxAngle);
  s.rotationStartVariance = r.number("rotationStartVariance", 0, -kMaxAngle, kMaxAngle);
  // Without an end the rotation stays at its start value, as already clamped: a start of 90 gives
  // an end of 90.
  s.rotationEnd = r.number("rotationEnd", s.rotationStart, -kMaxAngle, kMaxAngle);
  s.rotationEndVariance = r.number("rotationEndVariance", 0, -kMaxAngle, kMaxAngle);

  // The defaults 770 and 771 give BlendMode::Normal. The clamp also keeps the value within what an
  // int can hold before it is converted.
  s.blend = blendModeOf(int(r.number("blendFuncSource", 770, 0, kMaxBlendFactor)),
                        int(r.number("blendFuncDestination", 771, 0, kMaxBlendFactor)));
  s.texture = r.text("textureFileName");
  return s;
}

}  // namespace

// Maps a pair of OpenGL blend factors to the nearest mode: 770 with 1 gives Add, 774 with 0 gives
// Multiply, 1 with 769 gives Screen. Any pair not listed becomes Normal without a log line.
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
  // The conditional yields a temporary string in either case, and binding it to this reference
  // keeps it alive to the end of the function, as Reader needs.
  const std::string& name = description.name().empty() ? std::string("(unnamed)") : description.name();
  // Checked up front because lookups in an array or a number find nothing, and the log would then
  // blame a missing key.
  if (!json.is_object()) {
    log::line("Particles: description \"{}\" is not a JSON object; its emitter emits nothing", name);
    return std::nullopt;
  }
  try {
    return read(json, name);
  } catch (const BadKey& bad) {
    log::line("Particles: description \"{}\": \"{}\" {}; its emitter emits nothing", name, bad.key,
              bad.what());
  } catch (const nlohmann::json::exception& e) {
    log::line("Particles: description \"{}\" cannot be read ({}); its emitter emits nothing", name, e.what());
  }
  // Reached from both handlers, after the reason was logged.
  return std::nullopt;
}

}  // namespace hv
