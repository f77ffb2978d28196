// What the levels, the map and their popups draw. The game's list of drawing states, warmed up under
// the launch picture: the picture looks the same in every frame of the warm-up, and the list names
// every state they draw, so none is left to be built the first time one shows. And the sheets: a
// level draws from its own alone, and a menu of the shell over it waits for the game's sheet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "app/draw_state_list.h"
#include "app/social_demo.h"
#include "game/game_scene.h"
#include "ingame/booster_manager.h"
#include "platform/display/resources.h"
#include "platform/log.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "player/score_table.h"
#include "shell/launch_picture.h"
#include "shell/level_select_scene.h"
#include "support/temp_dir.h"
#include "ui/buttons.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

std::filesystem::path resourceDir() {
  return std::filesystem::path(HARVORA_BUILD_DIR) / "res";
}

std::vector<Uint32> windowPixels(SDL_Renderer* r) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  std::vector<Uint32> pixels(std::size_t(w) * std::size_t(h));
  EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4), 0)
      << SDL_GetError();
  return pixels;
}

TEST(GameDrawStates, TheLaunchPictureLooksTheSameInEveryFrameOfTheWarmUp) {
  log::Capture logs;
  test::TempDir docs;
  AppContext app(
      AppOptions{.headless = true, .dataDir = docs.path(), .resourceDir = resourceDir(), .sound = false});
  const Size content = app.contentSize();
  auto window = SdlWindow::open({.content = content, .offscreen = true});
  ASSERT_TRUE(window) << "the offscreen video driver did not start";
  SdlRenderer renderer(window->renderer(), content, app.resources());
  Stage stage(content);
  placeLaunchPicture(stage, app.resources(), content, launchPictureFor(app.device()).picture);
  const auto frame = [&] {
    renderer.draw(stage);
    auto pixels = windowPixels(window->renderer());
    renderer.present();
    return pixels;
  };
  frame();
  const auto before = frame();
  renderer.warmUp(gameDrawStates());
  int frames = 0;
  while (renderer.warmingUp() && frames < 1000) {
    ++frames;
    ASSERT_TRUE(frame() == before) << "frame " << frames << " of the warm-up";
  }
  EXPECT_GT(renderer.warmedUpCount(), 0);
  EXPECT_FALSE(renderer.warmingUp());
  EXPECT_TRUE(frame() == before);
}

// What the game draws in `play`, on level `level` or (none) on the map of a player with thirty
// levels won. `play` runs the scene on screen; it is given one more frame after each call to
// `frames`.
using Play = std::function<void(AppContext&, const std::function<void(int)>& frames)>;
struct Drawn {
  std::vector<DrawState> states;
  std::map<std::string, std::set<std::string>, std::less<>> frames;  // by picture file
};

// The game started on level `level`, or (none) on the map of a player with thirty levels won, drawn
// offscreen through the real renderer; `waitForSheets` as in a window; `account` none: offline.
struct DrawnGame {
  explicit DrawnGame(std::optional<int> level, bool waitForSheets = false,
                     std::shared_ptr<Account> account = {})
      : app(AppOptions{.headless = true,
                       .dataDir = docs.path(),
                       .level = level,
                       .resourceDir = resourceDir(),
                       .sound = false,
                       .waitForSheets = waitForSheets,
                       .levelSeed = 1,
                       .account = std::move(account)}),
        window(SdlWindow::open({.content = app.contentSize(), .offscreen = true})) {
    if (!window) return;
    renderer = std::make_unique<SdlRenderer>(window->renderer(), app.contentSize(), app.resources());
    renderer->noteFramesDrawn();
    app.runtime().setRenderer(renderer.get());
    if (!level) ScoreTable(std::vector<std::int64_t>(30, 4000)).save(app.files());
    app.start();
  }
  ~DrawnGame() { app.runtime().setRenderer(nullptr); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app.runtime().frame();
  }
  std::string sheetFile(std::string_view sheet) { return app.resources().sheet(sheet)->image.string(); }

  log::Capture logs;
  test::TempDir docs;
  AppContext app;
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<SdlRenderer> renderer;
};

Drawn drawnIn(std::optional<int> level, const Play& play, std::shared_ptr<Account> account) {
  DrawnGame game(level, false, std::move(account));
  if (!game.renderer) return {};
  play(game.app, [&](int n) { game.frames(n); });
  return {game.renderer->drawStates(), game.renderer->framesDrawn()};
}

GameScene* levelOn(AppContext& app) {
  return dynamic_cast<GameScene*>(app.runtime().scenes().current());
}

LevelSelectScene* mapOn(AppContext& app) {
  return dynamic_cast<LevelSelectScene*>(app.runtime().scenes().current());
}

// Presses the named button of the scene on screen, as a tap would.
void press(AppContext& app, std::string_view name) {
  auto* button = dynamic_cast<Button*>(app.runtime().stage().findByName(name));
  ASSERT_NE(button, nullptr) << name;
  ASSERT_TRUE(button->onRelease) << name;
  button->onRelease(*button);
}

struct Screens {
  std::string name;
  std::optional<int> level;
  Play play;
  bool loggedIn = false;  // with friends who played the levels
};

// The levels, the map and their popups, each drawn once (the tests below share them).
struct DrawnScreens {
  std::string name;
  std::optional<int> level;
  Drawn drawn;
};

const std::vector<DrawnScreens>& drawnScreens() {
  static const std::vector<DrawnScreens> all = [] {
    const Play toLevelComplete = [](AppContext& app, const auto& frames) {
      frames(180);
      ASSERT_NE(levelOn(app), nullptr);
      levelOn(app)->state.levelScore = 9000;
      levelOn(app)->completeLevel();
      frames(180);
      EXPECT_NE(app.runtime().stage().findByName("LevelCompletePopup"), nullptr);
    };
    const Screens cases[] = {
        {"level 7 to its level-complete popup", 7, toLevelComplete},
        {"level 18 to its level-complete popup", 18, toLevelComplete},
        {"level 7 logged in: the friends' ranking, then a beaten friend", 7,
         [&](AppContext& app, const auto& frames) {
           toLevelComplete(app, frames);
           EXPECT_NE(app.runtime().stage().findByName("rankingPanel"), nullptr);
           press(app, "next_btn");
           frames(120);
           EXPECT_NE(app.runtime().stage().findByName("BeatFriendPopup"), nullptr);
         },
         true},
        {"level 7 paused", 7,
         [](AppContext& app, const auto& frames) {
           frames(180);
           ASSERT_NE(levelOn(app), nullptr);
           levelOn(app)->openPauseMenu();
           frames(120);
           EXPECT_NE(app.runtime().stage().findByName("PauseMenuPopup"), nullptr);
         }},
        {"level 7 paused, then left through the exit warning", 7,
         [](AppContext& app, const auto& frames) {
           frames(180);
           ASSERT_NE(levelOn(app), nullptr);
           levelOn(app)->putLifeAtStake();
           levelOn(app)->openPauseMenu();
           frames(120);
           press(app, "menu_btn");
           frames(120);
           EXPECT_NE(app.runtime().stage().findByName("LoseLifePopup"), nullptr);
         }},
        {"level 18, a booster's buy popup", 18,
         [](AppContext& app, const auto& frames) {
           frames(180);
           ASSERT_NE(levelOn(app), nullptr);
           BoosterManager& bar = *levelOn(app)->boosterBar;
           ASSERT_NE(bar.getBoosterByName("Bomb"), nullptr);
           bar.showDetails(*bar.getBoosterByName("Bomb"));
           frames(120);
           EXPECT_NE(app.runtime().stage().findByName("BuyBoosterPopup"), nullptr);
         }},
        {"level 18 with boosters out", 18,
         [](AppContext& app, const auto& frames) {
           frames(180);
           ASSERT_NE(levelOn(app), nullptr);
           levelOn(app)->useBooster("Extra Moves");
           frames(90);
           for (int i = 0; i < 600 && levelOn(app)->state.sceneState != SceneState::Playing; ++i) frames(1);
           levelOn(app)->useBooster("Bomb");
           EXPECT_EQ(levelOn(app)->state.sceneState, SceneState::Booster);
           frames(90);
         }},
        {"level 7 out of moves, then failed", 7,
         [](AppContext& app, const auto& frames) {
           frames(180);
           ASSERT_NE(levelOn(app), nullptr);
           levelOn(app)->outOfMoves();
           frames(120);
           EXPECT_NE(app.runtime().stage().findByName("OutOfMovesPopup"), nullptr);
           levelOn(app)->failLevel();
           frames(180);
           EXPECT_NE(app.runtime().stage().findByName("LevelFailedPopup"), nullptr);
         }},
        {"the map, an area open, its play popup, the settings and the offers", std::nullopt,
         [](AppContext& app, const auto& frames) {
           for (int i = 0; i < 2000 && !mapOn(app); ++i) frames(1);
           ASSERT_NE(mapOn(app), nullptr);
           frames(60);
           mapOn(app)->openAreaNow(1, true);
           frames(120);
           mapOn(app)->openPlayPopup(7);
           frames(120);
           EXPECT_NE(app.runtime().stage().findByName("PlayGamePopup"), nullptr);
           mapOn(app)->closeArea();
           frames(60);
           press(app, "settings_btn");
           frames(120);
           EXPECT_NE(app.runtime().stage().findByName("SettingsPopup"), nullptr);
           mapOn(app)->offersButton().onRelease(mapOn(app)->offersButton());
           frames(120);
           EXPECT_NE(app.runtime().stage().findByName("OfferPopup"), nullptr);
         }},
    };
    std::vector<DrawnScreens> drawn;
    for (const Screens& c : cases) {
      auto account = c.loggedIn ? socialDemoAccount(1'700'000'000) : nullptr;
      drawn.push_back({c.name, c.level, drawnIn(c.level, c.play, account)});
    }
    return drawn;
  }();
  return all;
}

TEST(GameDrawStates, TheListNamesEveryStateTheLevelsTheMapAndTheirPopupsDraw) {
  const auto& list = gameDrawStates();
  for (const DrawnScreens& c : drawnScreens()) {
    SCOPED_TRACE(c.name);
    const auto& drawn = c.drawn.states;
    EXPECT_GT(drawn.size(), 5u);
    for (const DrawState& state : drawn) {
      EXPECT_TRUE(std::find(list.begin(), list.end(), state) != list.end())
          << describe(state) << " is missing from gameDrawStates(): add " << initializerOf(state)
          << " (or record the list again with HARVORA_DRAW_STATES, see src/app/draw_state_list.h)";
    }
  }
}

// A level holds only its own sheets: a frame it draws from another (the game's, the menus') would
// keep that sheet decoded beside them, or decode it in the middle of play.
TEST(GameDrawStates, ALevelAndItsPopupsDrawFromTheLevelsSheetsAlone) {
  const Resources resources(resourceDir(), std::string(gameSprites));
  std::set<std::string, std::less<>> levelFiles, otherSheets;
  for (const std::string& name : levelSheets()) levelFiles.insert(resources.sheet(name)->image.string());
  for (const std::string& name :
       {std::string(gameSprites), std::string(levelSprites), std::string(tileSheet)}) {
    if (!levelFiles.count(resources.sheet(name)->image.string()))
      otherSheets.insert(resources.sheet(name)->image.string());
  }
  ASSERT_FALSE(otherSheets.empty());
  for (const DrawnScreens& c : drawnScreens()) {
    if (!c.level) continue;
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.drawn.frames.empty());
    for (const auto& [file, frames] : c.drawn.frames) {
      EXPECT_FALSE(otherSheets.count(file))
          << "drawn from " << file << ": " << ::testing::PrintToString(frames);
    }
  }
}

// The gem shop's shortage popup, a menu of the shell, over a level that does not hold the game's
// sheet: the sheet decodes on the worker and the popup opens once it is whole, so no frame decodes it.
TEST(GameDrawStates, AMenuOverALevelOpensOnceTheGameSheetIsATexture) {
  DrawnGame game(18, true);
  ASSERT_TRUE(game.renderer) << "the offscreen video driver did not start";
  AppContext& app = game.app;
  Runtime& runtime = app.runtime();
  SdlRenderer& renderer = *game.renderer;
  const auto frames = [&](int n) { game.frames(n); };
  const std::string gameSheet = game.sheetFile(gameSprites);
  for (int i = 0; i < 3000 && !levelOn(app); ++i) frames(1);
  ASSERT_NE(levelOn(app), nullptr);
  frames(180);
  BoosterManager& bar = *levelOn(app)->boosterBar;
  ASSERT_NE(bar.getBoosterByName("Bomb"), nullptr);
  bar.showDetails(*bar.getBoosterByName("Bomb"));
  frames(60);
  ASSERT_FALSE(renderer.holdsPicture(gameSheet));
  app.player().useCurrency(app.player().currency());
  press(app, "buy");
  int waited = 0;
  for (; waited < 600 && !runtime.stage().findByName("OutOfJewelsPopup"); ++waited) frames(1);
  ASSERT_NE(runtime.stage().findByName("OutOfJewelsPopup"), nullptr) << "the popup never opened";
  EXPECT_GT(waited, 1) << "the popup opened before the sheet could decode";
  EXPECT_TRUE(renderer.holdsPicture(gameSheet));
  frames(30);
  EXPECT_TRUE(renderer.holdsPicture(gameSheet)) << "the sheet went while the popup shows";
}

// From the map into a level, as in a window: the map's sheet goes before the level's decode, so the
// two are never held at once, and a cover shows between them; the level is built once its sheets
// are whole, so its first frame decodes nothing.
TEST(GameDrawStates, TheMapsPicturesGoBeforeTheLevelsSheetsDecode) {
  DrawnGame game(std::nullopt, true);
  ASSERT_TRUE(game.renderer) << "the offscreen video driver did not start";
  AppContext& app = game.app;
  Runtime& runtime = app.runtime();
  SdlRenderer& renderer = *game.renderer;
  const auto sheet = [&](std::string_view name) { return game.sheetFile(name); };
  for (int i = 0; i < 3000 && !mapOn(app); ++i) runtime.frame();
  ASSERT_NE(mapOn(app), nullptr);
  for (int i = 0; i < 60; ++i) runtime.frame();
  ASSERT_TRUE(renderer.holdsPicture(sheet(gameSprites)));
  app.openLevel(7);
  bool covered = false;
  for (int i = 0; i < 3000 && !levelOn(app); ++i) {
    runtime.frame();
    EXPECT_FALSE(renderer.holdsPicture(sheet(gameSprites)) && renderer.holdsPicture(sheet(levelSprites)))
        << "frame " << i << " holds the map's sheet and the level's";
    covered = covered || runtime.stage().findByName("loadingCover");
  }
  ASSERT_NE(levelOn(app), nullptr);
  EXPECT_TRUE(covered) << "nothing showed between the map and the level";
  EXPECT_EQ(runtime.stage().findByName("loadingCover"), nullptr);
  EXPECT_TRUE(renderer.holdsPicture(sheet(levelSprites)));
  EXPECT_TRUE(renderer.holdsPicture(sheet(tileSheet)));
  runtime.frame();
  EXPECT_FALSE(renderer.holdsPicture(sheet(gameSprites)));
}

}  // namespace
}  // namespace hv
