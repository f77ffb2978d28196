/*
 * Schedules local notifications through the service and keeps the id and type of each in
 * scheduled_, which is what lets one type be cancelled alone. start() clears everything left
 * pending before it adds reminders; later changes come through the settings switch or through the
 * callbacks given to the player record. Cancelling has to update both the service and scheduled_,
 * or the two drift apart.
 */
#include "player/notification_module.h"

#include "platform/log.h"

namespace hv {

// The lists are static, so the returned references stay valid. An unknown type gets the empty
// list.
const std::vector<std::string>& NotificationModule::messages(std::string_view type) {
  static const std::vector<std::string> lives = {
      "Your Lives have been refilled! Return to Harvora?",
      "Your Lives are full again! The Rororos are waiting for you.",
      "All your Lives are back! Time to get harvesting again?",
      "Full Lives, fresh fields! Come back and play Harvora.",
  };
  static const std::vector<std::string> retention = {
      "The Rororos miss you! Come back and help with the harvest.",
      "Your garden is growing weeds! Come back and clear them.",
      "The fields are ripe! Come back to Harvora and harvest a few levels.",
      "The veggies are ready for picking. Time for a round of Harvora?",
      "A fresh crop of levels is waiting for you in Harvora!",
      "Don't let the harvest rot! Come back and play Harvora.",
  };
  static const std::vector<std::string> none;
  if (type == livesType) return lives;
  if (type == retentionType) return retention;
  return none;
}

void NotificationModule::init() {
  service_.cancelAll();
  scheduled_.clear();
  service_.setBadge(0);
}

std::string NotificationModule::add(std::string_view type, std::int64_t secondsAhead) {
  const auto& list = messages(type);
  LocalNotification notification{.badge = 1, .sound = kSound, .secondsAhead = secondsAhead};
  // The check keeps the upper bound from becoming -1. With the four "lives" texts the call is
  // random(0, 3); a type without texts is still scheduled, with no alert text set.
  if (!list.empty()) notification.alert = list[std::size_t(random_.random(0, std::int64_t(list.size()) - 1))];
  std::string id = service_.schedule(notification);
  scheduled_.push_back({id, std::string(type)});
  return id;
}

void NotificationModule::cancelType(std::string_view type) {
  // The desktop's notifications are real, unlike a simulator's, so they are cancelled there too.
  for (auto i = scheduled_.size(); i-- > 0;) {
    // The walk runs from the back, so an erase shifts just the entries already looked at and no
    // index is skipped.
    if (scheduled_[i].type != type) continue;
    service_.cancel(scheduled_[i].id);
    scheduled_.erase(scheduled_.begin() + std::ptrdiff_t(i));
  }
  log::line("Cancelled Notifications of type: {}", type);
}

void NotificationModule::cancelAll() {
  service_.cancelAll();
  scheduled_.clear();
  log::line("Cancelled all Notifications");
}

void NotificationModule::scheduleRetentions() {
  // kDay is 64 bits wide, so the product is too: 30 days are 2592000 seconds.
  for (const int days : kRetentionDays) add(retentionType, days * kDay);
  log::line("NOTIFICATION: Scheduled Retention Notifications.");
}

void NotificationModule::start(bool notificationsOn) {
  init();
  if (notificationsOn) scheduleRetentions();
}

void NotificationModule::notificationsSwitched(bool on) {
  if (on)
    scheduleRetentions();
  else
    cancelAll();
}

LivesNotifications NotificationModule::livesNotifications() {
  // Both callbacks hold this module's address, so it must outlive the record that keeps them. The
  // id from add is dropped, since the record cancels by type.
  return {.cancelType = [this](std::string_view type) { cancelType(type); },
          .add = [this](std::string_view type, std::int64_t seconds) { add(type, seconds); }};
}

}  // namespace hv
