/*
 * Builds the services of one run in dependency order, wires them together with callbacks, and
 * opens the first scene. The constructor goes from device, files and resources to audio and the
 * runtime, then settings, music, levels and player, and last the popup and game contexts, which
 * hold references and pointers to the earlier ones. Frame listeners and a timer drive audio,
 * player time and sound effects. start() must follow construction, as it registers the scenes
 * before going to one, and the destructor takes the parts down in an explicit order.
 */
#include "shell/app_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "game/register_game_scene.h"
#include "levels/level_catalogue_loader.h"
#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform/sdl/base_path.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/ttf_font_metrics.h"
#include "player/score_table.h"
#include "shell/demo_scene.h"
#include "ui/sprite_sheets.h"

#include "install_layout.h"

namespace hv {
namespace {
// Throws for an unknown name, listing the known profiles separated by commas, so a mistyped option
// shows what can be given instead.
DeviceInfo deviceFor(const std::string& name) {
  auto profile = deviceProfile(name);
  if (!profile) {
    std::string known;
    for (const auto& n : deviceProfileNames()) known += (known.empty() ? "" : ", ") + n;
    throw std::invalid_argument(fmt::format("unknown device \"{}\" (known: {})", name, known));
  }
  return *profile;
}
}  // namespace

// The order is the priority, since firstResourceDir() takes the first match. With an empty
// binaryDir the two candidates relative to it are left out and just the configured folder remains.
std::vector<std::filesystem::path> AppContext::resourceDirCandidates(const std::filesystem::path& binaryDir) {
  std::vector<std::filesystem::path> dirs;
  if (!binaryDir.empty()) {
    dirs.push_back(binaryDir / "res");
    // Resolves any ".." in the text of the path alone, without asking the file system.
    dirs.push_back((binaryDir / install::dataDirFromBinary).lexically_normal());
  }
  dirs.emplace_back(install::dataDir);
  return dirs;
}

std::optional<std::filesystem::path> AppContext::firstResourceDir(
    const std::vector<std::filesystem::path>& candidates) {
  for (const auto& dir : candidates) {
    if (Resources::isResourceDir(dir)) return dir;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> AppContext::defaultResourceDir() {
  return firstResourceDir(resourceDirCandidates(executableDir()));
}

std::string AppContext::noResourcesText() {
  std::string looked;
  // Walks the same candidates as defaultResourceDir(), so the message names the folders that were
  // really tried.
  for (const auto& dir : resourceDirCandidates(executableDir())) {
    looked += (looked.empty() ? "" : ", ") + dir.string();
  }
  return fmt::format("no game resources found (looked in {}); give their folder with --res", looked);
}

namespace {
// A folder given in the options is taken as it is, without the index check and without falling
// back to the candidates. The search runs only when none was given, and throws when it finds
// nothing.
std::filesystem::path resourceDirOf(const AppOptions& options) {
  if (!options.resourceDir.empty()) return options.resourceDir;
  auto found = AppContext::defaultResourceDir();
  if (!found) throw std::runtime_error(AppContext::noResourcesText());
  return *found;
}
}  // namespace

// Members are initialised in the order the class declares them, and each step here needs the one
// before: the device comes from options_, the area from device_, the resources from files_. After
// the move, options_ must be used, not the parameter.
AppContext::AppContext(AppOptions options)
    : options_(std::move(options)),
      device_(deviceFor(options_.device)),
      area_(contentAreaFor(device_)),
      files_(std::make_unique<Files>(
          Files::Options{.resourceDir = resourceDirOf(options_), .documentsDir = options_.dataDir})),
      resources_(files_->resourceDir(), std::string(gameSprites)) {
  // The id is kept in the documents folder, so it can be filled in only once files_ exists.
  device_.deviceId = loadDeviceId(files_->documentsDir());
  metrics_ = std::make_unique<TtfFontMetrics>(resources_);
  auto resolver = [this](std::string_view logical) { return resources_.path(logical); };
  if (options_.sound) {
    audio_ = SdlAudio::open(resolver);
  } else {
    audio_ = std::make_unique<SilentAudio>(resolver);
  }
  runtime_ = std::make_unique<Runtime>(contentSize(), resources_, *metrics_);
  particles_ = std::make_unique<ParticleSystem>(*runtime_);
  audioFrameListener_ = runtime_->addFrameListener([this] {
    // Whole milliseconds of the frame clock, the fractions carried over.
    const int ms = int(runtime_->now() - audioTime_);
    // Adds the whole milliseconds instead of copying now(), so no fraction is lost. With frames of
    // 16.7 ms the first hands over 16, and the second 17, from 33.4 - 16 = 17.4.
    audioTime_ += ms;
    audio_->advance(ms);
  });
  // The switches are read before anything asks for one; the map music starts, muted if switched off.
  settings_ = std::make_unique<SettingsModule>(*files_);
  settings_->init();
  backgroundMusic_ = std::make_unique<MusicManager>(*audio_, runtime_->timers());
  backgroundMusic_->checkForOverride();
  backgroundMusic_->mute(!settings_->music);
  backgroundMusic_->setMusicTrack("audio/level_select_music.mp3");
  log::line("Device: {} ({}), content {}x{}, resources {}", options_.device, device_.model, area_.width,
            area_.height, files_->resourceDir().string());

  // A catalogue with errors does not start the game half-loaded: every error is named, then we stop.
  auto levels = loadLevelCatalogue(files_->resourceDir() / "levels");
  if (!levels.catalogue) {
    for (const auto& e : levels.errors) log::line("{}", e.text());
    // A throw from the constructor skips the destructor; the members built so far are then
    // destroyed in reverse order of declaration, music and particles before the runtime.
    throw std::runtime_error(
        fmt::format("the level catalogue has {} error(s); see above", levels.errors.size()));
  }
  // Must be set before the popup and game contexts below, which bind references to the catalogue
  // held here.
  catalogue_ = std::move(levels.catalogue);

  // The player record; a previous run that ended with a life at stake spends it now.
  player_ = std::make_unique<PlayerModule>(*files_, deviceClock_);
  player_->init();
  if (player_->usedLifeAt()) {
    player_->useLife();
    player_->renewLivesNotification();
  }
  playerFrameListener_ = runtime_->addFrameListener([this] { player_->updateTime(); });

  // The wall clock gives each run its own seed; nothing here keeps it.
  const auto clockSeed = std::chrono::system_clock::now().time_since_epoch().count();
  random_ = std::make_unique<Random>(std::uint64_t(clockSeed));
  // The switch is passed as a function, so its current value can be asked for at any time, not
  // just the one at start-up.
  soundEffects_ = std::make_unique<SoundEffects>(*audio_, [this] { return settings_->sounds; });
  // The list of effects played this frame is emptied once a frame.
  soundFrameTimer_ = runtime_->timers().every(1, [this](int) { soundEffects_->newFrame(); });
  // Built before game_, which takes a pointer to it.
  popups_ = std::make_unique<LevelPopupsImpl>(PopupContext{
      .ui = {*runtime_,
             [this](std::string_view id, float volume) { soundEffects_->PlaySoundEffect(id, volume); }},
      .catalogue = *catalogue_,
      .files = files_.get(),
      .player = player_.get(),
      // Until the map exists, the level its play popup would offer opens at once; a way out
      // without one opens the player's level.
      .gotoLevelSelect = [this](const LevelSelectParams& where) {
        // With showPlay and level 7 the target is 7; with either missing, it is the score table's
        // level. The clamp then keeps it within the catalogue: of 50 levels, 51 becomes 50 and 0
        // becomes 1.
        int level = where.showPlay && where.Level ? *where.Level : ScoreTable::loadOrCreate(*files_).level();
        level = std::clamp(level, 1, catalogue_->count());
        if (!runtime_->scenes().gotoScene("GameScene", SceneParams().set("Level", level))) {
          log::line("Could not open level {}", level);
        }
      }});
  game_ = std::make_unique<GameContext>(GameContext{
      .runtime = *runtime_,
      .catalogue = *catalogue_,
      .random = *random_,
      .playSound = [this](std::string_view id, float volume) { soundEffects_->PlaySoundEffect(id, volume); },
      .hintsOn = [this] { return settings_->hints; },
      .nowSeconds =
          [] {
            // Seconds since the Unix epoch by the system clock, so the value follows changes to
            // the device's time.
            return std::int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
          },
      .isUsingLife = {},
      .makeEmitter = [this](Group* parent, const ParticleDescription& description)
          -> std::shared_ptr<DisplayObject> { return particles_->emitter(parent, description); },
      .player = player_.get(),
      .files = files_.get(),
      .popups = popups_.get(),
      // The game scene's music crossfades in; its "none" at a won level stops the music at once.
      .setMusicTrack =
          [this](std::string_view track) {
            backgroundMusic_->setMusicTrack(track, track == MusicManager::silence
                                                       ? MusicManager::Effect::none
                                                       : MusicManager::Effect::crossfade);
          }});
}

// The listeners and the timer call into members of this object, so they are detached while the
// runtime still stands. The scenes are cleared before the particle system because they may hold
// emitters it made, and the music goes before the runtime whose timers it uses. Resetting the
// runtime here, not leaving it to member order, destroys it while the player, catalogue and sound
// effects declared after it still exist.
AppContext::~AppContext() {
  runtime_->removeFrameListener(audioFrameListener_);
  soundFrameTimer_.cancel();
  popups_.reset();
  runtime_->removeFrameListener(playerFrameListener_);
  runtime_->scenes().clear();
  particles_.reset();
  backgroundMusic_.reset();
  runtime_.reset();
}

void AppContext::start() {
  runtime_->scenes().registerScene(
      "DemoScene", [this](const SceneParams& params) { return std::make_shared<DemoScene>(*this, params); });
  registerGameScene(runtime_->scenes(), *game_);
  if (options_.level) {
    // A level asked for in the options is refused when it does not exist, not clamped like the
    // saved one below. It also wins over the demo option.
    if (!catalogue_->level(*options_.level)) {
      throw std::invalid_argument(
          fmt::format("there is no level {} (the catalogue has {})", *options_.level, catalogue_->count()));
    }
    runtime_->scenes().gotoScene("GameScene", SceneParams().set("Level", *options_.level));
    return;
  }
  if (options_.demo) {
    runtime_->scenes().gotoScene("DemoScene");
    return;
  }
  // A new player starts in level 1; a returning one at the last level reached.
  const int reached = ScoreTable::loadOrCreate(*files_).level();
  // The saved level can lie beyond the catalogue: with 50 levels, a reached level of 51 opens 50.
  const int level = std::clamp(reached, 1, catalogue_->count());
  runtime_->scenes().gotoScene("GameScene", SceneParams().set("Level", level));
}

}  // namespace hv
