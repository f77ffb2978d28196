/*
 * Picks moves by trying them out on the board as it stands, without playing any further turn.
 * Chains come from a depth-first search started at each drawable cell of the window; all the
 * searches write to one shared result, so a later start has to beat the earlier ones. Boosters are
 * rated by previewing each one on each target and counting what its hits would clear. The two
 * ratings use separate scales: objectiveValue only breaks ties between chains of equal length,
 * while a booster's value decides whether it is offered at all.
 */
#include "autoplay/autoplay_strategy.h"

#include <algorithm>
#include <set>

#include "board/chain_rules.h"
#include "board/obstacle_rules.h"

namespace hv {
namespace {

// Weeds, stumps, webs and gems are refused even when selectable. Keys, caged pieces, cans and
// plants pass, and whether they suit a given chain is left to fitsChain.
bool drawable(const Piece* piece) {
  if (!piece || !piece->isSelectable) return false;
  switch (piece->type) {
    case PieceType::Weed:
    case PieceType::Stump:
    case PieceType::Web:
    case PieceType::Gem:
      return false;
    default:
      return true;
  }
}

// One search from one start cell. `path` and `pieces` must grow and shrink together, and must hold
// the start before extend is called, which reads path.back().
struct Search {
  const BoardModel& board;
  const Objective& objective;
  std::vector<CellPosition> path;
  std::vector<Piece*> pieces;  // the pieces along the path
  int steps = 0;
  ChainChoice* result = nullptr;

  bool inPath(CellPosition cell) const { return std::find(path.begin(), path.end(), cell) != path.end(); }

  // Length decides first, then value, and a full tie keeps the chain found earlier. With 5 cells
  // worth 10 as the best, another 5 worth 10 is dropped, 5 worth 12 replaces it, and so does 6
  // worth 0. The value is worked out only for paths long enough to matter.
  void consider() {
    if (path.size() < 3) return;
    const std::size_t length = path.size();
    if (length < result->cells.size()) return;
    const int value = AutoplayStrategy::objectiveValue(board, objective, path);
    if (length == result->cells.size() && value <= result->objectiveValue) return;
    result->cells = path;
    result->objectiveValue = value;
  }

  // Follows the chain's matching rule: the kind of its first piece that has one (cans and plants
  // match every kind).
  void extend() {
    // Judged before the limits are checked, so a path that has just reached kLongestChain still
    // counts. Once the step budget is spent, calls still to come from the open loops judge their
    // own path and go no deeper.
    consider();
    if (++steps > AutoplayStrategy::kStepsPerStart || int(path.size()) >= AutoplayStrategy::kLongestChain)
      return;
    const CellPosition last = path.back();
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        if (dr == 0 && dc == 0) continue;
        const CellPosition next{last.row + dr, last.column + dc};
        if (!board.inWindow(next.row, next.column) || inPath(next)) continue;
        Piece* piece = board.pieceAt(next.row, next.column);
        // fitsChain sees the chain without the candidate, which is pushed only after it passes.
        if (!drawable(piece) || !fitsChain(pieces, *piece)) continue;
        path.push_back(next);
        pieces.push_back(piece);
        extend();
        // Undoes the step, so the next neighbour is tried from the same chain.
        pieces.pop_back();
        path.pop_back();
      }
    }
  }
};

}  // namespace

ChainChoice AutoplayStrategy::choose(const BoardModel& board, const Objective& objective) const {
  ChainChoice choice;
  for (int row = board.windowBottomRow; row <= board.windowTopRow; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      Piece* piece = board.pieceAt(row, column);
      if (!drawable(piece)) continue;
      // A new Search for each start gives each cell its own step budget, so a crowded first cell
      // cannot use up the others' share.
      Search search{board, objective, {{row, column}}, {piece}, 0, &choice};
      search.extend();
    }
  }
  return choice;
}

std::optional<BoosterChoice> AutoplayStrategy::chooseBooster(const BoardModel& board,
                                                             const Objective& objective,
                                                             const std::vector<BoardBooster>& held) const {
  // The marks go on a copy of the cells; the pieces are shared, and their effects cleared at the end.
  BoardModel marks = board;
  const Point centre{0, 0};
  PowerupAreas areas(marks, centre, centre);
  BoosterAreas boosters(areas, marks, centre);
  // Answers yes or no for the column above the cell: two gems up there count once here, whereas
  // objectiveValue adds 3 for each.
  const auto gemAbove = [&](CellPosition cell) {
    for (int r = cell.row + 1; r <= board.windowTopRow; ++r)
      if (const Piece* above = board.pieceAt(r, cell.column); above && above->type == PieceType::Gem)
        return true;
    return false;
  };
  std::optional<BoosterChoice> best;
  for (BoardBooster booster : held) {
    for (int row = board.windowBottomRow; row <= board.windowTopRow; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        // clearing() below is given no target, so this preview has to come right before it to tie
        // the hits to this cell.
        if (!boosters.preview(booster, {row, column}).marked) continue;
        BoosterChoice choice{booster, {row, column}, 0, 0};
        for (const BoosterHit& hit : boosters.clearing(booster).hits) {
          const BoardCell& cell = board.at(hit.cell.row, hit.cell.column);
          const Piece& piece = *cell.object;
          // A single hit takes away a weed or a web. A stump that is only hit stays on the board,
          // so it counts neither as cleared nor towards the value.
          const bool weakObstacle = piece.type == PieceType::Weed || piece.type == PieceType::Web;
          const bool goes =
              hit.action == BoosterAction::Remove || (hit.action == BoosterAction::Hit && weakObstacle);
          if (!goes) continue;
          ++choice.cleared;
          switch (objective.type) {
            case ObjectiveType::Mud:
              choice.value += piece.isRororo() && cell.back == CellBack::Mud;
              break;
            case ObjectiveType::Weed:
              choice.value += piece.type == PieceType::Weed;
              break;
            case ObjectiveType::Drop:
              choice.value += gemAbove(hit.cell);
              break;
            case ObjectiveType::Score:
              // Fractions are lost hit by hit: 250 points add 2, and three hits of 50 add nothing.
              choice.value += hit.points / 100;
              break;
            // The value stays 0 on these levels, so the check at the end returns no booster for
            // them.
            case ObjectiveType::Unlock:
              break;
          }
        }
        // Strict comparisons keep the first of equal choices: value 4 with 6 cleared beats value 4
        // with 5, but loses to value 5 with 1.
        if (!best || choice.value > best->value ||
            (choice.value == best->value && choice.cleared > best->cleared))
          best = choice;
      }
    }
  }
  // Comes before both returns, so the shared pieces are also reset when no booster is chosen.
  boosters.clear();
  if (!best || best->value == 0) return std::nullopt;
  return best;
}

// Each cell must hold a piece, as the chain search ensures; the pointers are not checked. On a
// drop level, three plain pieces with one gem above one of them and a weed beside them give 3 + 4
// = 7.
int AutoplayStrategy::objectiveValue(const BoardModel& board, const Objective& objective,
                                     const std::vector<CellPosition>& cells) {
  int value = 0;
  bool hasKey = false, hasBuried = false;
  // A set, so an obstacle touching several cleared pieces counts once: a weed beside three of them
  // on a weed level adds 10, not 30.
  std::set<std::pair<int, int>> hitObstacles;
  // Keys and caged pieces are looked for in a pass of their own, because either may come later in
  // the chain than the piece that depends on it.
  for (const CellPosition& cell : cells) {
    const Piece* piece = board.pieceAt(cell.row, cell.column);
    if (piece->type == PieceType::Key) hasKey = true;
    if (piece->type == PieceType::Caged) hasBuried = true;
  }
  for (const CellPosition& cell : cells) {
    const BoardCell& here = board.at(cell.row, cell.column);
    const Piece* piece = here.object.get();
    // A key and a caged piece clear only when the chain holds both. Snow-covered pieces, cans and
    // plants never count as cleared, so they earn nothing for their cell, their neighbours or a
    // gem above.
    const bool cleared = !piece->hasSnowCover() && piece->type != PieceType::Can &&
                         piece->type != PieceType::Plant && (piece->type != PieceType::Caged || hasKey) &&
                         (piece->type != PieceType::Key || hasBuried);
    if (cleared && here.back == CellBack::Mud) value += 10;
    if (cleared && here.back == CellBack::Buried) value += 20;
    if (!cleared) continue;
    // The neighbours below, left, right and above take a hit from a cleared piece.
    for (auto [dr, dc] : {std::pair{-1, 0}, {0, -1}, {0, 1}, {1, 0}}) {
      const Piece* n = board.pieceAt(cell.row + dr, cell.column + dc);
      if (!n || !board.inWindow(cell.row + dr, cell.column + dc)) continue;
      if (n->type == PieceType::Weed || n->type == PieceType::Stump || n->type == PieceType::Web)
        hitObstacles.insert({cell.row + dr, cell.column + dc});
    }
    // A piece cleared under a gem brings it nearer the bottom.
    if (objective.type == ObjectiveType::Drop)
      for (int r = cell.row + 1; r <= board.windowTopRow; ++r)
        if (const Piece* above = board.pieceAt(r, cell.column); above && above->type == PieceType::Gem)
          value += 3;
  }
  for (auto [r, c] : hitObstacles) {
    const Piece* n = board.pieceAt(r, c);
    value += n->type == PieceType::Weed ? (objective.type == ObjectiveType::Weed ? 10 : 4) : 2;
  }
  return value;
}

}  // namespace hv
