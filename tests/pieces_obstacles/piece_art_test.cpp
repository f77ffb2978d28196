// Every picture the obstacle and helper pieces ask for is in the built resources.
#include <gtest/gtest.h>

#include <filesystem>

#include "pieces/drop_gem.h"
#include "pieces/key.h"
#include "pieces/plant.h"
#include "pieces/rock.h"
#include "pieces/watering_can.h"
#include "pieces/web.h"
#include "pieces/weed.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "ui/sprite_sheets.h"

namespace hv::testing {
namespace {

// Makes the pieces in every level, stage and kind the game art covers here, bursts each one, and
// then asks the resources which lookups failed.
TEST(PieceArtTest, NoPictureOfThePiecesIsMissing) {
  log::Capture logs;
  Resources resources(std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites));
  ApproximateFontMetrics metrics;
  HeadlessRuntime rt({640, 1136}, resources, metrics);
  Random cosmetic(1);
  // With no sound player and no emitter factory, making pieces produces no emitters, so the
  // particle textures are checked by name at the end.
  PieceContext context{rt.display(), rt.tweens(), nullptr, cosmetic, nullptr};

  std::vector<std::shared_ptr<BoardPiece>> pieces{Weed::create(context), Web::create(context),
                                                  WateringCan::create(context), DropGem::create(context)};
  // The number picks the picture, so one piece of a type would leave the others unchecked; plant
  // stages 1 to 4 show plant0 to plant3.
  for (int level = 1; level <= 3; ++level) pieces.push_back(Rock::create(context, level));
  for (int stage = 1; stage <= 4; ++stage) pieces.push_back(Plant::create(context, stage));
  for (int kind = 1; kind <= 5; ++kind) pieces.push_back(Key::create(context, kind));
  // A splat can use art the piece itself never shows, such as a key's "3-splat".
  for (auto& piece : pieces) piece->createSplat();

  // The message is evaluated only when the check fails, so begin() is never read from an empty
  // set.
  EXPECT_TRUE(resources.missing().empty()) << *resources.missing().begin();
  for (const char* texture :
       {"graphics/weed_particle.png", "graphics/rock_particle.png", "graphics/web_particle.png",
        "graphics/sparkle.png", "graphics/1_chunk.png", "graphics/5_chunk.png"})
    EXPECT_TRUE(resources.has(texture)) << texture;
}

}  // namespace
}  // namespace hv::testing
