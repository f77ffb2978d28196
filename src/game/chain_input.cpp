/*
 * Builds state.chain from touches, taps and keyboard steps, then has it resolved or cancelled. A
 * drag enters by onPieceTouch and goes on in onChainTouch through touch focus; a tap goes through
 * onPieceTap and stepOnto. Both meet in begin and moveOver, which grow the chain, and moveOver
 * also shortens it through backUp. While touchId_ is set a finger owns the chain, and finishChain,
 * onAnyTouch and the ring keep out. The chain holds raw pointers, so it has to be emptied before
 * its pieces are destroyed.
 */
#include "game/chain_input.h"

#include <fmt/format.h>
#include <cmath>

#include "board/chain_rules.h"
#include "board/obstacle_rules.h"
#include "game/chain_resolution.h"
#include "game/game_scene.h"
#include "game/idle_hint.h"
#include "platform/display/shapes.h"
#include "platform/log.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

constexpr float kChainVolume = 0.8f;

// The number is appended without padding, so the prefix stream00 with a count of 14 gives
// stream001 up to stream0014.
std::vector<std::string> numberedFrames(const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(fmt::format("{}{}", prefix, i));
  return names;
}

std::vector<int> framesUpTo(int count) {
  std::vector<int> frames;
  for (int i = 1; i <= count; ++i) frames.push_back(i);
  return frames;
}

// The piece keeps only a weak handle, so an object that is already gone is skipped; the reset
// makes a second call do nothing.
void destroy(std::weak_ptr<DisplayObject>& handle) {
  if (auto o = handle.lock()) o->removeSelf();
  handle.reset();
}

}  // namespace

ChainInput::ChainInput(GameScene& scene) : scene_(scene), holder_(std::make_shared<Group>()) {
  holder_->name = "chainTouch";
  holder_->setTouchListener([this](const TouchEvent& event) { return onChainTouch(event); });
  anyTouch_ =
      scene_.runtime.touches().addInputListener([this](const TouchEvent& event) { onAnyTouch(event); });
  frame_ = scene_.runtime.addFrameListener([this] { updateMarker(); });
}

void ChainInput::teardown() {
  anyTouch_.cancel();
  frame_.cancel();
  marker_.reset();
}

bool ChainInput::tapsChains() const {
  return scene_.context.tapToChain && scene_.context.tapToChain();
}

bool ChainInput::onPieceTouch(BoardPiece& piece, const TouchEvent& event) {
  if (scene_.state.sceneState != SceneState::Playing || piece.row < scene_.board.windowBottomRow)
    return false;
  if (tapsChains() && !touchId_) return onPieceTap(piece, event);
  if (event.phase == TouchPhase::Began) {
    if (piece.isSelectable) {
      // Cancel first: it gives back the focus of the old touch, which it finds through touchId_,
      // and it empties the chain that begin is about to fill.
      if (!scene_.state.chain.empty()) cancelChain();
      begin(piece);
      touchId_ = event.id;
      scene_.runtime.touches().setFocus(holder_, event.id);
    }
    return true;
  }
  return event.phase == TouchPhase::Moved;
}

bool ChainInput::onPieceTap(BoardPiece& piece, const TouchEvent& event) {
  if (event.phase != TouchPhase::Began) return event.phase == TouchPhase::Moved;
  auto& chain = scene_.state.chain;
  // The last piece has to be tested before stepOnto, which reports no change for it and would make
  // this tap cancel the chain. A tap that cancels does not also start a chain on the tapped piece.
  if (!chain.empty() && chain.back() == &piece)
    finishChain();
  else if (!stepOnto(piece) && !chain.empty())
    cancelChain();
  return true;
}

void ChainInput::onAnyTouch(const TouchEvent& event) {
  if (event.phase != TouchPhase::Began || touchId_ || scene_.state.chain.empty()) return;
  if (scene_.runtime.touches().isBlocked() || pieceUnder(event.x, event.y)) return;
  cancelChain();
}

// Repeats the checks of onPieceTouch because the keyboard comes in here directly. It leaves
// touchId_ unset, so a chain begun here belongs to no finger.
bool ChainInput::stepOnto(BoardPiece& piece) {
  if (scene_.state.sceneState != SceneState::Playing || piece.row < scene_.board.windowBottomRow)
    return false;
  if (!scene_.state.chain.empty()) return moveOver(piece);
  if (!piece.isSelectable) return false;
  begin(piece);
  return true;
}

bool ChainInput::finishChain() {
  if (touchId_ || scene_.state.chain.empty()) return false;
  if (scene_.state.sceneState == SceneState::Playing)
    scene_.resolution->resolveChain();
  else
    cancelChain();
  return true;
}

void ChainInput::updateMarker() {
  const auto& chain = scene_.state.chain;
  const bool shown = !touchId_ && !chain.empty() && scene_.layers.effects;
  if (!shown) {
    if (marker_) marker_->isVisible = false;
    return;
  }
  if (!marker_) {
    // Dark under light, as the keyboard's cursor, so the ring reads on every ground and kind.
    auto ring = scene_.display.group(scene_.layers.effects.get());
    ring->tag = "chainEnd";
    for (auto [colour, width] :
         {std::pair{Color{0.15f, 0.08f, 0.02f, 0.8f}, 9.f}, std::pair{Color{1, 1, 1, 1}, 4.f}}) {
      auto circle = scene_.display.circle(ring.get(), 0, 0, 46);
      circle->fill = {0, 0, 0, 0};
      circle->stroke = colour;
      circle->strokeWidth = width;
    }
    marker_ = ring;
  }
  const BoardPiece& last = *chain.back();
  marker_->isVisible = true;
  marker_->x = last.x;
  marker_->y = last.y;
  // A slow swell (1.2 s a breath) that says "the chain goes on from here" without flashing; with
  // reduced motion the ring stands still.
  if (scene_.viewOptions.reducedMotion) {
    marker_->xScale = marker_->yScale = 1.f;
    return;
  }
  // Time folds into a phase from 0 to 1: at 1500 ms it is 0.25, the sine is 1 and the scale 1.08;
  // at 2100 ms it is 0.75 and the scale 0.92.
  const double phase = std::fmod(scene_.runtime.now(), 1200.0) / 1200.0;
  marker_->xScale = marker_->yScale = 1.f + 0.08f * float(std::sin(phase * 2 * 3.14159265358979));
}

bool ChainInput::onChainTouch(const TouchEvent& event) {
  if (touchId_ != event.id) return false;
  const bool playing = scene_.state.sceneState == SceneState::Playing;
  if (event.phase == TouchPhase::Moved) {
    if (playing)
      if (BoardPiece* piece = pieceUnder(event.x, event.y)) moveOver(*piece);
    return true;
  }
  if (event.phase != TouchPhase::Ended && event.phase != TouchPhase::Cancelled) return true;
  // Reset before settling, so that releaseTouch, if cancelChain runs, finds no touch and leaves
  // the focus as it is.
  touchId_.reset();
  if (scene_.state.chain.empty()) return true;
  // A chain may not outlive its touch: when play has stopped meanwhile it is dropped.
  if (playing)
    scene_.resolution->resolveChain();
  else
    cancelChain();
  return true;
}

BoardPiece* ChainInput::pieceUnder(float x, float y) const {
  for (const auto& object : scene_.runtime.touches().objectsAt(x, y)) {
    auto* piece = dynamic_cast<BoardPiece*>(object->parent());
    // Whatever else takes touches there (a bar, a button) covers the board.
    if (!piece || piece->bounds != object) return nullptr;
    if (piece->row >= scene_.board.windowBottomRow) return piece;
  }
  return nullptr;
}

void ChainInput::releaseTouch() {
  if (!touchId_) return;
  auto& touches = scene_.runtime.touches();
  // The focus is cleared only while holder_ still has it; another holder may have taken the touch
  // over.
  if (touches.focus(*touchId_) == holder_) touches.clearFocus(*touchId_);
  touchId_.reset();
}

void ChainInput::raiseFront(BoardPiece& piece) {
  if (auto* cell = scene_.findCellView(piece.row, piece.column); cell && cell->front) cell->front->toFront();
}

// Expects an empty chain: it overwrites the list, and pieces already in it would stay selected
// with their links on screen.
void ChainInput::begin(BoardPiece& piece) {
  auto& state = scene_.state;
  state.chain = {&piece};
  scene_.boosterBarDisableAll();
  piece.isSelected(true);
  raiseFront(piece);
  scene_.sound("combo1", kChainVolume);
  scene_.previewChain();
  scene_.hints->pause();
  for (BoardPiece* hinted : state.hintPieces) hinted->endHint();
  // A random 1 or 2 stands in until the third piece joins, when add first works the direction out
  // from a step.
  state.chainDirection = int(scene_.random.random(1, 2));
}

bool ChainInput::moveOver(BoardPiece& piece) {
  auto& chain = scene_.state.chain;
  if (chain.empty()) return false;
  BoardPiece& first = *chain.front();
  // Judged by the chain's kind, not the lead's id: a can leading [can, 2] must not let a 3 join.
  if (!fitsChain(chain, piece)) return false;
  // A chain started on a can or a plant takes on the kind of its second piece.
  if (first.type == PieceType::Can || first.type == PieceType::Plant) {
    // Worked out again at each fitting step. From [can], a 2 arrives while the id is blank and is
    // added; at the next fitting piece the can takes the chain's identity. After backing up to
    // [can] alone, the next step blanks the id again.
    if (chain.size() >= 2)
      first.id = chainIdentity(chain);
    else
      first.id = PieceId{};
  }
  const BoardPiece& last = *chain.back();
  const ChainStep step = chainStepFor(chain, piece, {piece.x, piece.y}, {last.x, last.y});
  if (step.kind == ChainStepKind::Add)
    add(piece);
  else if (step.kind == ChainStepKind::BackUp)
    backUp(step.removeCount);
  return step.kind != ChainStepKind::Ignore;
}

void ChainInput::add(BoardPiece& piece) {
  auto& state = scene_.state;
  BoardPiece& last = *state.chain.back();
  // The link runs from the last piece to the new one, its right end at the new piece.
  auto link = scene_.display.sprite(scene_.layers.joining.get(), levelSprites, numberedFrames("stream00", 14),
                                    {{"stream", framesUpTo(14), 400, 0}});
  link->tag = "joining";
  // With the anchor at its right end the sprite sits on the new piece and turns about it, so its
  // body reaches back to the last one. A step of dx 100, dy 0 gives rotation 0 and xScale 0.5; dx
  // 0, dy 100 gives 90 degrees at the same length.
  link->anchorX = 1;
  link->x = piece.x;
  link->y = piece.y;
  const float dx = piece.x - last.x, dy = piece.y - last.y;
  link->rotation = std::atan2(dy, dx) * 180.f / 3.14159265f;
  link->xScale = std::hypot(dx, dy) / 200.f;
  link->yScale = 0.6f;
  link->play();
  piece.joining = link;

  if (state.chain.size() > 1)
    state.chainDirection =
        stepDirection({last.row, last.column}, {piece.row, piece.column}, state.chainDirection);
  state.chain.push_back(&piece);
  const int length = int(state.chain.size());
  scene_.sound(comboSound(length), kChainVolume);
  piece.isSelected(true);
  raiseFront(piece);
  scene_.previewChain();

  if (earnsBonusMarker(length, scene_.levelNumber())) {
    auto marker = scene_.display.sprite(scene_.layers.bonus.get(), levelSprites,
                                        numberedFrames("Powerup_", 11), {{"bonus", framesUpTo(11), 800, 0}});
    marker->tag = "bonus";
    marker->x = piece.x;
    marker->y = piece.y;
    marker->xScale = marker->yScale = 0.5f;
    marker->play();
    piece.bonus = marker;
    if (auto bonus = bonusSoundOnAdd(length)) scene_.sound(*bonus, kChainVolume);
  }
}

// Drops pieces from the end, each with its own link and marker, and previews after every removal.
// If the count exceeds the chain, the loop stops at empty.
void ChainInput::backUp(int count) {
  auto& state = scene_.state;
  for (int i = 0; i < count && !state.chain.empty(); ++i) {
    BoardPiece* off = state.chain.back();
    off->isSelected(false);
    state.chain.pop_back();
    destroy(off->joining);
    destroy(off->bonus);
    scene_.previewChain();
  }
  const int length = int(state.chain.size());
  scene_.sound(comboSound(length), kChainVolume);
  if (scene_.levelNumber() > 2)
    if (auto bonus = bonusSoundOnBackUp(length)) scene_.sound(*bonus, kChainVolume);
  // The direction may come from a step just removed, so it is derived afresh from the pieces that
  // are left.
  state.chainDirection = chainDirectionOf(state.chain, state.chainDirection);
}

// Undoes begin and add, for a chain with or without a finger on it, since releaseTouch does
// nothing without a touch. The chain is cleared last because the loop below still needs its
// pieces.
void ChainInput::cancelChain() {
  auto& state = scene_.state;
  log::line("Cancel selected objects.");
  releaseTouch();
  scene_.hints->resume();
  // During the tutorial the bar stays as the step left it.
  if (!state.introMode) scene_.boosterBarEnableAll();
  for (BoardPiece* piece : state.chain) {
    piece->isSelected(false);
    if (!state.introMode && !piece->hasSpecial()) {
      if (auto* cell = scene_.findCellView(piece->row, piece->column); cell && cell->front)
        cell->front->toBack();
      piece->toBack();
    }
    destroy(piece->bonus);
  }
  scene_.board.forEachInWindow([&](BoardCell& cell) {
    if (cell.isHighlighted) scene_.setHighlight(cell, false);
    if (cell.object && cell.object->hasSpecial()) cell.object->resetSpecial();
  });
  scene_.layers.joining->removeAll();
  scene_.forEachPieceInWindow([](BoardPiece& piece) { piece.reset(); });
  state.chain.clear();
}

}  // namespace hv
