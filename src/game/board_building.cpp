// Building the board of a level: the objective and moves, then every cell from the level's map
// (walls, mud, buried and snowed Rororos, the other map pieces) with its tile and highlight.
#include "game/game_scene.h"
#include "game/hud.h"
#include "platform/particles/particle_description.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

constexpr float kTileScale = 0.51f;

}  // namespace

// Sets the goal, moves and drop slots first, then seeds the random source and makes the cells, so
// the HUD's objective is made from this level's values.
void GameScene::buildBoard() {
  const auto& info = level.GameInfo;
  state.objective = {info.type, info.amount, info.types, info.dropColumns, 0, 0};
  state.movesLeft = level.Moves;
  hud->makeObjective();
  refreshObjective();
  if (info.type == ObjectiveType::Drop)
    for (int column : info.dropColumns) state.dropSlots.push_back({column, false});
  // A level that names no kinds draws from 1 to 5.
  state.spawnKinds = info.types.empty() ? std::vector<int>{1, 2, 3, 4, 5} : info.types;
  // Seeded before the map's first draw (a snowed Rororo of no given kind, a weed level's fill), so
  // the seed reproduces the whole first board.
  state.seed = level.seed ? *level.seed : (context.nowSeconds ? context.nowSeconds() : 0);
  // With neither a level seed nor a clock the seed is 0, which gives the same board on each start.
  random.seed(std::uint64_t(state.seed));
  // The visiting order is part of what a seed means: cells that draw from the random source do so
  // from the highest row down, column 1 first. Another order would give another board for the same
  // seed.
  for (int row = board.levelSize(); row >= 1; --row)
    for (int column = 1; column <= kColumns; ++column) makeCell(row, column);
}

// The higher threshold is tested first: level 140 gets "-desert", level 120 "-volcano", and level
// 108 the plain name.
std::string GameScene::borderFrame(const std::string& name) const {
  if (level.number >= 133) return name + "-desert";
  if (level.number >= 109) return name + "-volcano";
  return name;
}

// The cell stops being fillable even when `piece` is null, so a map object that yields no piece
// still keeps its cell out of the fill. The move into the board comes last because `piece` is
// empty after it.
void GameScene::placeMapPiece(BoardCell& cell, std::shared_ptr<BoardPiece> piece) {
  cell.isFillable = false;
  if (!piece) return;
  const Point at = cellCentre(cell.row, cell.column);
  piece->x = at.x;
  piece->y = at.y;
  layers.pieces->insert(piece);
  board.place(std::move(piece), cell.row, cell.column);
}

// The Rororo is Caged and not highlightable, so ChainClearing passes over it in marked cells; a
// chain that also holds a Key is what clears it. The invisible marker has no parent yet:
// makeCell() inserts it with the other back images.
void GameScene::buryRororo(BoardCell& cell, int kind) {
  auto marker = display.rect(nullptr, 0, 0, 100, 100);
  marker->xScale = marker->yScale = 0.5f;
  marker->isVisible = false;
  cellView(cell.row, cell.column).backImage = marker;
  cell.back = CellBack::Buried;
  auto rororo = Rororo::create(pieceContext, kind);
  rororo->type = PieceType::Caged;
  rororo->isMoveable = false;
  rororo->isHighlightable = false;
  rororo->isSelectable = false;
  rororo->isHitTestable = true;
  if (pieceContext.makeEmitter) {
    auto sparkle = ParticleDescription::load(display.resources(), "game_particle.json");
    sparkle.override("textureFileName", "graphics/sparkle.png");
    if (auto emitter = pieceContext.makeEmitter(rororo.get(), sparkle)) emitter->rotation = 180;
  }
  rororo->sprite->mask = display.mask("graphics/dirt_mask.png");
  rororo->sprite->maskScaleX = rororo->sprite->maskScaleY = 2;
  rororo->sprite->maskY = 28;
  attachChainListener(*rororo);
  placeMapPiece(cell, rororo);
  // Made after the Rororo has joined the piece layer, so the dirt is drawn over it.
  auto dirt = display.image(layers.pieces.get(), "dirt");
  dirt->xScale = dirt->yScale = kTileScale;
  const Point at = cellCentre(cell.row, cell.column);
  dirt->x = at.x;
  dirt->y = at.y + 20;
  cellView(cell.row, cell.column).front = dirt;
}

void GameScene::makeCell(int row, int column) {
  BoardCell& cell = board.at(row, column);
  CellView& look = cellView(row, column);
  const Point at = cellCentre(row, column);
  look.view = display.group(layers.cells.get());
  look.view->x = at.x;
  look.view->y = at.y;
  look.highlight = display.roundedRect(look.view.get(), -1, -1, 88, 88, 15);
  look.highlight->name = "highlight";
  look.highlight->alpha = 0;
  // Each cell scans the whole map, so several entries for one cell all apply, in map order.
  for (const auto& entry : level.map) {
    if (entry.row != row || entry.column != column) continue;
    // An entry that leaves `fillable` unset changes nothing; an explicit false is needed.
    if (entry.fillable && !*entry.fillable) cell.isFillable = false;
    for (const auto& object : entry.objects) {
      switch (object.kind) {
        case MapObjectKind::Bounds:
          // Setting the background here keeps the ordinary tile below from being made.
          look.borderTile = borderFrame(object.name);
          look.background = display.sheetImage(look.view.get(), tileSheet, look.borderTile);
          look.background->xScale = look.background->yScale = kTileScale;
          cell.isFillable = false;
          cell.isEnabled = false;
          break;
        case MapObjectKind::Mud: {
          auto mud = display.sheetImage(nullptr, levelSprites, "mud");
          mud->xScale = mud->yScale = 0.5f;
          mud->name = "mud";
          look.backImage = mud;
          cell.back = CellBack::Mud;
          break;
        }
        case MapObjectKind::Lock:
          // A buried Rororo without a digit is of kind 1, while the snow case hands the missing
          // digit on to newRororo().
          buryRororo(cell, object.digit.value_or(1));
          break;
        case MapObjectKind::Snow: {
          auto rororo = newRororo(cell, object.digit);
          rororo->addSnow();
          placeMapPiece(cell, rororo);
          break;
        }
        default: {
          auto piece = newMapPiece(object);
          // The piece may be null here; placeMapPiece() deals with that.
          if (piece && (object.kind == MapObjectKind::Key || object.kind == MapObjectKind::Can ||
                        object.kind == MapObjectKind::Plant)) {
            attachChainListener(*piece);
            piece->isSelectable = false;  // until play starts
          }
          placeMapPiece(cell, piece);
          break;
        }
      }
    }
  }
  if (!look.background) {
    // Checkerboard by parity: row 1, column 1 sums to 2 and takes tile_2, its neighbour in column
    // 2 takes tile_1.
    look.background = display.image(nullptr, (row + column) % 2 ? "tile_1" : "tile_2");
    look.background->xScale = look.background->yScale = kTileScale;
    look.view->insert(0, look.background);
  }
  // Back images wait until now because their place is counted from the background, which the loop
  // may not have made. The result is background, back image, highlight on top.
  if (look.backImage) look.view->insert(look.view->indexOf(look.background.get()) + 1, look.backImage);
  look.highlight->toFront();
}

}  // namespace hv
