/*
 * Plays a recorded attempt again and tells whether it ends as it was recorded. runReplay() first
 * checks the file, the game's version, the levels and the device, then builds one of two worlds
 * behind a common interface, with its saves in a temporary folder. A ReplayRun is attached to that
 * world before the level opens and steps it frame by frame, either in a window with speed keys or
 * headless with an optional screenshot. The outcome is one line of JSON and an exit code: 0 for a
 * match, 1 for a difference, 2 for a refusal or a problem.
 */
#include "app/replay_runner.h"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/app_context.h"
#include "app/version.h"
#include "autoplay/autoplay_world.h"
#include "levels/level_catalogue_loader.h"
#include "platform/display/shapes.h"
#include "platform/display/text.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/resource_folder.h"
#include "platform/sdl/frame_limiter.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/ttf_font_metrics.h"
#include "player/player_module.h"
#include "player/score_table.h"
#include "player/settings.h"
#include "replay/replay_run.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder for the replay's saves, removed after:
// a replay never plays in a player's saves.
class ThrowawayFolder {
 public:
  ThrowawayFolder() {
    std::string pattern = (fs::temp_directory_path() / "harvora-replay-XXXXXX").string();
    // mkdtemp() writes the real name over the X's in place, hence the mutable string. If it fails,
    // path_ stays empty, which runReplay() takes as its sign to refuse.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ThrowawayFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // The overload with an error code, so that a file that cannot be removed does not throw out of
    // a destructor.
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the folder while the other still uses it.
  ThrowawayFolder(const ThrowawayFolder&) = delete;
  ThrowawayFolder& operator=(const ThrowawayFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Callers look at `replay` first; `error` says why when it is empty.
struct Loaded {
  std::optional<Replay> replay;
  std::string error;
};

Loaded loadReplay(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return {std::nullopt, fmt::format("it cannot be read ({})", ec.message())};
  // Judged by the size on disk, before a byte is read, so an oversized file never lands in memory.
  if (size > kMaxReplayBytes)
    return {std::nullopt, fmt::format("it is {} bytes; a replay holds at most {}", size, kMaxReplayBytes)};
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Reading through rdbuf() leaves the state of `in` alone, so this catches a file that did not
  // open. An empty file goes on to readReplay() as an empty text.
  if (!in && !in.eof()) return {std::nullopt, "it cannot be read"};
  ReplayRead read = readReplay(text.str());
  return {std::move(read.replay), read.message};
}

// The world an attempt is replayed in, as the recording's was.
class World {
 public:
  virtual ~World() = default;
  virtual Runtime& runtime() = 0;
  virtual AttemptRecorder& recorder() = 0;
  virtual const std::string& checksum() const = 0;
  virtual Size contentSize() const = 0;
  // Null, like metrics(), in an autoplayer's world that is not drawn. Code that makes a renderer
  // dereferences it, so it may do so only for a world built to be drawn.
  virtual Resources* resources() = 0;
  virtual FontMetrics* metrics() = 0;
  // Opens the level; the run is driving by then.
  virtual void start() {}
  // Called from the loops that step the run; the game's own world leaves it empty.
  virtual void afterFrame() {}
};

// The game's own world, as `harvora` plays: the application context in a throwaway folder.
class GameWorld final : public World {
 public:
  GameWorld(const Replay& replay, const ReplayOptions& options, const fs::path& folder) {
    // The switches as they stood when the attempt began: the hint only lights pieces up today,
    // but what the game shows during an attempt is the player's.
    nlohmann::json settings{
        {"hints", replay.setup.hints}, {"tapToChain", replay.setup.tapToChain}, {"notifications", false}};
    // The stream is a temporary: it is closed, and the file complete, at the end of this
    // statement, before the application context below is made on the folder.
    std::ofstream(folder / SettingsModule::fileName) << settings.dump();
    // What the player could spend: a bought extra move or a booster plays as it did.
    if (const auto& purse = replay.setup.purse) {
      // One object for each booster, in the purse's order: counts of 2, 0 and 1 become
      // [{"count":2},{"count":0},{"count":1}]. A replay without a purse writes no player file at
      // all.
      nlohmann::json boosters = nlohmann::json::array();
      for (int count : purse->boosters) boosters.push_back({{"count", count}});
      nlohmann::json player{{"currency", purse->gems}, {"tokens", purse->tokens}, {"boosters", boosters}};
      std::ofstream(folder / PlayerModule::fileName) << player.dump();
    }
    // Comes after the files, since it is given their folder as its data folder. The level, seed
    // and device are the recording's; sound needs both the option and a window.
    app_ = std::make_unique<AppContext>(AppOptions{.headless = options.headless,
                                                   .dataDir = folder,
                                                   .device = replay.setup.device,
                                                   .level = replay.level,
                                                   .resourceDir = options.resourceDir,
                                                   .sound = options.sound && !options.headless,
                                                   .levelSeed = replay.seed});
  }
  Runtime& runtime() override { return app_->runtime(); }
  AttemptRecorder& recorder() override { return app_->attempts(); }
  const std::string& checksum() const override { return app_->catalogue().checksum; }
  Size contentSize() const override { return app_->contentSize(); }
  Resources* resources() override { return &app_->resources(); }
  FontMetrics* metrics() override { return &app_->fontMetrics(); }
  void start() override {
    app_->start();
    runtime().sendSystemEvent(SystemEvent::Start);
  }

 private:
  std::unique_ptr<AppContext> app_;
};

// The autoplayer's headless world, with the game's pictures when it is watched in a window.
class AutoplayReplayWorld final : public World {
 public:
  AutoplayReplayWorld(const Replay& replay, const LevelCatalogue& catalogue, const fs::path& resources,
                      const fs::path& folder, bool window)
      : files_({.resourceDir = resources, .documentsDir = folder, .temporaryDir = folder / "tmp"}),
        checksum_(catalogue.checksum) {
    ScoreTable::loadOrCreate(files_);
    if (window) {
      // Made ahead of the world, which gets plain pointers to both. Without a window they stay
      // null.
      resources_ = std::make_unique<Resources>(resources, std::string(gameSprites));
      metrics_ = std::make_unique<TtfFontMetrics>(*resources_);
    }
    // The recorder listens ahead of the scene, as the recorded run's did.
    const auto record = [&](HeadlessRuntime& runtime) {
      // The lambda holds references to the constructor's arguments, so it may be called only while
      // the constructor runs. recorder() relies on it having been called by then. The version can
      // be the replay's own because runReplay() has already compared it with the game's.
      recorder_ = std::make_unique<AttemptRecorder>(
          runtime, AttemptRecorder::Options{.version = replay.version,
                                            .catalogue = catalogue.checksum,
                                            .setup = {.kind = ReplaySetup::Kind::Autoplay,
                                                      .boosters = replay.setup.boosters,
                                                      .tapToChain = replay.setup.tapToChain}});
    };
    world_ = std::make_unique<AutoplayWorld>(catalogue, replay.level, std::uint64_t(replay.seed), files_,
                                             AutoplayWorld::Options{.holdBoosters = replay.setup.boosters,
                                                                    .tapToChain = replay.setup.tapToChain,
                                                                    .beforeScene = record,
                                                                    .resources = resources_.get(),
                                                                    .metrics = metrics_.get()});
  }
  ~AutoplayReplayWorld() override {
    // The recorder was built on the world's runtime, so it goes first.
    recorder_.reset();
    world_.reset();
  }
  Runtime& runtime() override { return world_->runtime(); }
  AttemptRecorder& recorder() override { return *recorder_; }
  const std::string& checksum() const override { return checksum_; }
  // A fixed size: the setup given to the recorder above names no device to take one from.
  Size contentSize() const override { return {640, 1136}; }
  Resources* resources() override { return resources_.get(); }
  FontMetrics* metrics() override { return metrics_.get(); }
  void afterFrame() override { world_->followFrameClock(); }

 private:
  // The order of the members matters, as they are destroyed from the last to the first: the world
  // uses the files, the pictures and the metrics, and the metrics use the pictures, so each stands
  // after what it needs.
  Files files_;
  std::string checksum_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<FontMetrics> metrics_;
  std::unique_ptr<AutoplayWorld> world_;
  std::unique_ptr<AttemptRecorder> recorder_;
};

int refuse(const ReplayOptions& options, std::ostream& out, const std::string& message) {
  const std::string file = options.file.string();
  // Written and flushed before the message box, which blocks until it is dismissed; a program
  // reading the output need not wait for that. The ordered JSON keeps "replay" ahead of "error".
  out << nlohmann::ordered_json{{"replay", file}, {"error", message}}.dump() << '\n' << std::flush;
  if (!options.headless) {
    const std::string text = fmt::format("The replay {} cannot be played: {}", file, message);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Harvora", text.c_str(), nullptr);
  }
  return 2;
}

int finish(const ReplayRun& run, const ReplayOptions& options, std::ostream& out) {
  out << run.resultLine(options.file.string()).dump() << '\n' << std::flush;
  // A problem outranks the comparison: a run that has one returns 2 whether or not the ends match.
  if (!run.problem().empty()) return 2;
  return run.matches() ? 0 : 1;
}

// The bar along the bottom of the window: how far the attempt has come, the speed, the end.
class ProgressOverlay {
 public:
  // The full bar is 40 narrower than the content and starts at 20. For a width of 640 it spans 20
  // to 620, inside a dark backing from 16 to 624.
  ProgressOverlay(Runtime& runtime, Size content) : runtime_(runtime), width_(content.width - 40) {
    group_ = make<Group>(&runtime.stage());
    group_->name = "replayProgress";
    Display& display = runtime.display();
    const float y = content.height - 24;
    auto back = display.rect(group_.get(), content.width / 2, y, content.width - 32, 18);
    back->fill = {0, 0, 0, 0.55f};
    bar_ = display.rect(group_.get(), 20, y, 1, 10);
    // Anchored at its left end, so a new width in show() moves only the right end.
    bar_->anchorX = 0;
    bar_->fill = {1, 0.85f, 0.2f, 1};
    label_ = display.text(group_.get(), {.text = "", .font = "debussy", .fontSize = 22});
    label_->x = content.width / 2;
    label_->y = y - 28;
  }
  ~ProgressOverlay() {
    // The stage keeps its children alive by itself, so dropping the pointers here would leave the
    // bar on it.
    if (group_) group_->removeSelf();
  }
  void show(double progress, const std::string& text) {
    // Scenes and popups come and go under it; it stays on top, and takes no touch.
    group_->toFront();
    // At least 1 wide, so the bar can be seen at the start. With a full width of 600, a progress
    // of 0.5 gives 300.
    bar_->setSize(std::max(1.0f, float(progress) * width_), 10);
    if (label_->text() != text) label_->setText(text);
  }

 private:
  Runtime& runtime_;
  float width_;
  std::shared_ptr<Group> group_;
  std::shared_ptr<Rect> bar_;
  std::shared_ptr<Text> label_;
};

std::string endText(const ReplayRun& run) {
  if (!run.problem().empty()) return run.problem();
  // A run with no replayed attempt is compared as an empty end. Only the first difference is
  // shown; the bar's label has one line.
  const ReplayEnd& end = run.replayed() ? run.replayed()->end : ReplayEnd{};
  const auto differences = endDifferences(run.recorded().end, end);
  const std::string how = differences.empty() ? "as recorded" : "differs: " + differences.front();
  return fmt::format("{}, score {} - {}", end.result, end.score, how);
}

int playInWindow(World& world, ReplayRun& run, const ReplayOptions& options, std::ostream& out) {
  Runtime& runtime = world.runtime();
  auto window = SdlWindow::open({.content = world.contentSize(), .title = "Harvora replay"});
  if (!window) return refuse(options, out, "no window could be opened");
  // Dereferences the world's pictures, which are there because runReplay() builds the world as
  // drawn whenever it is not headless.
  SdlRenderer renderer(window->renderer(), world.contentSize(), *world.resources(), levelSheets());
  runtime.setRenderer(&renderer);
  runtime.setDrawing(false);  // one picture per pass of the loop, however many frames it ran
  world.start();
  ProgressOverlay overlay(runtime, world.contentSize());

  // Normal and Fast are also the number of frames run per pass of the loop. Fastest is only a
  // marker: as a count its 0 would run nothing, so it has a branch of its own.
  enum class Speed { Normal = 1, Fast = 4, Fastest = 0 };
  Speed speed = Speed::Normal;
  bool paused = false, open = true, reported = false;
  int status = 0;
  FrameLimiter limiter;
  while (open) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) open = false;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
      if (e.type != SDL_KEYDOWN) continue;
      switch (e.key.keysym.sym) {
        case SDLK_SPACE:
          paused = !paused;
          break;
        case SDLK_1:
          speed = Speed::Normal;
          break;
        case SDLK_4:
          speed = Speed::Fast;
          break;
        case SDLK_0:
          speed = Speed::Fastest;
          break;
        case SDLK_F11:
          window->toggleFullscreen();
          break;
        case SDLK_ESCAPE:
          open = false;
          break;
        default:
          break;
      }
    }
    if (!paused && !run.done()) {
      if (speed == Speed::Fastest) {
        // As many frames as fit in a frame's time, then one picture.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(15);
        while (run.step() && std::chrono::steady_clock::now() < until) world.afterFrame();
      } else {
        // At 4x, four frames run for one picture, and the limiter still paces the passes. step()
        // returning false ends the pass early.
        for (int i = 0; i < int(speed) && run.step(); ++i) world.afterFrame();
      }
    }
    if (run.done() && !reported) {
      reported = true;
      // Reported once, at the moment the run ends. The window stays open with the end text until
      // it is closed, and the status is kept for then.
      status = finish(run, options, out);
      // Without a display (SDL's offscreen or dummy video) nobody can close the window.
      const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
      if (driver == "offscreen" || driver == "dummy") open = false;
    }
    const std::string speedText = speed == Speed::Normal ? "1x" : speed == Speed::Fast ? "4x" : "fastest";
    // Also updated while paused, so the label can say so: "Level 7 - frame 120 of 900 - 4x -
    // paused".
    overlay.show(run.progress(),
                 run.done()
                     ? endText(run)
                     : fmt::format("Level {} - frame {} of {} - {}{}", run.recorded().level, run.frame(),
                                   run.recorded().end.frames, speedText, paused ? " - paused" : ""));
    renderer.draw(runtime.stage());
    renderer.present();
    // Only a running replay at the fastest speed goes unpaced, its 15 ms of stepping filling the
    // pass. Paused or done, the loop would otherwise spin without rest.
    if (speed != Speed::Fastest || paused || run.done()) limiter.wait();
  }
  // A window closed before the end still gets its result line, for as far as the run came.
  if (!reported) status = finish(run, options, out);
  // The renderer is local to this function and the runtime outlives it, so the runtime must let go
  // of it first.
  runtime.setRenderer(nullptr);
  return status;
}

}  // namespace

// Gives the reason not to replay, or an empty string when there is none. Both texts must be equal
// to the letter. The version is compared first, so changed level data is named only when the
// versions agree.
std::string replayRefusal(const std::string& recordedVersion, const std::string& recordedChecksum,
                          const std::string& version, const std::string& checksum) {
  if (recordedVersion != version)
    return fmt::format("it was recorded with version {} of the game, and this is version {}", recordedVersion,
                       version);
  if (recordedChecksum != checksum)
    return fmt::format("the level data changed since it was recorded (levels {}, recorded on {})", checksum,
                       recordedChecksum);
  return {};
}

int runReplay(const ReplayOptions& given, std::ostream& out) {
  // A copy, because an empty resource folder is filled in below.
  ReplayOptions options = given;
  Loaded loaded = loadReplay(options.file);
  if (!loaded.replay) return refuse(options, out, loaded.error);
  const Replay& replay = *loaded.replay;
  if (options.resourceDir.empty()) {
    auto found = defaultResourceDir();
    if (!found) return refuse(options, out, noResourcesText());
    options.resourceDir = *found;
  }
  // The levels are read for the checksum before any world is made: a refusal opens nothing.
  auto levels = loadLevelCatalogue(options.resourceDir / "levels");
  if (!levels.catalogue)
    return refuse(options, out,
                  fmt::format("the level catalogue in {} has {} error(s)",
                              (options.resourceDir / "levels").string(), levels.errors.size()));
  if (auto why =
          replayRefusal(replay.version, replay.catalogue, appVersionText(), levels.catalogue->checksum);
      !why.empty())
    return refuse(options, out, why);
  if (!levels.catalogue->level(replay.level))
    return refuse(
        options, out,
        fmt::format("it is of level {}, and the catalogue has {}", replay.level, levels.catalogue->count()));
  // Only the game's own world is built for a device, so an autoplayer's replay is not asked for
  // one.
  if (replay.setup.kind == ReplaySetup::Kind::Game && !deviceProfile(replay.setup.device))
    return refuse(options, out,
                  fmt::format("it was played as the device \"{}\", which this game does not know",
                              replay.setup.device));

  // Declared before the world and so destroyed after it: the saves are removed once nothing plays
  // in them any more. This holds for each return below.
  ThrowawayFolder folder;
  if (folder.path().empty()) return refuse(options, out, "no temporary folder could be made for its saves");
  // Headless, the game's own lines would mix with the result line.
  std::optional<log::Capture> quiet;
  if (options.headless) quiet.emplace(true);

  // The autoplayer's world has the game's pictures only where it is drawn.
  const bool drawn = !options.headless || !options.screenshot.empty();
  std::unique_ptr<World> world;
  try {
    if (replay.setup.kind == ReplaySetup::Kind::Game)
      world = std::make_unique<GameWorld>(replay, options, folder.path());
    else
      world = std::make_unique<AutoplayReplayWorld>(replay, *levels.catalogue, options.resourceDir,
                                                    folder.path(), drawn);
  } catch (const std::exception& e) {
    quiet.reset();
    return refuse(options, out, e.what());
  }
  // Stands between making the world and start(), so that the run is attached when the level opens.
  // Declared after the world, it is also destroyed before it.
  ReplayRun run(world->runtime(), world->recorder(), replay);
  if (!options.headless) return playInWindow(*world, run, options, out);
  // The renderer draws through the window's own renderer, so the window is declared first and
  // destroyed last.
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<SdlRenderer> renderer;
  if (drawn) {
    window = SdlWindow::open({.content = world->contentSize(), .offscreen = true});
    if (!window) {
      quiet.reset();
      return refuse(options, out, "no offscreen window could be opened for the screenshot");
    }
    renderer = std::make_unique<SdlRenderer>(window->renderer(), world->contentSize(), *world->resources(),
                                             levelSheets());
    world->runtime().setRenderer(renderer.get());
    // No frame of the replay is drawn; the only picture is made after the last one, from the stage
    // as it then stands.
    world->runtime().setDrawing(false);
  }
  world->start();
  while (run.step()) world->afterFrame();
  // A failed screenshot is remembered rather than refused on the spot, so that the renderer is
  // detached and the log capture ended first. It then takes the place of the result: the error
  // line is written and 2 returned, even if the replay matched.
  std::string unwritten;
  if (renderer) {
    renderer->draw(world->runtime().stage());
    auto pixels = renderer->readPixels();
    if (!pixels || !writePng(*pixels, options.screenshot))
      unwritten = fmt::format("the screenshot {} could not be written", options.screenshot.string());
    world->runtime().setRenderer(nullptr);
  }
  quiet.reset();
  if (!unwritten.empty()) return refuse(options, out, unwritten);
  return finish(run, options, out);
}

}  // namespace hv
