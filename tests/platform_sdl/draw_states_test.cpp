// The drawing states the renderer notes, and the warm-up that has them built ahead: it draws each
// state once, where no pixel of the window changes, and leaves the renderer as it found it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offscreen_fixture.h"
#include "platform/display/image.h"
#include "platform/sdl/draw_states.h"

namespace hv {
namespace {
using ::testing::Contains;
using ::testing::Not;
using testing::OffscreenTest;
using testing::solid;

class DrawStatesTest : public OffscreenTest {
 protected:
  // The stage drawn into the window and the window's pixels read before it is presented.
  std::vector<Uint32> drawWindow() {
    renderer_->draw(runtime_->stage());
    SDL_Renderer* r = window_->renderer();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    std::vector<Uint32> pixels(std::size_t(w) * std::size_t(h));
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4), 0)
        << SDL_GetError();
    renderer_->present();
    return pixels;
  }

  std::vector<std::string> described() const {
    std::vector<std::string> out;
    for (const DrawState& s : renderer_->drawStates()) out.push_back(describe(s));
    return out;
  }
};

// Every blend, plain colour and a picture, triangles and copies, into the window and into a target.
std::vector<DrawState> everyBlendEverywhere() {
  std::vector<DrawState> states;
  for (int blend = 0; blend < kDrawBlendCount; ++blend) {
    for (auto path : {DrawState::Path::Geometry, DrawState::Path::Copy}) {
      for (Uint32 texture : {Uint32(0), Uint32(SDL_PIXELFORMAT_ABGR8888)}) {
        for (Uint32 target : {Uint32(0), Uint32(SDL_PIXELFORMAT_ARGB8888)}) {
          states.push_back({.path = path,
                            .texture = texture,
                            .blend = DrawBlend(blend),
                            .target = target,
                            .clipped = blend % 2 == 0});
        }
      }
    }
  }
  return states;
}

TEST_F(DrawStatesTest, TheStatesDrawnAreNoted) {
  auto odd = addPicture("odd.png", solid(30, 30, {255, 0, 0, 255}));
  auto even = addPicture("even.png", solid(32, 16, {0, 255, 0, 128}));
  auto plain = make<Image>(stage(), odd);
  plain->x = 40;
  plain->y = 40;
  auto added = make<Image>(stage(), even);
  added->x = 120;
  added->y = 40;
  added->blendMode = BlendMode::Add;
  auto clipped = display().group(stage());
  clipped->clipChildren = true;
  clipped->clipBox = {0, 80, 100, 160};
  display().rect(clipped.get(), 50, 120, 80, 40);
  drawWindow();
  const auto states = described();
  EXPECT_THAT(states, Contains("geometry ABGR8888 linear nxn normal -> window"));
  EXPECT_THAT(states, Contains("geometry ABGR8888 linear 2^nx2^n add -> window"));
  EXPECT_THAT(states, Contains("geometry colour normal -> window clipped"));
  EXPECT_THAT(states, Not(Contains("geometry colour normal -> window")));
}

TEST_F(DrawStatesTest, WarmingUpChangesNoPixelOfTheWindow) {
  // A half transparent square over the top left corner, where the warm-up draws, and a picture
  // beside it: what the warm-up left under the square would show through it.
  auto picture = addPicture("picture.png", solid(40, 40, {20, 200, 90, 255}));
  auto image = make<Image>(stage(), picture);
  image->x = 120;
  image->y = 80;
  auto square = display().rect(stage(), 20, 20, 40, 40);
  square->fill = {0.2f, 0.4f, 1, 0.5f};
  drawWindow();
  const auto before = drawWindow();
  const auto states = everyBlendEverywhere();
  renderer_->warmUp(states);
  int frames = 0;
  while (renderer_->warmingUp() && frames < 1000) {
    ++frames;
    ASSERT_EQ(drawWindow(), before) << "frame " << frames << " of the warm-up";
  }
  EXPECT_FALSE(renderer_->warmingUp());
  // Copies need a picture, and into the window only those whose blend keeps the target as it is
  // under a transparent source: 40 triangles, 10 copies into the target, 6 into the window; less
  // the two the stage drew itself (the picture, and the square, in the window, unclipped).
  EXPECT_EQ(renderer_->warmedUpCount(), 40 + 10 + 6 - 2);
  EXPECT_EQ(drawWindow(), before);
}

TEST_F(DrawStatesTest, EachStateIsWarmedOnceAndNotAtAllWhenTheStageDrewIt) {
  auto picture = addPicture("picture.png", solid(30, 30, {255, 255, 255, 255}));
  make<Image>(stage(), picture);
  drawWindow();
  ASSERT_THAT(described(), Contains("geometry ABGR8888 linear nxn normal -> window"));
  const std::vector<DrawState> states{
      {.texture = SDL_PIXELFORMAT_ABGR8888, .blend = DrawBlend::Normal},  // the stage's own
      {.texture = SDL_PIXELFORMAT_ABGR8888, .blend = DrawBlend::Add, .target = SDL_PIXELFORMAT_ARGB8888},
  };
  const auto drawnByTheStage = renderer_->drawStates();
  renderer_->warmUp(states);
  for (int i = 0; i < 5; ++i) drawWindow();
  EXPECT_FALSE(renderer_->warmingUp());
  EXPECT_EQ(renderer_->warmedUpCount(), 1);
  renderer_->warmUp(states);
  for (int i = 0; i < 5; ++i) drawWindow();
  EXPECT_EQ(renderer_->warmedUpCount(), 1);
  // The warm-up's own draws are not counted as the stage's.
  EXPECT_EQ(renderer_->drawStates(), drawnByTheStage);
}

TEST_F(DrawStatesTest, TheWarmUpWaitsForTheSecondFrameAndKeepsTheSheetsPreparing) {
  renderer_->warmUp({{.blend = DrawBlend::Add}});
  EXPECT_TRUE(renderer_->preparingSheets());
  drawWindow();  // the first frame shows the launch picture as fast as it can
  EXPECT_EQ(renderer_->warmedUpCount(), 0);
  drawWindow();
  EXPECT_EQ(renderer_->warmedUpCount(), 1);
  EXPECT_FALSE(renderer_->preparingSheets());
}

TEST_F(DrawStatesTest, TheRenderersTargetClipAndColourArePutBack) {
  SDL_Renderer* r = window_->renderer();
  SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 16, 16);
  ASSERT_NE(target, nullptr);
  SDL_SetRenderTarget(r, target);
  const SDL_Rect clip{2, 3, 5, 7};
  SDL_RenderSetClipRect(r, &clip);
  SDL_SetRenderDrawColor(r, 10, 20, 30, 40);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_ADD);
  EXPECT_EQ(warmUp(r, {{.blend = DrawBlend::Multiply},
                       {.path = DrawState::Path::Copy,
                        .texture = SDL_PIXELFORMAT_ARGB8888,
                        .nearest = true,
                        .blend = DrawBlend::MaskApply,
                        .target = SDL_PIXELFORMAT_ARGB8888}}),
            2);
  EXPECT_EQ(SDL_GetRenderTarget(r), target);
  SDL_Rect now{};
  SDL_RenderGetClipRect(r, &now);
  EXPECT_TRUE(SDL_RenderIsClipEnabled(r));
  EXPECT_EQ(now.x, 2);
  EXPECT_EQ(now.y, 3);
  EXPECT_EQ(now.w, 5);
  EXPECT_EQ(now.h, 7);
  Uint8 c[4] = {};
  SDL_GetRenderDrawColor(r, &c[0], &c[1], &c[2], &c[3]);
  EXPECT_EQ(c[0], 10);
  EXPECT_EQ(c[3], 40);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(r, &mode);
  EXPECT_EQ(mode, SDL_BLENDMODE_ADD);
  SDL_SetRenderTarget(r, nullptr);
  SDL_DestroyTexture(target);
}

TEST(DrawStatesWarmUp, ARendererWithoutTheCustomBlendsDrawsOnlyWhatItCanAndChangesNothing) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 40, 80, 120, 255));
  SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(software, nullptr);
  const auto before =
      std::vector<Uint32>(static_cast<Uint32*>(surface->pixels), static_cast<Uint32*>(surface->pixels) + 64);
  const int drawn = warmUp(software, everyBlendEverywhere());
  // None of the six blends composed of factors: 4 blends x (4 triangles + 1 copy into a target) +
  // the 3 copies into the window that keep it (normal, add, multiply).
  EXPECT_EQ(drawn, 4 * 5 + 3);
  EXPECT_EQ(
      std::vector<Uint32>(static_cast<Uint32*>(surface->pixels), static_cast<Uint32*>(surface->pixels) + 64),
      before);
  SDL_DestroyRenderer(software);
  SDL_FreeSurface(surface);
}

TEST_F(DrawStatesTest, AStateReadsBackAsItsInitializer) {
  const DrawState state{.path = DrawState::Path::Copy,
                        .texture = SDL_PIXELFORMAT_ARGB8888,
                        .nearest = true,
                        .targetTexture = true,
                        .potWidth = true,
                        .blend = DrawBlend::PremultipliedAdd,
                        .target = SDL_PIXELFORMAT_ARGB8888,
                        .clipped = true};
  EXPECT_EQ(initializerOf(state),
            "{.path = DrawState::Path::Copy, .texture = SDL_PIXELFORMAT_ARGB8888, .nearest = true, "
            ".targetTexture = true, .potWidth = true, .blend = DrawBlend::PremultipliedAdd, "
            ".target = SDL_PIXELFORMAT_ARGB8888, .clipped = true}");
  EXPECT_EQ(describe(state), "copy ARGB8888 nearest target 2^nxn premultiplied-add -> ARGB8888 clipped");
}

}  // namespace
}  // namespace hv
