/*
 * Assembles a key from a selection ring, the sparkling piece's body and the picture of its kind,
 * and keeps the ring turning by a tween that restarts itself. Selecting the key only shows or
 * hides the ring.
 */
#include "pieces/key.h"

#include <fmt/format.h>

#include "pieces/piece_art.h"
#include "pieces/rororo.h"

namespace hv {

Key::Key(PieceContext& context, int kind)
    : SparklingPiece(context,
                     {.type = PieceType::Key,
                      .id = kind,
                      .score = 0,
                      .isMoveable = false,
                      .isSelectable = true,
                      .isHighlightable = false},
                     kRestScale),
      colour(Rororo::kindColour(kind)),
      kind_(kind) {}

std::shared_ptr<Key> Key::create(PieceContext& context, int kind) {
  auto piece = std::make_shared<Key>(context, kind);
  // The ring is added before the body, which keeps it behind the shovel; turnRing needs it to
  // exist.
  piece->selectionGraphic = context.display.image(piece.get(), "sparkle2");
  piece->selectionGraphic->xScale = piece->selectionGraphic->yScale = 0.6f;
  piece->selectionGraphic->isVisible = false;
  piece->buildBody();
  context.display.image(piece->sprite.get(), fmt::format("shovel{}", kind));
  piece->turnRing();
  return piece;
}

void Key::turnRing() {
  // One full turn, then the next; the tween ends with the ring, so the loop dies with the key.
  selectionGraphic->rotation = 0;
  // The target angle is absolute: without the reset to 0 the second turn would run from 360 to 360
  // and the ring would stand still.
  context_.tweens.to(selectionGraphic,
                     {.time = kRingTurnMs, .rotation = 360.f, .onComplete = [this] { turnRing(); }});
}

void Key::isSelected(bool selected) {
  SparklingPiece::isSelected(selected);
  selectionGraphic->isVisible = selected;
}

std::shared_ptr<Group> Key::createSplat() {
  return makeKindSplat(context_, {x, y}, kind_);
}

}  // namespace hv
