/*
 * Builds level JSON and writes it into a test's temporary folder. Tests take the one hand-written
 * record, alter a copy and hand it to writeArea, which repeats it and saves through write, so an
 * area file written twice holds just the later text.
 */
#include "level_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

namespace hv::testing_levels {

// The amount 5000 equals the first star threshold, and tutorialTypes gives the three chained cells
// the same kind, 1.
nlohmann::json validLevel() {
  return nlohmann::json::parse(R"({
    "Objective": "Score 5,000 Points in 20 Moves!",
    "Stars": [5000, 9000, 13000],
    "Moves": 20,
    "GameInfo": {"type": "score", "amount": 5000},
    "map": [
      {"row": 1, "column": 1, "objects": ["mud"]},
      {"row": 5, "column": 4, "objects": ["rock2"]},
      {"row": 9, "column": 1, "objects": ["bounds_bottom_right"]}
    ],
    "tutorial": [
      {"message": "Chain these three!", "monsters": [{"row": 3, "column": 2}, {"row": 3, "column": 3},
       {"row": 3, "column": 4}], "monsterCount": 3, "position": {"x": 0, "y": -250}},
      {"message": "Well done.", "monsters": [], "position": {"x": 0, "y": 0}}
    ],
    "tutorialTypes": [{"row": 3, "column": 2, "type": 1}, {"row": 3, "column": 3, "type": 1},
                      {"row": 3, "column": 4, "type": 1}]
  })");
}

void LevelFolder::write(const std::string& file, const std::string& text) const {
  std::ofstream out(path() / file, std::ios::binary);
  out << text;
}

void LevelFolder::writeArea(int area, const nlohmann::json& level, int count) const {
  nlohmann::json records = nlohmann::json::array();
  for (int i = 0; i < count; ++i) records.push_back(level);
  // The area number is padded to two digits: 1 gives area01.json and 12 gives area12.json.
  write(fmt::format("area{:02}.json", area), records.dump(2));
}

}  // namespace hv::testing_levels
