/*
 * Ends a chain: resolveChain decides between cancelling and clearing, and clearChain spends the
 * move, runs ChainClearing and schedules gravity after the last removal. ChainClearing calls back
 * into the overrides here, which empty the cells at once but let the pieces vanish later, each
 * through startRemoval and then endRemoval. Points count in the first of these; mud, gems and
 * weeds count in the second. The delayed removal steps hold weak pointers, because a piece may be
 * gone by the time they run.
 */
#include "game/chain_resolution.h"

#include <fmt/format.h>

#include <algorithm>

#include "board/scoring.h"
#include "game/chain_clearing.h"
#include "game/chain_input.h"
#include "game/game_scene.h"
#include "game/gravity.h"
#include "game/idle_hint.h"
#include "pieces/particle_burst.h"
#include "platform/particles/particle_description.h"

namespace hv {
namespace {

constexpr float kPopScale = 0.4f;
constexpr float kPopGap = 16;        // clear room between the scores of two neighbouring cells
constexpr float kJellyPeak = 1.17f;  // ease::outJelly rises to about 1.164 of its target

}  // namespace

void ChainResolution::resolveChain() {
  auto& state = scene_.state;
  if (state.introMode) {
    // Moves in the tutorial put no life at stake.
    if (scene_.tutorialAccepts(state.chain)) {
      scene_.endTutorialStep();
      clearChain();
    } else
      scene_.input->cancelChain();
    return;
  }
  const bool finale = state.sceneState == SceneState::Detonate || state.sceneState == SceneState::Frenzy;
  // The finale comes here for the marked cells, with no chain drawn, so the minimum of three binds
  // only in play: two pieces are cancelled, three are cleared.
  if (state.chain.size() >= 3 || finale) {
    clearChain();
    scene_.putLifeAtStake();
    return;
  }
  scene_.input->cancelChain();
}

void ChainResolution::clearChain() {
  auto& state = scene_.state;
  const int length = int(state.chain.size());
  if (state.sceneState == SceneState::Playing) {
    // Leaving Playing stops ChainInput from taking new pieces while the board is cleared. Finale
    // waves skip this block, since frenzyWave counts its own moves.
    state.sceneState = SceneState::Waiting;
    for (BoardPiece* hinted : state.hintPieces) hinted->reset();
    state.hintPieces.clear();
    scene_.hints->cancel();
    if (scene_.movesCounterVisible()) {
      --state.movesLeft;
      scene_.showMovesLeft();
      if (state.movesLeft <= 5) scene_.focusBooster("Extra Moves");
    }
    if (auto sound = matchSound(length, int(scene_.cosmetic.random(1, 3)))) scene_.sound(*sound, 1.0f);
  }
  // The specials gathered at the chain's end have fired through the preview; they go now.
  for (BoardPiece* piece : state.chain)
    if (auto* rororo = dynamic_cast<Rororo*>(piece)) rororo->dropSpecial();

  ClearingMode mode{state.sceneState == SceneState::Detonate, state.sceneState == SceneState::Frenzy};
  const double end = ChainClearing(scene_.board, *this).clear(state.chain, mode);
  // With end at 400 ms the board settles at 640, leaving room for the 100 ms fade before gravity
  // moves anything.
  scene_.wait(end + kSettleAfterMs, [this] { scene_.gravity->settleBoard(); });

  scene_.layers.joining->removeAll();
  scene_.layers.bonus->removeAll();
  scene_.forEachPieceInWindow([](BoardPiece& piece) { piece.reset(); });
  // The chain holds raw pointers, which must be gone before the delayed removals destroy the
  // pieces.
  state.chain.clear();
}

// The piece leaves the board now, so a second call for the same cell finds nothing and scores
// nothing. With a delay of 160 the splat, points and sound come at 160 ms, then a 100 ms fade, and
// endRemoval runs at 260.
void ChainResolution::removeAt(BoardCell& cell, double delay, int points, bool keepBack) {
  auto piece = boardPiece(scene_.board.take(cell.row, cell.column));
  if (!piece) return;
  const int row = cell.row, column = cell.column;
  // The piece belongs to the piece layer until it is destroyed, so these waits end with the board.
  std::weak_ptr<DisplayObject> weak = piece;
  scene_.runtime.tweens().to(
      piece, {.time = 0, .delay = delay, .onComplete = [this, weak, points, row, column, keepBack] {
                auto p = std::static_pointer_cast<BoardPiece>(weak.lock());
                if (!p) return;
                startRemoval(p, points);
                scene_.runtime.tweens().to(
                    p, {.time = kRemovalMs, .alpha = 0.f, .onComplete = [this, weak, row, column, keepBack] {
                          if (auto q = std::static_pointer_cast<BoardPiece>(weak.lock()))
                            endRemoval(q, row, column, keepBack);
                        }});
              }});
}

void ChainResolution::startRemoval(const std::shared_ptr<BoardPiece>& piece, int points) {
  fireEffects(*piece, 0);
  if (auto splat = piece->createSplat()) {
    splat->tag = "splat";
    scene_.layers.effects->insert(0, splat);
  }
  if (points > 0) {
    addScore(points);
    popScore(points, *piece);
  }
  switch (piece->type) {
    case PieceType::Rororo:
      scene_.sound("pop", float(scene_.cosmetic.random(1, 3)) * 0.1f);
      break;
    case PieceType::Weed:
      scene_.sound("weed");
      break;
    case PieceType::Gem:
      scene_.sound("gem");
      break;
    default:
      break;
  }
}

// Mud cleared, a buried Rororo dug out, a weed removed, a gem collected, a plant grown: each
// counts one toward the objective, whatever the level's objective type.
void ChainResolution::objectiveEvent() {
  scene_.addToObjective(1);
}

// Does the bookkeeping that waits for the fade to end. Only Rororos, keys and caged pieces can
// open the ground beneath them; a stump or weed over mud leaves the mud there. A cell without a
// back, or a call with keepBack, counts nothing for digging.
void ChainResolution::endRemoval(const std::shared_ptr<BoardPiece>& piece, int row, int column,
                                 bool keepBack) {
  auto& state = scene_.state;
  const PieceType type = piece->type;
  const bool dug = type == PieceType::Rororo || type == PieceType::Key || type == PieceType::Caged;
  if (!dug) {
    if (type == PieceType::Web) {
      state.webMaySpread = false;
      scene_.sound("web_removed");
    } else if (type == PieceType::Gem) {
      objectiveEvent();
      --state.objective.gemCount;
    }
  } else if (BoardCell* cell = scene_.board.find(row, column);
             cell && cell->back != CellBack::None && !keepBack) {
    if (cell->back == CellBack::Mud) {
      auto splash = makeBurst(scene_.pieceContext, {piece->x, piece->y}, "splash_particle.json",
                              {{"textureFileName", "graphics/mud_particle.png"},
                               {"sourcePositionVariancex", 50},
                               {"sourcePositionVariancey", 50},
                               {"startParticleSize", 15}});
      splash->tag = "mudSplash";
      scene_.layers.effects->insert(0, splash);
    }
    CellView& look = scene_.cellView(row, column);
    if (look.backImage) look.backImage->removeSelf();
    if (look.front) look.front->removeSelf();
    look.backImage.reset();
    look.front.reset();
    if (type == PieceType::Caged) scene_.sound("shovel");
    // Once the back is None, a later removal in this cell no longer counts as digging, so one
    // layer of ground counts once.
    cell->back = CellBack::None;
    objectiveEvent();
  }
  if (piece->hasSpecial()) {
    piece->resetSpecial();
    if (auto* rororo = dynamic_cast<Rororo*>(piece.get())) rororo->dropSpecial();
  }
  if (type == PieceType::Weed) objectiveEvent();
  if (type == PieceType::Stump) scene_.sound("rock");
  piece->removeSelf();
}

// Taking the list out of the piece makes its effects play once, although startRemoval calls this
// again for a piece already fired. The copy in the callback also lets them play if the piece is
// gone by then.
void ChainResolution::fireEffects(BoardPiece& piece, double delay) {
  if (piece.effects.empty()) return;
  auto effects = std::exchange(piece.effects, {});
  scene_.wait(delay, [this, effects] {
    if (scene_.pieceContext.makeEmitter) {
      for (const auto& effect : effects) {
        auto description = ParticleDescription::load(scene_.display.resources(), effect.type);
        description.override("textureFileName", "graphics/sparkle2.png");
        if (effect.type == "area_powerup.json") {
          for (const char* key : {"sourcePositionVariancex", "sourcePositionVariancey"}) {
            const auto& json = description.json();
            // A missing or non-numeric entry counts as 0. With a base of 10 and a size of 2 the
            // spread becomes 50.
            const double base = json.contains(key) && json[key].is_number() ? json[key].get<double>() : 0;
            description.override(key, base + 20.0 * effect.size);
          }
        }
        if (auto emitter = scene_.pieceContext.makeEmitter(scene_.layers.pieces.get(), description)) {
          emitter->x = effect.xPos;
          emitter->y = effect.yPos;
          emitter->rotation = effect.rotation;
          emitter->xScale = emitter->yScale = 2;
          removeAfter(scene_.pieceContext, emitter, kBurstLifeMs);
        }
      }
    }
    scene_.sound("powerup");
    scene_.shakeBoard(10);
  });
}

void ChainResolution::spawnFlyingPowerup(BoardPiece& from) {
  scene_.spawnFlyingPowerup(from);
}

// The plant is not removed here. If it is gone by time t, neither splat, sound nor objective point
// follows; otherwise the point comes 100 ms after the splat.
void ChainResolution::plantGrown(BoardPiece& plant, double t) {
  std::weak_ptr<DisplayObject> weak = plant.weak_from_this();
  scene_.wait(t, [this, weak] {
    auto p = std::static_pointer_cast<BoardPiece>(weak.lock());
    if (!p) return;
    if (auto splat = p->createSplat()) scene_.layers.effects->insert(0, splat);
    scene_.sound("gem");
    scene_.wait(100, [this] { objectiveEvent(); });
  });
}

void ChainResolution::unhighlight(BoardCell& cell) {
  scene_.setHighlight(cell, false);
}

void ChainResolution::addScore(int points) {
  auto& state = scene_.state;
  state.levelScore += points;
  scene_.showScore();
  // In a score level the count is the whole score, so it is set and not added to.
  if (state.objective.type == ObjectiveType::Score) {
    state.objective.count = state.levelScore;
    scene_.refreshObjective();
  }
}

void ChainResolution::popScore(int points, const BoardPiece& piece) {
  auto& display = scene_.display;
  auto group = display.group(scene_.layers.effects.get());
  group->tag = "score_pop";
  const std::string digits = std::to_string(points);
  float right = 0;
  std::vector<std::shared_ptr<Image>> images;
  for (char digit : digits) {
    auto image = display.image(group.get(), fmt::format("score_{}", digit));
    const float w = image->width();
    // Digits sit left to right, each overlapping the one before by 2. Three digits 30 wide get
    // centres 15, 43 and 71 and a right edge of 86; the loop below shifts them by 43 to -28, 0 and
    // 28, centring the number on the group.
    image->x = images.empty() ? w / 2 : right + w / 2 - 2;
    right = image->x + w / 2;
    images.push_back(image);
  }
  for (auto& image : images) image->x -= right / 2;
  // Scores of neighbouring cells pop together: at its largest (the jelly overshoot) a number
  // stays narrower than a cell, so "150" and "200" side by side never read as "150200".
  const float scale = std::min(kPopScale, (kCellPitch - kPopGap) / (right * kJellyPeak));
  group->x = piece.x;
  group->y = piece.y;
  group->xScale = group->yScale = 0.01f;
  group->alpha = 0;
  auto& tweens = scene_.runtime.tweens();
  const ViewOptions& view = scene_.viewOptions;
  tweens.to(
      group,
      {.time = 600, .ease = view.bounce(ease::outJelly), .xScale = scale, .yScale = scale, .alpha = 1.f});
  std::weak_ptr<DisplayObject> weak = group;
  // Starts at 600 ms, as the first tween ends, so the two do not pull at the scale together; the
  // group is removed at 750 ms.
  tweens.to(group, {.time = 150,
                    .delay = 600,
                    .ease = view.bounceIn(ease::inElastic),
                    .xScale = 0.01f,
                    .yScale = 0.01f,
                    .alpha = 0.f,
                    .onComplete = [weak] {
                      if (auto g = weak.lock()) g->removeSelf();
                    }});
}

}  // namespace hv
