// A busy board drawn through the real window code and looked at in grey: every cue the game gives
// by colour also shows in brightness and shape alone. The specials' marks, the selected chain, the
// hinted Rororos, the stars won and the booster tabs' states each change the grey picture where
// they stand. HARVORA_SCREENSHOT_DIR keeps the colour pictures for a look (ImageMagick's
// `-colorspace Gray` turns them grey).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/app_context.h"
#include "game/game_scene.h"
#include "game/hud.h"
#include "ingame/booster_manager.h"
#include "offscreen_fixture.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace hv::testing {
namespace {

// The grey of a pixel, as a greyscale conversion sees it.
float grey(const Rgba& c) {
  return 0.299f * float(c.r) + 0.587f * float(c.g) + 0.114f * float(c.b);
}

// How far apart two pictures are in grey over a box: the mean difference per pixel.
float greyDifference(const PixelBuffer& a, const PixelBuffer& b, Bounds box) {
  double sum = 0;
  int n = 0;
  for (int y = std::max(0, int(box.yMin)); y < std::min(a.height, int(box.yMax)); ++y)
    for (int x = std::max(0, int(box.xMin)); x < std::min(a.width, int(box.xMax)); ++x) {
      sum += std::abs(grey(at(a, x, y)) - grey(at(b, x, y)));
      ++n;
    }
  return n ? float(sum / n) : 0;
}

// The same box of one picture at two places: how far apart they are in grey.
float greyDifference(const PixelBuffer& p, Bounds one, Bounds other) {
  double sum = 0;
  int n = 0;
  for (int dy = 0; dy < int(one.height()); ++dy)
    for (int dx = 0; dx < int(one.width()); ++dx) {
      const int x1 = int(one.xMin) + dx, y1 = int(one.yMin) + dy, x2 = int(other.xMin) + dx,
                y2 = int(other.yMin) + dy;
      if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0 || x1 >= p.width || x2 >= p.width || y1 >= p.height ||
          y2 >= p.height)
        continue;
      sum += std::abs(grey(at(p, x1, y1)) - grey(at(p, x2, y2)));
      ++n;
    }
  return n ? float(sum / n) : 0;
}

Bounds around(Point p, float half) {
  return {p.x - half, p.y - half, p.x + half, p.y + half};
}

class ColourCuesScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<AppContext>(
        AppOptions{.headless = true,
                   .dataDir = docs_.path(),
                   .level = 21,
                   .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                   .sound = false,
                   .levelSeed = 7});
    window_ = SdlWindow::open({.content = app_->contentSize(), .offscreen = true});
    ASSERT_TRUE(window_) << "the offscreen video driver did not start";
    renderer_ = std::make_unique<SdlRenderer>(window_->renderer(), app_->contentSize(), app_->resources());
    app_->runtime().setRenderer(renderer_.get());
    app_->start();
    for (int i = 0; i < 480; ++i) app_->runtime().frame();
    game_ = dynamic_cast<GameScene*>(app_->runtime().scenes().current());
  }
  void TearDown() override {
    if (app_) app_->runtime().setRenderer(nullptr);
    app_.reset();
    renderer_.reset();
    window_.reset();
  }

  PixelBuffer draw(const std::string& what) {
    app_->runtime().frame();
    auto pixels = renderer_->readPixels();
    EXPECT_TRUE(pixels.has_value());
    if (const char* keep = std::getenv("HARVORA_SCREENSHOT_DIR"); pixels && keep && *keep)
      writePng(*pixels, std::filesystem::path(keep) / ("busy_board_" + what + ".png"));
    return pixels ? *pixels : PixelBuffer{};
  }
  Rororo* rororoAt(int row, int column) { return dynamic_cast<Rororo*>(game_->pieceAt(row, column)); }
  Point onScreen(const DisplayObject& object) { return object.localToContent({0, 0}); }

  test::TempDir docs_;
  log::Capture logs_;
  std::unique_ptr<AppContext> app_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlRenderer> renderer_;
  GameScene* game_ = nullptr;
};

TEST_F(ColourCuesScreenshot, EveryCueOfABusyBoardShowsInGrey) {
  ASSERT_NE(game_, nullptr);
  ASSERT_EQ(game_->state.sceneState, SceneState::Playing);
  const PixelBuffer plain = draw("plain");

  // The idle hint's chain, drawn and held: selected.
  ASSERT_FALSE(game_->state.hintPieces.empty());
  std::vector<BoardPiece*> chain = game_->state.hintPieces;
  // Free Rororos away from the chain, from the top row down.
  std::vector<Rororo*> free;
  for (int row = game_->board.windowTopRow; row >= game_->board.windowBottomRow; --row)
    for (int c = 1; c <= 7; c += 2)
      if (Rororo* r = rororoAt(row, c); r && r->type == PieceType::Rororo && !r->hasSnow &&
                                        std::find(chain.begin(), chain.end(), r) == chain.end())
        free.push_back(r);
  ASSERT_GE(free.size(), 8u);
  // Three specials (column, row, square).
  std::vector<Rororo*> marked(free.begin(), free.begin() + 3);
  for (int i = 0; i < 3; ++i) marked[std::size_t(i)]->addSpecial(i + 1);
  const Point first = onScreen(*chain[0]);
  auto& runtime = app_->runtime();
  runtime.queueTouch({.phase = TouchPhase::Began,
                      .x = first.x,
                      .y = first.y,
                      .xStart = first.x,
                      .yStart = first.y,
                      .id = 1});
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const Point p = onScreen(*chain[i]);
    runtime.queueTouch({.phase = TouchPhase::Moved, .x = p.x, .y = p.y, .id = 1});
  }
  // Three other Rororos hinted, the first star won, a temporary Bomb (red) beside the green,
  // locked and blue tabs.
  std::vector<Rororo*> hinted(free.begin() + 3, free.begin() + 6);
  for (Rororo* r : hinted) r->hint();
  std::vector<Rororo*> lit(free.begin() + 6, free.begin() + 8);
  game_->state.levelScore = game_->level.Stars[0] + 1;
  game_->showScore();
  game_->boosterBar->addTemporaryBooster("Bomb");
  runtime.frame();  // the touches
  // Two cells a special's line would clear, lit as its preview lights them.
  for (Rororo* r : lit) game_->setHighlight(game_->board.at(r->row, r->column), true);
  for (int i = 0; i < 16; ++i) runtime.frame();  // the hint bright, the squish at rest, the cells lit
  const PixelBuffer busy = draw("busy");

  constexpr float kSeen = 6;  // a mean grey change per pixel a player sees
  for (Rororo* r : marked)
    EXPECT_GT(greyDifference(plain, busy, around(onScreen(*r), 40)), kSeen)
        << "a special of type " << r->special.type;
  for (BoardPiece* piece : chain)
    EXPECT_GT(greyDifference(plain, busy, around(onScreen(*piece), 40)), kSeen) << "a selected Rororo";
  for (Rororo* r : hinted)
    EXPECT_GT(greyDifference(plain, busy, around(onScreen(*r), 40)), kSeen) << "a hint";
  for (Rororo* r : lit) {
    CellView* view = game_->findCellView(r->row, r->column);
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(view->highlight->alpha, 0.5f, 0.01f);
    EXPECT_GT(greyDifference(plain, busy, around(onScreen(*r), 44)), kSeen) << "a cell lit for clearing";
  }
  const auto& star = game_->hud->stars()[0];
  EXPECT_GT(greyDifference(plain, busy, around(onScreen(*star.full), 15)), kSeen) << "the star won";

  // The tabs' states differ from each other in grey: locked, bought on use, none owned, owned.
  std::vector<Bounds> tabs;
  for (const char* name : {"Basket", "Extra Moves", "Blaster", "Bomb"}) {
    BoosterTab* tab = game_->boosterBar->getBoosterByName(name);
    ASSERT_NE(tab, nullptr) << name;
    tabs.push_back(tab->contentBounds());
  }
  EXPECT_EQ(game_->boosterBar->getBoosterByName("Basket")->frame(), BoosterTab::kLocked);
  EXPECT_EQ(game_->boosterBar->getBoosterByName("Extra Moves")->frame(), BoosterTab::kBoughtOnUse);
  EXPECT_EQ(game_->boosterBar->getBoosterByName("Blaster")->frame(), BoosterTab::kNoneOwned);
  EXPECT_EQ(game_->boosterBar->getBoosterByName("Bomb")->frame(), BoosterTab::kOwned);
  for (std::size_t i = 0; i < tabs.size(); ++i)
    for (std::size_t j = i + 1; j < tabs.size(); ++j)
      EXPECT_GT(greyDifference(busy, tabs[i], tabs[j]), kSeen) << "tabs " << i << " and " << j;
  runtime.queueTouch({.phase = TouchPhase::Cancelled, .x = first.x, .y = first.y, .id = 1});
}

}  // namespace
}  // namespace hv::testing
