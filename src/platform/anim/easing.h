#pragma once
// Easing curves: plain functions over progress 0..1 that give eased progress (0 at 0, 1 at 1;
// overshooting curves leave 0..1 in between).
#include <optional>
#include <string_view>

namespace hv::ease {

using Curve = float (*)(float);

float linear(float t);
float inQuad(float t);
float outQuad(float t);
float inOutQuad(float t);
float outJelly(float t);  // a soft overshoot that wobbles back, like jelly settling
float inElastic(float t);
float outElastic(float t);
float outBack(float t);  // overshoots by about 10% and comes back
float inOutExpo(float t);

// Looks a curve up by name ("linear", "inQuad", "outQuad", "inOutQuad", "outJelly", "inElastic",
// "outElastic", "outBack", "inOutExpo"), for data files.
std::optional<Curve> byName(std::string_view name);

}  // namespace hv::ease
