/*
 * Turns key requests into the moves a finger could make. onKey filters out moments when the level
 * cannot be played, shows the cursor if need be, then moves it or hands its cell to the chain
 * input or, while a booster is out, to the booster play. A frame listener keeps the cursor inside
 * the window as the view scrolls, so at_ can change between two keys.
 */
#include "game/keyboard_play.h"

#include <algorithm>

#include "game/booster_play.h"
#include "game/chain_input.h"
#include "game/game_scene.h"
#include "game/tutorial.h"
#include "platform/display/shapes.h"
#include "ui/buttons.h"
#include "ui/popup_window.h"

namespace hv {
namespace {

constexpr float kMarkSide = 86;
constexpr float kMarkRadius = 16;

}  // namespace

KeyboardPlay::KeyboardPlay(GameScene& scene) : scene_(scene) {}

bool KeyboardPlay::isKey(AppRequest request) {
  switch (request) {
    case AppRequest::Left:
    case AppRequest::Right:
    case AppRequest::Up:
    case AppRequest::Down:
    case AppRequest::Select:
    case AppRequest::Confirm:
      return true;
    default:
      return false;
  }
}

std::optional<CellPosition> KeyboardPlay::cursor() const {
  if (!shown_) return std::nullopt;
  return at_;
}

void KeyboardPlay::teardown() {
  frame_.cancel();
  // follow returns at once without a mark, so a late frame does no harm.
  mark_.reset();
}

bool KeyboardPlay::onKey(AppRequest request) {
  auto& state = scene_.state;
  // A popup among the view's children covers the board.
  const bool covered = std::any_of(scene_.view().children().begin(), scene_.view().children().end(),
                                   [](const auto& child) { return dynamic_cast<PopupWindow*>(child.get()); });
  const bool aiming = state.sceneState == SceneState::Booster;
  // The key is still reported as taken, so it does nothing here and goes nowhere else.
  if (covered || scene_.isTornDown() || (state.sceneState != SceneState::Playing && !aiming)) return true;
  if (!shown_) {
    // The first arrow or space only shows where the cursor stands; Enter acts at once (it needs
    // no cell: it finishes the chain or presses "Okay!").
    show();
    if (request != AppRequest::Confirm) return true;
  }
  switch (request) {
    case AppRequest::Left:
      move(0, -1);
      break;
    case AppRequest::Right:
      move(0, 1);
      break;
    case AppRequest::Up:
      // Rows are numbered from the bottom, so up adds one.
      move(1, 0);
      break;
    case AppRequest::Down:
      move(-1, 0);
      break;
    case AppRequest::Select:
      select();
      break;
    case AppRequest::Confirm:
      confirm();
      break;
    default:
      break;
  }
  return true;
}

bool KeyboardPlay::onBack() {
  // A chain goes first; a booster is asked to cancel only when no chain is drawn.
  if (!scene_.state.chain.empty()) {
    scene_.input->cancelChain();
    return true;
  }
  return scene_.state.sceneState == SceneState::Booster && scene_.boosters->cancelByKey();
}

void KeyboardPlay::show() {
  const BoardModel& board = scene_.board;
  // The middle of the window: rows 1 to 9 give row 5.
  at_ = {(board.windowBottomRow + board.windowTopRow) / 2, (kColumns + 1) / 2};
  shown_ = true;
  // Dark under light, so the frame reads on every ground and every kind.
  mark_ = scene_.display.group(scene_.layers.effects.get());
  mark_->tag = "boardCursor";
  auto shadow = scene_.display.roundedRect(mark_.get(), 0, 0, kMarkSide, kMarkSide, kMarkRadius);
  shadow->fill = {0, 0, 0, 0};
  shadow->stroke = {0.15f, 0.08f, 0.02f, 0.85f};
  shadow->strokeWidth = 10;
  auto frame = scene_.display.roundedRect(mark_.get(), 0, 0, kMarkSide, kMarkSide, kMarkRadius);
  frame->fill = {1, 1, 1, 0.12f};
  frame->stroke = {1, 0.86f, 0.25f, 1};
  frame->strokeWidth = 5;
  // Runs each frame because a scrolling window moves the cells without any key being pressed.
  frame_ = scene_.runtime.addFrameListener([this] { follow(); });
  follow();
  if (scene_.state.sceneState == SceneState::Booster) scene_.boosters->aimAt(at_);
}

void KeyboardPlay::move(int rows, int columns) {
  const BoardModel& board = scene_.board;
  // At an edge the cursor stays where it is; it does not wrap round.
  at_.row = std::clamp(at_.row + rows, board.windowBottomRow, board.windowTopRow);
  at_.column = std::clamp(at_.column + columns, 1, kColumns);
  follow();
  if (scene_.state.sceneState == SceneState::Booster) scene_.boosters->aimAt(at_);
}

void KeyboardPlay::follow() {
  if (!mark_ || !scene_.layers.effects) return;
  const BoardModel& board = scene_.board;
  // If the window moves from rows 10-18 to 9-17, a cursor on row 18 comes down to 17.
  at_.row = std::clamp(at_.row, board.windowBottomRow, board.windowTopRow);
  // In front of whatever the effects layer gained since (a blocker, the finale's marks).
  if (mark_->parent() && mark_->parent()->children().back() != mark_) mark_->toFront();
  const Point centre = scene_.cellCentre(at_.row, at_.column);
  mark_->x = centre.x;
  mark_->y = centre.y;
}

void KeyboardPlay::select() {
  if (scene_.state.sceneState == SceneState::Booster) {
    // Aimed again because follow may have moved the cursor since the last arrow key without
    // telling the booster.
    scene_.boosters->aimAt(at_);
    scene_.boosters->applyAimed();
    return;
  }
  // A finger drawing a chain keeps it.
  if (scene_.input->touchId()) return;
  // An empty cell has no piece to step onto, and the chain stays as it was.
  if (BoardPiece* piece = scene_.pieceAt(at_.row, at_.column)) scene_.input->stepOnto(*piece);
}

void KeyboardPlay::confirm() {
  if (scene_.state.sceneState == SceneState::Booster) {
    select();
    return;
  }
  if (scene_.input->touchId()) return;
  // The tutorial's button is tried only when there was no chain to finish.
  if (scene_.input->finishChain()) return;
  if (scene_.tutorial) {
    Button* okay = scene_.tutorial->okayButton();
    // The key presses the button only while it is enabled, visible and has an action.
    if (!okay || !okay->isEnabled() || !okay->isVisibleInTree() || !okay->onRelease) return;
    // The step that follows takes the button down: it and its action stay until the press is over.
    const auto keep = okay->shared_from_this();
    const auto release = okay->onRelease;
    release(*okay);
  }
}

}  // namespace hv
