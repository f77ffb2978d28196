#pragma once
// The application context: everything one run of the game owns (device, files, resources, font
// metrics, audio, the runtime and its particle system), built at start-up and handed to scenes.
// Tests build their own. There are no globals: what a scene needs, it gets from here.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"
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
#include "platform/services/display_alerts.h"
#include "platform/services/local_notifications.h"
#include "platform/services/url_services.h"
#include "player/background_music.h"
#include "player/notification_module.h"
#include "player/player_module.h"
#include "player/rate_module.h"
#include "player/save_problem_alert.h"
#include "player/settings.h"
#include "replay/attempt_recorder.h"
#include "replay/replay_archive.h"
#include "shell/menu_popup_context.h"
#include "ui/sound_effects.h"

namespace hv {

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
  Alerts& alerts() { return *alerts_; }
  NotificationModule& notify() { return *notify_; }
  RateModule& rate() { return *rate_; }
  const ServiceConfig& services() const { return options_.services; }
  UrlServices& urls() { return *urls_; }
  Account& account() { return *account_; }

  // Registers the scenes and shows the first one: the level asked for on the command line, else
  // the player's next level (until the start-up screens and the map exist), or the demo.
  void start();

  // The way into a level: the game scene with a life left, else the scene that tells when the
  // next life comes. A level beyond the catalogue opens its last level.
  void openLevel(int level);
  // The lowest level not won yet, within the catalogue.
  int playersLevel() const;
  // Every attempt at a level is recorded; the last ReplayArchive::kKept stay in the data folder.
  AttemptRecorder& attempts() { return *attempts_; }
  // The replay of the attempt being played (as it stands), else of the last one, as JSON text;
  // empty before the first attempt. For the crash report.
  std::string currentAttemptReplay() const;

  // The rate prompt, where the map would open: shown over the next scene once it stands, when the
  // rate module says it is time.
  void askForRating();
  static constexpr double kRatePromptAfterMs = 200;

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
  std::unique_ptr<DisplayAlerts> alerts_;
  std::unique_ptr<SaveProblemAlert> saveProblemAlert_;
  std::unique_ptr<SettingsModule> settings_;
  std::unique_ptr<MusicManager> backgroundMusic_;  // on the runtime's timers: goes before it
  SystemDeviceClock deviceClock_;
  // Headless runs keep notifications in memory, so no test run schedules a desktop one.
  std::unique_ptr<LocalNotifications> notificationService_;
  std::unique_ptr<UrlServices> urls_;  // headless: kept, never opened
  std::shared_ptr<Account> account_;
  std::unique_ptr<Random> notifyRandom_;
  std::unique_ptr<NotificationModule> notify_;  // before the player, whose reminders it keeps
  std::unique_ptr<RateModule> rate_;
  std::unique_ptr<PlayerModule> player_;
  ScopedListener playerFrameListener_;
  std::optional<LevelCatalogue> catalogue_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<SoundEffects> soundEffects_;
  ScopedListener soundFrameStart_;
  std::unique_ptr<MenuPopupContext> menus_;
  ScopedTimer ratePrompt_;
  std::unique_ptr<LevelPopupsImpl> popups_;
  std::unique_ptr<GameContext> game_;
  ScopedListener audioFrameListener_;
  double audioTime_ = 0;  // frame-clock ms handed to the audio so far
  std::unique_ptr<ReplayArchive> replays_;
  std::unique_ptr<AttemptRecorder> attempts_;
};

}  // namespace hv
