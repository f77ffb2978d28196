/*
 * Carries a board booster from the bar's choice to its effect. useBooster() puts the scene into
 * the Booster state and lays a touch catcher over the screen; touches and keys then both go
 * through over(), which keeps `target_` and the marks on the board in step. A release on the
 * target leads to apply(), which turns the marks into a list of hits, spends the booster, plays
 * the hits and settles the board after a wait. cancel() leads back to Playing instead. `booster_`
 * is set just while targeting lasts, and `starSession_` ends the star loops.
 */
#include "game/booster_play.h"

#include <fmt/format.h>

#include <cmath>

#include "game/chain_resolution.h"
#include "game/game_scene.h"
#include "game/gravity.h"
#include "game/idle_hint.h"
#include "game/powerups.h"
#include "ingame/booster_manager.h"
#include "platform/log.h"
#include "player/player_module.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

constexpr float kEdgeThickness = 5;
constexpr float kEdgeDrift = 50;
const Color kBrown = Color::rgb255(117, 54, 23);
constexpr const char* kMessageFont = "debussy";

}  // namespace

BoosterPlay::BoosterPlay(GameScene& scene) : scene_(scene) {}

BoosterPlay::~BoosterPlay() {
  teardown();
}

// Built anew for each use around the caller's marks, so callers keep `marks` in a local variable
// while they work with the result.
BoosterAreas BoosterPlay::areas(PowerupAreas& marks) {
  return BoosterAreas(marks, scene_.board, scene_.screenCentre());
}

// "Extra Moves" returns before the turn check, so it is added in whatever state the scene is. A
// board booster has to pass each check before anything changes, so a refused one leaves the turn
// as it was.
void BoosterPlay::useBooster(std::string_view name) {
  auto& state = scene_.state;
  if (name == "Extra Moves") {
    state.movesLeft += kExtraMoves;
    scene_.showMovesLeft();
    return;
  }
  const auto booster = boardBoosterNamed(name);
  if (!booster) {
    log::line("No booster is called {}", name);
    return;
  }
  // Only between moves: never during a chain's settle, a booster already out or the finale.
  if (state.sceneState != SceneState::Playing || !state.chain.empty() || booster_) return;
  if (!hasTarget(*booster, scene_.board)) {
    // Nothing on the board for it: the turn goes on and the booster stays in stock.
    say(*booster == BoardBooster::Wheelbarrow ? "No Rocks or Webs to clear!" : "Nothing here to clear!");
    return;
  }
  booster_ = booster;
  // Kept beside the enum because the info panel's icon and text, and later the spending in
  // apply(), go by name.
  name_ = std::string(name);
  target_.reset();
  // 1. No hint while the booster is out.
  scene_.hints->cancel();
  for (BoardPiece* hinted : state.hintPieces) hinted->endHint();
  scene_.boosterBarDisableAll();
  // Set before the stars start, since each star looks for this state when its wait ends and gives
  // up without it.
  state.sceneState = SceneState::Booster;
  // 2-3. Stars along the edges; the info panel takes the bar's place.
  startStars();
  if (scene_.boosterBar) scene_.boosterBar->isVisible = false;
  showInfoPanel();
  // 4. The tutorial moves on to the step that names the target.
  if (state.introMode) {
    scene_.showTutorialStep();
    const auto& steps = scene_.level.tutorial;
    // Steps count from 1: step 3 reads steps[2]. A step outside the list marks no cells.
    if (state.tutorialStep >= 1 && state.tutorialStep <= int(steps.size()))
      allowOnly(steps[std::size_t(state.tutorialStep - 1)].monsters);
  }
  // 5. The targeting takes every touch over the board and the bars.
  auto& display = scene_.display;
  catcher_ = display.rect(nullptr, display.centerX(), display.centerY(), display.contentWidth(),
                          display.contentHeight());
  catcher_->name = "boosterTargeting";
  catcher_->alpha = 0;
  // The catcher is fully transparent, so it has to be made hit-testable explicitly to receive
  // touches.
  catcher_->isHitTestable = true;
  // The listener holds a plain `this`, so the catcher must be removed before this object goes; the
  // destructor sees to it through teardown().
  catcher_->setTouchListener([this](const TouchEvent& event) { return onTouch(event); });
  // Directly above the stars, or at the very back of the HUD layer when there are none.
  scene_.layers.hud->insert(stars_ ? scene_.layers.hud->indexOf(stars_.get()) + 1 : 0, catcher_);
}

// Adds to the cells already marked and unmarks none; references to cells the board does not have
// are skipped.
void BoosterPlay::allowOnly(const std::vector<CellRef>& cells) {
  for (const CellRef& ref : cells)
    if (BoardCell* cell = scene_.board.find(ref.row, ref.column)) cell->isTutorial = true;
}

std::optional<CellPosition> BoosterPlay::cellAt(Point content) const {
  const Point local = scene_.layers.pieces->contentToLocal(content);
  const Point centre = scene_.screenCentre();
  const int column = int(std::lround((local.x - centre.x) / kCellPitch)) + 4;
  const int row = int(std::lround((centre.y + 472 - local.y) / kCellPitch));
  if (!scene_.board.inWindow(row, column)) return std::nullopt;
  return CellPosition{row, column};
}

// The same height at which makeBoosterBar() sets up the bar and showInfoPanel() starts its panel;
// all three have to move together.
bool BoosterPlay::onBottomBar(Point content) const {
  return content.y >= scene_.display.centerY() + 414;
}

// Every touch is consumed while a booster is out, even one that does nothing, so none reaches what
// lies behind the catcher.
bool BoosterPlay::onTouch(const TouchEvent& event) {
  if (!booster_) return false;
  const Point at{event.x, event.y};
  if (event.phase == TouchPhase::Began) {
    if (onBottomBar(at)) {
      // During the tutorial the booster must be used.
      if (!scene_.state.introMode) cancel();
      return true;
    }
    touchId_ = event.id;
    // With the focus on the catcher, the rest of this finger's events keep coming here.
    scene_.runtime.touches().setFocus(catcher_, event.id);
    over(cellAt(at));
    return true;
  }
  // Another finger's events are swallowed without moving the aim.
  if (touchId_ != event.id) return true;
  if (event.phase == TouchPhase::Moved) {
    // Dragging onto the bar drops the preview but keeps the booster out; giving it back takes a
    // touch that begins there.
    over(onBottomBar(at) ? std::nullopt : cellAt(at));
    return true;
  }
  touchId_.reset();
  const std::optional<CellPosition> cell = onBottomBar(at) ? std::nullopt : cellAt(at);
  // The test for a cell is needed because two empty optionals compare equal: without it, a release
  // off the board with no target would apply the booster. A release anywhere but on the target
  // just clears the preview.
  if (cell && cell == target_)
    apply();
  else
    clearPreview();
  return true;
}

// True means the aim was handled, not that the cell can take the booster; target() tells that.
bool BoosterPlay::aimAt(CellPosition cell) {
  if (!booster_ || touchId_) return false;
  over(cell);
  return true;
}

bool BoosterPlay::applyAimed() {
  if (!booster_ || touchId_ || !target_) return false;
  apply();
  return true;
}

bool BoosterPlay::cancelByKey() {
  if (!booster_ || touchId_ || scene_.state.introMode) return false;
  cancel();
  return true;
}

// Moving within the target cell costs nothing. Any other move clears the old marks first, so two
// previews never add up on the board.
void BoosterPlay::over(std::optional<CellPosition> cell) {
  if (cell && cell == target_) return;
  clearPreview();
  if (cell && takesTarget(*booster_, scene_.board, *cell, scene_.state.introMode)) preview(*cell);
}

void BoosterPlay::preview(CellPosition cell) {
  PowerupAreas marks = scene_.powerups->areas();
  const auto outcome = areas(marks).preview(*booster_, cell, scene_.state.introMode);
  // Without a mark `target_` stays empty, so neither a release nor the apply key can use the
  // booster here.
  if (!outcome.marked) return;
  target_ = cell;
  // A line special that fires across turns its line.
  for (const auto& [piece, type] : outcome.turned)
    if (auto* rororo = dynamic_cast<Rororo*>(piece); rororo && rororo->special.foreground)
      rororo->special.foreground->rotation = type == kColumnSpecial ? 90.f : 0.f;
}

void BoosterPlay::clearPreview() {
  target_.reset();
  PowerupAreas marks = scene_.powerups->areas();
  areas(marks).clear();
}

// The state goes back to Playing before the bar is restored, because restoreBoosterBar() wakes the
// tabs in that state alone.
void BoosterPlay::cancel() {
  auto& state = scene_.state;
  endTargeting();
  clearPreview();
  booster_.reset();
  state.sceneState = SceneState::Playing;
  // The hint starts anew.
  scene_.hints->findHint();
  restoreBoosterBar();
}

// The clearing is read from the marks the preview left on the board, so it is worked out before
// anything clears them. Nothing is spent until it is known to hold a hit.
void BoosterPlay::apply() {
  auto& state = scene_.state;
  PowerupAreas marks = scene_.powerups->areas();
  const BoosterClearing clearing = areas(marks).clearing(*booster_);
  if (clearing.empty()) {
    // Nothing the booster may clear there: it stays in stock and the turn goes on.
    say("Nothing here to clear!");
    cancel();
    return;
  }
  for (BoardPiece* hinted : state.hintPieces) hinted->reset();
  // The list holds plain pointers, so it is emptied before play() can remove the pieces they point
  // to.
  state.hintPieces.clear();
  scene_.hints->cancel();
  endTargeting();
  const std::string name = std::exchange(name_, {});
  booster_.reset();
  target_.reset();
  // Waiting keeps useBooster() from letting out a second booster until the board has settled.
  if (state.sceneState == SceneState::Booster) state.sceneState = SceneState::Waiting;
  // Spent once, and saved, before its effect runs.
  if (scene_.boosterBar) scene_.boosterBar->useBoosterByName(name);
  play(clearing);
  areas(marks).clear();
  // The bar can come back here, but its tabs stay off because the state is no longer Playing.
  if (clearing.restoreBarAtOnce) restoreBoosterBar();
  // `atEnd` is copied into the callback because `clearing` is a local that is gone when the wait
  // ends. The settle comes last, after the tutorial step has been closed.
  scene_.wait(clearing.waitMs, [this, atEnd = !clearing.restoreBarAtOnce] {
    if (atEnd) restoreBoosterBar();
    if (scene_.state.introMode) scene_.endTutorialBoosterStep();
    scene_.state.webMaySpread = false;
    scene_.gravity->settleBoard();
  });
}

// Each hit looks its piece up anew, so a cell that an earlier hit has emptied is skipped.
void BoosterPlay::play(const BoosterClearing& clearing) {
  auto& resolution = *scene_.resolution;
  for (const BoosterHit& hit : clearing.hits) {
    BoardCell& cell = scene_.board.at(hit.cell.row, hit.cell.column);
    BoardPiece* piece = boardPiece(cell.object.get());
    if (!piece) continue;
    switch (hit.action) {
      case BoosterAction::BreakSnow:
        piece->removeSnow(hit.delay);
        if (hit.effects) resolution.fireEffects(*piece, hit.delay);
        break;
      case BoosterAction::Hit:
        // attack() answers whether the piece is to go: if so it is removed for the hit's points,
        // otherwise it stays and shows its effects.
        if (piece->attack(hit.delay))
          resolution.removeAt(cell, hit.delay, hit.points);
        else
          resolution.fireEffects(*piece, hit.delay);
        break;
      case BoosterAction::Remove:
        resolution.removeAt(cell, hit.delay, hit.points);
        break;
    }
  }
}

// Can be called again after targeting has ended: each handle is checked before use, and a further
// step of the session number does no harm.
void BoosterPlay::endTargeting() {
  if (touchId_) {
    auto& touches = scene_.runtime.touches();
    // The focus is released just when the catcher still holds it, so a focus that has passed to
    // another object is left alone.
    if (touches.focus(*touchId_) == catcher_) touches.clearFocus(*touchId_);
    touchId_.reset();
  }
  if (catcher_) catcher_->removeSelf();
  catcher_.reset();
  // Stars compare the number they were started with: those of session 3 find 4 here and start no
  // more.
  ++starSession_;
}

void BoosterPlay::restoreBoosterBar() {
  if (panel_) panel_->removeSelf();
  panel_.reset();
  if (!scene_.boosterBar) return;
  scene_.boosterBar->isVisible = true;
  // The tabs wake with the next turn; a clearing or the finale keeps them off.
  if (scene_.state.sceneState == SceneState::Playing) scene_.boosterBarEnableAll();
}

void BoosterPlay::showInfoPanel() {
  auto& display = scene_.display;
  if (panel_) panel_->removeSelf();
  panel_ = display.group(scene_.layers.hud.get());
  panel_->name = "boosterInfo";
  const float bottom = display.centerY() + 414;
  // Centred between the bar's top edge and the bottom of the content: with centerY 568 and a
  // content height of 1136 the edge is at 982 and the panel at 1059.
  panel_->y = bottom + 0.5f * (display.contentHeight() - bottom);
  panel_->x = display.centerX();
  auto icon = display.sheetImage(panel_.get(), levelSprites, "icon-" + name_);
  icon->xScale = icon->yScale = 0.5f;
  icon->x = -280;
  auto box = display.roundedRect(panel_.get(), 40, 0, 500, 60, 20);
  box->alpha = 0.8f;
  // The player's own description wins and may be empty; the bar's tab is asked when there is no
  // player at all.
  std::string description;
  if (scene_.context.player)
    description = scene_.context.player->getBoosterDescription(name_).value_or("");
  else if (auto* tab = scene_.boosterBar ? scene_.boosterBar->getBoosterByName(name_) : nullptr)
    description = tab->description;
  auto text =
      display.text(panel_.get(), {.text = description, .font = kMessageFont, .fontSize = 24, .width = 480});
  text->name = "boosterDescription";
  text->color = kBrown;
  text->x = 40;
}

// Starts 4 x 15 = 60 independent loops, their first waits spread over 1500 ms so that they do not
// appear together. The group is kept between sessions and reused.
void BoosterPlay::startStars() {
  auto& display = scene_.display;
  if (!stars_) {
    // Behind the rest of the HUD.
    stars_ = display.group(nullptr);
    stars_->name = "boosterStars";
    scene_.layers.hud->insert(0, stars_);
  }
  const int session = ++starSession_;
  for (int edge = 0; edge < 4; ++edge)
    for (int i = 0; i < kStarsPerEdge; ++i) spawnStar(edge, session, double(scene_.cosmetic.random(0, 1500)));
}

// One turn of an endless loop: wait, show a star, let it drift and shrink, then call itself for
// the same edge. The session number is passed along each time, which is how a loop from an earlier
// booster is told apart from the current one.
void BoosterPlay::spawnStar(int edge, int session, double delay) {
  // The wait is an empty tween of the stars' group, so it ends with the scene.
  scene_.runtime.tweens().to(
      stars_, {.time = delay, .onComplete = [this, edge, session] {
                 if (session != starSession_ || scene_.state.sceneState != SceneState::Booster) return;
                 auto& display = scene_.display;
                 // Drawn from `cosmetic` rather than `random`, the source seeded for the board, so
                 // the stars do not disturb a seeded game.
                 auto& random = scene_.cosmetic;
                 const float w = display.contentWidth();
                 // Half a pitch above the centre of the highest row in view, which is that row's
                 // upper edge.
                 const float top = scene_.cellCentre(kRowsInView, 1).y - kCellPitch / 2;
                 const float bottom = display.centerY() + 414;
                 const auto along = [&](float from, float to) {
                   return from + float(random.random()) * (to - from);
                 };
                 Point at;
                 Point drift;
                 switch (edge) {
                   case 0:  // the top of the board, drifting left
                     at = {along(0, w), along(top, top + kEdgeThickness)};
                     drift = {-kEdgeDrift, 0};
                     break;
                   case 1:  // above the bottom bar, drifting right
                     at = {along(0, w), along(bottom - kEdgeThickness, bottom)};
                     drift = {kEdgeDrift, 0};
                     break;
                   case 2:  // the left edge, drifting down
                     at = {along(0, kEdgeThickness), along(top, bottom)};
                     drift = {0, kEdgeDrift};
                     break;
                   default:  // the right edge, drifting up
                     at = {along(w - kEdgeThickness, w), along(top, bottom)};
                     drift = {0, -kEdgeDrift};
                     break;
                 }
                 auto star = display.sheetImage(stars_.get(), levelSprites, "star_full");
                 star->tag = "boosterStar";
                 star->x = at.x;
                 star->y = at.y;
                 star->rotation = float(random.random(-90, 90));
                 star->xScale = star->yScale = float(random.random(2, 5)) / 10.f;
                 const double life = double(random.random(500, 1000));
                 const double next = double(random.random(0, 200));
                 // A weak handle keeps the callback from owning the star, and the lock copes with
                 // one that is already gone.
                 std::weak_ptr<DisplayObject> weak = star;
                 scene_.runtime.tweens().to(star, {.time = life,
                                                   .x = at.x + drift.x,
                                                   .y = at.y + drift.y,
                                                   .xScale = 0.1f,
                                                   .yScale = 0.1f,
                                                   .rotation = 90.f,
                                                   .alpha = 0.f,
                                                   .onComplete = [this, weak, edge, session, next] {
                                                     if (auto s = weak.lock()) s->removeSelf();
                                                     spawnStar(edge, session, next);
                                                   }});
               }});
}

// The message stays for 1800 ms, fades over 400 and is removed after 2200 in all.
void BoosterPlay::say(const std::string& text) {
  auto& display = scene_.display;
  auto message = display.text(scene_.layers.hud.get(), {.text = text, .font = kMessageFont, .fontSize = 40});
  message->name = "boosterMessage";
  message->tag = "boosterMessage";
  message->color = kBrown;
  message->x = display.centerX();
  message->y = display.centerY() + 380;
  log::line("Booster: {}", text);
  std::weak_ptr<DisplayObject> weak = message;
  scene_.runtime.tweens().to(message, {.time = 400, .delay = kMessageMs, .alpha = 0.f, .onComplete = [weak] {
                                         if (auto m = weak.lock()) m->removeSelf();
                                       }});
}

// Runs from the scene's teardown and again from the destructor, so each handle is emptied once it
// is removed. It leaves the scene's state and the bar as they are.
void BoosterPlay::teardown() {
  endTargeting();
  booster_.reset();
  if (stars_) stars_->removeSelf();
  stars_.reset();
  if (panel_) panel_->removeSelf();
  panel_.reset();
}

}  // namespace hv
