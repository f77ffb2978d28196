/*
 * Checks one parsed level by building a picture of its board and testing the other fields against
 * it. The map pass gathers every entry into a table of cells and counts mud, weeds, locks and
 * keys; the objective, drop column and tutorial checks then read that table, so the map has to
 * come first. Problems are appended to the caller's list and checking goes on. A field the parser
 * could not read switches off the checks that need it, which keeps one mistake from causing a
 * string of follow-up errors.
 */
#include "levels/level_validator.h"

#include <fmt/format.h>

#include <cstdlib>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <utility>

#include "player/booster.h"

namespace hv {
namespace {

constexpr int kRowsInView = 9;  // the rows of a tall board in play at the start
constexpr std::size_t kShortestChain = 3;

constexpr std::array<std::string_view, 4> kTutorialBoosters{"Bomb", "Blaster", "Basket", "Wheelbarrow"};

using CellKey = std::pair<int, int>;  // row, column

// What the map puts into one cell, gathered over all its entries.
struct CellContents {
  // Set by a border tile; such a cell can hold neither mud nor a piece.
  bool bounds = false;
  bool mud = false;
  // True when the start fill skips the cell: out of play, marked not fillable, or already holding
  // a map piece. Mud alone leaves it false, because a piece still lands on mud.
  bool unfillable = false;
  // Points into the parsed level's own map, so that map must stay unchanged while the checker
  // lives. The first piece named for a cell stays here; later ones are only reported.
  const MapObject* piece = nullptr;
};

// What a cell holds when the tutorial starts, as far as the level file tells.
struct StartPiece {
  // None is a cell out of play or left empty at the start. Wildcard is a can or plant, which joins
  // a chain of any kind. Obstacle is any other map piece, or a gem, and cannot be chained.
  enum class Kind { None, Rororo, Wildcard, Obstacle } what = Kind::None;
  // Empty for a random Rororo and for snow without a digit, so a chain over such a cell cannot be
  // shown to match.
  std::optional<int> kind;  // a Rororo's kind, when the file fixes it
  std::string name;         // what it is, for messages
};

// Meant for a single run: the cell table and the counters start empty and are never reset, so a
// second run would count the map twice. It keeps references to its three arguments, which must
// outlive it.
class LevelChecker {
 public:
  LevelChecker(const ParsedLevel& parsed, const std::string& file, std::vector<LevelError>& errors)
      : parsed_(parsed), level_(parsed.level), file_(file), errors_(errors) {}

  // The order matters: checkMap fills the cells and counts that every later check reads, and
  // checkTutorialTypes must have judged the fixed pieces before checkTutorial relies on their
  // kinds.
  void run() {
    sizeKnown_ = !broken("levelSize");
    if (sizeKnown_ && !broken("topRow") && (level_.topRow < 1 || level_.topRow > level_.levelSize)) {
      error("topRow",
            fmt::format("must be a row from 1 to levelSize {}, not {}", level_.levelSize, level_.topRow));
    }
    // Entries that could not be read are left out; counts over the map are only trusted when all could.
    checkMap();
    if (!broken("GameInfo.type")) checkObjective();
    checkDropColumns();
    // Comparing the number of errors before and after shows whether checkTutorialTypes reported
    // anything, without it having to return a result.
    const std::size_t before = errors_.size();
    checkTutorialTypes();
    fixedPiecesSound_ = errors_.size() == before;
    checkTutorial();
  }

 private:
  bool broken(const std::string& field) const { return parsed_.brokenFields.count(field) > 0; }

  void error(std::string field, std::string message) {
    errors_.push_back({file_, level_.number, std::move(field), std::move(message)});
  }

  // Rows and columns count from 1, and row 1 is the bottom row, so a larger row lies higher up.
  bool onBoard(int row, int column) const {
    return row >= 1 && row <= level_.levelSize && column >= 1 && column <= kBoardColumns;
  }

  std::string outsideMessage(int row, int column) const {
    return fmt::format("cell (row {}, column {}) is outside the board of {} rows and {} columns", row, column,
                       level_.levelSize, kBoardColumns);
  }

  // A cell without a map entry is in play, so a failed lookup answers false. The same goes for a
  // row or column off the board, since checkMap stores no such cell.
  bool outOfPlay(int row, int column) const {
    auto it = cells_.find({row, column});
    return it != cells_.end() && it->second.bounds;
  }

  void checkMap() {
    for (std::size_t i = 0; i < level_.map.size(); ++i) {
      const MapCell& entry = level_.map[i];
      const std::string path = fmt::format("map[{}]", i);
      // Without a board size no cell can be placed, so the table and all counts stay empty. Checks
      // that compare against the counts therefore ask for sizeKnown_ as well.
      if (!sizeKnown_) continue;
      if (!onBoard(entry.row, entry.column)) {
        error(path, outsideMessage(entry.row, entry.column));
        continue;
      }
      // Creates the cell at its first entry and finds it again later, so several entries for the
      // same row and column add up and conflicts between them are noticed.
      CellContents& cell = cells_[{entry.row, entry.column}];
      if (entry.fillable == false) cell.unfillable = true;
      for (std::size_t k = 0; k < entry.objects.size(); ++k) {
        addObject(cell, entry, entry.objects[k], fmt::format("{}.objects[{}]", path, k));
      }
    }
  }

  // Adds one object to its cell, or reports why it does not fit. Conflicts are found whichever
  // object comes first: a border tile looks for earlier contents, and mud and pieces look for an
  // earlier border tile.
  void addObject(CellContents& cell, const MapCell& entry, const MapObject& object, const std::string& path) {
    const std::string where = fmt::format("cell (row {}, column {})", entry.row, entry.column);
    const bool hasSomething = cell.bounds || cell.mud || cell.piece;
    switch (object.kind) {
      case MapObjectKind::Bounds:
        if (hasSomething) {
          error(path,
                fmt::format("{} is out of play (\"{}\") but also holds other objects", where, object.name));
          // The cell keeps its earlier contents and stays in play, so later checks judge it by
          // those.
          return;
        }
        cell.bounds = true;
        cell.unfillable = true;
        return;
      case MapObjectKind::Mud:
        if (cell.bounds) {
          error(path, fmt::format("{} is out of play and cannot hold mud", where));
        } else if (cell.mud) {
          error(path, fmt::format("{} has \"mud\" twice", where));
        }
        cell.mud = true;
        ++mudCells_;
        return;
      default:
        // Every remaining kind is a piece and is handled below. Mud already in the cell is no
        // conflict, as a piece may lie on it.
        break;
    }
    if (cell.bounds) {
      error(path, fmt::format("{} is out of play and cannot hold \"{}\"", where, object.name));
      return;
    }
    if (cell.piece) {
      error(path, fmt::format("{} holds both \"{}\" and \"{}\": a cell holds one piece (it may add \"mud\")",
                              where, cell.piece->name, object.name));
      return;
    }
    // Stores the address of the object in the level's map, not of a copy; checkMap passes it by
    // reference for this reason.
    cell.piece = &object;
    // The piece takes up the cell, so a tutorialTypes entry for the same cell could never appear.
    cell.unfillable = true;
    if (object.kind == MapObjectKind::Weed) ++weeds_;
    // Locks and keys need their digit here: an empty one must not be dereferenced. readMapObject
    // refuses a lock or key name without a valid digit.
    if (object.kind == MapObjectKind::Lock) ++locks_[*object.digit];
    if (object.kind == MapObjectKind::Key) ++keys_[*object.digit];
  }

  // Checks that the map can supply what the objective asks for. Asking for less than the map holds
  // is fine: with 16 mud cells an amount of 16 or 10 passes and 17 is an error.
  void checkObjective() {
    const LevelGameInfo& info = level_.GameInfo;
    const bool amountKnown = !broken("GameInfo.amount");
    // An unreadable map entry is left out of the counts, which would then be too low and blame the
    // amount wrongly.
    const bool mapKnown = sizeKnown_ && !broken("map");
    switch (info.type) {
      case ObjectiveType::Score:
        // With Stars of 3000, 6000 and 9000 an amount of 6000 passes and 5000 is an error.
        if (amountKnown && !broken("Stars") &&
            std::find(level_.Stars.begin(), level_.Stars.end(), info.amount) == level_.Stars.end()) {
          error("GameInfo.amount",
                fmt::format("a score objective must equal one of the Stars {}, {}, {}, not {}",
                            level_.Stars[0], level_.Stars[1], level_.Stars[2], info.amount));
        }
        break;
      case ObjectiveType::Mud:
        if (amountKnown && mapKnown && info.amount > mudCells_) {
          error("GameInfo.amount",
                fmt::format("asks for {} mud cells but the map has {} \"mud\"", info.amount, mudCells_));
        }
        break;
      case ObjectiveType::Weed:
        if (amountKnown && mapKnown && info.amount > weeds_) {
          error("GameInfo.amount",
                fmt::format("asks for {} weeds but the map has {} \"weed\"", info.amount, weeds_));
        }
        break;
      case ObjectiveType::Unlock: {
        // The objective does not tell the kinds apart, so the locks of all kinds are added up.
        int locks = 0;
        for (const auto& [kind, n] : locks_) locks += n;
        if (amountKnown && mapKnown && info.amount > locks) {
          error("GameInfo.amount",
                fmt::format("asks for {} buried Rororos but the map has {} \"lock\"", info.amount, locks));
        }
        break;
      }
      case ObjectiveType::Drop:
        if (!broken("GameInfo.dropColumns") && info.dropColumns.empty()) {
          error("GameInfo.dropColumns", "a drop level needs at least one drop column");
        }
        break;
    }
    if (info.type != ObjectiveType::Drop && !info.dropColumns.empty()) {
      error("GameInfo.dropColumns", fmt::format("only drop levels have drop columns, this is a {} level",
                                                objectiveTypeName(info.type)));
    }
    // A buried Rororo can only be dug out by a key of its kind.
    if (sizeKnown_ && !broken("map")) {
      // Runs for every objective type. One key of the kind is enough for this check: three "lock2"
      // with a single "key2" pass, while a "lock4" without any "key4" is reported with the number
      // of such locks.
      for (const auto& [kind, n] : locks_) {
        if (keys_.count(kind) == 0) {
          error("map",
                fmt::format("{} buried Rororo(s) of kind {} (\"lock{}\") but no \"key{}\" to dig them out", n,
                            kind, kind, kind));
        }
      }
    }
  }

  void checkDropColumns() {
    if (broken("GameInfo.dropColumns")) return;
    const auto& columns = level_.GameInfo.dropColumns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string path = fmt::format("GameInfo.dropColumns[{}]", i);
      // Finds the first place the value occurs; if that is not this index, the column is a repeat.
      // For columns 3, 5, 3 the last entry finds index 0 and is reported, while the first entry
      // finds itself and passes.
      const auto first = std::find(columns.begin(), columns.end(), columns[i]);
      if (columns[i] < 1 || columns[i] > kBoardColumns) {
        error(path, fmt::format("columns are 1 to 7, not {}", columns[i]));
      } else if (first != columns.begin() + static_cast<std::ptrdiff_t>(i)) {
        error(path, fmt::format("column {} is listed twice (also at dropColumns[{}])", columns[i],
                                first - columns.begin()));
      } else if (sizeKnown_ && !broken("topRow") && outOfPlay(level_.topRow, columns[i])) {
        // A topRow off the board does not lead here: outOfPlay knows no such cell and answers
        // false, and run() has already reported the row.
        error(path, fmt::format("column {} is out of play at the entry row {}: no gem could enter",
                                columns[i], level_.topRow));
      }
    }
  }

  void checkTutorialTypes() {
    // Maps each fixed cell to the index of the first entry that named it, for the duplicate
    // message.
    std::map<CellKey, std::size_t> seen;
    for (std::size_t i = 0; i < level_.tutorialTypes.size(); ++i) {
      const FixedPiece& piece = level_.tutorialTypes[i];
      const std::string path = fmt::format("tutorialTypes[{}]", i);
      if (piece.isGem && !broken("GameInfo.type") && level_.GameInfo.type != ObjectiveType::Drop) {
        error(path + ".type", "a \"gem\" can only be placed on a drop level");
      }
      if (!sizeKnown_) continue;
      if (!onBoard(piece.row, piece.column)) {
        error(path, outsideMessage(piece.row, piece.column));
        continue;
      }
      // emplace leaves an existing entry alone, so a third entry for a cell is also reported
      // against the first one.
      auto [it, fresh] = seen.emplace(CellKey{piece.row, piece.column}, i);
      if (!fresh) {
        error(path, fmt::format("cell (row {}, column {}) is already fixed by tutorialTypes[{}]", piece.row,
                                piece.column, it->second));
      }
      auto cell = cells_.find({piece.row, piece.column});
      if (cell != cells_.end() && cell->second.unfillable) {
        error(path,
              fmt::format("cell (row {}, column {}) is not filled at the start (out of play, not fillable or "
                          "holding a map piece), so the fixed piece would never appear",
                          piece.row, piece.column));
      }
    }
  }

  // Follows the order in which a cell gets its contents: border tile, map piece, cell left empty,
  // fixed piece, then random fill. The map goes before tutorialTypes because a fixed piece cannot
  // appear in a cell that is not filled.
  StartPiece startPiece(CellRef at) const {
    auto cell = cells_.find({at.row, at.column});
    if (cell != cells_.end()) {
      // The default StartPiece has kind None, no Rororo kind and an empty name.
      if (cell->second.bounds) return {};
      if (const MapObject* piece = cell->second.piece) {
        switch (piece->kind) {
          case MapObjectKind::Key:
          case MapObjectKind::Lock:
          case MapObjectKind::Snow:
            // The digit is the Rororo's kind, so "lock3" gives kind 3 and plain "snow" gives a
            // Rororo of unknown kind.
            return {StartPiece::Kind::Rororo, piece->digit, piece->name};
          case MapObjectKind::Can:
          case MapObjectKind::Plant:
            return {StartPiece::Kind::Wildcard, std::nullopt, piece->name};
          default:
            return {StartPiece::Kind::Obstacle, std::nullopt, piece->name};
        }
      }
      if (cell->second.unfillable) return {};
    }
    for (const FixedPiece& fixed : level_.tutorialTypes) {
      if (fixed.row != at.row || fixed.column != at.column) continue;
      if (fixed.isGem) return {StartPiece::Kind::Obstacle, std::nullopt, "gem"};
      return {StartPiece::Kind::Rororo, fixed.kind, fmt::format("Rororo of kind {}", fixed.kind)};
    }
    // Also reached for a cell that holds only mud, which is filled like any other.
    return {StartPiece::Kind::Rororo, std::nullopt, "random Rororo"};
  }

  // A step that asks for a chain: its cells, in order, must make one on the board it meets. On the
  // board of the start (nothing played yet, or the cells away from everything cleared so far) the
  // kinds are known; after a booster they are not. One error at most per step.
  void checkTutorialChain(const std::string& path, const TutorialStep& step,
                          const std::vector<CellRef>& cleared, bool boardKnown) {
    // A count limits the chain to the first cells of the list; without one the whole list is the
    // chain. The caller has made sure that the count is neither negative nor larger than the list,
    // so the cast and the indexing below hold.
    const std::size_t length = step.monsterCount ? std::size_t(*step.monsterCount) : step.monsters.size();
    if (length < kShortestChain) {
      error(path + ".monsters", fmt::format("asks for a chain of {}, but a chain takes at least {} pieces",
                                            length, kShortestChain));
      return;
    }
    // A board of 12 rows shows rows 4 to 12 at the start, since 12 - 9 + 1 = 4. On a board of 7
    // rows the sum gives -1, and max raises it to row 1.
    const int lowestInView = std::max(1, level_.levelSize - kRowsInView + 1);
    // The kind of the chain so far, unset until the first Rororo. Cans and plants leave it as it
    // is, so a chain may start with one.
    std::optional<int> kind;
    for (std::size_t k = 0; k < length; ++k) {
      const CellRef& cell = step.monsters[k];
      const std::string cellPath = fmt::format("{}.monsters[{}]", path, k);
      if (cell.row < lowestInView) {
        error(cellPath, fmt::format("cell (row {}, column {}) lies below the rows in view ({} to {})",
                                    cell.row, cell.column, lowestInView, level_.levelSize));
        return;
      }
      if (k > 0) {
        const CellRef& last = step.monsters[k - 1];
        // Diagonal neighbours count: from (5, 3) the chain may go to (6, 4) but not to (5, 5).
        // Staying on the same cell is refused here too.
        if (std::abs(cell.row - last.row) > 1 || std::abs(cell.column - last.column) > 1 || cell == last) {
          error(cellPath,
                fmt::format("cell (row {}, column {}) does not neighbour the one before it (row {}, "
                            "column {}): the chain cannot be drawn",
                            cell.row, cell.column, last.row, last.column));
          return;
        }
        // Stops short of the cell just before, which the neighbour test has already compared.
        for (std::size_t j = 0; j + 1 < k; ++j) {
          if (step.monsters[j] == cell) {
            error(cellPath,
                  fmt::format("cell (row {}, column {}) is in the chain twice", cell.row, cell.column));
            return;
          }
        }
      }
      // After a booster the pieces can no longer be told, so only the shape of the chain is
      // checked.
      if (!boardKnown) continue;
      for (const CellRef& gone : cleared) {
        // Pieces fall into a cleared cell from above and slide into it from the columns beside it.
        if (std::abs(gone.column - cell.column) <= 1 && cell.row >= gone.row) {
          error(cellPath,
                fmt::format("cell (row {}, column {}) may have moved after the earlier tutorial chain "
                            "cleared (row {}, column {})",
                            cell.row, cell.column, gone.row, gone.column));
          return;
        }
      }
      const StartPiece piece = startPiece(cell);
      if (piece.what == StartPiece::Kind::Obstacle) {
        error(cellPath, fmt::format("cell (row {}, column {}) holds a {}, which cannot join a chain",
                                    cell.row, cell.column, piece.name));
        return;
      }
      if (piece.what != StartPiece::Kind::Rororo) continue;  // no piece (reported) or a can or plant
      // Even a random Rororo that might match is an error, because the tutorial has to work at
      // every start.
      if (!piece.kind) {
        error(cellPath, fmt::format("cell (row {}, column {}) holds a {}: fix its kind in tutorialTypes so "
                                    "that the chain matches",
                                    cell.row, cell.column, piece.name));
        return;
      }
      // Kinds 2, can, 2 pass; kinds 2, 2, 4 fail at the third cell.
      if (kind && *kind != *piece.kind) {
        error(cellPath,
              fmt::format("cell (row {}, column {}) holds a Rororo of kind {} but the chain is of kind {}",
                          cell.row, cell.column, *piece.kind, *kind));
        return;
      }
      kind = piece.kind;
    }
  }

  // The booster a step asks for must be one the level hands out: the level that brings it in lends
  // one, which the player may not own otherwise.
  void checkTutorialBooster(const std::string& path, const std::string& name) {
    // A name missing from the built-in boosters gives no error here; the caller has already
    // compared it with the tutorial's own list.
    for (const Booster& booster : builtInBoosters()) {
      if (booster.name != name) continue;
      if (booster.levelAvailable != level_.number) {
        error(path, fmt::format("level {} does not offer a {} to use: only level {} lends one", level_.number,
                                name, booster.levelAvailable));
      }
    }
  }

  // The Basket takes a Rororo, the Wheelbarrow a rock or a web.
  void checkBoosterTargets(const std::string& path, const std::string& booster, const TutorialStep& step) {
    for (std::size_t k = 0; k < step.monsters.size(); ++k) {
      const CellRef& cell = step.monsters[k];
      const StartPiece piece = startPiece(cell);
      // Rock names carry their level, as in "rock2", so only the start is compared; a web is
      // matched by its whole name.
      const bool rockOrWeb = piece.name.starts_with("rock") || piece.name == "web";
      std::string wanted;
      if (booster == "Basket" && piece.what != StartPiece::Kind::Rororo) wanted = "a Rororo";
      if (booster == "Wheelbarrow" && !rockOrWeb) wanted = "a rock or a web";
      // Bomb and Blaster set no wanted text, so they accept any target.
      if (wanted.empty()) continue;
      error(fmt::format("{}.monsters[{}]", path, k),
            fmt::format("the {} takes {}, but cell (row {}, column {}) holds a {}", booster, wanted, cell.row,
                        cell.column, piece.name));
      return;
    }
  }

  // Walks the steps in playing order and keeps track of what the earlier ones did to the board.
  // Each step first gets the checks that need only its own fields and the board's bounds; the
  // later ones compare it with the pieces and are skipped when those are not known for certain.
  void checkTutorial() {
    std::vector<CellRef> cleared;  // by the tutorial's chains so far
    bool boosterUsed = false;
    for (std::size_t i = 0; i < level_.tutorial.size(); ++i) {
      const TutorialStep& step = level_.tutorial[i];
      const std::string path = fmt::format("tutorial[{}]", i);
      for (std::size_t k = 0; k < step.monsters.size(); ++k) {
        const CellRef& cell = step.monsters[k];
        const std::string cellPath = fmt::format("{}.monsters[{}]", path, k);
        if (!sizeKnown_) continue;
        if (!onBoard(cell.row, cell.column)) {
          error(cellPath, outsideMessage(cell.row, cell.column));
        } else if (outOfPlay(cell.row, cell.column)) {
          error(cellPath, fmt::format("cell (row {}, column {}) is out of play", cell.row, cell.column));
        }
      }
      // A count of 5 with 3 cells listed is an error. A count of 0 asks for no chain and passes.
      if (step.monsterCount && *step.monsterCount > 0 && !step.monsters.empty() &&
          *step.monsterCount > static_cast<int>(step.monsters.size())) {
        error(path + ".monsterCount",
              fmt::format(
                  "asks for a chain of {} but the step lets only {} cells be used: it could never be done",
                  *step.monsterCount, step.monsters.size()));
      }
      if (step.booster) {
        if (std::find(kTutorialBoosters.begin(), kTutorialBoosters.end(), *step.booster) ==
            kTutorialBoosters.end()) {
          error(path + ".booster",
                fmt::format("unknown booster \"{}\" (Bomb, Blaster, Basket or Wheelbarrow)", *step.booster));
        }
        if (!step.monsters.empty()) {
          error(path + ".booster",
                "a step that asks for a booster lists no monsters (the next step names the targets)");
        } else if (std::find(kTutorialBoosters.begin(), kTutorialBoosters.end(), *step.booster) !=
                   kTutorialBoosters.end()) {
          checkTutorialBooster(path + ".booster", *step.booster);
        }
        // A booster step has no targets of its own, so nothing below applies to it; the next step
        // looks back at it.
        continue;
      }
      // From here on the pieces themselves matter. One unreadable map entry or one faulty fixed
      // piece could make startPiece answer wrongly, so the step is left alone.
      if (!sizeKnown_ || broken("map") || broken("tutorialTypes") || !fixedPiecesSound_) continue;
      // The cells the step names, all on the board and in play (else reported above).
      bool cellsInPlay = true;
      for (const CellRef& cell : step.monsters)
        cellsInPlay = cellsInPlay && onBoard(cell.row, cell.column) && !outOfPlay(cell.row, cell.column);
      if (!cellsInPlay) continue;
      // Until a chain or a booster has been played the board is the one the level file gives.
      const bool nothingPlayed = cleared.empty() && !boosterUsed;
      bool piecesThere = true;
      // The loop does not run once something has been played, because pieces may have fallen into
      // cells that were empty at the start.
      for (std::size_t k = 0; k < step.monsters.size() && nothingPlayed; ++k) {
        const CellRef& cell = step.monsters[k];
        if (startPiece(cell).what == StartPiece::Kind::None) {
          error(fmt::format("{}.monsters[{}]", path, k),
                fmt::format(
                    "cell (row {}, column {}) holds no piece at the start (not fillable and no map piece)",
                    cell.row, cell.column));
          piecesThere = false;
          break;
        }
      }
      const bool targetsOfBooster = i > 0 && level_.tutorial[i - 1].booster.has_value();
      if (targetsOfBooster) {
        if (nothingPlayed && piecesThere) checkBoosterTargets(path, *level_.tutorial[i - 1].booster, step);
        // Set even if the targets were wrong: from this step on the board counts as unknown, and
        // checkTutorialChain no longer compares kinds.
        boosterUsed = true;
        continue;
      }
      // A missing count also differs from 0, so a step with cells and no count asks for a chain
      // through all of them.
      const bool asksForChain = !step.monsters.empty() && step.monsterCount != 0;
      const bool countFits =
          !step.monsterCount || (*step.monsterCount >= 0 && *step.monsterCount <= int(step.monsters.size()));
      if (!asksForChain || !countFits || !piecesThere) continue;
      checkTutorialChain(path, step, cleared, !boosterUsed);
      const std::size_t length = step.monsterCount ? std::size_t(*step.monsterCount) : step.monsters.size();
      // Only the cells the chain really uses are cleared: with five cells listed and a count of 3,
      // the first three are added.
      cleared.insert(cleared.end(), step.monsters.begin(),
                     step.monsters.begin() + std::ptrdiff_t(std::min(length, step.monsters.size())));
    }
  }

  const ParsedLevel& parsed_;
  const LevelDefinition& level_;
  const std::string& file_;
  std::vector<LevelError>& errors_;
  bool sizeKnown_ = false;
  bool fixedPiecesSound_ = true;  // tutorialTypes gave no error, so the kinds they fix are known
  // Holds only cells on the board that have a map entry; a cell not found here is in play and
  // filled at the start.
  std::map<CellKey, CellContents> cells_;
  int mudCells_ = 0;
  int weeds_ = 0;
  std::map<int, int> locks_;  // kind -> count
  std::map<int, int> keys_;
};

}  // namespace

// The checker lives only for this statement, so its references need not last beyond the call.
void validateLevel(const ParsedLevel& parsed, const std::string& file, std::vector<LevelError>& errors) {
  LevelChecker(parsed, file, errors).run();
}

}  // namespace hv
