// Where a run finds its resources: beside the binary in a build tree, in the installed data folder
// seen from the binary, or in the configured prefix's data folder, the first that holds an index.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/display/resources.h"
#include "platform/resource_folder.h"
#include "support/temp_dir.h"

#include "install_layout.h"

namespace hv {
namespace {
namespace fs = std::filesystem;

TEST(ResourceDirTest, CandidatesGoFromBesideTheBinaryToTheConfiguredPrefix) {
  const auto dirs = resourceDirCandidates("/opt/harvora/bin");
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], fs::path("/opt/harvora/bin/res"));
  EXPECT_EQ(dirs[1], (fs::path("/opt/harvora/bin") / install::dataDirFromBinary).lexically_normal());
  EXPECT_EQ(dirs[1].parent_path().parent_path(), fs::path("/opt/harvora"));
  EXPECT_EQ(dirs[2], fs::path(install::dataDir));
  // A binary whose folder is unknown can only look in the configured prefix.
  EXPECT_EQ(resourceDirCandidates({}), std::vector<fs::path>{fs::path(install::dataDir)});
}

TEST(ResourceDirTest, TheFirstFolderWithAnIndexWins) {
  test::TempDir root{"resource-dir"};
  const fs::path build = root.path() / "build-res", installed = root.path() / "share",
                 empty = root.path() / "empty";
  for (const auto& dir : {build, installed, empty}) fs::create_directories(dir);
  test::writeText(build / "art.index.json", "{}");
  test::writeText(installed / "audio.index.json", "{}");
  test::writeText(empty / "art.json", "{}");  // a JSON file that is no index

  struct Case {
    std::vector<fs::path> candidates;
    std::optional<fs::path> found;
  };
  const Case cases[] = {
      {{build, installed}, build},
      {{root.path() / "missing", installed, build}, installed},
      {{empty, installed}, installed},
      {{empty, root.path() / "missing"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstResourceDir(c.candidates), c.found) << c.candidates.size();
  }
  EXPECT_TRUE(Resources::isResourceDir(build));
  EXPECT_FALSE(Resources::isResourceDir(empty));
  EXPECT_FALSE(Resources::isResourceDir(root.path() / "missing"));
}

}  // namespace
}  // namespace hv
