#pragma once
// The application context: everything one run of the game owns (device, files, resources, font
// metrics, audio, the runtime and its particle system), built at start-up and handed to scenes.
// Tests build their own. There are no globals: what a scene needs, it gets from here.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "game/game_context.h"
#include "ingame/level_popups_impl.h"
#include "levels/level_catalogue.h"
#include "online/backend_share_promotion.h"
#include "online/crash_report.h"
#include "online/parse_client.h"
#include "online/store_module.h"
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
#include "platform/services/share_service.h"
#include "platform/services/social_service.h"
#include "platform/services/url_services.h"
#include "player/background_music.h"
#include "player/notification_module.h"
#include "player/player_module.h"
#include "player/rate_module.h"
#include "player/save_problem_alert.h"
#include "player/settings.h"
#include "player/version_check.h"
#include "replay/attempt_recorder.h"
#include "replay/replay_archive.h"
#include "shell/menu_popup_context.h"
#include "shell/offer_popup_context.h"
#include "shell/social_context.h"
#include "shell/store_popup_context.h"
#include "ui/display_picture.h"
#include "ui/screen_activity_indicator.h"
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
  SocialService& social() { return *social_; }
  DeviceClock& deviceClock() { return *deviceClock_; }
  StoreModule& store() { return *store_; }
  InAppStore& platformStore() { return *platformStore_; }
  ActivityIndicator& activityIndicator() { return *activityIndicator_; }
  // What the store's popups need; their hooks (shell/store_hooks.h) take it.
  const StorePopupContext& storePopups() const { return *storePopups_; }
  // What "OFFERS" and "REFER A FRIEND" need; the map's offers button opens them with it.
  const OfferPopupContext& offerPopups() const { return *offerPopups_; }
  ShareService& share() { return *share_; }
  // The backend client; without a backend in the config it refuses every request at once.
  ParseClient& parse() { return *parse_; }
  // At every start and resume: asks for an update when the backend says this version is behind.
  VersionCheck& versionCheck() { return *versionCheck_; }
  // The backend half of the unhandled-error report (the "Exceptions" object and its screenshot).
  CrashReport& crashReport() { return *crashReport_; }

  // An analytics event with its dimensions, sent as named; the reply is dropped.
  void logEvent(std::string_view event, const nlohmann::json& dimensions);

  // Registers the scenes and shows the first one: the level or demo asked for on the command
  // line at once; else the launch picture, and after kLaunchMs the splash screen.
  void start();
  static constexpr double kLaunchMs = 500;
  // Seconds away after which a resume logs the Facebook player in again.
  static constexpr std::int64_t kReloginAfterSeconds = 300;

  // What the splash leads to: the map for a player with a best score, else level 1.
  void gotoMap();
  // A notification that arrived while the game runs, or brought it back: its custom data.
  void handleNotification(const nlohmann::json& custom);
  // An error nothing else caught: logged, the screen kept as "error.jpg" in the temporary folder,
  // and sent to the backend as the crash report (`crashReport()`); the game goes on.
  void handleUnhandledError(const std::string& message);

  // Hears every escaped error after the crash report has been sent (tests watch it).
  std::function<void(const std::string& message, const std::filesystem::path& picture)> reportException;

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

  // The rate prompt, asked for by the map as it opens: when the rate module says it is time, the
  // prompt opens in `parent` (`onComplete` runs once it has closed) and true is returned.
  bool askForRating(Group& parent, std::function<void()> onComplete);

 private:
  void onSystemEvent(SystemEvent event);
  void openStorePage();
  bool saveErrorPicture(const std::filesystem::path& file);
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
  std::shared_ptr<DeviceClock> deviceClock_;
  // Headless runs keep notifications in memory, so no test run schedules a desktop one.
  std::unique_ptr<LocalNotifications> notificationService_;
  std::unique_ptr<UrlServices> urls_;  // headless: kept, never opened
  std::unique_ptr<Net> net_;
  std::unique_ptr<ParseClient> parse_;
  ScopedListener netFrameListener_;
  std::shared_ptr<SocialService> social_;  // on the network: goes before it
  ScopedListener socialPoller_;
  std::shared_ptr<Account> account_;          // after the client it uses: goes first
  std::unique_ptr<FriendPictures> pictures_;  // the players' pictures from the graph; none without one
  std::unique_ptr<VersionCheck> versionCheck_;
  std::unique_ptr<CrashReport> crashReport_;
  std::unique_ptr<Random> notifyRandom_;
  std::unique_ptr<NotificationModule> notify_;  // before the player, whose reminders it keeps
  std::unique_ptr<RateModule> rate_;
  std::unique_ptr<PlayerModule> player_;
  ScopedListener playerFrameListener_;
  std::optional<LevelCatalogue> catalogue_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<SoundEffects> soundEffects_;
  ScopedListener soundFrameStart_;
  std::unique_ptr<ScreenActivityIndicator> activityIndicator_;
  std::shared_ptr<InAppStore> platformStore_;
  std::unique_ptr<StoreModule> store_;  // after the platform's store: it goes first
  std::unique_ptr<StorePopupContext> storePopups_;
  std::unique_ptr<ShareService> share_;                    // headless: kept, never copied
  std::unique_ptr<BackendSharePromotion> sharePromotion_;  // with a backend only
  std::unique_ptr<OfferPopupContext> offerPopups_;
  std::unique_ptr<MenuPopupContext> menus_;
  std::unique_ptr<SocialContext> socialScreens_;  // the friends' screens: ranking, mailbox, request, welcome
  ScopedTimer launch_;
  ScopedListener launchPictureRemoval_;
  ScopedListener systemEvents_;
  std::weak_ptr<DisplayObject> launchPicture_;
  std::optional<std::int64_t> lastSuspendAt_;  // device-clock seconds of the last suspend or exit
  bool reportingError_ = false;
  bool askingToQuit_ = false;
  std::unique_ptr<LevelPopupsImpl> popups_;
  std::unique_ptr<GameContext> game_;
  ScopedListener audioFrameListener_;
  double audioTime_ = 0;  // frame-clock ms handed to the audio so far
  std::unique_ptr<ReplayArchive> replays_;
  std::unique_ptr<AttemptRecorder> attempts_;
};

}  // namespace hv
