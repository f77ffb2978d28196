/*
 * Builds the game's long-lived parts from the options and joins them through references and
 * callbacks. The constructor goes from resources, runtime and saves to the backend, the player
 * record, the store and finally the contexts handed to popups and scenes; its order matters
 * because later parts use earlier ones. start() then registers the scenes and opens a level, the
 * demo, or the launch picture followed by the splash. From there openLevel and gotoMap change
 * scenes, while system events, notifications and unhandled errors come in through their own
 * methods. The destructor takes the parts down in an order of its own.
 */
#include "app/app_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <type_traits>

#include "app/demo_scene.h"
#include "app/no_lives_scene.h"
#include "app/version.h"
#include "game/register_game_scene.h"
#include "levels/level_catalogue_loader.h"
#include "online/gift_service.h"
#include "online/user_module.h"
#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform/resource_folder.h"
#include "platform/sdl/base_path.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/ttf_font_metrics.h"
#include "platform/services/sandbox_store.h"
#include "platform/version_number.h"
#include "player/level_progress.h"
#include "player/score_table.h"
#include "shell/launch_picture.h"
#include "shell/level_select_scene.h"
#include "shell/offer_popup.h"
#include "shell/rate_popup.h"
#include "shell/settings_popup.h"
#include "shell/social_hooks.h"
#include "shell/splash_screen.h"
#include "shell/store_hooks.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {
// An unknown name throws std::invalid_argument and lists the known ones. The separator goes in
// front of a name unless the list is still empty, so names a and b give "a, b" with no comma left
// at either end.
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

namespace {
// The player's ways of seeing, from the switches as they are now.
ViewOptions viewOf(const SettingsModule& settings) {
  // The contexts built below hold a callback that calls this function, not a finished ViewOptions,
  // so a popup that asks after a switch was changed gets the new value.
  return {.reducedMotion = settings.reducedMotion,
          .largeText = settings.largeText,
          .leftHanded = settings.leftHanded};
}

// A menu of the shell opened over a level (the settings, the gem shop, a gift request) draws from
// the game's sheet, which a level does not hold: the sheet decodes on the worker and the menu opens
// over `parent` once it is a texture, a few frames later, rather than in a frame that decodes it. The
// sheet then stays for the rest of the level. A parent gone meanwhile opens nothing.
template <typename... Args>
std::function<void(Group&, Args...)> overLevel(
    Display& display, std::type_identity_t<std::function<void(Group&, Args...)>> open) {
  // The display is held by reference and outlived by nothing here: the returned function must not
  // be called once the runtime is gone. It is stored in popups_, which the destructor drops before
  // runtime_.
  return [&display, open = std::move(open)](Group& parent, Args... args) {
    // For a group that no shared_ptr owns, weak_from_this() is already expired. Such a parent
    // cannot be watched while the sheet decodes, so the menu opens at once instead of waiting.
    std::weak_ptr<DisplayObject> weak = parent.weak_from_this();
    if (weak.expired()) {
      open(parent, args...);
      return;
    }
    // The sheets are asked for before the wait is registered, so that the wait covers them.
    display.useSheets(levelAndMenuSheets());
    // The arguments are captured by copy, since the callback can run after this call has returned.
    // A parameter passed as const std::string& is therefore kept as a string of its own.
    display.whenPicturesReady([weak, open, args...] {
      // The lock also keeps the parent alive while the menu is being built on it.
      if (auto group = std::dynamic_pointer_cast<Group>(weak.lock())) open(*group, args...);
    });
  };
}

// What shows between two scenes while the next one's sheets decode (a few frames): the level's
// earth and a word, drawn without a picture so that it needs no sheet itself.
std::shared_ptr<DisplayObject> loadingCover(Display& display) {
  auto cover = display.group(nullptr);
  cover->name = "loadingCover";
  auto earth = display.rect(cover.get(), display.centerX(), display.centerY(), display.contentWidth(),
                            display.contentHeight());
  earth->fill = Color::rgb255(173, 111, 66);
  auto word = display.embossedText(cover.get(),
                                   {.text = "Loading", .font = "GrilledCheeseBTNToasted", .fontSize = 56});
  word->x = display.centerX();
  word->y = display.centerY();
  return cover;
}

// A folder named in the options wins and is not checked here. With neither that nor a default
// folder the function throws, which ends the construction of AppContext from its initialiser list.
std::filesystem::path resourceDirOf(const AppOptions& options) {
  if (!options.resourceDir.empty()) return options.resourceDir;
  auto found = defaultResourceDir();
  if (!found) throw std::runtime_error(noResourcesText());
  return *found;
}
}  // namespace

// Members are initialised in the order the class declares them, whatever the order written here.
// options_ has to be declared before device_ and files_, which read it, device_ before area_, and
// files_ before resources_. If the body throws, the destructor below does not run; the members
// already built are destroyed by their own destructors.
AppContext::AppContext(AppOptions options)
    : options_(std::move(options)),
      device_(deviceFor(options_.device)),
      area_(contentAreaFor(device_)),
      files_(std::make_unique<Files>(
          Files::Options{.resourceDir = resourceDirOf(options_), .documentsDir = options_.dataDir})),
      resources_(files_->resourceDir(), std::string(gameSprites)) {
  // Broken entries are logged and left out as the resources are read; only a directory that leaves
  // nothing to draw with stops the game.
  if (auto why = resources_.unusable()) throw std::runtime_error(*why);
  // Set before device_ is handed to the user module, the crash report and the menus, so that they
  // are given the id along with the profile.
  device_.deviceId = loadDeviceId(files_->documentsDir());
  // The runtime is constructed with these metrics, so they come first, and the destructor resets
  // the runtime explicitly while they still exist.
  metrics_ = std::make_unique<TtfFontMetrics>(resources_);
  auto resolver = [this](std::string_view logical) { return resources_.path(logical); };
  if (options_.sound) {
    audio_ = SdlAudio::open(resolver);
  } else {
    // Takes the same resolver as the real audio, and the frame listener below advances whichever
    // of the two was made, so the rest of the code need not know which it has.
    audio_ = std::make_unique<SilentAudio>(resolver);
  }
  runtime_ = std::make_unique<Runtime>(contentSize(), resources_, *metrics_);
  runtime_->display().setWaitsForSheets(options_.waitForSheets);
  // First on the runtime, so it hears every request before anyone takes it.
  replays_ = std::make_unique<ReplayArchive>(*files_);
  // The callbacks read settings_ and player_, which are still null at this point. The recorder
  // must not call them until the constructor has made both.
  attempts_ = std::make_unique<AttemptRecorder>(
      *runtime_, AttemptRecorder::Options{
                     .version = appVersionText(),
                     .setup = {.kind = ReplaySetup::Kind::Game, .device = options_.device},
                     .hintsOn = [this] { return settings_->hints; },
                     .tapToChain = [this] { return settings_->tapToChain; },
                     .purse =
                         [this] {
                           ReplayPurse purse{.gems = player_->currency(), .tokens = player_->tokens()};
                           // Just the counts are stored, without names, so a count's place in the
                           // list is what ties it to its booster. Reordering the player's boosters
                           // would change what a purse means.
                           for (const Booster& b : player_->boosters()) purse.boosters.push_back(b.count);
                           return purse;
                         },
                     .finished = [this](const Replay& replay) { replays_->keep(replay); }});
  particles_ = std::make_unique<ParticleSystem>(*runtime_);
  // Before the first save file is read: the player hears of every save that fails.
  alerts_ = std::make_unique<DisplayAlerts>(
      *runtime_, DisplayAlerts::Style{.titleFont = "GrilledCheeseBTNToasted", .messageFont = "debussy"});
  saveProblemAlert_ = std::make_unique<SaveProblemAlert>(*files_, *alerts_);
  audioFrameListener_ = runtime_->addFrameListener([this] {
    // Whole milliseconds of the frame clock, the fractions carried over.
    const int ms = int(runtime_->now() - audioTime_);
    // Moved on by ms rather than set to now(). With now() at 33.4 and audioTime_ at 16, ms is 17
    // and audioTime_ becomes 33; the 0.4 left over counts towards the next frame instead of being
    // lost, so the audio does not fall behind.
    audioTime_ += ms;
    audio_->advance(ms);
  });
  // The switches are read before anything asks for one; the map music starts, muted if switched off.
  settings_ = std::make_unique<SettingsModule>(*files_);
  settings_->init();
  backgroundMusic_ = std::make_unique<MusicManager>(*audio_, runtime_->timers());
  backgroundMusic_->checkForOverride();
  // Muting comes before the track is set, so a player with the music switched off does not hear it
  // begin.
  backgroundMusic_->mute(!settings_->music);
  backgroundMusic_->setMusicTrack("audio/level_select_music.mp3");
  log::line("Device: {} ({}), content {}x{}, resources {}", options_.device, device_.model, area_.width,
            area_.height, files_->resourceDir().string());

  // A catalogue with errors does not start the game half-loaded: every error is named, then we stop.
  auto levels = loadLevelCatalogue(files_->resourceDir() / "levels");
  if (!levels.catalogue) {
    for (const auto& e : levels.errors) log::line("{}", e.text());
    throw std::runtime_error(
        fmt::format("the level catalogue has {} error(s); see above", levels.errors.size()));
  }
  // From here on catalogue_ is not null, which playersLevel, openLevel and start rely on without
  // testing it.
  catalogue_ = std::move(levels.catalogue);

  // The backend: replies are handed out once a frame, by the network poller.
  net_ = std::make_unique<Net>();
  parse_ = std::make_unique<ParseClient>(*net_, files_->temporaryDir());
  // The client is made in every run but set up just for an online one. The account, the share
  // promotion, the offers and the event log below ask isReady() to tell the two apart.
  if (options_.services.isOnline()) {
    parse_->init({.baseUrl = options_.services.backendUrl,
                  .appId = options_.services.backendApplicationId,
                  .apiKey = options_.services.backendRestKey,
                  .pushServiceUrl = options_.services.pushServiceUrl,
                  .pushServiceAppId = options_.services.pushApplicationId,
                  .pushServiceCredential = options_.services.pushServiceCredential});
  }
  // The listener handle is kept so that the destructor can stop the polling before the parts that
  // replies reach are taken down.
  netFrameListener_ = runtime_->addPoller([this] { net_->poll(); });
  // A clock given in the options drives the lives, the rating prompt, the gifts and the time spent
  // away. The random seeds and the game's nowSeconds do not follow it; they read the system clock.
  deviceClock_ = options_.deviceClock ? options_.deviceClock : std::make_shared<SystemDeviceClock>();
  // The social network: the configured graph (its login opens the browser; headless runs only
  // log the address), else none.
  if (options_.social) {
    // A service handed in with the options wins even when a graph address is configured. One of
    // the three branches sets social_, so the poller below can call it without a test.
    social_ = options_.social;
  } else if (!options_.services.graphUrl.empty()) {
    // urls_ is made further down, so openUrl tests it and answers false until then.
    social_ = std::make_shared<GraphSocialService>(
        *net_, GraphSocialService::Options{
                   .graphUrl = options_.services.graphUrl,
                   .openUrl = [this](const std::string& url) { return urls_ && urls_->openUrl(url); },
                   .nowMs = [this] { return runtime_->now(); },
                   .nowSeconds =
                       [] {
                         // Wall-clock time in whole seconds, unlike nowMs beside it, which follows
                         // the runtime's own clock. The two must not be compared with each other.
                         return std::int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                                 std::chrono::system_clock::now().time_since_epoch())
                                                 .count());
                       }});
  } else {
    social_ = std::make_shared<UnavailableSocialService>();
  }
  socialPoller_ = runtime_->addPoller([this] { social_->poll(); });
  // Depends on the address alone: a social service that came with the options brings no pictures.
  // pictures_ then stays null, and whoever is given it has to allow for that.
  if (!options_.services.graphUrl.empty())
    pictures_ = std::make_unique<FriendPictures>(*runtime_, *net_, *files_, options_.services.graphUrl);
  // The account is the one from the options, else the backend's, else the offline one. account_ is
  // therefore set in each case, and the code below calls it without a test.
  if (options_.account) {
    account_ = options_.account;
  } else if (parse_->isReady()) {
    // The user module is already at work in registerForPush, before player_ and soundEffects_
    // exist, which is why its callbacks test those pointers. Until the player record is made,
    // currency and tokens read as 0 and a grant answers false.
    auto user = std::make_shared<UserModule>(UserModule::Context{
        .parse = *parse_,
        .files = *files_,
        .device = device_,
        .currency = [this] { return player_ ? player_->currency() : 0; },
        .tokens = [this] { return player_ ? player_->tokens() : 0; },
        .gifts = {.clock = deviceClock_.get(),
                  .random = [this](std::int64_t m, std::int64_t n) { return random_->random(m, n); },
                  .grant =
                      [this](const std::string& collection, int seed) {
                        // A gift that was not granted returns false before anything is sent to the
                        // account, so the caller can tell it from one the player has received.
                        if (!player_ || !grantGift(*player_, collection, seed)) return false;
                        // Reached once grantGift has accepted the seed, which is what lets the
                        // kind be read without a test. For gems the new total is sent, not the
                        // amount of the gift: 10 gems on top of 50 send 60.
                        if (giftKindForSeed(seed)->kind == GiftKind::gem)
                          account_->updateUser({{"currency", player_->currency()}});
                        return true;
                      }},
        .social = social_.get(),
        .socialAppId = options_.services.graphAppId,
        .alerts = alerts_.get(),
        .playSound =
            [this](std::string_view id) {
              if (soundEffects_) soundEffects_->PlaySoundEffect(id, 1.0f);
            },
        .addCurrency =
            [this](int gems) {
              if (player_) player_->addCurrency(gems);
            },
        .setCurrency =
            [this](int gems) {
              if (player_) player_->setCurrency(gems);
            },
        .setTokens =
            [this](int count) {
              if (player_) player_->setTokens(count);
            },
        .notificationsOn = [this] { return settings_ && settings_->notifications; }});
    // Called while the pointer still has its concrete type, before it is moved into account_.
    user->registerForPush();
    account_ = std::move(user);
  } else {
    account_ = std::make_shared<OfflineAccount>();
  }
  // The replay is fetched when a report is made, not now. Once the destructor has dropped
  // attempts_, a report carries an empty replay instead.
  crashReport_ = std::make_unique<CrashReport>(
      CrashReport::Context{.parse = *parse_, .device = device_, .account = *account_, .replay = [this] {
                             return attempts_ ? currentAttemptReplay() : std::string();
                           }});
  rate_ = std::make_unique<RateModule>(*files_, *deviceClock_);
  // A version text that gives no number counts as 0; onSystemEvent treats it the same way for the
  // version check.
  rate_->init(versionNumber(device_.appVersion).value_or(0));
  // Every pending notification goes, earlier runs' too; the reminders count from this start.
  if (options_.headless) {
    // Both branches set both members, so notificationService_ and urls_ can be used without a test
    // by openStorePage, onSystemEvent and the popups' callbacks.
    notificationService_ = std::make_unique<RecordingNotifications>();
    urls_ = std::make_unique<RecordingUrlServices>();
  } else {
    notificationService_ = std::make_unique<DesktopNotifications>();
    urls_ = std::make_unique<DesktopUrlServices>();
  }
  versionCheck_ = std::make_unique<VersionCheck>(VersionCheck::Context{
      .parse = *parse_, .alerts = *alerts_, .timers = runtime_->timers(), .openStorePage = [this] {
        urls_->openUrl(options_.services.storePageUrl);
      }});
  // Kept apart from random_, so the numbers drawn for notifications do not shift the sequence the
  // game and the gifts draw from.
  notifyRandom_ =
      std::make_unique<Random>(std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
  notify_ = std::make_unique<NotificationModule>(*notificationService_, *notifyRandom_);
  notify_->start(settings_->notifications);

  // The player record; a previous run that ended with a life at stake spends it now.
  player_ = std::make_unique<PlayerModule>(*files_, *deviceClock_);
  // Handed over before the record is loaded, so they are in place when a life spent below has its
  // reminder renewed.
  player_->notifications = notify_->livesNotifications();
  // A missing best-score table is saved as the empty one before the player record is read.
  ScoreTable::loadOrCreate(*files_);
  player_->init();
  if (player_->usedLifeAt()) {
    // The life is spent first and the reminder renewed afterwards, so that the reminder is worked
    // out from the lives that are left.
    player_->useLife();
    player_->renewLivesNotification();
  }
  playerFrameListener_ = runtime_->addFrameListener([this] {
    // A save written in the background that failed reaches the player's alert within a frame.
    files_->collectSaves();
    player_->updateTime();
  });

  const auto clockSeed = std::chrono::system_clock::now().time_since_epoch().count();
  // Seeded from the clock, so separate starts draw different sequences. The option levelSeed does
  // not reach this generator; it replaces the time in the game's nowSeconds.
  random_ = std::make_unique<Random>(std::uint64_t(clockSeed));
  // The switch is read through a callback, so turning the sounds off needs no message to this
  // object.
  soundEffects_ = std::make_unique<SoundEffects>(*audio_, [this] { return settings_->sounds; });
  // The list of effects played this frame is emptied as each frame starts, before its touches.
  soundFrameStart_ = runtime_->addFrameStartListener([this] { soundEffects_->newFrame(); });
  // The gem store: the sandbox on the desktop, selling what the configuration lists. Purchases
  // left open by an earlier run are credited as it starts, after the player record is loaded.
  auto playSound = [this](std::string_view id, float volume) { soundEffects_->PlaySoundEffect(id, volume); };
  activityIndicator_ = std::make_unique<ScreenActivityIndicator>(*runtime_, *particles_);
  // A store from the options replaces the sandbox altogether, and the configured product list is
  // then not passed on here.
  platformStore_ =
      options_.store
          ? options_.store
          : std::make_shared<SandboxStore>(SandboxStore::Options{
                .products = options_.services.storeProducts, .alerts = alerts_.get(), .files = files_.get()});
  // Made after the player record, the account, the alerts and the indicator, which it is given,
  // and dropped by the destructor before any of them.
  store_ = std::make_unique<StoreModule>(StoreModuleContext{
      .timers = runtime_->timers(),
      .platformStore = *platformStore_,
      .player = *player_,
      .account = *account_,
      .alerts = *alerts_,
      .indicator = *activityIndicator_,
      .playSound = playSound,
      .logEvent = [this](std::string_view event, const nlohmann::json& fields) { logEvent(event, fields); },
      .packageIdentifier = options_.services.packageIdentifier});
  store_->init();
  storePopups_ = std::make_unique<StorePopupContext>(StorePopupContext{
      .ui = {*runtime_, playSound, [this] { return viewOf(*settings_); }},
      .store = *store_,
      .player = *player_,
      .account = *account_,
      .logEvent = [this](std::string_view event, const nlohmann::json& fields) { logEvent(event, fields); },
      .indicator = activityIndicator_.get(),
      .particles = particles_.get()});
  // pictures_ can be null here, when no graph address is configured.
  socialScreens_ = std::make_unique<SocialContext>(SocialContext{
      .ui = {*runtime_, playSound, [this] { return viewOf(*settings_); }},
      .account = *account_,
      .files = files_.get(),
      .pictures = pictures_.get(),
      .particles = particles_.get(),
      .alerts = alerts_.get(),
      .indicator = activityIndicator_.get(),
      .logEvent = [this](std::string_view event, const nlohmann::json& fields) { logEvent(event, fields); }});
  // Set afterwards because the store popups are made before the social screens that the gift
  // request needs. Swapping the two blocks would leave openRequestGift built on a null
  // socialScreens_.
  storePopups_->openRequestGift = openRequestGift(*socialScreens_, *deviceClock_);
  // The store's share promotion and the offers: the share sheet is the clipboard on the desktop.
  if (options_.headless)
    share_ = std::make_unique<RecordingShareService>();
  else
    share_ = std::make_unique<ClipboardShareService>();
  if (parse_->isReady()) {
    sharePromotion_ = std::make_unique<BackendSharePromotion>(
        BackendSharePromotion::Context{.account = *account_,
                                       .parse = *parse_,
                                       .imageUrl = options_.services.sharePromoImageUrl,
                                       .placeId = options_.services.sharePromoPlaceId,
                                       .promoId = options_.services.sharePromoId});
    // A plain pointer, left unset without a backend. The destructor resets storePopups_ before
    // sharePromotion_, so the popups' context does not outlive what it points to.
    storePopups_->sharePromotion = sharePromotion_.get();
  }
  offerPopups_ = std::make_unique<OfferPopupContext>(
      OfferPopupContext{.ui = {*runtime_, playSound, [this] { return viewOf(*settings_); }},
                        .player = *player_,
                        .account = *account_,
                        .alerts = *alerts_,
                        .urls = *urls_,
                        .share = *share_,
                        .addresses = {.appStorePage = options_.services.storePageUrl,
                                      .googlePlayPage = options_.services.googlePlayUrl,
                                      .website = options_.services.websiteUrl},
                        .iconImage = (files_->resourceDir() / "icon.png").string()});
  // With a backend, the offers are traded there: the tokens go and the gems come in one step.
  if (parse_->isReady()) {
    // Asks for a login of either kind and otherwise does nothing. The reply is looked at just to
    // log a refusal; this callback itself moves no tokens or gems in the player record.
    offerPopups_->buyOnBackend = [this](std::string_view offer) {
      if (!account_->isLoggedIn() && !account_->isLoggedInTemp()) return;
      parse_->callFunction("buyOffer", {{"offer", offer}}, [](const BackendReply& reply) {
        if (reply.failed())
          log::line("Offers: the backend did not take the offer ({})", reply.error.value_or(""));
      });
    };
  }
  // The menu popups' outside world: the player's switches, the music and the addresses of the
  // configuration (an address left unset greys its button).
  menus_ = std::make_unique<MenuPopupContext>(MenuPopupContext{
      .ui = {*runtime_,
             [this](std::string_view id, float volume) { soundEffects_->PlaySoundEffect(id, volume); },
             [this] { return viewOf(*settings_); }},
      .settings = *settings_,
      .backgroundMusic = backgroundMusic_.get(),
      .particles = particles_.get(),
      .device = device_,
      .addresses = {.supportMail = options_.services.supportAddress,
                    .website = options_.services.websiteUrl,
                    .facebookPage = options_.services.facebookPageUrl},
      .openAddress = [this](const std::string& address) { urls_->openUrl(address); },
      .notificationsSwitched =
          [this](bool on) {
            // One switch governs two things: the reminders, through notify_, and the device's
            // registration with the account. Both have to follow it, or one kind of notification
            // would keep its old state.
            notify_->notificationsSwitched(on);
            if (on)
              account_->installDevice();
            else
              account_->uninstallDevice();
          },
      // The brag of a new area: nothing follows its outcome.
      .postToWall =
          [this](const BragPost& post) {
            account_->postToWall(
                {}, {}, {{"name", post.name}, {"link", post.link}, {"description", post.description}});
          },
      .isLoggedIn = [this] { return account_->isLoggedIn(); },
      .login =
          [this](MenuPopupContext::Done success, MenuPopupContext::Done failure) {
            account_->LoginToFacebook(std::move(success), std::move(failure));
          },
      .logout =
          [this](MenuPopupContext::Done success, MenuPopupContext::Done failure) {
            account_->logout(std::move(success), std::move(failure));
          },
      .fillPlayerPicture =
          [this](const std::shared_ptr<Shape>& circle) {
            // A real picture needs the loader, which exists with a graph address, and a Facebook
            // id. If either is missing the circle gets the placeholder, so a player who is logged
            // out does not see an empty shape.
            if (pictures_ && !account_->fbUserID().empty())
              AddDisplayPictureFill(*pictures_, circle, account_->fbUserID());
            else
              showPlaceholderOver(*runtime_, *circle);
          }});
  popups_ = std::make_unique<LevelPopupsImpl>(PopupContext{
      .ui = {*runtime_,
             [this](std::string_view id, float volume) { soundEffects_->PlaySoundEffect(id, volume); },
             [this] { return viewOf(*settings_); }},
      .catalogue = *catalogue_,
      .files = files_.get(),
      .player = player_.get(),
      .gotoLevelSelect =
          [this](const LevelSelectParams& where) {
            // Level is set just when the caller named one, so the map can tell "no level" from a
            // number. showPlay is passed in both cases.
            SceneParams params;
            if (where.Level) params.set("Level", *where.Level);
            params.set("showPlay", where.showPlay);
            if (!runtime_->scenes().gotoScene("LevelSelectScene", std::move(params)))
              log::line("Could not open the map");
          },
      .logEvent = [this](std::string_view event, const nlohmann::json& fields) { logEvent(event, fields); },
      .updateUser = [this](const nlohmann::json& fields) { account_->updateUser(fields); },
      .openSettings =
          overLevel<>(runtime_->display(), [this](Group& parent) { SettingsPopup::create(*menus_, parent); }),
      .openOutOfJewels = overLevel<int>(runtime_->display(), openOutOfJewels(*storePopups_)),
      .openRequestGift = overLevel<const std::string&>(
          runtime_->display(), [request = openRequestGift(*socialScreens_, *deviceClock_)](
                                   Group& parent, const std::string&) { request(parent); }),
      .isLoggedIn = [this] { return account_->isLoggedIn(); },
      .loginToFacebook =
          [this](std::function<void()> success, std::function<void()> failure) {
            account_->LoginToFacebook(std::move(success), std::move(failure));
          },
      .particles = particles_.get()});
  // Added separately, after the popups exist, because the social part comes from socialScreens_
  // and not from the context above.
  popups_->setLevelCompleteSocial(levelCompleteSocial(*socialScreens_));
  game_ = std::make_unique<GameContext>(GameContext{
      .runtime = *runtime_,
      .catalogue = *catalogue_,
      .random = *random_,
      .playSound = [this](std::string_view id, float volume) { soundEffects_->PlaySoundEffect(id, volume); },
      .hintsOn = [this] { return settings_->hints; },
      .tapToChain = [this] { return settings_->tapToChain; },
      .nowSeconds =
          [this] {
            // A seed from the options takes the place of the time, so whatever the game derives
            // from this value repeats from run to run. A caller must not expect it to advance in
            // that case.
            if (options_.levelSeed) return *options_.levelSeed;
            return std::int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
          },
      .isUsingLife = {},
      .makeEmitter = [this](Group* parent, const ParticleDescription& description)
          -> std::shared_ptr<DisplayObject> { return particles_->emitter(parent, description); },
      .view = [this] { return viewOf(*settings_); },
      .player = player_.get(),
      .files = files_.get(),
      .popups = popups_.get(),
      // The game scene's music crossfades in; its "none" at a won level stops the music at once.
      .setMusicTrack =
          [this](std::string_view track) {
            backgroundMusic_->setMusicTrack(track, track == MusicManager::silence
                                                       ? MusicManager::Effect::none
                                                       : MusicManager::Effect::crossfade);
          },
      .updateUser = [this](const nlohmann::json& fields) { account_->updateUser(fields); },
      .completedLevel = [this](int level) { rate_->completedLevel(level); },
      .platformName = device_.platformName});
  // The recorder was made before the catalogue was read, so it learns the checksum here, before
  // start() can open a level and an attempt can begin.
  attempts_->setCatalogue(catalogue_->checksum);
}

// Left alone, the members would go in reverse order of declaration. The order here puts users
// before what they use: the network pollers stop, the recorder closes its attempt, the popup
// contexts go, then the scenes, and the runtime last. What is not named, such as the player
// record, the settings, the account, the audio and the files, is still there when the runtime
// goes.
AppContext::~AppContext() {
  // Stopped first, so that no reply is handed out to parts that are already gone.
  netFrameListener_.cancel();
  socialPoller_.cancel();
  pictures_.reset();
  // An attempt the game ends in is kept as it stands.
  attempts_->finishNow();
  // Dropped after finishNow, whose result can reach replays_ through the finished callback. This
  // must also come before the scenes are cleared and the runtime is reset, since the recorder
  // works on the runtime.
  attempts_.reset();
  audioFrameListener_.cancel();
  soundFrameStart_.cancel();
  popups_.reset();
  menus_.reset();
  offerPopups_.reset();
  storePopups_.reset();
  sharePromotion_.reset();
  store_.reset();
  activityIndicator_.reset();
  playerFrameListener_.cancel();
  // The scenes are cleared while the particles, the alerts and the runtime they were built with
  // still exist.
  runtime_->scenes().clear();
  particles_.reset();
  // Goes before alerts_, through which it shows its message.
  saveProblemAlert_.reset();
  alerts_.reset();
  // Was made with the runtime's timers, so it has to go before the runtime.
  backgroundMusic_.reset();
  runtime_.reset();
}

std::string AppContext::currentAttemptReplay() const {
  // The attempt under way comes before the last finished one, because an error during play
  // concerns the current attempt. With neither, the text is empty.
  if (auto current = attempts_->current()) return replayText(*current);
  if (const auto& last = attempts_->last()) return replayText(*last);
  return {};
}

int AppContext::playersLevel() const {
  // Keeps the result a level that exists: if the catalogue has 100 levels and nextLevel gives 101,
  // the answer is 100. std::clamp needs its lower bound not to exceed the upper, so this relies on
  // a catalogue with at least one level.
  return std::clamp(nextLevel(ScoreTable::loadOrCreate(*files_)), 1, catalogue_->count());
}

bool AppContext::askForRating(Group& parent, std::function<void()> onComplete) {
  // False means that no popup was opened and onComplete will not be called, so the caller has to
  // carry on by itself. With true, onComplete has been handed to the popup.
  if (!rate_->shouldShowPopup()) return false;
  // Recorded as the popup opens, not when it is answered, so leaving the game with the popup open
  // does not undo it.
  rate_->logPopup();
  RatePopup::create(
      RatePopupContext{
          .ui = {*runtime_,
                 [this](std::string_view id, float volume) { soundEffects_->PlaySoundEffect(id, volume); },
                 [this] { return viewOf(*settings_); }},
          .rate = rate_.get(),
          .urls = urls_.get(),
          .storePageUrl = options_.services.storePageUrl,
          .supportAddress = options_.services.supportAddress,
          .support = {.version = device_.appVersion,
                      .device = device_.model,
                      .osVersion = device_.platformVersion,
                      .deviceId = device_.deviceId},
          .logEvent = [this](std::string_view event,
                             const nlohmann::json& fields) { logEvent(event, fields); }},
      parent, std::move(onComplete));
  return true;
}

void AppContext::openLevel(int level) {
  // A number out of range opens the nearest level instead of failing: 0 becomes 1, and 250 becomes
  // 100 in a catalogue of 100. start() checks the level from the options before it calls this,
  // because there a wrong number should be an error.
  level = std::clamp(level, 1, catalogue_->count());
  // Every way into a level checks for a life; without one the player learns when the next comes.
  const bool hasLife = player_->lives() > 0;
  if (!hasLife) log::line("No lives left: level {} waits for the next life", level);
  const ScoreTable table = ScoreTable::loadOrCreate(*files_);
  // Practice changes nothing about how the level is opened; here it is just noted in the log.
  // Without a life the question does not arise, so it is not asked.
  if (hasLife && isPractice(table, level))
    log::line("Level {} lies beyond the next level to play ({}): practice, a win stores nothing", level,
              nextLevel(table));
  // Both scenes get the level. NoLivesScene is given a callback to openLevel, so going on from
  // there counts the lives again instead of trusting this check.
  if (!runtime_->scenes().gotoScene(hasLife ? "GameScene" : "NoLivesScene",
                                    SceneParams().set("Level", level)))
    log::line("Could not open level {}", level);
}

void AppContext::logEvent(std::string_view event, const nlohmann::json& dimensions) {
  // The test is made here so that the many logEvent callbacks handed out above need none of their
  // own.
  if (parse_->isReady()) parse_->logEvent(event, dimensions);  // offline: nothing to send
}

// Has to run after the constructor and before the first frame is expected to show anything. The
// scenes are registered before one is opened; their factories capture this and read the members
// when a scene is made, not now.
void AppContext::start() {
  if (parse_->isReady()) parse_->appOpened();
  runtime_->scenes().registerScene(
      "DemoScene", [this](const SceneParams& params) { return std::make_shared<DemoScene>(*this, params); });
  registerGameScene(runtime_->scenes(), *game_);
  runtime_->scenes().registerScene("NoLivesScene", [this](const SceneParams& params) {
    return std::make_shared<NoLivesScene>(
        UiContext{*runtime_,
                  [this](std::string_view id, float volume) { soundEffects_->PlaySoundEffect(id, volume); },
                  [this] { return viewOf(*settings_); }},
        *player_, [this](int level) { openLevel(level); }, params, storePopups_.get());
  });
  // Unlike the demo, the no-lives scene and the splash, the map names the sheets it needs, in the
  // last argument. That lets the loading cover set below stand in while they decode.
  runtime_->scenes().registerScene(
      "LevelSelectScene",
      [this](const SceneParams& params) {
        return std::make_shared<LevelSelectScene>(
            LevelSelectContext{
                .menus = *menus_,
                .catalogue = *catalogue_,
                .files = *files_,
                .player = *player_,
                .account = account_.get(),
                .pictures = pictures_.get(),
                .friends = [this] { return mapFriends(*account_); },
                .self = [this] { return mapSelf(*account_); },
                .askForRating =
                    [this](Group& parent, std::function<void()> onComplete) {
                      return askForRating(parent, onComplete);
                    },
                .playLevel = [this](int level) { openLevel(level); },
                .openOutOfLives = openOutOfLives(*storePopups_),
                .openLivesStore = openPurchaseLives(*storePopups_),
                .openGemStore = openPurchaseJewels(*storePopups_),
                .rankingPanel = rankingPanel(*socialScreens_),
                .openMail = openMailbox(*socialScreens_, *deviceClock_),
                .mailWaiting = [this] { return mailWaiting(*account_); },
                .mailSeen = [this] { account_->clearNewMail(); },
                .openOffers = [this](Group& parent) { OfferPopup::create(*offerPopups_, parent); },
                .askToQuit =
                    [this] {
                      // A second request to quit while the question is still open is ignored, so
                      // the alerts do not pile up.
                      if (askingToQuit_) return;
                      askingToQuit_ = true;
                      alerts_->show({.title = "Quit Harvora?",
                                     .message = "Do you want to leave the game?",
                                     .buttons = {"Quit", "Play on"},
                                     .onChoice = [this](int button) {
                                       // Cleared on either answer, so that after "Play on" the
                                       // question can be asked again. The index follows the list
                                       // of buttons from 0: 0 is "Quit" and 1 is "Play on".
                                       askingToQuit_ = false;
                                       if (button == 0) runtime_->requestQuit();
                                     }});
                    }},
            params);
      },
      [](const SceneParams&) { return std::optional(menuSheets()); });
  runtime_->scenes().setLoadingCover([this] { return loadingCover(runtime_->display()); });
  runtime_->scenes().registerScene("SplashScreen", [this](const SceneParams& params) {
    return std::make_shared<SplashScreen>(
        SplashContext{
            .ui = {*runtime_,
                   [this](std::string_view id, float volume) { soundEffects_->PlaySoundEffect(id, volume); },
                   [this] { return viewOf(*settings_); }},
            .particles = *particles_,
            .account = *account_,
            .hasSavedLogin =
                [this] {
                  // A missing result and a file holding JSON null both count as no saved login.
                  auto saved = files_->load("facebook_data.json");
                  return saved && !saved->is_null();
                },
            .hasScores = [this] { return ScoreTable::loadOrCreate(*files_).level() > 0; },
            // Without a backend nothing could connect: a first start goes on at once.
            .openLoginPopup = parse_->isReady() || options_.account
                                  ? openWelcome(*socialScreens_)
                                  : std::function<void(Group&, std::function<void()>)>{},
            .gotoMap = [this] { gotoMap(); },
            .gotoFirstLevel = [this] { openLevel(1); }},
        params);
  });
  // Set before the first scene opens, so an error while that scene is being made is already
  // reported.
  runtime_->setErrorHandler([this](const std::string& message) { handleUnhandledError(message); });
  systemEvents_ = runtime_->addSystemListener([this](SystemEvent event) { onSystemEvent(event); });
  if (options_.launchNotification && options_.launchNotification->value("appstore", false) == true)
    openStorePage();

  // Straight into a level or the demo there is no splash: the device's account logs in here.
  if (options_.level || options_.demo) account_->doTempParseLogin({});
  if (options_.level) {
    // Tested before openLevel, whose clamp would otherwise open the nearest level without a word.
    if (!catalogue_->level(*options_.level)) {
      throw std::invalid_argument(
          fmt::format("there is no level {} (the catalogue has {})", *options_.level, catalogue_->count()));
    }
    openLevel(*options_.level);
    // A level given in the options wins over the demo, and neither goes on to the launch picture
    // or the splash.
    return;
  }
  if (options_.demo) {
    runtime_->scenes().gotoScene("DemoScene");
    return;
  }
  // The launch picture stands until the splash, which takes the same picture, is shown over it.
  const LaunchPicture launch = launchPictureFor(device_);
  // Kept as a weak pointer, as the lock() below shows: the stage owns the picture, and this member
  // does not keep it alive.
  launchPicture_ = placeLaunchPicture(runtime_->stage(), resources_, contentSize(), launch.picture);
  // launch is captured by value because the local is gone when the timer fires.
  launch_ = runtime_->timers().after(kLaunchMs, [this, launch] {
    runtime_->scenes().gotoScene(
        "SplashScreen",
        SceneParams().set("background", launch.picture).set("indicatorPos", launch.indicatorPos));
    // gotoScene need not have the splash on screen when it returns. The listener looks again each
    // frame until the splash is the current scene, so there is no frame with neither picture
    // showing.
    launchPictureRemoval_ = runtime_->addFrameListener([this] {
      if (runtime_->scenes().currentName() != "SplashScreen") return;
      if (auto picture = launchPicture_.lock()) picture->removeSelf();
      // The listener's work is done once, so it cancels itself; until the splash is current it
      // returns above and stays.
      launchPictureRemoval_.cancel();
    });
  });
}

void AppContext::gotoMap() {
  // The map asks for the rate prompt itself as it opens.
  runtime_->scenes().gotoScene("LevelSelectScene");
}

void AppContext::onSystemEvent(SystemEvent event) {
  switch (event) {
    case SystemEvent::Start:
    case SystemEvent::Resume: {
      notificationService_->setBadge(0);
      // Offline there is nothing to ask.
      if (parse_->isReady()) versionCheck_->check(versionNumber(device_.appVersion).value_or(0));
      // A plain start has no time away to measure, so the renewals below are for a return to the
      // game.
      if (event != SystemEvent::Resume) break;
      // Back after five minutes or more: a Facebook player's login, friends and gifts are renewed.
      const bool longAway = lastSuspendAt_ && deviceClock_->now() - *lastSuspendAt_ >= kReloginAfterSeconds;
      // Without a recorded suspend longAway is false. The limit itself counts as long: an absence
      // of exactly kReloginAfterSeconds logs in again.
      if (longAway && account_->isLoggedIn()) {
        account_->LoginToFacebook([] { log::line("Login/Update was successful"); },
                                  [] { log::line("Error Logging in"); });
      }
      // Comes after the login call and asks for an empty state(), so if that call has put the
      // account into a state, the gifts are not fetched alongside it. A short absence skips the
      // login but still fetches them.
      if (account_->isLoggedIn() && account_->state().empty()) account_->getGiftObjects([] {}, [] {});
      break;
    }
    case SystemEvent::Suspend:
    case SystemEvent::Exit:
      // Each suspend overwrites the one before, so the absence is measured from the latest.
      lastSuspendAt_ = deviceClock_->now();
      break;
  }
}

void AppContext::handleNotification(const nlohmann::json& custom) {
  // Done for a logged-in player whatever the notification holds, since the content is not examined
  // for gifts.
  if (account_->isLoggedIn()) account_->getGiftObjects([] {}, [] {});
  // The object test has to come first: value() throws on JSON that is not an object. A missing key
  // reads as false and opens nothing.
  if (custom.is_object() && custom.value("appstore", false) == true) openStorePage();
}

void AppContext::openStorePage() {
  // An unset address is logged here, so start() and handleNotification can call this without
  // checking the configuration.
  if (options_.services.storePageUrl.empty()) {
    log::line("Store page: no address is configured (storePageUrl)");
    return;
  }
  urls_->openUrl(options_.services.storePageUrl);
}

void AppContext::handleUnhandledError(const std::string& message) {
  log::line("Handling the unhandled error >>> {}", message);
  // An error while reporting one is only logged.
  if (reportingError_) return;
  // Set before the picture is taken, because capturing, writing and reporting can themselves raise
  // an error that comes back here. The nested call then stops at the test above instead of
  // recursing.
  reportingError_ = true;
  // The name is fixed, so a later error writes over the picture of an earlier one.
  const auto picture = files_->temporaryPath("error.jpg");
  const bool saved = saveErrorPicture(picture);
  // An empty path tells the receiver that there is no picture; the report is made all the same.
  crashReport_->reportException(message, saved ? picture : std::filesystem::path());
  // An optional hook, called when one is set, with the same arguments as the crash report.
  if (reportException) reportException(message, saved ? picture : std::filesystem::path());
  reportingError_ = false;
}

bool AppContext::saveErrorPicture(const std::filesystem::path& file) {
  Renderer* renderer = runtime_->renderer();
  if (!renderer) {
    log::line("Error report: nothing is drawn in this run, so there is no picture of the screen");
    return false;
  }
  // The capture starts from the scenes' view and is cut to the content area, from 0,0 to its width
  // and height. What hangs elsewhere on the stage is not in the picture.
  Group& root = runtime_->scenes().view();
  auto captured = renderer->capture(root, Bounds{0, 0, contentSize().width, contentSize().height});
  // Stays empty if the capture or reading it back fails, so the one test below covers those two
  // and the writing. The || stops before writeJpeg would read an empty value.
  std::optional<PixelBuffer> pixels;
  if (captured) pixels = renderer->readCapture(*captured);
  if (!pixels || !writeJpeg(*pixels, file)) {
    log::line("Error report: could not keep the screen as {}", file.string());
    return false;
  }
  return true;
}

}  // namespace hv
