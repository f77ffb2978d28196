// Runs the game binary itself headless, as a player's machine without a display would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/data_folder_lock.h"
#include "platform/display/resources.h"
#include "support/temp_dir.h"

#include "install_layout.h"

namespace hv {
namespace {
namespace fs = std::filesystem;

// Starts the built program through the shell and judges it by its exit status, its printed text
// and the files it leaves. The fixture gives each test a temporary folder for logs, data and
// pictures, and `harvora()` returns what one run did as a `Run`. The status is kept as
// `std::system` gives it, so tests either compare it with 0 or take the exit code out with
// `WEXITSTATUS`.
struct Run {
  int status;
  std::string output;
};

const fs::path kBuiltBinary = fs::path(HARVORA_BUILD_DIR) / "harvora";

// The environment stands unquoted before the binary, so the shell reads `NAME=value` as a setting
// for this one command. The arguments are unquoted too, which is why callers put their own quotes
// around paths. `dir` must exist, since the redirection creates the log but not its folder.
Run harvora(const std::string& arguments, const fs::path& dir, const std::string& environment = "",
            const fs::path& binary = kBuiltBinary) {
  const fs::path log = dir / "output.txt";
  // `2>&1` has to follow the redirection to the file; the other way round, the error stream would
  // miss the log. A single `>` empties the log, so a second run in the same folder returns its own
  // text only.
  const std::string command =
      environment + " '" + binary.string() + "' " + arguments + " > '" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  return {status, text.str()};
}

class HarvoraBinaryTest : public ::testing::Test {
 protected:
  test::TempDir root_{"binary"};
  // Initialised from `root_`, so it must stay declared after it.
  const fs::path dir_ = root_.path();
};

TEST_F(HarvoraBinaryTest, HeadlessScreenshotHasTheContentSize) {
  struct Case {
    std::string device;
    float width, height;
  };
  const Case cases[] = {{"desktop", 640, 1136}, {"iphone4", 680, 1024}, {"ipad", 768, 1024}};
  for (const auto& c : cases) {
    const fs::path shot = dir_ / (c.device + ".png");
    const auto run = harvora("--headless --frames 60 --device " + c.device + " --screenshot '" +
                                 shot.string() + "' --data-dir '" + (dir_ / "data").string() + "'",
                             dir_);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto size = pngSize(shot);
    ASSERT_TRUE(size) << run.output;
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
    // A player without saves goes from the launch picture through the splash into level 1.
    const auto launch = run.output.find("Start-up: the launch picture is shown");
    const auto splash = run.output.find("Scene: SplashScreen");
    const auto level = run.output.find("Scene: GameScene");
    // Only the last text needs this check. `npos` is the largest value, so a missing launch or
    // splash line already fails one of the comparisons below, while a missing level line would
    // pass as later than the splash.
    ASSERT_NE(level, std::string::npos) << run.output;
    EXPECT_LT(launch, splash) << run.output;
    EXPECT_LT(splash, level) << run.output;
  }
}

TEST_F(HarvoraBinaryTest, TheDemoStillShowsWhenAskedFor) {
  const fs::path shot = dir_ / "demo.png";
  const auto run = harvora("--headless --demo --frames 30 --screenshot '" + shot.string() + "' --data-dir '" +
                               (dir_ / "data").string() + "'",
                           dir_);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(pngSize(shot)) << run.output;
  EXPECT_NE(run.output.find("Scene: DemoScene"), std::string::npos) << run.output;
}

TEST_F(HarvoraBinaryTest, HeadlessWithoutScreenshotNeedsNoVideo) {
  // A video driver that does not exist: the run must not try to open one.
  const auto run = harvora("--headless --frames 10 --data-dir '" + (dir_ / "data").string() + "'", dir_,
                           "SDL_VIDEODRIVER=nosuchdriver");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Window:"), std::string::npos) << run.output;
}

TEST_F(HarvoraBinaryTest, UnknownDeviceIsRefusedByName) {
  const auto run =
      harvora("--headless --frames 1 --device toaster --data-dir '" + (dir_ / "data").string() + "'", dir_);
  // Any failure status will do here; the printed name shows that the device was the reason.
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("\"toaster\""), std::string::npos) << run.output;
}

TEST_F(HarvoraBinaryTest, ASecondGameOnTheSameDataFolderDoesNotStart) {
  const fs::path data = dir_ / "data";
  // The test process itself plays the first game: `first` has to stay alive until the run below
  // has ended.
  const DataFolderLock first = DataFolderLock::take(data);
  ASSERT_TRUE(first.held());
  const auto run = harvora("--headless --frames 5 --data-dir '" + data.string() + "'", dir_);
  EXPECT_EQ(WEXITSTATUS(run.status), 4) << run.output;
  EXPECT_NE(run.output.find("another Harvora is running"), std::string::npos) << run.output;
  // The refused run must not have written into the folder that the other game holds.
  EXPECT_FALSE(fs::exists(data / "score_data.json"));
}

TEST_F(HarvoraBinaryTest, AGameThatEndsWithUnsavedChangesFails) {
  // A plain file where a folder is needed: `blocker/data` cannot be created below it, so saving
  // fails. The unnamed stream closes the file at the end of this statement, before the game
  // starts.
  std::ofstream(dir_ / "blocker") << "x";
  const auto run =
      harvora("--headless --frames 5 --data-dir '" + (dir_ / "blocker" / "data").string() + "'", dir_);
  EXPECT_EQ(WEXITSTATUS(run.status), 3) << run.output;
  EXPECT_NE(run.output.find("the last change of score_data.json is not saved"), std::string::npos)
      << run.output;
}

// A copy of the binary in a folder of its own, as an unpacked or moved build would have it.
fs::path copyOfTheBinary(const fs::path& folder) {
  fs::create_directories(folder);
  // Without an overwrite option `copy_file` fails on an existing target, so each test passes a
  // fresh folder.
  fs::copy_file(kBuiltBinary, folder / "harvora");
  return folder / "harvora";
}

TEST_F(HarvoraBinaryTest, FindsItsResourcesBesideItselfWhereverItIsRun) {
  const fs::path binary = copyOfTheBinary(dir_ / "game");
  fs::create_directory_symlink(fs::path(HARVORA_BUILD_DIR) / "res", dir_ / "game" / "res");
  // Made beforehand because the run's log is written here.
  fs::create_directories(dir_ / "elsewhere");
  const auto run = harvora("--headless --frames 60 --data-dir '" + (dir_ / "data").string() + "'",
                           dir_ / "elsewhere", "", binary);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("resources " + (dir_ / "game" / "res").string()), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Scene: GameScene"), std::string::npos) << run.output;  // a new player: level 1
}

TEST_F(HarvoraBinaryTest, WithoutResourcesItNamesEveryFolderItLookedIn) {
  // With the game installed, the lone copy could find those resources and the failure expected
  // below would not come.
  if (Resources::isResourceDir(install::dataDir))
    GTEST_SKIP() << "the game is installed in " << install::dataDir;
  const fs::path binary = copyOfTheBinary(dir_ / "lonely" / "bin");
  const auto run =
      harvora("--headless --frames 5 --data-dir '" + (dir_ / "data").string() + "'", dir_, "", binary);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("no game resources found"), std::string::npos) << run.output;
  // `lexically_normal` works on the text alone, so the folders need not exist: a relative part
  // such as `../share` would turn `lonely/bin/../share` into `lonely/share`. The program has to
  // print the path in this shortened form.
  for (const fs::path& looked : {dir_ / "lonely" / "bin" / "res",
                                 (dir_ / "lonely" / "bin" / install::dataDirFromBinary).lexically_normal()}) {
    EXPECT_NE(run.output.find(looked.string()), std::string::npos) << looked << "\n" << run.output;
  }
  EXPECT_NE(run.output.find("--res"), std::string::npos) << run.output;
}

TEST_F(HarvoraBinaryTest, HelpListsTheOptions) {
  const auto run = harvora("--help", dir_);
  ASSERT_EQ(run.status, 0);
  // Plain substrings are looked for, so the order and wording of the help are free to change.
  for (const char* option :
       {"--headless", "--frames", "--screenshot", "--data-dir", "--device", "--level", "--res"}) {
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace hv
