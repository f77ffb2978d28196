// The player hears of a save that failed, once until they dismiss it, with the reason.
#include "player/save_problem_alert.h"
#include "platform/services/recording_alerts.h"
#include "player/score_table.h"
#include "player_fixture.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

using test::writeText;

class SaveProblemAlertTest : public test::PlayerTest {
 protected:
  // Records the alerts instead of showing them; answer() stands for the player's tap.
  RecordingAlerts alerts;
};

// Three failed saves of two files give one alert while it is open. After it is dismissed, the next
// failure may show another.
TEST_F(SaveProblemAlertTest, RepeatedFailuresShowOneAlertUntilItIsDismissed) {
  SaveProblemAlert saveAlert(files, alerts);
  auto player = start();
  {
    // Writes fail as long as this object lives, so the inner scope ends the shortage before the
    // saves further down.
    test::NoRoomToWrite full;
    player->addCurrency(1);
    player->addCurrency(1);
    ScoreTable({100}).save(files);
  }
  ASSERT_EQ(alerts.calls().size(), 1u);
  EXPECT_EQ(alerts.calls()[0].title, SaveProblemAlert::notSavedTitle);
  EXPECT_NE(alerts.calls()[0].message.find("could not be saved: File too large"), std::string::npos)
      << alerts.calls()[0].message;
  EXPECT_TRUE(saveAlert.isOpen());

  alerts.answer(0, 0);
  EXPECT_FALSE(saveAlert.isOpen());
  {
    test::NoRoomToWrite full;
    player->addCurrency(1);
  }
  EXPECT_EQ(alerts.calls().size(), 2u);
  EXPECT_TRUE(files.hasUnsavedChanges());
  // There is room again, so the record is saved and leaves the unsaved list. The table stays on
  // it, since nothing has saved it again.
  player->addCurrency(1);
  EXPECT_FALSE(files.unsavedFiles().contains("player_data.json"));
  EXPECT_TRUE(files.unsavedFiles().contains("score_data.json"));
  EXPECT_EQ(alerts.calls().size(), 2u);
}

TEST_F(SaveProblemAlertTest, AFileThatCannotBeReadIsToldOnceEvenWhenFoundBeforeTheAlertWasSetUp) {
  std::filesystem::create_directory(playerFile());
  auto player = start();  // the problem is found before anyone listens
  // Setting up the alert must ask for problems already found, or this one would never be told.
  SaveProblemAlert saveAlert(files, alerts);
  ASSERT_EQ(alerts.calls().size(), 1u);
  EXPECT_EQ(alerts.calls()[0].title, SaveProblemAlert::notReadTitle);
  EXPECT_NE(alerts.calls()[0].message.find("player_data.json"), std::string::npos);
  EXPECT_NE(alerts.calls()[0].message.find("plays on without saving"), std::string::npos);
  alerts.answer(0, 0);
  player->addCurrency(3);  // refused, and already told: no second alert
  EXPECT_EQ(alerts.calls().size(), 1u);
  EXPECT_TRUE(files.hasUnsavedChanges());
}

TEST_F(SaveProblemAlertTest, AnAlertAnsweredAfterItsOwnerIsGoneDoesNoHarm) {
  {
    SaveProblemAlert saveAlert(files, alerts);
    test::NoRoomToWrite full;
    ScoreTable({1}).save(files);
  }
  ASSERT_EQ(alerts.calls().size(), 1u);
  // The answer reaches a handler whose SaveProblemAlert has been destroyed, so the handler must
  // not touch it.
  EXPECT_TRUE(alerts.answer(0, 0));
  test::NoRoomToWrite full;
  ScoreTable({2}).save(files);  // no one listens any more: kept for a later listener
  EXPECT_EQ(alerts.calls().size(), 1u);
}

}  // namespace
}  // namespace hv
