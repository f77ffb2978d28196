/*
 * Takes the lock on temporary data folders and checks the outcomes a caller can meet: held, busy
 * because another holder has the folder, and unavailable because no lock can be placed there. A
 * lock lasts as long as the object that holds it, so scopes and moves decide when a folder is free
 * again. Taking it also clears unfinished temporary files from the folder.
 */
#include "platform/data_folder_lock.h"

#include "platform/log.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hv {
namespace {

namespace fs = std::filesystem;

TEST(DataFolderLock, ASecondGameOnTheSameFolderIsTurnedAwayUntilTheFirstEnds) {
  test::TempDir root;
  const fs::path folder = root.path() / "data";
  log::Capture logs;
  {
    DataFolderLock first = DataFolderLock::take(folder);
    ASSERT_TRUE(first.held()) << first.message();
    EXPECT_TRUE(fs::exists(folder / DataFolderLock::fileName));

    // flock locks belong to the open file, so a second take in one process meets the first.
    DataFolderLock second = DataFolderLock::take(folder);
    EXPECT_EQ(second.state(), DataFolderLock::State::busy);
    EXPECT_THAT(second.message(), ::testing::HasSubstr("another Harvora is running"));
    EXPECT_THAT(second.message(), ::testing::HasSubstr(folder.string()));

    // Another folder is another game's.
    EXPECT_TRUE(DataFolderLock::take(root.path() / "other").held());

    // Moving hands the hold over without letting go of it, so the folder stays busy although
    // `first` no longer has it.
    DataFolderLock moved = std::move(first);
    EXPECT_EQ(DataFolderLock::take(folder).state(), DataFolderLock::State::busy);
  }
  // The block has ended and its lock objects with it, so the folder is free.
  EXPECT_TRUE(DataFolderLock::take(folder).held());
}

TEST(DataFolderLock, HoldingTheLockClearsWhatKilledSavesLeftBehind) {
  test::TempDir root;
  test::writeText(root.path() / "score_data.json", "[1]");
  test::writeText(root.path() / "score_data.json.tmp.Ab12Cd", "[1, 2");
  test::writeText(root.path() / "device_id.tmp", "");
  log::Capture logs;
  DataFolderLock lock = DataFolderLock::take(root.path());
  ASSERT_TRUE(lock.held());
  EXPECT_THAT(test::fileNames(root.path()), ::testing::ElementsAre("harvora.lock", "score_data.json"));
  EXPECT_TRUE(logs.contains("Removed 2 unfinished temporary file(s)"));
}

TEST(DataFolderLock, AFolderThatCannotHoldALockIsUnavailableNotBusy) {
  test::TempDir root;
  // A regular file stands where a parent folder is needed, so the data folder cannot be made.
  test::writeText(root.path() / "blocker", "x");
  DataFolderLock lock = DataFolderLock::take(root.path() / "blocker" / "data");
  EXPECT_EQ(lock.state(), DataFolderLock::State::unavailable);
  EXPECT_THAT(lock.message(), ::testing::HasSubstr("cannot lock the data folder"));
}

}  // namespace
}  // namespace hv
