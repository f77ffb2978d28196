#pragma once
// The game's local notifications (`notify`): "lives" when every life is back, and "retention"
// reminders to come back and play. It remembers what it scheduled in this run, so one kind can be
// cancelled without the other.
//
//   NotificationModule notify(service, random);
//   notify.start(settings.notifications);       // init(), then the reminders when switched on
//   player.notifications = notify.livesNotifications();
//   notify.notificationsSwitched(false);         // the settings switch: everything goes
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random.h"
#include "platform/services/local_notifications.h"
#include "player/lives_notifications.h"

namespace hv {

class NotificationModule {
 public:
  static constexpr std::string_view livesType = "lives";
  static constexpr std::string_view retentionType = "retention";
  static constexpr std::int64_t kDay = 86400;
  static constexpr std::array<int, 5> kRetentionDays{1, 3, 6, 13, 30};
  static constexpr const char* kSound = "alert.caf";

  static const std::vector<std::string>& messages(std::string_view type);

  NotificationModule(LocalNotifications& service, Random& random) : service_(service), random_(random) {}

  // Cancels every pending notification of the application, of earlier runs too, and clears the
  // badge. Runs once, before anything is scheduled.
  void init();
  // Schedules one notification of `type` (one of its messages at random, badge 1, "alert.caf")
  // `secondsAhead` from now; returns its id.
  std::string add(std::string_view type, std::int64_t secondsAhead);
  // Cancels what this run scheduled of `type`, newest first.
  void cancelType(std::string_view type);
  void cancelAll();
  // One "retention" reminder for each of 1, 3, 6, 13 and 30 days ahead.
  void scheduleRetentions();

  // Start-up: init(), then the reminders when the notifications switch is on.
  void start(bool notificationsOn);
  // The settings switch: off cancels everything (the "lives" reminder too); on schedules the
  // reminders anew.
  void notificationsSwitched(bool on);

  // The calls the player record makes to renew the "lives" reminder.
  LivesNotifications livesNotifications();

  struct Scheduled {
    std::string id;
    std::string type;
  };
  const std::vector<Scheduled>& scheduled() const { return scheduled_; }

 private:
  LocalNotifications& service_;
  Random& random_;
  std::vector<Scheduled> scheduled_;
};

}  // namespace hv
