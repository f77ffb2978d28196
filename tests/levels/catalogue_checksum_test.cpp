// The catalogue's checksum: a change of the level data changes it, a change of spacing or key order
// does not, so a recorded attempt knows whether its levels are still the ones it was played on.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "levels/level_catalogue_loader.h"

namespace hv {
namespace {

using nlohmann::json;
using testing_levels::LevelFolder;
using testing_levels::validLevel;

std::string checksumOf(const LevelFolder& folder) {
  const LevelLoadResult result = loadLevelCatalogue(folder.path());
  EXPECT_TRUE(result.catalogue);
  return result.catalogue ? result.catalogue->checksum : "";
}

TEST(CatalogueChecksum, FollowsTheLevelDataNotItsLayout) {
  LevelFolder original;
  original.writeArea(1, validLevel(), 3);
  const std::string reference = checksumOf(original);
  EXPECT_EQ(reference.size(), 16u);
  EXPECT_EQ(reference.find_first_not_of("0123456789abcdef"), std::string::npos) << reference;

  // The same records written with other spacing.
  LevelFolder respaced;
  json records = json::array();
  for (int i = 0; i < 3; ++i) records.push_back(validLevel());
  respaced.write("area01.json", records.dump(4));
  EXPECT_EQ(checksumOf(respaced), reference);

  LevelFolder oneMoveMore;
  json changed = validLevel();
  changed["Moves"] = changed["Moves"].get<int>() + 1;
  oneMoveMore.writeArea(1, changed, 3);
  EXPECT_NE(checksumOf(oneMoveMore), reference);

  LevelFolder oneLevelMore;
  oneLevelMore.writeArea(1, validLevel(), 4);
  EXPECT_NE(checksumOf(oneLevelMore), reference);
}

TEST(CatalogueChecksum, IsFnv1aOfTheBytes) {
  // The published FNV-1a 64 values of "" and "a".
  EXPECT_EQ(dataChecksum(""), "cbf29ce484222325");
  EXPECT_EQ(dataChecksum("a"), "af63dc4c8601ec8c");
}

}  // namespace
}  // namespace hv
