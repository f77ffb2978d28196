#pragma once
// A burst: a group at a piece's position holding an emitter turned by 180 degrees, built from a
// particle description with a few keys replaced. It removes itself 2000 ms after it is made.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "pieces/piece_context.h"

namespace hv {

using ParticleOverrides = std::vector<std::pair<std::string, nlohmann::json>>;

inline constexpr double kBurstLifeMs = 2000;

// The burst group, empty of particles while the game has no emitter factory.
std::shared_ptr<Group> makeBurst(PieceContext& context, Point at, const std::string& description,
                                 const ParticleOverrides& overrides);

// Makes the group remove itself after `ms`; the wait dies with the group.
void removeAfter(PieceContext& context, const std::shared_ptr<DisplayObject>& object, double ms);

}  // namespace hv
