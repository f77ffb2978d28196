/*
 * Sends bonus sprites up from the board, keeps them in the scene state's pendingPowerups and later
 * flies them to cells, where a Rororo found on arrival becomes a special. spawnFlyingPowerup fills
 * the list; landing and dropping both empty it in one exchange, so an entry is used once. The
 * sprites live in the HUD layer while their targets lie in the piece layer, so positions pass
 * through content coordinates. The chain preview is separate: it takes its outcome from
 * PowerupAreas and moves and turns the specials' artwork to match.
 */
#include "game/powerups.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "game/game_scene.h"
#include "platform/log.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

// elevenFrames lists the same eleven numbers for the animation, so the two loops' limits must
// change together.
std::vector<std::string> powerupFrames() {
  std::vector<std::string> names;
  for (int i = 1; i <= 11; ++i) names.push_back(fmt::format("Powerup_{}", i));
  return names;
}

std::vector<int> elevenFrames() {
  std::vector<int> frames;
  for (int i = 1; i <= 11; ++i) frames.push_back(i);
  return frames;
}

// A reserved piece is promised to another powerup of the same landing. It still has no special,
// since that comes only when the flight ends, so hasSpecial alone would let two powerups pick it.
bool takesPowerup(const BoardPiece* piece, const std::set<const BoardPiece*>& reserved) {
  return piece && piece->type == PieceType::Rororo && !piece->hasSpecial() && !reserved.count(piece);
}

}  // namespace

// Built anew at each call, so the centre is converted with the piece layer's position of that
// moment.
PowerupAreas Powerups::areas() {
  const Point centre = scene_.screenCentre();
  return PowerupAreas(scene_.board, centre, scene_.layers.pieces->contentToLocal(centre),
                      [this](BoardCell& cell, bool on) { scene_.setHighlight(cell, on); });
}

void Powerups::spawnFlyingPowerup(Point from, int type) {
  auto& state = scene_.state;
  auto& hud = *scene_.layers.hud;
  auto sprite =
      scene_.display.sprite(&hud, levelSprites, powerupFrames(), {{"powerup", elevenFrames(), 800, 0}});
  sprite->tag = "flyingPowerup";
  const Point at = hud.contentToLocal(from);
  sprite->x = at.x;
  sprite->y = at.y;
  sprite->alpha = 0;
  sprite->play();

  FlyingPowerup powerup;
  powerup.sprite = sprite;
  auto& tweens = scene_.runtime.tweens();
  powerup.appear = tweens.to(
      sprite, {.time = kAppearMs, .ease = ease::outQuad, .xScale = 0.2f, .yScale = 0.2f, .alpha = 1.f});
  // With delta set, y is a distance from the present position, not a place to go to. Both tweens
  // are kept in the record so that fly can cancel them.
  powerup.rise = tweens.to(sprite, {.time = kRiseMs, .y = -kRise, .delta = true});

  // The place this powerup will take in the list, counted from 1. With one already pending the
  // entry is 2, so from level 8 on it becomes an area special whatever type was asked for. The
  // tutorial's presets come after this rule and override it.
  const std::size_t entry = state.pendingPowerups.size() + 1;
  powerup.type = type != 0 ? type : state.chainDirection;
  if (scene_.levelNumber() >= 8 && entry % 2 == 0) powerup.type = kAreaSpecial;
  if (state.introMode) tutorialTarget(powerup, entry);
  state.pendingPowerups.push_back(std::move(powerup));
}

// Positions are row, then column. Level 3 fixes only the cell and keeps the type; levels 8 and 9
// fix both for their first two entries and leave later ones to the random choice.
void Powerups::tutorialTarget(FlyingPowerup& powerup, std::size_t entry) const {
  const auto preset = [&](int type, CellPosition target) {
    powerup.type = type;
    powerup.target = target;
  };
  const int level = scene_.levelNumber();
  if (level == 3) powerup.target = CellPosition{5, 4};
  if (level == 8 && entry == 1) preset(kAreaSpecial, {3, 3});
  if (level == 8 && entry == 2) preset(kRowSpecial, {8, 4});
  if (level == 9 && entry == 1) preset(kAreaSpecial, {3, 3});
  if (level == 9 && entry == 2) preset(kRowSpecial, {3, 5});
}

std::optional<CellPosition> Powerups::randomTarget(const std::set<const BoardPiece*>& reserved) {
  auto& board = scene_.board;
  bool any = false;
  // This scan must cover the same window and use the same test as the draws, or the loop could run
  // without a cell to find.
  board.forEachInWindow(
      [&](BoardCell& cell) { any = any || takesPowerup(boardPiece(cell.object.get()), reserved); });
  // Without a suitable Rororo the draws below would never end.
  if (!any) return std::nullopt;
  for (;;) {
    const int column = int(scene_.random.random(1, kColumns));
    const int row = int(scene_.random.random(board.windowBottomRow, board.windowTopRow));
    if (takesPowerup(scene_.pieceAt(row, column), reserved)) return CellPosition{row, column};
  }
}

void Powerups::landFlyingPowerups(std::optional<CellPosition> cell) {
  auto& state = scene_.state;
  std::set<const BoardPiece*> reserved;
  // Emptying the list first means that a powerup spawned from now on counts as entry 1 again.
  auto pending = std::exchange(state.pendingPowerups, {});
  for (auto& powerup : pending) {
    powerup.sprite->toFront();
    // A cell given by the caller comes before the preset, and the preset before a random draw.
    std::optional<CellPosition> target = cell ? cell : powerup.target;
    if (!target) target = randomTarget(reserved);
    if (!target) {
      log::line("A powerup found no Rororo to land on.");
      powerup.sprite->removeSelf();
      continue;
    }
    // Preset targets are reserved too, so a later random draw in this loop avoids them.
    if (BoardPiece* piece = scene_.pieceAt(target->row, target->column)) reserved.insert(piece);
    fly(powerup, *target);
  }
}

void Powerups::dropFlyingPowerups() {
  for (auto& powerup : std::exchange(scene_.state.pendingPowerups, {})) powerup.sprite->removeSelf();
}

void Powerups::fly(FlyingPowerup& powerup, CellPosition target) {
  // The rise and the appearing would otherwise keep setting y, scale and alpha against the flight.
  powerup.rise.cancel();
  powerup.appear.cancel();
  auto& sprite = *powerup.sprite;
  const Point content = scene_.layers.pieces->localToContent(scene_.cellCentre(target.row, target.column));
  const Point to = scene_.layers.hud->contentToLocal(content);
  const double distance = std::hypot(to.x - sprite.x, to.y - sprite.y);
  // A distance of 200 takes 350 ms; from about 457 units on, the flight stays at 800 ms.
  const double time = std::min(kMaxFlightMs, kFlightMsPerUnit * distance);
  std::weak_ptr<DisplayObject> weak = powerup.sprite;
  const int type = powerup.type;
  scene_.runtime.tweens().to(powerup.sprite, {.time = time,
                                              .ease = ease::inOutExpo,
                                              .x = to.x,
                                              .y = to.y,
                                              .xScale = 0.5f,
                                              .yScale = 0.5f,
                                              .alpha = 1.f,
                                              .onComplete = [this, weak, target, type] {
                                                // The piece is looked up on arrival, not at
                                                // take-off: if the cell is empty or holds another
                                                // kind by then, no special is given, and the sprite
                                                // goes all the same.
                                                if (auto* piece = scene_.pieceAt(target.row, target.column);
                                                    piece && piece->type == PieceType::Rororo)
                                                  piece->addSpecial(type);
                                                if (auto s = weak.lock()) s->removeSelf();
                                              }});
}

void Powerups::previewChain(std::vector<Reaction> list) {
  const PreviewOutcome outcome = areas().preview(scene_.state.chain, std::move(list));
  if (outcome.last) {
    BoardPiece& last = *boardPiece(outcome.last);
    for (Piece* piece : outcome.gathered) {
      auto* rororo = dynamic_cast<Rororo*>(piece);
      if (!rororo || !rororo->special.group) continue;
      // Moved into the piece layer so that the last piece's x and y can be used for the group as
      // they are.
      scene_.layers.pieces->insert(rororo->special.group);
      rororo->special.group->x = last.x;
      rororo->special.group->y = last.y;
    }
    // Raised after the loop, so that the gathered groups lie behind the last piece.
    last.toFront();
  }
  // A line special that fires across turns its line.
  for (const auto& [piece, type] : outcome.turned)
    if (auto* rororo = dynamic_cast<Rororo*>(piece); rororo && rororo->special.foreground)
      rororo->special.foreground->rotation = type == kColumnSpecial ? 90.f : 0.f;
}

// The scene's calls.
void GameScene::previewChain() {
  powerups->previewChain();
}
void GameScene::spawnFlyingPowerup(BoardPiece& from) {
  // The piece's own origin in content coordinates. No type is passed, so the chain's direction
  // decides it.
  powerups->spawnFlyingPowerup(from.localToContent({0, 0}));
}
void GameScene::landFlyingPowerups() {
  powerups->landFlyingPowerups();
}

}  // namespace hv
