/*
 * Leads the player through a level's list of tutorial steps on the real board, with a shade, a
 * message popup and a finger that traces the chain to draw. showStep clears the step before, moves
 * state.tutorialStep on and sets up the next; it runs from the Okay button or, during the intro,
 * after the board settles. A chain is checked with accepts, and endStep clears the popup while the
 * board moves. After the last step showStep hands over to startPlay, and over_ blocks further
 * steps.
 */
#include "game/tutorial.h"

#include <algorithm>

#include "game/chain_input.h"
#include "game/game_scene.h"
#include "platform/log.h"
#include "ui/popup_window.h"

namespace hv {
namespace {

constexpr float kPopupImageScale = 0.5f;
constexpr float kMessageSize = 22;
constexpr float kMessageWrap = 0.6f;  // of the panel's width
constexpr float kMessageOffsetX = 90;
constexpr float kPanelInnerMargin = 26;  // the panel's wooden frame and the room inside it
constexpr Point kOkayOffset{80, 98};
constexpr float kOkaySize = 55;
constexpr float kFingerScale = 0.5f;

}  // namespace

Tutorial::Tutorial(GameScene& scene) : scene_(scene) {}

Tutorial::~Tutorial() {
  teardown();
}

// showStep has already moved the counter on, so it is the number of the shown step counted from 1:
// a value of 1 means steps[0], and 0 means that none has been shown.
const TutorialStep* Tutorial::currentStep() const {
  const int index = scene_.state.tutorialStep;
  const auto& steps = scene_.level.tutorial;
  if (over_ || index < 1 || index > int(steps.size())) return nullptr;
  return &steps[std::size_t(index - 1)];
}

// The index counts from 0, unlike state.tutorialStep after showStep has moved it on. The first
// step has none before it and is never a target step.
bool Tutorial::isTargetStep(std::size_t index) const {
  // The step after a booster step names the booster's targets.
  const auto& steps = scene_.level.tutorial;
  return index > 0 && index < steps.size() && steps[index - 1].booster.has_value();
}

// Clears whatever the previous step left, so it works with or without endStep before it. A level
// with no steps goes straight to play, without shade or finger.
void Tutorial::showStep() {
  if (over_) return;
  auto& state = scene_.state;
  const auto& steps = scene_.level.tutorial;
  // 1. The shade and the finger, made on first use.
  if (!steps.empty()) {
    showShade();
    makeFinger();
  }
  stopFinger();
  fingerPath_.clear();
  // A chain over the cells a step only shows goes with the step.
  if (!state.chain.empty()) scene_.input->cancelChain();
  // 2. The previous step's popup goes.
  if (popup_) popup_->removeSelf();
  popup_.reset();
  okay_.reset();
  // A booster that could not be offered skips the step that names its targets too.
  if (skipNext_ && std::size_t(state.tutorialStep) < steps.size()) ++state.tutorialStep;
  skipNext_ = false;
  // 3. After the last step, play.
  if (std::size_t(state.tutorialStep) >= steps.size()) {
    over_ = true;
    // startPlay makes the pieces selectable again; the isTutorial marks of the last step are
    // cleared here.
    lockBoard();
    hideShade(true);
    if (finger_) finger_->removeSelf();
    finger_.reset();
    scene_.startPlay();
    return;
  }
  // 4. The next step.
  const std::size_t index = std::size_t(state.tutorialStep);
  const TutorialStep& step = steps[index];
  // Moved on before the step is set up, so that currentStep and accepts mean the step now on
  // screen.
  ++state.tutorialStep;
  // Locks the pieces of the step before; showCells then unlocks only this step's cells.
  lockBoard();
  makePopup(step);
  if (step.monsters.empty()) {
    if (!step.booster) {
      addOkayButton();
    } else if (!scene_.offerTutorialBooster(*step.booster)) {
      // Nothing to pick it from: the message is read, and the targets' step left out.
      log::line("Tutorial: no booster bar offers the {}; its steps are read only", *step.booster);
      addOkayButton();
      // If the booster step has index 2, tutorialStep is 3 by now. The next showStep raises it to
      // 4, so index 3, the targets' step, is passed over.
      skipNext_ = true;
    }
  } else {
    showCells(step);
    if (isTargetStep(index)) {
      for (const CellRef& cell : step.monsters)
        if (BoardCell* target = scene_.board.find(cell.row, cell.column)) target->isTutorial = true;
    }
    // A count of 0 marks cells that are only shown, so the step needs a button to go on. An absent
    // count does not equal 0: it asks for a chain over the listed cells.
    if (step.monsterCount == 0) {
      addOkayButton();
    } else if (!step.dontShowFinger && !fingerPath_.empty()) {
      playFinger(++fingerGeneration_);
    }
  }
  // 5. The popup grows in.
  scene_.runtime.tweens().to(popup_, {.time = kPopupGrowMs,
                                      .ease = scene_.viewOptions.bounce(ease::outJelly),
                                      .xScale = 1.f,
                                      .yScale = 1.f});
}

// Only the length is tested; which pieces can be chosen is limited by showCells. With five cells
// listed and a count of 3, a chain of 3 or 5 passes and one of 4 does not. Without a popup the
// step is already over, so nothing passes.
bool Tutorial::accepts(const std::vector<BoardPiece*>& chain) const {
  const TutorialStep* step = currentStep();
  if (!step || step->monsters.empty() || step->monsterCount == 0 || !popup_) return false;
  const std::size_t length = chain.size();
  return (step->monsterCount && length == std::size_t(*step->monsterCount)) ||
         length == step->monsters.size();
}

// Leaves the step counter alone, as showStep moves it. The shade is faded but kept, ready to be
// shown again for the next step.
void Tutorial::endStep() {
  if (popup_) popup_->removeSelf();
  popup_.reset();
  okay_.reset();
  stopFinger();
  hideShade(false);
}

// A piece added to the layer would lie over the shade. The shade is raised above it first, then
// the links and specials above the shade.
void Tutorial::coverNewPiece() {
  if (!shade_ || over_) return;
  shade_->toFront();
  scene_.layers.joining->toFront();
  scene_.layers.special->toFront();
}

// Can run twice, since the destructor calls it as well; the second call finds the pointers empty.
void Tutorial::teardown() {
  stopFinger();
  if (popup_) popup_->removeSelf();
  popup_.reset();
  okay_.reset();
  shade_.reset();
  finger_.reset();
}

void Tutorial::showShade() {
  auto& display = scene_.display;
  Group& pieces = *scene_.layers.pieces;
  if (!shade_) {
    shade_ = display.rect(&pieces, 0, 0, kShadeWidth, display.contentHeight());
    shade_->name = "tutorialShade";
    shade_->fill = {0.8f, 0.8f, 0.8f, 1};
    shade_->alpha = 0;
  }
  // Centred on the board wherever the view of a tall board has moved the piece layer.
  shade_->x = display.centerX() - pieces.x;
  // Taking off the layer's own offset keeps the shade still on screen: with the centre at 240 and
  // the layer at -100, y becomes 340, which shows at 240.
  shade_->y = display.centerY() - pieces.y;
  shade_->toFront();
  auto& tweens = scene_.runtime.tweens();
  // A fade-out from hideShade may still be running and would pull alpha back to 0.
  tweens.cancel(shade_.get());
  tweens.to(shade_, {.time = kShadeFadeMs, .ease = ease::outQuad, .alpha = kShadeAlpha});
}

void Tutorial::hideShade(bool remove) {
  if (!shade_) return;
  auto& tweens = scene_.runtime.tweens();
  tweens.cancel(shade_.get());
  std::weak_ptr<DisplayObject> weak = shade_;
  tweens.to(shade_, {.time = kShadeFadeMs, .ease = ease::inQuad, .alpha = 0.f, .onComplete = [weak, remove] {
                       if (auto shade = weak.lock(); shade && remove) shade->removeSelf();
                     }});
  // The pointer is dropped at once while the fade goes on; the callback takes the shade off the
  // display at its end.
  if (remove) shade_.reset();
}

void Tutorial::makeFinger() {
  if (finger_) return;
  finger_ = scene_.display.image(scene_.layers.effects.get(), "tutorial_finger");
  finger_->name = "tutorialFinger";
  finger_->xScale = finger_->yScale = kFingerScale;
  finger_->anchorX = 0.55f;
  // A negative anchor lies outside the image, so the finger sits beside the point it is moved to
  // instead of covering it.
  finger_->anchorY = -0.1f;
  finger_->alpha = 0;
}

void Tutorial::stopFinger() {
  // Callbacks carry the generation they were started with, so raising it makes those of an earlier
  // run return without effect.
  ++fingerGeneration_;
  if (!finger_) return;
  scene_.runtime.tweens().cancel(finger_.get());
  finger_->alpha = 0;
}

// Starts one round: fade in at the first cell, glide from cell to cell, fade out, then here again
// until the generation changes.
void Tutorial::playFinger(int generation) {
  if (!finger_ || generation != fingerGeneration_ || fingerPath_.empty()) return;
  finger_->toFront();
  finger_->x = fingerPath_.front().x;
  finger_->y = fingerPath_.front().y;
  finger_->alpha = 0;
  scene_.runtime.tweens().to(finger_, {.time = kFingerFadeMs,
                                       .delay = kFingerDelayMs,
                                       .alpha = 1.f,
                                       .onComplete = [this, generation] { glideFinger(generation, 1); }});
}

// `next` is the index of the cell to glide to. With a path of one cell it is past the end at once,
// so the finger just fades out and starts over.
void Tutorial::glideFinger(int generation, std::size_t next) {
  if (!finger_ || generation != fingerGeneration_) return;
  auto& tweens = scene_.runtime.tweens();
  if (next < fingerPath_.size()) {
    tweens.to(finger_, {.time = kFingerGlideMs,
                        .x = fingerPath_[next].x,
                        .y = fingerPath_[next].y,
                        .onComplete = [this, generation, next] { glideFinger(generation, next + 1); }});
    return;
  }
  tweens.to(finger_, {.time = kFingerFadeMs, .alpha = 0.f, .onComplete = [this, generation] {
                        playFinger(generation);
                      }});
}

void Tutorial::makePopup(const TutorialStep& step) {
  auto& display = scene_.display;
  popup_ = display.group(scene_.layers.hud.get());
  popup_->name = "tutorialPopup";
  popup_->x = display.centerX() + float(step.positionX);
  popup_->y = display.centerY() + float(step.positionY);
  // Starts at half size; showStep grows it to full size once the step's content is in place.
  popup_->xScale = popup_->yScale = 0.5f;
  auto panel = display.image(popup_.get(), "popup_tutorial");
  panel->xScale = panel->yScale = kPopupImageScale;
  panel->x = -10;
  panel->y = -10;
  // Wrapped at 60 % of the panel, and never past its right edge.
  const float panelWidth = panel->width() * kPopupImageScale;
  // The message is centred on its offset, so its width may be twice the distance from there to the
  // frame's inner edge. For a panel drawn 600 wide that is 2 * (-10 + 300 - 26 - 90) = 348, which
  // is less than 60 % of the panel, 360, and so wins.
  const float room = 2 * (panel->x + panelWidth / 2 - kPanelInnerMargin - kMessageOffsetX);
  auto message = display.text(popup_.get(), {.text = step.message,
                                             .font = PopupWindow::kMessageFont,
                                             .fontSize = kMessageSize,
                                             .width = std::min(panelWidth * kMessageWrap, room)});
  message->name = "tutorialMessage";
  message->x = kMessageOffsetX;
  message->color = Color::rgb255(117, 54, 23);
  scene_.sound("gift");
}

void Tutorial::addOkayButton() {
  okay_ = newButton(
      UiContext{scene_.runtime, scene_.context.playSound}, popup_.get(),
      {.background = "purchase_btn",
       .label = ButtonLabel{.text = "Okay!", .size = kOkaySize, .colour = Color::rgb255(186, 87, 24)},
       .onRelease = [this](Button&) {
         if (scene_.isTornDown()) return;
         // Only while the step waits for it, never twice.
         if (!okay_ || scene_.state.sceneState != SceneState::Playing) return;
         showStep();
       }});
  okay_->name = "tutorialOkay";
  okay_->xScale = okay_->yScale = 0.5f;
  okay_->x = kOkayOffset.x;
  okay_->y = kOkayOffset.y;
}

void Tutorial::showCells(const TutorialStep& step) {
  auto& layers = scene_.layers;
  layers.joining->toFront();
  layers.bonus->toFront();
  layers.special->toFront();
  // The number of cells the finger visits. With a count of 3 and five cells listed it traces the
  // first three, though all five are raised and selectable.
  const std::size_t shown =
      step.monsterCount && *step.monsterCount > 0 ? std::size_t(*step.monsterCount) : step.monsters.size();
  for (const CellRef& cell : step.monsters) {
    if (BoardPiece* piece = scene_.pieceAt(cell.row, cell.column)) {
      piece->isSelectable = true;
      piece->toFront();
      // Raised after its piece, so that the cell's front artwork stays over it.
      if (CellView* look = scene_.findCellView(cell.row, cell.column); look && look->front)
        look->front->toFront();
    }
    if (fingerPath_.size() < shown) fingerPath_.push_back(scene_.cellCentre(cell.row, cell.column));
  }
  // The chain's links and marks, and the specials it lifts, show over the raised pieces.
  layers.joining->toFront();
  layers.bonus->toFront();
  layers.special->toFront();
}

void Tutorial::lockBoard() {
  scene_.board.forEachCell([](BoardCell& cell) {
    cell.isTutorial = false;
    if (cell.object) cell.object->isSelectable = false;
  });
}

// The scene's side of the tutorial.

void GameScene::showTutorialStep() {
  // dispatchAfterSettle comes here after a settle while introMode is set; startPlay clears that
  // flag, which ends these calls.
  tutorial->showStep();
}

bool GameScene::tutorialAccepts(const std::vector<BoardPiece*>& chain) {
  return tutorial->accepts(chain);
}

void GameScene::endTutorialStep() {
  tutorial->endStep();
}

void GameScene::endTutorialBoosterStep() {
  endTutorialStep();
}

}  // namespace hv
