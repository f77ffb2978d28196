#pragma once
// The application context: everything one run of the game owns (device, files, resources, font
// metrics, audio, the runtime and its particle system), built at start-up and handed to scenes.
// Tests build their own. There are no globals: what a scene needs, it gets from here.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/game_context.h"
#include "ingame/level_popups_impl.h"
#include "levels/level_catalogue.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/device_clock.h"
#include "platform/display/font_metrics.h"
#include "platform/display/resources.h"
#include "platform/files.h"
#include "platform/particles/particle_system.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "player/background_music.h"
#include "player/player_module.h"
#include "player/settings.h"
#include "ui/sound_effects.h"

namespace hv {

// What the command line asks of a run.
struct AppOptions {
  bool headless = false;
  std::optional<long long> frames;    // stop after this many frames
  std::filesystem::path screenshot;   // write the last frame here
  std::filesystem::path dataDir;      // documents; empty: the XDG data home
  std::string device = "desktop";     // a device profile name
  std::optional<int> level;           // open this level directly
  std::filesystem::path resourceDir;  // empty: defaultResourceDir()
  bool sound = true;                  // false: the silent audio backend
  bool demo = false;                  // show the runtime demo instead of the game
};

class AppContext {
 public:
  // Throws std::invalid_argument naming the profile when `options.device` is unknown.
  explicit AppContext(AppOptions options);
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  const AppOptions& options() const { return options_; }
  const DeviceInfo& device() const { return device_; }
  Size contentSize() const { return {float(area_.width), float(area_.height)}; }
  Files& files() { return *files_; }
  Resources& resources() { return resources_; }
  FontMetrics& fontMetrics() { return *metrics_; }
  Audio& audio() { return *audio_; }
  Runtime& runtime() { return *runtime_; }
  ParticleSystem& particles() { return *particles_; }
  const LevelCatalogue& catalogue() const { return *catalogue_; }
  SoundEffects& soundEffects() { return *soundEffects_; }
  PlayerModule& player() { return *player_; }
  SettingsModule& settings() { return *settings_; }
  MusicManager& backgroundMusic() { return *backgroundMusic_; }

  // Registers the scenes and shows the first one: the level asked for on the command line, else
  // the player's current level (until the start-up screens and the map exist), or the demo.
  void start();

  // The folders a run looks for its resources in, in order: res/ beside the binary (a build tree),
  // the installed data folder seen from the binary (an install, wherever its prefix was moved), and
  // the installed data folder of the prefix the build was configured with.
  static std::vector<std::filesystem::path> resourceDirCandidates(const std::filesystem::path& binaryDir);
  // The first of `candidates` that holds a resource index; none when none does.
  static std::optional<std::filesystem::path> firstResourceDir(
      const std::vector<std::filesystem::path>& candidates);
  // The resource folder of this binary; none when no candidate holds one.
  static std::optional<std::filesystem::path> defaultResourceDir();
  // The error for a run that found no resources, naming every folder it looked in.
  static std::string noResourcesText();

 private:
  AppOptions options_;
  DeviceInfo device_;
  ContentArea area_;
  std::unique_ptr<Files> files_;
  Resources resources_;
  std::unique_ptr<FontMetrics> metrics_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<ParticleSystem> particles_;  // after the runtime: it must go first
  std::unique_ptr<SettingsModule> settings_;
  std::unique_ptr<MusicManager> backgroundMusic_;  // on the runtime's timers: goes before it
  SystemDeviceClock deviceClock_;
  std::unique_ptr<PlayerModule> player_;
  int playerFrameListener_ = 0;
  std::optional<LevelCatalogue> catalogue_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<SoundEffects> soundEffects_;
  TimerHandle soundFrameTimer_;
  std::unique_ptr<LevelPopupsImpl> popups_;
  std::unique_ptr<GameContext> game_;
  int audioFrameListener_ = 0;
  double audioTime_ = 0;  // frame-clock ms handed to the audio so far
};

}  // namespace hv
