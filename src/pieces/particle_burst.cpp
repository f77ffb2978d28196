/*
 * Makes a short-lived group with a particle emitter in it and removes that group again after
 * `kBurstLifeMs`, using a tween that changes no property as the timer.
 */
#include "pieces/particle_burst.h"

#include "platform/particles/particle_description.h"

namespace hv {

void removeAfter(PieceContext& context, const std::shared_ptr<DisplayObject>& object, double ms) {
  // The callback holds the object weakly, so it does not itself keep alive an object that was
  // dropped earlier.
  std::weak_ptr<DisplayObject> weak = object;
  context.tweens.to(object, {.time = ms, .onComplete = [weak] {
                               if (auto o = weak.lock()) o->removeSelf();
                             }});
}

std::shared_ptr<Group> makeBurst(PieceContext& context, Point at, const std::string& description,
                                 const ParticleOverrides& overrides) {
  auto group = std::make_shared<Group>();
  group->x = at.x;
  group->y = at.y;
  // Without an emitter factory the caller still gets a group, only an empty one, and it is removed
  // on the same schedule.
  if (context.makeEmitter) {
    // Read afresh each time so that overrides never leak from one burst into the next.
    auto particles = ParticleDescription::load(context.display.resources(), description);
    for (const auto& [key, value] : overrides) particles.override(key, value);
    if (auto emitter = context.makeEmitter(group.get(), particles)) emitter->rotation = 180;
  }
  removeAfter(context, group, kBurstLifeMs);
  return group;
}

}  // namespace hv
