#include "autoplay/autoplayer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "autoplay/autoplay_strategy.h"
#include "autoplay/autoplay_world.h"
#include "game/game_scene.h"
#include "game/keyboard_play.h"
#include "game/register_game_scene.h"
#include "game/turn_flow.h"
#include "game/tutorial.h"
#include "ingame/booster_manager.h"
#include "levels/level_catalogue_loader.h"
#include "platform/device_clock.h"
#include "platform/files.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "platform/resource_folder.h"
#include "player/player_module.h"
#include "player/score_table.h"
#include "replay/attempt_recorder.h"

namespace hv {
namespace {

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

// The keyboard's cursor walked to the cell, one arrow at a time (the first key only shows it).
void cursorTo(HeadlessRuntime& rt, GameScene& scene, CellPosition cell) {
  if (!scene.keys->cursor()) rt.sendRequest(AppRequest::Up);
  for (int guard = 0; guard < 2 * (kMaxLevelSize + kColumns) && scene.keys->cursor() != cell; ++guard) {
    const CellPosition at = *scene.keys->cursor();
    if (at.row != cell.row)
      rt.sendRequest(at.row < cell.row ? AppRequest::Up : AppRequest::Down);
    else
      rt.sendRequest(at.column < cell.column ? AppRequest::Right : AppRequest::Left);
  }
}

// Makes the chain as the player would in the run's way: a finger down on the first piece, through
// each next piece's centre and up at the last; a tap on each piece and on the last again; or the
// cursor to each piece with space, then Enter. One frame a step. True when the level took it as a move.
bool drawChain(HeadlessRuntime& rt, GameScene& scene, const std::vector<CellPosition>& cells,
               AutoplayInput input) {
  std::vector<Point> points;
  for (const CellPosition& cell : cells) points.push_back(onScreen(scene, cell));
  switch (input) {
    case AutoplayInput::Drag:
      rt.touchDown(points.front().x, points.front().y);
      for (std::size_t i = 1; i < points.size(); ++i) rt.touchMove(points[i].x, points[i].y);
      break;
    case AutoplayInput::Tap:
      for (const Point& p : points) rt.tap(p.x, p.y);
      break;
    case AutoplayInput::Keys:
      for (const CellPosition& cell : cells) {
        cursorTo(rt, scene, cell);
        rt.sendRequest(AppRequest::Select);
        rt.advanceFrames(1);
      }
      break;
  }
  if (scene.state.chain.size() != cells.size())
    log::line("Autoplay: the {} made {} of {} pieces", autoplayInputName(input), scene.state.chain.size(),
              cells.size());
  switch (input) {
    case AutoplayInput::Drag:
      rt.touchUp(points.back().x, points.back().y);
      break;
    case AutoplayInput::Tap:
      rt.tap(points.back().x, points.back().y);
      break;
    case AutoplayInput::Keys:
      rt.sendRequest(AppRequest::Confirm);
      rt.advanceFrames(1);
      break;
  }
  return scene.state.sceneState != SceneState::Playing || scene.state.levelEnd != LevelEnd::None;
}

// Touches the cell and lifts over it, or puts the keyboard's cursor there and presses space: what
// aims and applies a board booster.
void aimAt(HeadlessRuntime& rt, GameScene& scene, CellPosition cell, AutoplayInput input) {
  if (input == AutoplayInput::Keys) {
    cursorTo(rt, scene, cell);
    rt.sendRequest(AppRequest::Select);
    rt.advanceFrames(1);
    return;
  }
  const Point at = scene.layers.pieces->localToContent(scene.cellCentre(cell.row, cell.column));
  rt.touchDown(at.x, at.y);
  rt.touchUp(at.x, at.y);
}

// The board boosters the bar holds for use now.
std::vector<BoardBooster> heldBoosters(GameScene& scene) {
  std::vector<BoardBooster> held;
  if (!scene.boosterBar) return held;
  for (const auto& tab : scene.boosterBar->boosters()) {
    const auto booster = boardBoosterNamed(tab->name);
    if (booster && tab->isEnabled && tab->count && *tab->count > 0) held.push_back(*booster);
  }
  return held;
}

void tapObject(HeadlessRuntime& rt, const DisplayObject& object) {
  const Point p = HeadlessRuntime::positionOf(object);
  rt.touchDown(p.x, p.y);
  rt.touchUp(p.x, p.y);
}

// Does what the tutorial's step on show asks, as a new player would: presses "Okay!", draws the
// step's chain through its cells in their order, picks the step's booster from the bar, or touches
// the target the step names. False when the step waits for nothing the finger can give yet.
bool followTutorial(HeadlessRuntime& rt, GameScene& scene, AutoplayInput input) {
  const Tutorial& tutorial = *scene.tutorial;
  const TutorialStep* step = tutorial.currentStep();
  if (!step || !tutorial.popup()) return false;
  const SceneState now = scene.state.sceneState;
  if (now == SceneState::Booster && !step->monsters.empty()) {
    const CellRef target = step->monsters.front();
    if (input == AutoplayInput::Keys) {
      aimAt(rt, scene, {target.row, target.column}, input);
      return true;
    }
    const Point p = onScreen(scene, {target.row, target.column});
    rt.touchDown(p.x, p.y);
    rt.touchUp(p.x, p.y);
    return true;
  }
  if (now != SceneState::Playing || !scene.state.chain.empty()) return false;
  if (const Button* okay = tutorial.okayButton()) {
    if (input == AutoplayInput::Keys) {
      rt.sendRequest(AppRequest::Confirm);
      rt.advanceFrames(1);
    } else {
      tapObject(rt, *okay);
    }
    return true;
  }
  if (step->booster) {
    // The bar's tab of that booster, when the level has a bar.
    BoosterTab* tab = scene.boosterBar ? scene.boosterBar->getBoosterByName(*step->booster) : nullptr;
    if (!tab) return false;
    const Point icon = tab->touchPoint();
    rt.tap(icon.x, icon.y);
    return true;
  }
  std::vector<CellPosition> cells;
  const std::size_t length = step->monsterCount && *step->monsterCount > 0 ? std::size_t(*step->monsterCount)
                                                                           : step->monsters.size();
  for (const CellRef& cell : step->monsters)
    if (cells.size() < length) cells.push_back({cell.row, cell.column});
  if (cells.empty()) return false;
  drawChain(rt, scene, cells, input);
  return true;
}

// Picks the booster from its tab and touches and lifts over the target, as a finger would. True
// when the booster was applied.
bool applyBooster(HeadlessRuntime& rt, GameScene& scene, const BoosterChoice& choice, AutoplayInput input) {
  BoosterTab* tab = scene.boosterBar->getBoosterByName(boardBoosterName(choice.booster));
  const Point icon = tab->touchPoint();
  rt.tap(icon.x, icon.y);
  if (scene.state.sceneState != SceneState::Booster) return false;
  aimAt(rt, scene, choice.target, input);
  if (scene.state.sceneState != SceneState::Booster) return true;
  // Not taken there: the booster goes back.
  rt.tap(scene.display.centerX(), scene.display.centerY() + 430);
  return false;
}

// Returns the file written, or empty (with a log line) when it could not be.
std::string writeReplay(const std::filesystem::path& folder, const Replay& replay, std::uint64_t seed) {
  const std::string name = fmt::format("level-{}-seed-{}.json", replay.level, seed);
  // A Files of the folder alone: its atomic write, and a failure that is not a player's save problem.
  const Files files({.resourceDir = folder, .documentsDir = folder});
  if (!files.save(name, replayJson(replay))) return {};
  return (folder / name).string();
}

AutoplayRun playOnce(const LevelCatalogue& loaded, int number, std::uint64_t seed, const Files& files,
                     const AutoplayOptions& options) {
  const long long frameLimit = options.frameLimit;
  const auto started = std::chrono::steady_clock::now();
  const bool useBoosters = options.boosters;
  const bool taps = options.input == AutoplayInput::Tap;
  // Listening ahead of the scene, so it hears the keys the scene takes; it goes before the world.
  std::optional<AttemptRecorder> recorder;
  const auto record = [&](HeadlessRuntime& runtime) {
    if (options.recordDir)
      recorder.emplace(runtime, AttemptRecorder::Options{.version = options.version,
                                                         .catalogue = loaded.checksum,
                                                         .setup = {.kind = ReplaySetup::Kind::Autoplay,
                                                                   .boosters = useBoosters,
                                                                   .tapToChain = taps}});
  };
  AutoplayWorld world(loaded, number, seed, files,
                      {.holdBoosters = useBoosters, .tapToChain = taps, .beforeScene = record});
  struct RecorderFirst {
    std::optional<AttemptRecorder>& recorder;
    ~RecorderFirst() { recorder.reset(); }
  } recorderFirst{recorder};
  HeadlessRuntime& rt = world.runtime();
  const LevelDefinition& level = world.level();

  AutoplayRun run{.level = number, .seed = seed, .result = "stuck", .input = options.input};
  if (useBoosters) run.boostersUsed = 0;
  bool boostersRefused = false;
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
      if (!followTutorial(rt, *scene, options.input)) rt.advanceFrames(1);
      run.tutorialSteps = scene->state.tutorialStep;
      world.followFrameClock();
      continue;
    }

    const bool mayMove = state.sceneState == SceneState::Playing && state.chain.empty();
    if (mayMove && useBoosters && !boostersRefused) {
      const auto held = heldBoosters(*scene);
      if (!held.empty()) {
        const auto pick = strategy.chooseBooster(scene->board, state.objective, held);
        if (pick && AutoplayStrategy::worthUsing(*pick, state.movesLeft)) {
          if (applyBooster(rt, *scene, *pick, options.input)) {
            ++*run.boostersUsed;
          } else {
            // A booster the game would not take is not tried again, so the run cannot loop on it.
            log::line("Autoplay: the {} was not taken at {},{}", boardBoosterName(pick->booster),
                      pick->target.row, pick->target.column);
            boostersRefused = true;
          }
          world.followFrameClock();
          continue;
        }
      }
    }
    ChainChoice choice;
    if (mayMove) choice = strategy.choose(scene->board, state.objective);
    if (choice.cells.empty()) {
      rt.advanceFrames(1);
    } else if (drawChain(rt, *scene, choice.cells, options.input)) {
      ++run.moves;
    }
    world.followFrameClock();
  }
  if (auto* scene = dynamic_cast<GameScene*>(rt.scenes().current())) {
    run.score = scene->state.levelScore;
    run.finalePoints = scene->state.finalePoints;
  }
  run.stars = starsForScore(level.Stars, run.score);
  run.frames = rt.frameCount();
  if (recorder) {
    recorder->finishNow();  // a stuck run is taken as it stands
    if (recorder->last()) run.replayFile = writeReplay(*options.recordDir, *recorder->last(), seed);
  }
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
  if (run.boostersUsed) line["boosters"] = *run.boostersUsed;
  if (!run.replayFile.empty()) line["replay"] = run.replayFile;
  if (run.input != AutoplayInput::Drag) line["input"] = autoplayInputName(run.input);
  return line.dump();
}

std::optional<AutoplayInput> autoplayInputNamed(std::string_view name) {
  for (AutoplayInput input : {AutoplayInput::Drag, AutoplayInput::Tap, AutoplayInput::Keys})
    if (autoplayInputName(input) == name) return input;
  return std::nullopt;
}

std::string_view autoplayInputName(AutoplayInput input) {
  switch (input) {
    case AutoplayInput::Tap:
      return "tap";
    case AutoplayInput::Keys:
      return "keys";
    case AutoplayInput::Drag:
      break;
  }
  return "drag";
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
  if (options.recordDir) {
    std::error_code error;
    std::filesystem::create_directories(*options.recordDir, error);
    if (!std::filesystem::is_directory(*options.recordDir)) {
      writeError(out, fmt::format("{} is not a folder the replays can go into", options.recordDir->string()));
      return 2;
    }
  }
  const std::filesystem::path dataDir = options.dataDir ? *options.dataDir : temporary->path();
  Files files(
      {.resourceDir = levelsDir.parent_path(), .documentsDir = dataDir, .temporaryDir = dataDir / "tmp"});
  ScoreTable::loadOrCreate(files);

  const std::uint64_t firstSeed = options.seed.value_or(1);
  int won = 0, lost = 0, unsaved = 0, boostersUsed = 0;
  long long frames = 0;
  double wallMs = 0, scores = 0;
  nlohmann::json stuckSeeds = nlohmann::json::array();
  for (int r = 0; r < options.runs; ++r) {
    AutoplayRun run;
    {
      // The game's own lines would mix with ours on the console.
      std::optional<log::Capture> quiet;
      if (!options.showLog) quiet.emplace(true);
      run = playOnce(*loaded.catalogue, options.level, firstSeed + std::uint64_t(r), files, options);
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
    boostersUsed += run.boostersUsed.value_or(0);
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
  if (options.boosters) summary["boostersUsed"] = boostersUsed;
  out << summary.dump() << '\n' << std::flush;
  if (unsaved > 0) return 3;
  return stuckSeeds.empty() ? 0 : 1;
}

}  // namespace hv
