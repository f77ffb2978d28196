// The pieces that the level map places besides Rororos (rocks, webs, weeds, keys, cans, plants),
// and the gems of drop levels. Where they go and what touches them is the board's business.
#include "game/game_scene.h"
#include "pieces/drop_gem.h"
#include "pieces/key.h"
#include "pieces/plant.h"
#include "pieces/rock.h"
#include "pieces/watering_can.h"
#include "pieces/web.h"
#include "pieces/weed.h"

namespace hv {

std::shared_ptr<BoardPiece> GameScene::newMapPiece(const MapObject& object) {
  switch (object.kind) {
    case MapObjectKind::Rock:
      return Rock::create(pieceContext, object.digit.value_or(1));
    case MapObjectKind::Web:
      return Web::create(pieceContext);
    case MapObjectKind::Weed:
      return Weed::create(pieceContext);
    case MapObjectKind::Key:
      return Key::create(pieceContext, object.digit.value_or(1));
    case MapObjectKind::Can:
      return WateringCan::create(pieceContext);
    case MapObjectKind::Plant:
      return Plant::create(pieceContext, object.digit.value_or(1));
    default:
      // Border tiles, mud, buried and snowed Rororos are made by the board itself.
      return nullptr;
  }
}

std::shared_ptr<BoardPiece> GameScene::newDropGem() {
  return DropGem::create(pieceContext);
}

}  // namespace hv
