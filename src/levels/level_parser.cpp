/*
 * Turns the JSON record of one level into a LevelDefinition, going on after a problem so that one
 * pass reports as many as it can. parseLevelDefinition makes a RecordReader and passes it to the
 * read functions; its getters return a value, or file an error under the field's path and return
 * nothing. The reader's error count is the state they share: if it grew while, say, the map was
 * read, "map" goes into brokenFields. Board positions are checked for being whole numbers, not for
 * lying on the board.
 */
#include "levels/level_parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/json_reader.h"

namespace hv {
namespace {

using nlohmann::json;

std::string shown(const json& value) {
  return jsonExcerpt(value, 37);
}

// An empty prefix stands for the level record itself: "Moves" stays "Moves", while "GameInfo" and
// "amount" give "GameInfo.amount".
std::string joinPath(const std::string& prefix, std::string_view key) {
  return prefix.empty() ? std::string(key) : fmt::format("{}.{}", prefix, key);
}

// Indexes count from 0, so the fourth map entry is reported as map[3].
std::string indexPath(const std::string& prefix, std::size_t index) {
  return fmt::format("{}[{}]", prefix, index);
}

// Reads typed values out of one record and files an error for each one that does not fit.
class RecordReader {
 public:
  // Keeps references to the file name and the error list, so both must outlive the reader; the
  // reader lives for one parseLevelDefinition call.
  RecordReader(const std::string& file, int number, std::vector<LevelError>& errors)
      : file_(file), number_(number), errors_(errors) {}

  // Each problem of the record must be filed through here. The caller's list may already hold
  // errors of other levels, so its size says nothing about this record; count_ does.
  void error(const std::string& field, std::string message) {
    errors_.push_back({file_, number_, field, std::move(message)});
    ++count_;
  }
  int errorCount() const { return count_; }

  // The member, or nullptr; a missing required member is an error.
  const json* member(const json& object, std::string_view key, const std::string& prefix, bool required) {
    // The value must already be known to be an object: find() on another JSON type returns end(),
    // and a wrong type would then be reported as a missing field.
    auto it = object.find(key);
    if (it == object.end()) {
      if (required) error(joinPath(prefix, key), "missing required field");
      return nullptr;
    }
    // Points into the parsed document and is valid as long as that is. A member written as null
    // counts as present and fails the type check that follows.
    return &*it;
  }

  bool isObject(const json& value, const std::string& path) {
    if (value.is_object()) return true;
    // The doubled braces are fmt's way to print single ones.
    error(path, fmt::format("must be a record {{...}}, not {}", shown(value)));
    return false;
  }

  bool isArray(const json& value, const std::string& path) {
    if (value.is_array()) return true;
    error(path, fmt::format("must be an array [...], not {}", shown(value)));
    return false;
  }

  std::optional<int> integer(const json& value, const std::string& path) {
    if (value.is_number_integer()) {
      // The library keeps non-negative numbers it parsed as unsigned, so each sign is compared in
      // its own 64-bit type before narrowing. 2147483647 passes; 2147483648 is refused instead of
      // wrapping to a negative int. A number written 5.0 is a floating-point value and does not
      // get this far.
      const bool fits = value.is_number_unsigned()
                            ? value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                            : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                  value.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (fits) return value.get<int>();
    }
    error(path, fmt::format("must be a whole number, not {}", shown(value)));
    return std::nullopt;
  }

  std::optional<std::int64_t> integer64(const json& value, const std::string& path) {
    // Only an unsigned value can exceed the signed range: 9223372036854775808 would turn negative
    // in get(), so it is refused. Negative numbers are already stored as int64 and need no test.
    if (value.is_number_integer() &&
        (!value.is_number_unsigned() ||
         value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))) {
      return value.get<std::int64_t>();
    }
    error(path, fmt::format("must be a whole number, not {}", shown(value)));
    return std::nullopt;
  }

  std::optional<double> number(const json& value, const std::string& path) {
    // Takes whole numbers too, so an offset may be written 12 or 12.5.
    if (value.is_number()) return value.get<double>();
    error(path, fmt::format("must be a number, not {}", shown(value)));
    return std::nullopt;
  }

  // A popup offset from the screen centre; far beyond the screen is a typing slip.
  std::optional<double> offset(const json& value, const std::string& path) {
    auto n = number(value, path);
    // The limits themselves are allowed: 2000 passes, 2000.5 does not. When number() returned
    // nothing it has filed its error, and no second one is added.
    if (n && (*n < -kMaxPopupOffset || *n > kMaxPopupOffset)) {
      error(path,
            fmt::format("must be within {} content units of the screen centre, not {}", kMaxPopupOffset, *n));
      return std::nullopt;
    }
    return n;
  }

  std::optional<std::string> text(const json& value, const std::string& path) {
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      // Counts bytes, not characters: in UTF-8 an accented letter takes two or more. Exactly 500
      // bytes still pass.
      if (text.size() <= kMaxTextLength) return text;
      error(path, fmt::format("is {} bytes long; a text may hold at most {}", text.size(), kMaxTextLength));
      return std::nullopt;
    }
    error(path, fmt::format("must be a text \"...\", not {}", shown(value)));
    return std::nullopt;
  }

  std::optional<bool> boolean(const json& value, const std::string& path) {
    if (value.is_boolean()) return value.get<bool>();
    error(path, fmt::format("must be true or false, not {}", shown(value)));
    return std::nullopt;
  }

  // A field that the format does not have is most likely a misspelt one.
  void onlyKnownKeys(const json& object, std::initializer_list<std::string_view> known,
                     const std::string& prefix) {
    // Goes on past the first unknown key, so each misspelling in the record gets its own error.
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
        error(joinPath(prefix, it.key()), "unknown field (misspelt?)");
      }
    }
  }

  // The integer at `key` when present and valid.
  std::optional<int> integerAt(const json& object, std::string_view key, const std::string& prefix,
                               bool required) {
    const json* value = member(object, key, prefix, required);
    // An empty result means either absent or unusable. Callers that must tell the two apart
    // compare errorCount() before and after.
    return value ? integer(*value, joinPath(prefix, key)) : std::nullopt;
  }

 private:
  const std::string& file_;
  int number_;
  std::vector<LevelError>& errors_;
  int count_ = 0;
};

// Reads {row, column}; both are required whole numbers.
std::optional<CellRef> readCell(RecordReader& reader, const json& value, const std::string& path,
                                std::initializer_list<std::string_view> known) {
  // The caller supplies the known keys because a tutorialTypes entry carries "type" beside its
  // cell, while a tutorial monster does not.
  if (!reader.isObject(value, path)) return std::nullopt;
  reader.onlyKnownKeys(value, known, path);
  auto row = reader.integerAt(value, "row", path, true);
  auto column = reader.integerAt(value, "column", path, true);
  // Tested only after both reads, so a cell lacking row and column gets two errors in one pass.
  if (!row || !column) return std::nullopt;
  return CellRef{*row, *column};
}

// Unusable elements are left out, so the list can be shorter than the array: [1, "x", 3] gives {1,
// 3} and one error. Callers compare the two sizes to notice this.
std::vector<int> readIntegerList(RecordReader& reader, const json& value, const std::string& path) {
  std::vector<int> list;
  if (!reader.isArray(value, path)) return list;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (auto n = reader.integer(value[i], indexPath(path, i))) list.push_back(*n);
  }
  return list;
}

void readStars(RecordReader& reader, const json& value, LevelDefinition& level, ParsedLevel& parsed) {
  const int before = reader.errorCount();
  if (!value.is_array() || value.size() != 3) {
    reader.error("Stars", fmt::format("must be three ascending whole numbers, not {}", shown(value)));
  } else {
    for (std::size_t i = 0; i < 3; ++i) {
      // A refused element leaves its star at 0, which passes the upper limit below and so gets no
      // second error.
      if (auto n = reader.integer(value[i], indexPath("Stars", i))) level.Stars[i] = *n;
      if (level.Stars[i] > kMaxScore) {
        reader.error(
            indexPath("Stars", i),
            fmt::format("must be at most {} (the score counter's reach), not {}", kMaxScore, level.Stars[i]));
      }
    }
    // The thresholds are compared with each other only when all three were read. Otherwise [100,
    // "x", 300] would be held as 100, 0, 300 and draw a false complaint about the order.
    if (reader.errorCount() == before) {
      if (level.Stars[0] <= 0)
        reader.error("Stars", fmt::format("the first threshold must be above 0, not {}", level.Stars[0]));
      // Equal neighbours are refused as well. [0, 0, 5] files two errors, one for the zero start
      // and one for the order.
      if (!(level.Stars[0] < level.Stars[1] && level.Stars[1] < level.Stars[2])) {
        reader.error("Stars", fmt::format("thresholds must ascend, not {}", shown(value)));
      }
    }
  }
  // level.Stars can hold part of the values, or one over the limit, when this is set, so
  // brokenFields decides whether they may be used.
  if (reader.errorCount() != before) parsed.brokenFields.insert("Stars");
}

void readGameInfo(RecordReader& reader, const json& value, LevelDefinition& level, ParsedLevel& parsed) {
  const std::string prefix = "GameInfo";
  // Only a GameInfo that is missing or no record breaks the field as a whole. Inside a record the
  // parts are marked one by one, so that a bad amount does not also discount a readable type.
  if (!reader.isObject(value, prefix)) {
    parsed.brokenFields.insert("GameInfo");
    parsed.brokenFields.insert("GameInfo.type");
    return;
  }
  reader.onlyKnownKeys(value, {"type", "amount", "types", "dropColumns"}, prefix);
  LevelGameInfo& info = level.GameInfo;

  // info.type starts as Score, so the value alone cannot tell a written "score" from an unread
  // type; this flag does. The type has to be read before the amount, whose limit depends on it.
  bool typeRead = false;
  if (const json* type = reader.member(value, "type", prefix, true)) {
    if (auto name = reader.text(*type, "GameInfo.type")) {
      if (auto t = objectiveTypeFromName(*name)) {
        info.type = *t;
        typeRead = true;
      } else {
        reader.error("GameInfo.type",
                     fmt::format("unknown objective \"{}\" (score, mud, weed, unlock or drop)", *name));
      }
    }
  }
  if (!typeRead) parsed.brokenFields.insert("GameInfo.type");

  if (auto amount = reader.integerAt(value, "amount", prefix, true)) {
    // A score objective is a star threshold; the others count pieces of a board.
    const bool score = !typeRead || info.type == ObjectiveType::Score;
    // Score allows 999999999, the counted objectives 36 * 7 * 4 = 1008. An unread type gets the
    // wider limit, so that one mistake in the type does not bring a second error for an amount of,
    // say, 5000.
    const int most = score ? kMaxScore : kMaxAmount;
    if (*amount < 1) {
      reader.error("GameInfo.amount", fmt::format("must be at least 1, not {}", *amount));
    } else if (*amount > most) {
      reader.error(
          "GameInfo.amount",
          fmt::format("must be at most {} ({}), not {}", most,
                      score ? "the score counter's reach" : "more than any board can hold", *amount));
    } else {
      info.amount = *amount;
    }
  }
  // The amount is stored only after passing both limits and is 0 until then, so this one test
  // covers missing, mistyped and out-of-range amounts.
  if (info.amount < 1) parsed.brokenFields.insert("GameInfo.amount");

  if (const json* types = reader.member(value, "types", prefix, false)) {
    std::vector<int> kinds = readIntegerList(reader, *types, "GameInfo.types");
    // A shorter list means that an element was refused; the kinds that remain must not pass for
    // the designer's whole list.
    bool usable = types->is_array() && kinds.size() == types->size();
    if (types->is_array() && types->empty()) {
      reader.error("GameInfo.types", "must list at least one Rororo kind (leave it out for all five)");
      usable = false;
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] < 1 || kinds[i] > kRororoKinds) {
        reader.error(indexPath("GameInfo.types", i),
                     fmt::format("Rororo kinds are 1 to 5, not {}", kinds[i]));
        usable = false;
      }
    }
    // After any problem the default of all five kinds stays. Order and duplicates are kept as
    // written, since kinds are drawn by list position.
    if (usable) info.types = kinds;
  }

  if (const json* columns = reader.member(value, "dropColumns", prefix, false)) {
    // The elements that could be read are stored even when others failed; the mark below tells
    // that the list is incomplete. Whether the objective is a drop, and whether the columns exist,
    // is not tested at this point.
    info.dropColumns = readIntegerList(reader, *columns, "GameInfo.dropColumns");
    if (!columns->is_array() || info.dropColumns.size() != columns->size()) {
      parsed.brokenFields.insert("GameInfo.dropColumns");
    }
  }
}

void readMap(RecordReader& reader, const json& value, LevelDefinition& level) {
  if (!reader.isArray(value, "map")) return;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::string path = indexPath("map", i);
    const json& entry = value[i];
    if (!reader.isObject(entry, path)) continue;
    reader.onlyKnownKeys(entry, {"row", "column", "objects", "fillable"}, path);
    // A bad position does not end the entry at once: the objects and fillable are read first, so
    // that their errors are reported in the same pass.
    auto row = reader.integerAt(entry, "row", path, true);
    auto column = reader.integerAt(entry, "column", path, true);
    MapCell cell;
    if (const json* objects = reader.member(entry, "objects", path, true)) {
      const std::string objectsPath = path + ".objects";
      if (reader.isArray(*objects, objectsPath)) {
        for (std::size_t k = 0; k < objects->size(); ++k) {
          const std::string objectPath = indexPath(objectsPath, k);
          auto name = reader.text((*objects)[k], objectPath);
          if (!name) continue;
          MapObjectReading reading = readMapObject(*name);
          if (reading.object) {
            cell.objects.push_back(*reading.object);
          } else {
            // The cell keeps its other objects, in file order. The error filed here still marks
            // the whole map as broken through track().
            reader.error(objectPath, reading.problem);
          }
        }
      }
    }
    if (const json* fillable = reader.member(entry, "fillable", path, false)) {
      // Stays empty both when the member is absent and when it is not a boolean; the latter has
      // filed an error.
      cell.fillable = reader.boolean(*fillable, path + ".fillable");
    }
    // Without both coordinates the cell has no place on the board, so it is dropped after its
    // errors are filed. Two entries for the same cell are both kept.
    if (!row || !column) continue;
    cell.row = *row;
    cell.column = *column;
    level.map.push_back(std::move(cell));
  }
}

void readTutorial(RecordReader& reader, const json& value, LevelDefinition& level) {
  if (!reader.isArray(value, "tutorial")) return;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::string path = indexPath("tutorial", i);
    const json& entry = value[i];
    if (!reader.isObject(entry, path)) continue;
    reader.onlyKnownKeys(
        entry, {"message", "monsters", "monsterCount", "position", "booster", "dontShowFinger", "inOrder"},
        path);
    TutorialStep step;
    if (const json* message = reader.member(entry, "message", path, true)) {
      if (auto text = reader.text(*message, path + ".message")) step.message = *text;
    }
    if (const json* monsters = reader.member(entry, "monsters", path, true)) {
      const std::string monstersPath = path + ".monsters";
      if (reader.isArray(*monsters, monstersPath)) {
        for (std::size_t k = 0; k < monsters->size(); ++k) {
          // A monster cell that cannot be read is left out, while the step and its other cells
          // stay.
          if (auto cell = readCell(reader, (*monsters)[k], indexPath(monstersPath, k), {"row", "column"})) {
            step.monsters.push_back(*cell);
          }
        }
      }
    }
    // An absent count leaves monsterCount empty, which is distinct from a written 0. The upper
    // limit is 36 * 7 = 252 cells.
    if (auto count = reader.integerAt(entry, "monsterCount", path, false)) {
      if (*count < 0) {
        reader.error(path + ".monsterCount", fmt::format("must be 0 or more, not {}", *count));
      } else if (*count > kMaxLevelSize * kBoardColumns) {
        reader.error(path + ".monsterCount",
                     fmt::format("must be at most {} (the cells of the largest board), not {}",
                                 kMaxLevelSize * kBoardColumns, *count));
      } else {
        step.monsterCount = *count;
      }
    }
    if (const json* position = reader.member(entry, "position", path, true)) {
      const std::string positionPath = path + ".position";
      if (reader.isObject(*position, positionPath)) {
        reader.onlyKnownKeys(*position, {"x", "y"}, positionPath);
        if (const json* x = reader.member(*position, "x", positionPath, true)) {
          // Each coordinate falls back to 0 on its own, so a bad x still leaves a good y in place.
          step.positionX = reader.offset(*x, positionPath + ".x").value_or(0);
        }
        if (const json* y = reader.member(*position, "y", positionPath, true)) {
          step.positionY = reader.offset(*y, positionPath + ".y").value_or(0);
        }
      }
    }
    if (const json* booster = reader.member(entry, "booster", path, false)) {
      step.booster = reader.text(*booster, path + ".booster");
    }
    if (const json* finger = reader.member(entry, "dontShowFinger", path, false)) {
      step.dontShowFinger = reader.boolean(*finger, path + ".dontShowFinger").value_or(false);
    }
    if (const json* inOrder = reader.member(entry, "inOrder", path, false)) {
      step.inOrder = reader.boolean(*inOrder, path + ".inOrder").value_or(false);
    }
    // The step is added even if parts of it failed, unlike a map cell without its position. Only
    // an entry that is no record is skipped.
    level.tutorial.push_back(std::move(step));
  }
}

void readTutorialTypes(RecordReader& reader, const json& value, LevelDefinition& level) {
  if (!reader.isArray(value, "tutorialTypes")) return;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::string path = indexPath("tutorialTypes", i);
    const json& entry = value[i];
    auto cell = readCell(reader, entry, path, {"row", "column", "type"});
    // readCell() has already filed the error for an entry that is no record; this only keeps
    // member() from adding a misleading one about "type". A record with a bad cell goes on, so
    // that its type is checked too.
    if (!entry.is_object()) continue;
    const json* type = reader.member(entry, "type", path, true);
    if (!type) continue;
    FixedPiece piece;
    bool usable = true;
    if (type->is_string()) {
      if (type->get<std::string>() == "gem") {
        // kind stays 0 for a gem, so isGem and a kind from 1 to 5 exclude each other.
        piece.isGem = true;
      } else {
        reader.error(path + ".type",
                     fmt::format("must be a Rororo kind 1 to 5 or \"gem\", not {}", shown(*type)));
        usable = false;
      }
    } else if (type->is_number_integer() && type->get<std::int64_t>() >= 1 &&
               type->get<std::int64_t>() <= kRororoKinds) {
      // The range test makes the narrowing to int exact. An unsigned number beyond the int64 range
      // turns negative there and fails the lower limit.
      piece.kind = type->get<int>();
    } else {
      reader.error(path + ".type",
                   fmt::format("must be a Rororo kind 1 to 5 or \"gem\", not {}", shown(*type)));
      usable = false;
    }
    if (!cell || !usable) continue;
    piece.row = cell->row;
    piece.column = cell->column;
    level.tutorialTypes.push_back(piece);
  }
}

}  // namespace

ParsedLevel parseLevelDefinition(const json& record, const std::string& file, int number,
                                 std::vector<LevelError>& errors) {
  ParsedLevel parsed;
  LevelDefinition& level = parsed.level;
  level.number = number;
  RecordReader reader(file, number, errors);
  if (!record.is_object()) {
    reader.error("", fmt::format("a level must be a record {{...}}, not {}", shown(record)));
    // Nothing could be read, so the required fields are marked, and levelSize with them, as its
    // default does not come from the file. Only the level number is set.
    parsed.brokenFields = {"Objective", "Stars", "Moves", "GameInfo", "GameInfo.type", "map", "levelSize"};
    return parsed;
  }
  // Runs outside track(), so an unknown top-level key is an error but marks no field as broken. An
  // unknown key inside a map entry does mark the map, because readMap() runs under track().
  reader.onlyKnownKeys(record,
                       {"Objective", "Stars", "Moves", "GameInfo", "map", "tutorial", "tutorialTypes",
                        "levelSize", "topRow", "seed"},
                       "");

  // Notes a top-level field as unreadable when reading it filed an error.
  auto track = [&](const char* field, auto&& read) {
    const int before = reader.errorCount();
    read();
    // An absent optional field files no error and so is not marked; its default counts as the real
    // value.
    if (reader.errorCount() != before) parsed.brokenFields.insert(field);
  };

  track("Objective", [&] {
    if (const json* v = reader.member(record, "Objective", "", true)) {
      if (auto text = reader.text(*v, "Objective")) {
        // level.Objective keeps its empty default here, so an empty text never looks like an
        // accepted one.
        if (text->empty()) {
          reader.error("Objective", "must not be empty");
        } else {
          level.Objective = *text;
        }
      }
    }
  });
  // readStars() marks the field itself, which leaves only the missing case to be marked here.
  if (const json* v = reader.member(record, "Stars", "", true)) {
    readStars(reader, *v, level, parsed);
  } else {
    parsed.brokenFields.insert("Stars");
  }
  track("Moves", [&] {
    if (auto moves = reader.integerAt(record, "Moves", "", true)) {
      if (*moves < 1) {
        reader.error("Moves", fmt::format("must be at least 1, not {}", *moves));
      } else if (*moves > kMaxMoves) {
        reader.error("Moves", fmt::format("must be at most {} (the moves box shows three digits), not {}",
                                          kMaxMoves, *moves));
      } else {
        // Stored only from 1 to 999; a refused count leaves Moves at 0.
        level.Moves = *moves;
      }
    }
  });
  // Not run under track(), which would mark the whole of GameInfo for a fault in a single part of
  // it.
  if (const json* v = reader.member(record, "GameInfo", "", true)) {
    readGameInfo(reader, *v, level, parsed);
  } else {
    parsed.brokenFields.insert("GameInfo");
    parsed.brokenFields.insert("GameInfo.type");
  }
  track("map", [&] {
    // The map is required but may be empty: [] files no error and leaves level.map empty.
    if (const json* v = reader.member(record, "map", "", true)) readMap(reader, *v, level);
  });
  track("tutorial", [&] {
    if (const json* v = reader.member(record, "tutorial", "", false)) readTutorial(reader, *v, level);
  });
  track("tutorialTypes", [&] {
    if (const json* v = reader.member(record, "tutorialTypes", "", false))
      readTutorialTypes(reader, *v, level);
  });
  track("levelSize", [&] {
    if (auto size = reader.integerAt(record, "levelSize", "", false)) {
      if (*size < 1) {
        reader.error("levelSize", fmt::format("must be at least 1 row, not {}", *size));
      } else if (*size > kMaxLevelSize) {
        reader.error("levelSize",
                     fmt::format("must be at most {} rows (the tallest board the game holds), not {}",
                                 kMaxLevelSize, *size));
      } else {
        // Absent or refused, the size stays at the default of 9 rows; brokenFields tells the two
        // cases apart.
        level.levelSize = *size;
      }
    }
  });
  // Must come after levelSize is read and before topRow is. A levelSize of 12 without a topRow
  // gives 12, and a topRow that is no whole number leaves the 12 in place.
  level.topRow = level.levelSize;
  track("topRow", [&] {
    if (auto top = reader.integerAt(record, "topRow", "", false)) level.topRow = *top;
  });
  track("seed", [&] {
    // The seed takes the 64-bit getter because integer() would refuse values beyond the int range.
    // Without a usable seed it stays empty, so a written 0 remains distinct.
    if (const json* v = reader.member(record, "seed", "", false)) level.seed = reader.integer64(*v, "seed");
  });
  return parsed;
}

}  // namespace hv
