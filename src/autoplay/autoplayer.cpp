#include "autoplay/autoplayer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "autoplay/autoplay_strategy.h"
#include "game/game_scene.h"
#include "game/register_game_scene.h"
#include "game/turn_flow.h"
#include "game/tutorial.h"
#include "levels/level_catalogue_loader.h"
#include "platform/device_clock.h"
#include "platform/files.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "platform/resource_folder.h"
#include "player/player_module.h"
#include "player/score_table.h"

namespace hv {
namespace {

// The device clock of a run starts here and follows the frame clock, so runs repeat exactly.
constexpr std::int64_t kDeviceClockStart = 1'700'000'000;

// A folder of its own under the system's temporary folder, removed with this object.
class TemporaryFolder {
 public:
  // mkdtemp makes a folder nobody else has, so removing it later removes nothing of anyone's.
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "harvora-autoplay-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  // Empty when no folder could be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Where the finger finds the piece of a cell on the screen: the layers move with a tall board's view.
Point onScreen(GameScene& scene, CellPosition cell) {
  if (const BoardPiece* piece = scene.pieceAt(cell.row, cell.column))
    return HeadlessRuntime::positionOf(*piece);
  return scene.cellCentre(cell.row, cell.column);
}

// Drags the chain as a finger would: down on the first piece, through each next piece's centre,
// up at the last; one frame each. True when the level took it as a move.
bool drawChain(HeadlessRuntime& rt, GameScene& scene, const std::vector<CellPosition>& cells) {
  std::vector<Point> points;
  for (const CellPosition& cell : cells) points.push_back(onScreen(scene, cell));
  rt.touchDown(points.front().x, points.front().y);
  for (std::size_t i = 1; i < points.size(); ++i) rt.touchMove(points[i].x, points[i].y);
  if (scene.state.chain.size() != cells.size())
    log::line("Autoplay: the finger drew {} of {} pieces", scene.state.chain.size(), cells.size());
  rt.touchUp(points.back().x, points.back().y);
  return scene.state.sceneState != SceneState::Playing || scene.state.levelEnd != LevelEnd::None;
}

void tapObject(HeadlessRuntime& rt, const DisplayObject& object) {
  const Point p = HeadlessRuntime::positionOf(object);
  rt.touchDown(p.x, p.y);
  rt.touchUp(p.x, p.y);
}

// Does what the tutorial's step on show asks, as a new player would: presses "Okay!", draws the
// step's chain through its cells in their order, picks the step's booster from the bar, or touches
// the target the step names. False when the step waits for nothing the finger can give yet.
bool followTutorial(HeadlessRuntime& rt, GameScene& scene) {
  const Tutorial& tutorial = *scene.tutorial;
  const TutorialStep* step = tutorial.currentStep();
  if (!step || !tutorial.popup()) return false;
  const SceneState now = scene.state.sceneState;
  if (now == SceneState::Booster && !step->monsters.empty()) {
    const CellRef target = step->monsters.front();
    const Point p = onScreen(scene, {target.row, target.column});
    rt.touchDown(p.x, p.y);
    rt.touchUp(p.x, p.y);
    return true;
  }
  if (now != SceneState::Playing || !scene.state.chain.empty()) return false;
  if (const Button* okay = tutorial.okayButton()) {
    tapObject(rt, *okay);
    return true;
  }
  if (step->booster) {
    // The bar's tab of that booster, when the level has a bar.
    const DisplayObject* bar = rt.find("boosterBar");
    const auto* group = dynamic_cast<const Group*>(bar);
    if (const DisplayObject* tab = group ? group->findByName(*step->booster) : nullptr) {
      tapObject(rt, *tab);
      return true;
    }
    return false;
  }
  std::vector<CellPosition> cells;
  const std::size_t length = step->monsterCount && *step->monsterCount > 0 ? std::size_t(*step->monsterCount)
                                                                           : step->monsters.size();
  for (const CellRef& cell : step->monsters)
    if (cells.size() < length) cells.push_back({cell.row, cell.column});
  if (cells.empty()) return false;
  drawChain(rt, scene, cells);
  return true;
}

AutoplayRun playOnce(const LevelCatalogue& loaded, int number, std::uint64_t seed, const Files& files,
                     long long frameLimit) {
  const auto started = std::chrono::steady_clock::now();
  LevelCatalogue catalogue = loaded;
  catalogue.levels[std::size_t(number - 1)].seed = std::int64_t(seed);
  const LevelDefinition& level = *catalogue.level(number);

  HeadlessRuntime rt;
  Random random(seed);
  ManualDeviceClock clock(kDeviceClockStart);
  PlayerModule player(files, clock);
  player.init();
  GameContext context{.runtime = rt,
                      .catalogue = catalogue,
                      .random = random,
                      .playSound = {},
                      .hintsOn = [] { return false; },
                      .nowSeconds = [&clock] { return clock.now(); },
                      .isUsingLife = {},
                      .makeEmitter = {},
                      .player = &player,
                      .files = &files};
  registerGameScene(rt.scenes(), context);
  rt.scenes().gotoScene("GameScene", SceneParams().set("Level", number));

  AutoplayRun run{.level = number, .seed = seed, .result = "stuck"};
  AutoplayStrategy strategy;
  while (rt.frameCount() < frameLimit) {
    auto* scene = dynamic_cast<GameScene*>(rt.scenes().current());
    if (!scene) {  // the scene change happens at the next frame
      rt.advanceFrames(1);
      continue;
    }
    const GameState& state = scene->state;
    if (state.levelEnd != LevelEnd::None) {
      run.result = state.levelEnd == LevelEnd::Completed ? "won" : "lost";
      break;
    }
    if (state.introMode) {
      // Followed step by step; the popups grow for a moment before the finger acts.
      if (!followTutorial(rt, *scene)) rt.advanceFrames(1);
      run.tutorialSteps = scene->state.tutorialStep;
      clock.set(kDeviceClockStart + std::int64_t(rt.now() / 1000));
      continue;
    }
    ChainChoice choice;
    if (state.sceneState == SceneState::Playing && state.chain.empty())
      choice = strategy.choose(scene->board, state.objective);
    if (choice.cells.empty()) {
      rt.advanceFrames(1);
    } else if (drawChain(rt, *scene, choice.cells)) {
      ++run.moves;
    }
    clock.set(kDeviceClockStart + std::int64_t(rt.now() / 1000));
  }
  if (auto* scene = dynamic_cast<GameScene*>(rt.scenes().current())) {
    run.score = scene->state.levelScore;
    run.finalePoints = scene->state.finalePoints;
  }
  run.stars = starsForScore(level.Stars, run.score);
  run.frames = rt.frameCount();
  rt.scenes().clear();
  run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return run;
}

void writeError(std::ostream& out, const std::string& message) {
  out << nlohmann::json{{"error", message}}.dump() << '\n';
}

// The folder the runs save into, when it is not a player's: missing (then made), empty, or marked
// by an earlier autoplay. Returns what is wrong, or nothing.
std::optional<std::string> claimFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const auto status = fs::status(folder, error);
  if (status.type() == fs::file_type::not_found) {
    if (!fs::create_directories(folder, error))
      return fmt::format("could not make the folder {}: {}", folder.string(), error.message());
  } else if (status.type() != fs::file_type::directory) {
    return fmt::format("{} is not a folder", folder.string());
  } else if (!fs::exists(folder / kAutoplayFolderMark) && !fs::is_empty(folder, error)) {
    return fmt::format(
        "{} is not empty: the autoplayer never plays in a player's saves (give a new or empty folder)",
        folder.string());
  }
  std::ofstream mark(folder / kAutoplayFolderMark);
  mark << "This folder holds the saves of autoplayer runs, not a player's.\n";
  if (!mark) return fmt::format("could not write in {}", folder.string());
  return std::nullopt;
}

}  // namespace

std::string autoplayLine(const AutoplayRun& run) {
  nlohmann::ordered_json line{{"level", run.level},
                              {"seed", run.seed},
                              {"result", run.result},
                              {"score", run.score},
                              {"stars", run.stars},
                              {"moves", run.moves},
                              {"finalePoints", run.finalePoints},
                              {"tutorialSteps", run.tutorialSteps},
                              {"frames", run.frames},
                              {"wallMs", std::round(run.wallMs * 10) / 10},
                              {"saved", run.saved}};
  if (!run.saved) line["saveError"] = run.saveError;
  return line.dump();
}

int runAutoplay(const AutoplayOptions& options, std::ostream& out) {
  if (options.runs < 1) {
    writeError(out, fmt::format("runs must be at least 1 (got {})", options.runs));
    return 2;
  }
  std::filesystem::path levelsDir;
  if (options.levelsDir) {
    levelsDir = *options.levelsDir;
  } else if (auto resources = defaultResourceDir()) {
    levelsDir = *resources / "levels";
  } else {
    writeError(out, noResourcesText());
    return 2;
  }
  auto loaded = loadLevelCatalogue(levelsDir);
  if (!loaded.catalogue) {
    for (const auto& e : loaded.errors) log::line("{}", e.text());
    writeError(out, fmt::format("the level catalogue in {} has {} error(s)", levelsDir.string(),
                                loaded.errors.size()));
    return 2;
  }
  if (!loaded.catalogue->level(options.level)) {
    writeError(out, fmt::format("there is no level {} (the catalogue has {})", options.level,
                                loaded.catalogue->count()));
    return 2;
  }

  std::optional<TemporaryFolder> temporary;
  if (!options.dataDir) {
    if (temporary.emplace().path().empty()) {
      writeError(out, "could not make a temporary folder for the runs' saves");
      return 2;
    }
  } else if (auto wrong = claimFolder(*options.dataDir)) {
    writeError(out, *wrong);
    return 2;
  }
  const std::filesystem::path dataDir = options.dataDir ? *options.dataDir : temporary->path();
  Files files(
      {.resourceDir = levelsDir.parent_path(), .documentsDir = dataDir, .temporaryDir = dataDir / "tmp"});
  ScoreTable::loadOrCreate(files);

  const std::uint64_t firstSeed = options.seed.value_or(1);
  int won = 0, lost = 0, unsaved = 0;
  long long frames = 0;
  double wallMs = 0, scores = 0;
  nlohmann::json stuckSeeds = nlohmann::json::array();
  for (int r = 0; r < options.runs; ++r) {
    AutoplayRun run;
    {
      // The game's own lines would mix with ours on the console.
      std::optional<log::Capture> quiet;
      if (!options.showLog) quiet.emplace(true);
      run =
          playOnce(*loaded.catalogue, options.level, firstSeed + std::uint64_t(r), files, options.frameLimit);
    }
    if (files.hasUnsavedChanges()) {
      const auto& [file, reason] = *files.unsavedFiles().begin();
      run.saved = false;
      run.saveError = file + ": " + reason;
      ++unsaved;
    }
    out << autoplayLine(run) << '\n' << std::flush;
    if (run.result == "won") ++won;
    if (run.result == "lost") ++lost;
    if (run.result == "stuck") stuckSeeds.push_back(run.seed);
    frames += run.frames;
    wallMs += run.wallMs;
    scores += run.score;
  }
  nlohmann::ordered_json summary{
      {"summary", true},
      {"runs", options.runs},
      {"won", won},
      {"lost", lost},
      {"stuck", stuckSeeds.size()},
      {"stuckSeeds", stuckSeeds},
      {"meanScore", std::round(scores / options.runs * 10) / 10},
      {"framesPerWallSecond", wallMs > 0 ? std::round(double(frames) / (wallMs / 1000)) : 0.0},
      {"unsaved", unsaved}};
  out << summary.dump() << '\n' << std::flush;
  if (unsaved > 0) return 3;
  return stuckSeeds.empty() ? 0 : 1;
}

}  // namespace hv
