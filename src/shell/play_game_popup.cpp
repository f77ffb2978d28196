/*
 * Builds the popup that stands before a level and decides where its button leads. buildBody() lays
 * out the window and starts two delayed steps: the Play! button growing in, and the social panel.
 * play() hands over to the game scene while a life is left; otherwise it goes through cancel() and
 * then opens the out-of-lives popup in parentLayer. Both ways out call beginClosing() and then
 * stopAnimations(), and isClosing() turns later calls away.
 */
#include "shell/play_game_popup.h"

#include <fmt/format.h>

#include <algorithm>

#include "levels/level_catalogue.h"
#include "online/account.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "player/player_module.h"
#include "shell/basic_popup.h"

namespace hv {
namespace {

constexpr float kStarX = 190, kStarY = -150, kOuterDrop = 30, kTilt = 10;
constexpr float kTextBoxY = 100, kPlayY = 330;
constexpr float kRopeX = 170;

}  // namespace

void showNextLifeMessage(const UiContext& ui, Group& parent, const PlayerModule& player) {
  // A negative wait counts as 0. 125 seconds read 02:05; from an hour up the minutes run past 59,
  // so 3700 seconds read 61:40.
  const std::int64_t seconds = std::max<std::int64_t>(player.timeUntilNextLife(), 0);
  const std::string message = player.lives() > 0
                                  ? std::string("A life is back: play on!")
                                  : fmt::format("You have no lives left. The next life comes in {:02}:{:02}.",
                                                seconds / 60, seconds % 60);
  auto popup = BasicPopup::create(ui, parent, {.title = "OUT OF LIVES", .message = message});
  popup->name = "OutOfLivesPopup";
}

// An unlisted type gives an empty name, on which buildBody() leaves the image out and centres the
// text.
std::string PlayGamePopup::objectiveIcon(std::string_view objectiveType) {
  if (objectiveType == "score") return "star_full_play";
  if (objectiveType == "mud") return "mud";
  if (objectiveType == "unlock") return "shovel";
  if (objectiveType == "weed") return "weed";
  if (objectiveType == "drop") return "jewel";
  return {};
}

std::shared_ptr<PlayGamePopup> PlayGamePopup::create(const PlayGameContext& context, Group& parent,
                                                     PlayGameParams params) {
  auto popup = make<PlayGamePopup>(&parent, context, std::move(params));
  popup->name = "PlayGamePopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

PlayGamePopup::PlayGamePopup(const PlayGameContext& context, PlayGameParams params)
    : HangingPopup(context.ui, {.window = "playgame_pop", .ribbon = "long_title"}, context.particles),
      context_(context),
      params_(std::move(params)) {
  // buildBody() draws three slots, so a count of 5 shows as three stars and -1 as none.
  params_.Stars = std::clamp(params_.Stars, 0, 3);
}

PlayGamePopup::~PlayGamePopup() = default;

void PlayGamePopup::buildBody() {
  Display& display = ui().runtime.display();
  setTitle("Level " + std::to_string(params_.Level));

  for (int n = 1; n <= 3; ++n) {
    // side is -1, 0 or 1: the outer stars stand at x -190 and 190, 30 lower than the middle one
    // and tilted 10 degrees to opposite sides.
    const float side = float(n - 2);
    auto slot = display.image(&window(), "star_empty_play");
    slot->name = "star_empty_" + std::to_string(n);
    slot->x = side * kStarX;
    slot->y = kStarY + (n == 2 ? 0 : kOuterDrop);
    slot->rotation = side * kTilt;
    if (n > params_.Stars) continue;
    auto star = display.image(&window(), "star_full_play");
    star->name = "star_full_" + std::to_string(n);
    star->x = slot->x;
    star->y = slot->y;
    star->rotation = slot->rotation;
  }

  auto box = display.image(&window(), "txt_bx");
  box->name = "txt_bx";
  box->y = kTextBoxY;
  // A level the catalogue does not know gives null; the popup then shows neither icon nor
  // objective text.
  const LevelDefinition* level = context_.catalogue.level(params_.Level);
  const std::string icon = level ? objectiveIcon(objectiveTypeName(level->GameInfo.type)) : std::string();
  // The icon and the text share the box. In a box 600 wide the icon covers -275 to -175, and the
  // text, 410 wide around 50, covers -155 to 255.
  const float textX = icon.empty() ? 0 : 50;
  if (!icon.empty()) {
    auto image = display.image(&window(), icon);
    image->name = "objectiveIcon";
    image->x = -box->width() / 2 + 75;
    image->y = kTextBoxY;
    // The longer side is brought to 100 and the proportions stay: 200 by 150 becomes 100 by 75. An
    // image without a size keeps its scale, as there is nothing to divide by.
    const float side = std::max(image->width(), image->height());
    if (side > 0) image->xScale = image->yScale = 100 / side;
  }
  auto text = display.embossedText(&window(), {.text = level ? level->Objective : std::string(),
                                               .font = kMessageFont,
                                               .fontSize = 32,
                                               .width = box->width() - (icon.empty() ? 60 : 190)});
  text->name = "objective";
  text->x = textX;
  text->y = kTextBoxY;
  text->color = kTextColour;

  // The ropes hang behind the window; they show once the social panel comes.
  makeRopes(kRopeX);

  play_ = addButton({.background = "green_button",
                     .label = ButtonLabel{.text = "Play!", .size = 44},
                     .onRelease = [this](Button&) { play(); }},
                    0, kPlayY);
  play_->name = "play";
  // No press counts until the button has grown in; a popup that is closing by then leaves it
  // disabled.
  play_->setEnabled(false);
  play_->alpha = 0;
  play_->xScale = play_->yScale = 0.4f;
  tween(play_, {.time = kPlayGrowMs,
                .delay = kPlayGrowDelayMs,
                .ease = ui().viewOptions().bounce(ease::outJelly),
                .xScale = 1.f,
                .yScale = 1.f,
                .alpha = 1.f,
                .onComplete = [this] {
                  if (!isClosing()) play_->setEnabled(true);
                }});
  closeButton().onRelease = [this](Button&) { cancel(); };
  // The timer is kept in social_ so that stopAnimations() can call the panel off.
  social_ = after(kSocialDelayMs, [this] { buildSocialPanel(); });
}

void PlayGamePopup::buildSocialPanel() {
  if (isClosing()) return;
  // This tells that the step has run, not that a panel stands: a logged-in player with no
  // rankingPanel function, or with one that returns null, sees nothing.
  socialBuilt_ = true;
  if (context_.account && context_.account->isLoggedIn()) {
    if (!context_.rankingPanel) {
      log::line("PlayGamePopup: no ranking panel for level {} yet", params_.Level);
      return;
    }
    ranking_ = context_.rankingPanel(params_.Level);
    if (!ranking_) return;
    ranking_->name = "rankingPanel";
    insert(ranking_);
    // The panel is a child of the popup, not of the window, so it is centred on the display
    // instead of at 0.
    ranking_->x = ui().runtime.display().centerX();
    hangOnStrip(ranking_);
    return;
  }
  // Not connected: the offer to connect; a login made here shows the ranking instead.
  offerToConnect(
      [this](std::function<void()> success, std::function<void()> failure) {
        if (!context_.account) return;
        context_.account->LoginToFacebook(guard([this, success] {
                                            // The opener hears of the login before success() goes
                                            // on.
                                            if (didLogin) didLogin();
                                            success();
                                          }),
                                          std::move(failure));
      },
      [this] { buildSocialPanel(); });
}

// Must run before cancel() starts its closing tweens: those act on the window and the overlay too,
// and would be cancelled along with the opening ones.
void PlayGamePopup::stopAnimations() {
  auto& tweens = ui().runtime.tweens();
  social_.cancel();
  tweens.cancel(&window());
  tweens.cancel(&overlay());
  tweens.cancel(&closeButton());
  tweens.cancel(play_.get());
  stopHanging();
}

void PlayGamePopup::play() {
  if (isClosing()) return;
  if (context_.player.lives() > 0) {
    // The map's clean-up comes before the scene change. This way out neither calls onCancel nor
    // starts a closing tween.
    if (params_.CleanupFunction) params_.CleanupFunction();
    beginClosing();
    stopAnimations();
    if (context_.playLevel) context_.playLevel(params_.Level);
    return;
  }
  // Everything needed after cancel() is put into locals first, so the rest does not read this
  // popup's members. If the layer is gone, nothing opens.
  auto layer = parentLayer.lock();
  auto openOutOfLives = context_.openOutOfLives;
  const UiContext ui = this->ui();
  const PlayerModule& player = context_.player;
  cancel();
  if (!layer) return;
  if (openOutOfLives) {
    openOutOfLives(*layer);
  } else {
    showNextLifeMessage(ui, *layer, player);
  }
}

void PlayGamePopup::cancel(std::function<void()> then) {
  if (isClosing()) return;
  if (params_.onCancel) params_.onCancel();
  beginClosing();
  stopAnimations();
  auto windowPtr = std::static_pointer_cast<DisplayObject>(window().shared_from_this());
  // The window waits 300 ms and shrinks for 300, so it is done just as the 600 ms fade of the
  // overlay ends and removes the popup.
  tween(windowPtr, {.time = kCloseShrinkMs,
                    .delay = kCloseDelayMs,
                    .ease = ui().viewOptions().bounceIn(ease::inElastic),
                    .xScale = 0.001f,
                    .yScale = 0.001f,
                    .alpha = 0.f});
  letGo(300);
  auto overlayPtr = std::static_pointer_cast<DisplayObject>(overlay().shared_from_this());
  tween(overlayPtr, {.time = kCloseFadeMs, .alpha = 0.f, .onComplete = [this, then] {
                       // Holds the popup until `then` has returned, in case removeSelf() lets go
                       // of its last owner.
                       auto keep = shared_from_this();
                       removeSelf();
                       if (then) then();
                     }});
}

}  // namespace hv
