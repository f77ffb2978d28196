#pragma once
// One problem found in the level files, with where it is.
#include <string>

namespace hv {

struct LevelError {
  std::string file;     // the area file, as "area01.json"
  int level = 0;        // the level number; 0 for a problem of the whole file or folder
  std::string field;    // as "GameInfo.amount" or "map[3].objects[0]"; empty for the whole record
  std::string message;  // what is wrong

  // "area01.json, level 5, GameInfo.amount: must be ..." (parts that are unknown are left out).
  std::string text() const;
};

}  // namespace hv
