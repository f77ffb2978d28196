/*
 * Plays what follows a win: a banner, the detonation of specials left on the board, waves that
 * turn spare moves into powerups, and at last completeLevel. celebrateWin and startFrenzy set
 * sceneState before detonate runs, because resolveChain and clearChain choose their finale rules
 * by it. Delayed steps are chained by scene_.wait callbacks, and the GameScene methods at the end
 * are the ways in from the scene.
 */
#include "game/finale.h"

#include "game/chain_resolution.h"
#include "game/game_scene.h"
#include "game/powerups.h"
#include "pieces/particle_burst.h"
#include "platform/log.h"
#include "platform/particles/particle_description.h"

namespace hv {

// In content coordinates: with a centerY of 512, topBar is 128 and y is 48.
Point Finale::movesCounterPosition() const {
  const float topBar = scene_.display.centerY() - 384;
  return {scene_.display.centerX(), (topBar - 56) / 2 + 12};
}

void Finale::sparkle() {
  if (!scene_.pieceContext.makeEmitter) return;
  auto& display = scene_.display;
  auto description = ParticleDescription::load(display.resources(), kAreaPowerupParticles);
  description.override("textureFileName", "graphics/sparkle2.png");
  // Half the content size each way from the centre spreads the sparkles over the whole screen.
  description.override("sourcePositionVariancex", display.contentWidth() / 2);
  description.override("sourcePositionVariancey", display.contentHeight() / 2);
  auto& layer = *scene_.layers.pieces;
  if (auto emitter = scene_.pieceContext.makeEmitter(&layer, description)) {
    emitter->tag = "finaleSparkle";
    const Point at = layer.contentToLocal(scene_.screenCentre());
    emitter->x = at.x;
    emitter->y = at.y;
    removeAfter(scene_.pieceContext, emitter, kBurstLifeMs);
  }
}

// Pops from fromScale to 0.8, fades after the hold, and calls then at the moment the fade ends.
void Finale::banner(std::string_view frame, float fromScale, std::function<void()> then) {
  auto& layer = *scene_.layers.effects;
  auto image = scene_.display.image(&layer, frame);
  image->tag = "finaleBanner";
  const Point at = layer.contentToLocal(scene_.screenCentre());
  image->x = at.x;
  image->y = at.y;
  image->xScale = image->yScale = fromScale;
  auto& tweens = scene_.runtime.tweens();
  tweens.to(image, {.time = kBannerPopMs,
                    .ease = scene_.viewOptions.bounce(ease::outJelly),
                    .xScale = 0.8f,
                    .yScale = 0.8f});
  std::weak_ptr<DisplayObject> weak = image;
  tweens.to(image, {.time = kBannerFadeMs, .delay = kBannerHoldMs, .alpha = 0.f, .onComplete = [weak] {
                      if (auto i = weak.lock()) i->removeSelf();
                    }});
  // The next step waits on the board, so it ends with the scene.
  scene_.wait(kBannerHoldMs + kBannerFadeMs, std::move(then));
}

void Finale::celebrateWin() {
  scene_.greyPauseButton(true);
  scene_.unFocusBooster("Extra Moves");
  sparkle();
  banner("you_win", 0.1f, [this] {
    scene_.state.sceneState = SceneState::Detonate;
    detonate();
  });
}

// The specials are listed first and set off together. When there are none, resolveChain still runs
// in the finale states, and its clearing still ends by settling the board.
void Finale::detonate() {
  std::vector<Reaction> list;
  scene_.forEachPieceInWindow([&](BoardPiece& piece) {
    if (!piece.hasSpecial()) return;
    piece.isSelectable = false;
    list.push_back({&piece, kCaughtByFinale});
  });
  scene_.powerups->previewChain(std::move(list));
  scene_.resolution->resolveChain();
}

void Finale::startFrenzy() {
  auto& state = scene_.state;
  state.sceneState = SceneState::Frenzy;
  frenzyStartScore_ = state.levelScore;
  sparkle();
  banner("harvora", 0.5f, [this] { frenzyWave(); });
}

void Finale::frenzyWave() {
  auto& state = scene_.state;
  auto& board = scene_.board;
  // Only points made since startFrenzy count: 12000 then and 12750 now give 750.
  state.finalePoints = state.levelScore - frenzyStartScore_;
  if (state.movesLeft <= 0) {
    finish();
    return;
  }
  // A used column is erased below, so the powerups of one wave land in different columns.
  std::vector<int> pool{1, 2, 3, 4, 5, 6, 7};
  const auto holdsRororo = [&](int row, int column) {
    const Piece* piece = board.pieceAt(row, column);
    return piece && piece->type == PieceType::Rororo;
  };
  for (int i = 0; i < kWaveSize && state.movesLeft > 0; ++i) {
    --state.movesLeft;
    scene_.showMovesLeft();
    scene_.powerups->spawnFlyingPowerup(movesCounterPosition(), kColumnSpecial);
    bool any = false;
    for (int column : pool)
      for (int row = board.windowBottomRow; row <= board.windowTopRow; ++row)
        any = any || holdsRororo(row, column);
    if (!any) {
      // No column left in the pool holds a Rororo: the move still counts, its powerup goes.
      log::line("A powerup found no Rororo to land on.");
      scene_.powerups->dropFlyingPowerups();
      continue;
    }
    // Draws random cells until one holds a Rororo. This can end only because the scan above found
    // at least one in the pool's columns; without that check the loop could spin forever.
    for (;;) {
      // The draw is 1 to the pool's size, so 7 columns give an index of 0 to 6.
      const auto pick = std::size_t(scene_.random.random(1, std::int64_t(pool.size())) - 1);
      const int column = pool[pick];
      const int row = int(scene_.random.random(board.windowBottomRow, board.windowTopRow));
      if (!holdsRororo(row, column)) continue;
      pool.erase(pool.begin() + std::ptrdiff_t(pick));
      scene_.powerups->landFlyingPowerups(CellPosition{row, column});
      break;
    }
  }
  scene_.wait(kWaveFireMs, [this] { detonate(); });
}

bool Finale::firstDropWin() const {
  // The win stored its score already: the best before it tells a first win (practice stores none).
  const auto& state = scene_.state;
  return state.objective.type == ObjectiveType::Drop && scene_.context.player && state.bestBeforeWin == 0;
}

// completeLevel is called once either way: immediately, or after the gem has risen, been held and
// faded.
void Finale::finish() {
  if (!firstDropWin()) {
    scene_.completeLevel();
    return;
  }
  // The gem itself is credited by completeLevel, which owns the level's first-win bookkeeping.
  auto& display = scene_.display;
  auto& hud = *scene_.layers.hud;
  auto gem = display.image(&hud, "gem_objective");
  gem->tag = "gemObjective";
  gem->xScale = gem->yScale = 0.5f;
  const Point centre = hud.contentToLocal(scene_.screenCentre());
  gem->x = centre.x;
  // A quarter of the height is half of what shows at half scale, so the gem starts just under the
  // bottom edge: a height of 200 puts its centre 50 below it.
  gem->y = hud.contentToLocal({0, display.contentHeight()}).y + gem->height() * 0.25f;
  scene_.runtime.tweens().to(gem, {.time = kGemRiseMs, .ease = ease::outQuad, .y = centre.y});
  std::weak_ptr<DisplayObject> weak = gem;
  scene_.wait(kGemHoldMs, [this, weak] {
    scene_.sound("gem");
    if (auto g = weak.lock()) scene_.runtime.tweens().to(g, {.time = kGemFadeMs, .alpha = 0.f});
  });
  scene_.wait(kGemHoldMs + kGemFadeMs, [this] { scene_.completeLevel(); });
}

// The scene's calls.
void GameScene::celebrateWin() {
  finale->celebrateWin();
}
void GameScene::startFrenzy() {
  finale->startFrenzy();
}
void GameScene::frenzyWave() {
  finale->frenzyWave();
}

}  // namespace hv
