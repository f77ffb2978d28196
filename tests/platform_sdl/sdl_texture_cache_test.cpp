#include "platform/sdl/sdl_texture_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "offscreen_fixture.h"

namespace hv {
namespace {
using testing::at;
using testing::IsRgb;
using testing::OffscreenTest;
using testing::Rgba;
using testing::solid;

// Loose pictures three of which fill the cache's budget for them.
class SdlTextureCacheTest : public OffscreenTest {
 protected:
  static constexpr int kSide = 1024;
  static constexpr int kRows = int(SdlTextureCache::kLooseBytes / 3 / 4 / kSide);

  ImageSource loose(const std::string& name, Rgba colour) {
    return addPicture("graphics/" + name + ".png", solid(kSide, kRows, colour));
  }

  // Draws `sources` in one frame of `cache`.
  static void frame(SdlTextureCache& cache, const std::vector<ImageSource>& sources) {
    for (const ImageSource& s : sources) EXPECT_NE(cache.image(s, {}).texture, nullptr) << s.name;
    cache.endFrame();
  }

  // Frames with nothing drawn until the worker's pictures are all in, or a few seconds have passed.
  static void waitForPrefetch(SdlTextureCache& cache) {
    for (int i = 0; i < 500 && cache.prefetching(); ++i) {
      cache.adoptPrefetched(4);
      cache.endFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

TEST_F(SdlTextureCacheTest, LoosePicturesBeyondTheBudgetGoLeastRecentlyDrawnFirst) {
  SdlTextureCache cache(window_->renderer());
  std::vector<ImageSource> pictures;
  for (int i = 0; i < 5; ++i) pictures.push_back(loose("picture" + std::to_string(i), {40 * i, 0, 0, 255}));
  // One a frame: the fourth and the fifth push the first and the second out.
  for (const ImageSource& p : pictures) frame(cache, {p});
  EXPECT_FALSE(cache.holds(pictures[0].path));
  EXPECT_FALSE(cache.holds(pictures[1].path));
  for (int i = 2; i < 5; ++i) EXPECT_TRUE(cache.holds(pictures[std::size_t(i)].path)) << i;
  EXPECT_LE(cache.looseBytes(), SdlTextureCache::kLooseBytes);
  // Drawn again, the third is the most recent: the fourth goes for the first.
  frame(cache, {pictures[2]});
  frame(cache, {pictures[0]});
  EXPECT_TRUE(cache.holds(pictures[2].path));
  EXPECT_FALSE(cache.holds(pictures[3].path));
  EXPECT_TRUE(cache.holds(pictures[4].path));

  // A frame that draws all five keeps all five, however much they hold.
  frame(cache, pictures);
  for (const ImageSource& p : pictures) EXPECT_TRUE(cache.holds(p.path)) << p.name;
  EXPECT_EQ(cache.looseBytes(), 5 * std::size_t(kSide) * kRows * 4);
  frame(cache, {pictures[4]});
  EXPECT_TRUE(cache.holds(pictures[4].path));
  EXPECT_LE(cache.looseBytes(), SdlTextureCache::kLooseBytes);
}

TEST_F(SdlTextureCacheTest, SheetsStayWhateverTheLoosePicturesHold) {
  SdlTextureCache cache(window_->renderer());
  const auto file = dir_ / "sheet.png";
  ASSERT_TRUE(writePng(solid(kSide, kRows, {0, 0, 255, 255}), file));
  Sheet sheet;
  sheet.name = "big.png";
  sheet.image = file;
  sheet.frames["corner"] = {.x = 0, .y = 0, .w = 20, .h = 20, .width = 20, .height = 20};
  resources_.addSheet(sheet);
  frame(cache, {resources_.frame("big.png", "corner")});
  for (int i = 0; i < 6; ++i) frame(cache, {loose("picture" + std::to_string(i), {0, 200, 0, 255})});
  EXPECT_TRUE(cache.holds(file.string()));
  EXPECT_LE(cache.looseBytes(), SdlTextureCache::kLooseBytes);
}

// A picture wanted soon is decoded on the worker and is a texture before it is first drawn; it is
// kept as if drawn while wanted, and goes like any other once it is not.
TEST_F(SdlTextureCacheTest, APictureWantedSoonIsATextureBeforeItsFirstDrawAndStaysWhileWanted) {
  SdlTextureCache cache(window_->renderer());
  const ImageSource soon = loose("soon", {0, 0, 200, 255});
  cache.wantSoon({soon.path});
  waitForPrefetch(cache);
  ASSERT_TRUE(cache.holds(soon.path));
  for (int i = 0; i < 4; ++i) frame(cache, {loose("other" + std::to_string(i), {0, 200, 0, 255})});
  EXPECT_TRUE(cache.holds(soon.path)) << "wanted, so not freed for the pictures drawn";
  // Not wanted any more, it goes once three newer pictures fill the budget.
  cache.wantSoon({});
  for (int i = 0; i < 3; ++i) frame(cache, {loose("last" + std::to_string(i), {200, 0, 0, 255})});
  EXPECT_FALSE(cache.holds(soon.path));
  EXPECT_LE(cache.looseBytes(), SdlTextureCache::kLooseBytes);
}

// One that no frame wants any more before the worker reaches it is not decoded.
TEST_F(SdlTextureCacheTest, AWantedPictureNoLongerWantedBeforeItsTurnIsNotDecoded) {
  SdlTextureCache cache(window_->renderer());
  const ImageSource first = loose("first", {0, 0, 200, 255}), second = loose("second", {0, 200, 0, 255});
  cache.wantSoon({first.path, second.path});
  cache.wantSoon({first.path});
  waitForPrefetch(cache);
  EXPECT_TRUE(cache.holds(first.path));
  // The worker may have begun the second before it was dropped; then it came in whole.
  if (!cache.holds(second.path)) {
    EXPECT_EQ(cache.textureCount(), 1);
  }
  // Drawn later, it is decoded then and shows.
  frame(cache, {second});
  EXPECT_TRUE(cache.holds(second.path));
}

// Through the display: the map names what comes next, the renderer puts it into a texture on the
// frames before, and it shows as drawn from the file.
TEST_F(SdlTextureCacheTest, APictureShownSoonThroughTheDisplayShowsItsPixelsWhenDrawn) {
  const ImageSource source =
      addPicture("graphics/next.png", solid(200, 160, {0, 0, 0, 255}, Rgba{250, 120, 0, 255}));
  auto image = make<Image>(stage(), source);
  image->x = 100;
  image->y = 80;
  image->isVisible = false;
  display().showSoon({source});
  for (int i = 0; i < 500 && !renderer_->holdsPicture(source.path); ++i) {
    drawFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(renderer_->holdsPicture(source.path)) << "not decoded ahead";
  image->isVisible = true;
  const auto drawn = drawFrame();
  EXPECT_THAT(at(drawn, 50, 80), IsRgb(250, 120, 0));
  EXPECT_THAT(at(drawn, 150, 80), IsRgb(0, 0, 0));
  display().showSoon({});
}

// A scene's sheets: named in use, they are decoded ahead and kept though no frame draws them; a
// sheet left out of the next list goes at the end of the first frame that does not draw it, and not
// before, so a scene fading out keeps its sheet while it shows.
TEST_F(SdlTextureCacheTest, ASheetNoLongerInUseGoesWithTheFirstFrameThatDoesNotDrawIt) {
  SdlTextureCache cache(window_->renderer());
  const auto sheetFile = [&](const std::string& name, Rgba colour) {
    const auto file = dir_ / name;
    EXPECT_TRUE(writePng(solid(64, 64, colour), file));
    Sheet sheet{.name = name, .image = file, .frames = {{"corner", {0, 0, 16, 16}}}};
    resources_.addSheet(sheet);
    return file.string();
  };
  const std::string menus = sheetFile("menus.png", {0, 0, 200, 255});
  const std::string level = sheetFile("level.png", {200, 0, 0, 255});
  cache.useSheets({menus, level});
  waitForPrefetch(cache);
  ASSERT_TRUE(cache.holds(menus));
  ASSERT_TRUE(cache.holds(level)) << "decoded ahead of its first draw";
  for (long long i = 0; i <= SdlTextureCache::kKeepFrames; ++i) cache.endFrame();
  EXPECT_TRUE(cache.holds(level)) << "in use, so kept undrawn";

  // The map comes while the level still shows for a frame.
  cache.useSheets({menus});
  frame(cache, {resources_.frame("level.png", "corner")});
  EXPECT_TRUE(cache.holds(level));
  frame(cache, {resources_.frame("menus.png", "corner")});
  EXPECT_FALSE(cache.holds(level));
  EXPECT_TRUE(cache.holds(menus));

  // Named again, it comes back ahead of the level.
  cache.useSheets({menus, level});
  waitForPrefetch(cache);
  EXPECT_TRUE(cache.holds(level));
}

// After a scene change, the new scene's first frame keeps what it draws and what is wanted soon,
// and lets go of the rest of the last scene's pictures; frames after it go by age again.
TEST_F(SdlTextureCacheTest, AfterASceneChangeWhatTheFirstFrameDoesNotDrawGoes) {
  SdlTextureCache cache(window_->renderer());
  const ImageSource old = loose("old", {200, 0, 0, 255}), kept = loose("kept", {0, 200, 0, 255});
  const ImageSource soon = loose("soon", {0, 0, 200, 255}), later = loose("later", {90, 90, 90, 255});
  frame(cache, {old, kept, soon});
  cache.wantSoon({soon.path});
  cache.sceneChanged();
  frame(cache, {kept});
  EXPECT_FALSE(cache.holds(old.path)) << "only the last scene drew it";
  EXPECT_TRUE(cache.holds(kept.path));
  EXPECT_TRUE(cache.holds(soon.path)) << "wanted soon";
  // The next frames free nothing undrawn before its time.
  frame(cache, {later});
  frame(cache, {later});
  EXPECT_TRUE(cache.holds(kept.path));
}

// A sheet no scene names is not freed by the scenes' lists: it goes by age like any picture.
TEST_F(SdlTextureCacheTest, ASheetNeverNamedInUseGoesOnlyByAge) {
  SdlTextureCache cache(window_->renderer());
  const auto file = dir_ / "unnamed.png";
  ASSERT_TRUE(writePng(solid(64, 64, {0, 200, 0, 255}), file));
  resources_.addSheet({.name = "unnamed.png", .image = file, .frames = {{"corner", {0, 0, 16, 16}}}});
  cache.useSheets({});
  frame(cache, {resources_.frame("unnamed.png", "corner")});
  for (int i = 0; i < 10; ++i) cache.endFrame();
  EXPECT_TRUE(cache.holds(file.string()));
  for (long long i = 0; i <= SdlTextureCache::kKeepFrames; ++i) cache.endFrame();
  EXPECT_FALSE(cache.holds(file.string()));
}

// A mask's own picture file is never drawn: the mask is made from the file's pixels, without a
// texture of the file to read back in the middle of a frame. A file that is a texture already, or
// is coming as one (wanted soon), is read back from it, and nothing is decoded twice.
TEST_F(SdlTextureCacheTest, AMaskOfALooseFileLeavesNoTextureOfTheFile) {
  SdlTextureCache cache(window_->renderer());
  const ImageSource unseen = loose("unseen-mask", {255, 255, 255, 255});
  const ImageSource drawn = loose("drawn-mask", {255, 255, 255, 255});
  const ImageSource coming = loose("coming-mask", {255, 255, 255, 255});
  frame(cache, {drawn});
  cache.wantSoon({coming.path});
  const int before = cache.textureCount();
  for (const ImageSource& source : {unseen, drawn, coming}) {
    const std::optional<TextureRegion> mask = cache.mask(source);
    ASSERT_TRUE(mask.has_value()) << source.name;
    EXPECT_TRUE(mask->plainRectangle) << source.name;
  }
  EXPECT_FALSE(cache.holds(unseen.path));
  EXPECT_TRUE(cache.holds(drawn.path));
  EXPECT_TRUE(cache.holds(coming.path));
  EXPECT_EQ(cache.textureCount(), before + 4);  // the three masks and the picture that was coming
}

}  // namespace
}  // namespace hv
