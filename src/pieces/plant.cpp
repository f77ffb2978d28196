/*
 * Grows a plant by watering: `health` moves on at once, so the caller gets its answer immediately,
 * while the picture, the empty burst and the sound follow after the delay. The base class supplies
 * the body, sparkle and squash.
 */
#include "pieces/plant.h"

#include "pieces/piece_art.h"
#include "platform/log.h"
#include "ui/sprite_sheets.h"

namespace hv {

Plant::Plant(PieceContext& context, int stage)
    : SparklingPiece(context,
                     {.type = PieceType::Plant,
                      .id = {},
                      .score = 100,
                      .isMoveable = false,
                      .isSelectable = false,
                      .isHighlightable = false},
                     kRestScale),
      health(stage - 1) {}

std::shared_ptr<Plant> Plant::create(PieceContext& context, int stage) {
  auto piece = std::make_shared<Plant>(context, stage);
  piece->buildBody();
  // The frames are stepped one per watering, never played.
  piece->plant =
      context.display.sprite(piece->sprite.get(), levelSprites, {"plant0", "plant1", "plant2", "plant3"},
                             {{"grow", {1, 2, 3, 4}, 1000, 1}});
  piece->plant->setFrame(stage);
  return piece;
}

std::shared_ptr<Group> Plant::createSplat() {
  return makeEmptySplat(context_, {x, y});
}

// A plant made at stage 2 has health 1: the first watering gives 2 and answers false, the second
// gives 3 and answers true.
bool Plant::waterPlant(double delay) {
  // There is no stage past the last; answering true again would count the plant twice.
  if (isGrown()) return false;
  health += 1;
  log::line("Watering plant");
  afterDelay(context_, plant, delay, [this] {
    // Stepping from the frame shown at that moment lets waterings with overlapping waits each add
    // their own step.
    plant->setFrame(plant->frame() + 1);
    if (parent()) parent()->insert(createSplat());
    context_.sound("rock", 1.0f);
  });
  if (!isGrown()) return false;
  log::line("Plant is fully grown!");
  id = std::string("plant");
  return true;
}

}  // namespace hv
