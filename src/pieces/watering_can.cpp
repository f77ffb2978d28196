/*
 * Builds the can from the shared sparkling body with its image placed in `sprite`, and scores
 * nothing.
 */
#include "pieces/watering_can.h"

#include "pieces/piece_art.h"

namespace hv {

WateringCan::WateringCan(PieceContext& context)
    : SparklingPiece(context,
                     {.type = PieceType::Can,
                      .id = {},
                      .score = 0,
                      .isMoveable = false,
                      .isSelectable = false,
                      .isHighlightable = false},
                     kRestScale) {}

std::shared_ptr<WateringCan> WateringCan::create(PieceContext& context) {
  auto piece = std::make_shared<WateringCan>(context);
  piece->buildBody();
  context.display.image(piece->sprite.get(), "can");
  return piece;
}

// The can has no chunks to throw, but callers still get a valid group at its position that removes
// itself.
std::shared_ptr<Group> WateringCan::createSplat() {
  return makeEmptySplat(context_, {x, y});
}

}  // namespace hv
