/*
 * Drives NotificationModule against a recording service that keeps the pending notifications, the
 * calls and the badge for the tests to read. Time stands still unless a test moves it, and the
 * service has its own time beside the player's clock, so a test that advances the clock copies it
 * into service.now. Some tests connect a player record to the module, to follow a lost life
 * through to the notification it schedules.
 */
#include "player/notification_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/log.h"
#include "platform/services/local_notifications.h"
#include "player_fixture.h"

namespace hv::test {
namespace {

class NotificationTest : public PlayerTest {
 protected:
  NotificationTest() { service.now = T; }

  // A pending entry is assigned to a type by looking its text up in that type's message list, so
  // the two lists must not share a text. The times are sorted, which frees the tests from the
  // order of scheduling.
  std::vector<std::int64_t> dueTimes(std::string_view type) const {
    std::vector<std::int64_t> out;
    for (const auto& p : service.pending) {
      const auto& list = NotificationModule::messages(type);
      if (std::find(list.begin(), list.end(), p.notification.alert) != list.end()) out.push_back(p.dueAt);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Counts whole days of 86400 seconds from the service's present time. The result is compared
  // with the sorted times of dueTimes, so kRetentionDays has to be in ascending order.
  std::vector<std::int64_t> retentionDue() const {
    std::vector<std::int64_t> out;
    for (int days : NotificationModule::kRetentionDays) out.push_back(service.now + days * 86400);
    return out;
  }

  RecordingNotifications service;
  Random random{7};
  // Members are built in the order of declaration, so service and random must stay above the
  // module that is built from them.
  NotificationModule notify{service, random};
};

TEST_F(NotificationTest, InitCancelsEarlierRunsAndClearsTheBadge) {
  service.schedule({.alert = "from an earlier run", .secondsAhead = 100});
  notify.init();
  EXPECT_TRUE(service.pending.empty());
  EXPECT_EQ(service.badge, 0);
  // The badge is cleared as the last step, after the old notifications are cancelled.
  EXPECT_EQ(service.calls.back(), "badge 0");
}

TEST_F(NotificationTest, AStartWithNotificationsOnLeavesFiveRetentionsAndNoLives) {
  service.schedule({.alert = "from an earlier run", .secondsAhead = 100});
  notify.start(true);
  EXPECT_EQ(dueTimes(NotificationModule::retentionType), retentionDue());
  EXPECT_TRUE(dueTimes(NotificationModule::livesType).empty());
  // The total matters as well: the text of the earlier run is in neither message list, so dueTimes
  // would not show it if it were still pending.
  EXPECT_EQ(service.pending.size(), 5u);
  EXPECT_TRUE(logs.contains("NOTIFICATION: Scheduled Retention Notifications."));
}

TEST_F(NotificationTest, AStartWithNotificationsOffSchedulesNothing) {
  notify.start(false);
  EXPECT_TRUE(service.pending.empty());
}

TEST_F(NotificationTest, EveryNotificationCarriesAMessageOfItsKindBadgeOneAndTheSound) {
  // The lives notification is added first, so index 0 is the lives one and the five after it are
  // retentions; the loop below relies on this.
  notify.add(NotificationModule::livesType, 10);
  notify.scheduleRetentions();
  ASSERT_EQ(service.pending.size(), 6u);
  for (std::size_t i = 0; i < service.pending.size(); ++i) {
    const auto& n = service.pending[i].notification;
    const auto& list = NotificationModule::messages(i == 0 ? NotificationModule::livesType
                                                           : NotificationModule::retentionType);
    EXPECT_NE(std::find(list.begin(), list.end(), n.alert), list.end()) << n.alert;
    EXPECT_EQ(n.badge, 1);
    EXPECT_EQ(n.sound, "alert.caf");
  }
  EXPECT_EQ(NotificationModule::messages(NotificationModule::livesType).size(), 4u);
  EXPECT_EQ(NotificationModule::messages(NotificationModule::retentionType).size(), 6u);
}

// With even draws from six messages, the chance that 200 draws miss a given one is (5/6)^200, far
// below one in a trillion.
TEST_F(NotificationTest, MessagesAreDrawnFromTheWholeList) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    notify.add(NotificationModule::retentionType, 1);
    seen.insert(service.pending.back().notification.alert);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST_F(NotificationTest, CancelTypeLeavesTheOtherKind) {
  notify.scheduleRetentions();
  notify.add(NotificationModule::livesType, 2400);
  notify.cancelType(NotificationModule::livesType);
  EXPECT_EQ(dueTimes(NotificationModule::retentionType), retentionDue());
  EXPECT_TRUE(dueTimes(NotificationModule::livesType).empty());
  // The module's own list has to shrink along with the service's, or it would go on naming
  // notifications that are cancelled.
  EXPECT_EQ(notify.scheduled().size(), 5u);
  EXPECT_TRUE(logs.contains("Cancelled Notifications of type: lives"));
}

TEST_F(NotificationTest, CancelTypeGoesFromTheLastToTheFirst) {
  const auto first = notify.add(NotificationModule::livesType, 1);
  const auto second = notify.add(NotificationModule::livesType, 2);
  // Drops the calls made by the two adds, so that the comparison sees the cancellations alone.
  service.calls.clear();
  notify.cancelType(NotificationModule::livesType);
  EXPECT_EQ(service.calls, (std::vector<std::string>{"cancel " + second, "cancel " + first}));
}

// The first loss at T starts the clock and the second at T + 60 leaves it running. Two missing
// lives then need 2 * 2400 - 60 = 4740 more seconds, which counted from T + 60 is T + 4800. Each
// renewal cancels the one before, so a single lives notification remains.
TEST_F(NotificationTest, TwoLostLevelsLeaveOneLivesNotificationWhenBothLivesAreBack) {
  notify.start(true);
  auto player = start();
  player->notifications = notify.livesNotifications();
  ASSERT_EQ(player->lives(), 5);

  player->removeLife();
  player->renewLivesNotification();
  clock.advance(60);
  service.now = clock.now();
  player->removeLife();
  player->renewLivesNotification();

  EXPECT_EQ(dueTimes(NotificationModule::livesType), (std::vector<std::int64_t>{T + 2 * 2400}));
  EXPECT_EQ(dueTimes(NotificationModule::retentionType).size(), 5u);
}

TEST_F(NotificationTest, FullLivesScheduleNoLivesNotification) {
  auto player = start();
  player->notifications = notify.livesNotifications();
  player->renewLivesNotification();
  EXPECT_TRUE(service.pending.empty());
}

TEST_F(NotificationTest, SwitchingOffCancelsEverythingAndOnBringsBackFiveRetentions) {
  notify.start(true);
  notify.add(NotificationModule::livesType, 2400);
  notify.notificationsSwitched(false);
  EXPECT_TRUE(service.pending.empty());
  EXPECT_TRUE(notify.scheduled().empty());
  EXPECT_TRUE(logs.contains("Cancelled all Notifications"));
  clock.advance(1000);
  service.now = clock.now();
  notify.notificationsSwitched(true);
  // retentionDue reads the advanced service.now, so this shows that the days are counted anew from
  // the moment of switching on.
  EXPECT_EQ(dueTimes(NotificationModule::retentionType), retentionDue());
  EXPECT_TRUE(dueTimes(NotificationModule::livesType).empty());
}

// The module does not interpret the id: even "refused" is returned to the caller and recorded in
// the list like any other.
TEST_F(NotificationTest, TheIdThePlatformGivesIsKeptAsItComes) {
  service.answerId = "refused";
  EXPECT_EQ(notify.add(NotificationModule::livesType, 5), "refused");
  ASSERT_EQ(notify.scheduled().size(), 1u);
  EXPECT_EQ(notify.scheduled()[0].id, "refused");
  EXPECT_EQ(notify.scheduled()[0].type, "lives");
}

}  // namespace
}  // namespace hv::test
