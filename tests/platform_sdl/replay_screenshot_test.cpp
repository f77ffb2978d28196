// A replay played headless with a screenshot asked for draws its last frame through the real
// window code (so it opens the system's GL driver, and runs with the other tests that do).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/replay_runner.h"
#include "autoplay/autoplayer.h"
#include "platform/display/resources.h"
#include "support/recorded_runs.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

TEST(ReplayPlayback, WritesTheLastFrameOfTheAttemptWhenAskedForAScreenshot) {
  const fs::path resources = fs::path(HARVORA_BUILD_DIR) / "res";
  test::TempDir folder("replays");
  std::ostringstream out;
  ASSERT_EQ(runAutoplay(test::recordedRuns(3, 1, 4, folder.path()), out), 0) << out.str();
  const fs::path shot = folder.path() / "end.png";
  std::ostringstream line;
  const int status = runReplay({.file = folder.path() / "level-3-seed-4.json",
                                .headless = true,
                                .resourceDir = resources,
                                .screenshot = shot},
                               line);
  EXPECT_EQ(status, 0) << line.str();
  EXPECT_NE(line.str().find("\"matches\":true"), std::string::npos) << line.str();
  const auto size = pngSize(shot);
  ASSERT_TRUE(size) << shot;
  EXPECT_EQ(size->width, 640);
  EXPECT_EQ(size->height, 1136);
}

}  // namespace
}  // namespace hv
