// A particle description as the game loads it, built into an emitter and run for a second.
#include "fuzz_support.h"
#include "platform/display/group.h"
#include "platform/display/resources.h"
#include "platform/log.h"
#include "platform/particles/particle_description.h"
#include "platform/particles/particle_emitter.h"
#include "platform/random.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("particles");
  hv::fuzz::writeFile(dir / "effect.json", data, size);
  hv::log::Capture quiet;
  hv::Resources resources;
  resources.addFile("effect.json", dir / "effect.json");
  const auto description = hv::ParticleDescription::load(resources, "effect.json");
  hv::Group root;
  hv::Random random(1);
  auto emitter = hv::ParticleEmitter::create(&root, description, resources, random);
  for (int frame = 0; frame < 60; ++frame) emitter->update(1000.0 / 60.0);
  return 0;
}
