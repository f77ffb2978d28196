/*
 * Maps progress through a tween to eased progress with stateless formulas, and finds such a
 * formula by its name. Curves with exponential terms pin both ends, because such a formula can
 * miss 0 or 1 slightly at an end.
 */
#include "platform/anim/easing.h"

#include <cmath>
#include <utility>

namespace hv::ease {
namespace {
constexpr float kPi = 3.14159265358979f;
}

float linear(float t) {
  return t;
}
float inQuad(float t) {
  return t * t;
}
float outQuad(float t) {
  return t * (2 - t);
}
// Both halves meet at t = 0.5: the left gives 2 * 0.25 = 0.5 and the right gives -1 + 3 * 0.5 =
// 0.5, so there is no jump.
float inOutQuad(float t) {
  return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
}

float outJelly(float t) {
  if (t <= 0) return 0;
  // Without this the spring would end at about 1.0025, since exp(-6) is still left at t = 1.
  if (t >= 1) return 1;
  // A damped spring: quick rise past the target, two gentle wobbles, then rest.
  return 1 - std::exp(-6 * t) * std::cos(3 * kPi * t);
}

float inElastic(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const float p = 0.3f, s = p / 4;
  const float u = t - 1;
  return -std::pow(2.f, 10 * u) * std::sin((u - s) * (2 * kPi) / p);
}

float outElastic(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const float p = 0.3f, s = p / 4;
  return std::pow(2.f, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}

float outBack(float t) {
  const float s = 1.70158f;
  const float u = t - 1;
  return u * u * ((s + 1) * u + s) + 1;
}

float inOutExpo(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (t < 0.5f) return 0.5f * std::pow(2.f, 20 * t - 10);
  return 1 - 0.5f * std::pow(2.f, -20 * t + 10);
}

std::optional<Curve> byName(std::string_view name) {
  static const std::pair<std::string_view, Curve> table[] = {
      {"linear", linear},         {"inQuad", inQuad},     {"outQuad", outQuad},
      {"inOutQuad", inOutQuad},   {"outJelly", outJelly}, {"inElastic", inElastic},
      {"outElastic", outElastic}, {"outBack", outBack},   {"inOutExpo", inOutExpo},
  };
  // Names match exactly, case included; an unknown name gives no curve rather than a default.
  for (const auto& [n, c] : table) {
    if (n == name) return c;
  }
  return std::nullopt;
}

}  // namespace hv::ease
