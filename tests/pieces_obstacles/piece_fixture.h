#pragma once
// A board without a scene: a headless runtime, a piece layer on its stage and a PieceContext whose
// sound player and emitter factory record what the pieces ask for.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pieces/piece_context.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "platform/particles/particle_description.h"

namespace hv::testing {

struct PlayedSound {
  std::string id;
  float volume;
};

struct MadeEmitter {
  Group* parent;
  std::string source;  // the description's logical name
  nlohmann::json description;
  std::weak_ptr<DisplayObject> emitter;
};

class PieceFixture : public ::testing::Test {
 protected:
  log::Capture logs;  // also keeps the missing-resource lines off the console
  // Pictures are placeholders; the particle descriptions are small fixtures.
  Resources resources = fixtureResources();
  ApproximateFontMetrics metrics;
  HeadlessRuntime rt{{640, 1136}, resources, metrics};
  Random cosmetic{7};
  std::vector<PlayedSound> sounds;
  std::vector<MadeEmitter> emitters;
  PieceContext context{rt.display(), rt.tweens(),
                       [this](std::string_view id, float volume) {
                         sounds.push_back({std::string(id), volume});
                       },
                       cosmetic,
                       [this](Group* parent, const ParticleDescription& description) {
                         auto emitter = make<Group>(parent);
                         emitters.push_back({parent, description.name(), description.json(), emitter});
                         return std::static_pointer_cast<DisplayObject>(emitter);
                       }};
  std::shared_ptr<Group> layer = make<Group>(&rt.stage());

  static Resources fixtureResources() {
    Resources r;
    for (const char* name : {"splash_particle.json", "game_particle.json"})
      r.addFile(name, std::filesystem::path(HARVORA_TEST_DIR) / "fixtures" / name);
    return r;
  }

  template <typename P>
  std::shared_ptr<P> place(std::shared_ptr<P> piece, float x = 0, float y = 0) {
    piece->x = x;
    piece->y = y;
    layer->insert(piece);
    return piece;
  }

  std::vector<std::string> soundIds() const {
    std::vector<std::string> ids;
    for (const auto& s : sounds) ids.push_back(s.id);
    return ids;
  }

  int countLines(std::string_view text) const {
    int n = 0;
    for (const auto& line : logs.lines()) n += line == text ? 1 : 0;
    return n;
  }
};

// The name of the picture an image shows.
inline std::string frameName(const DisplayObject* object) {
  if (auto image = dynamic_cast<const Image*>(object)) return image->source().name;
  if (auto sprite = dynamic_cast<const Sprite*>(object)) return sprite->currentImage().name;
  return {};
}

}  // namespace hv::testing
