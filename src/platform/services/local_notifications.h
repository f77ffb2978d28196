#pragma once
// Local notifications and the application badge.
//
//   auto id = notifications.schedule({.alert = text, .badge = 1, .sound = "alert.caf", .secondsAhead =
//   3600}); notifications.cancel(id);
//
// The desktop one is a transient user timer per notification:
//   systemd-run --user --on-active=3600s --unit=harvora-<id> ... notify-send -- Harvora <text>
// cancelled with `systemctl --user stop harvora-<id>.timer`. The unit name holds only the id
// (digits and dashes); the text is one argument of the vector and never passes through a shell.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hv {

struct LocalNotification {
  std::string alert;  // the text shown
  int badge = 0;      // the application badge it sets
  std::string sound;  // a sound file name; the desktop plays its own
  std::int64_t secondsAhead = 0;
};

class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;
  // Returns the notification's id (also when the platform refused it).
  virtual std::string schedule(const LocalNotification& notification) = 0;
  virtual void cancel(const std::string& id) = 0;
  // Every pending notification of the application, also those of earlier runs.
  virtual void cancelAll() = 0;
  virtual void setBadge(int number) = 0;
};

// Runs a program with an argument vector (argv[0] looked up on PATH) and returns its exit status,
// or -1 when it could not be started.
using ProgramRunner = std::function<int(const std::vector<std::string>& argv)>;
// posix_spawnp with the output sent to /dev/null, waiting for the program to end.
int runProgram(const std::vector<std::string>& argv);

// The argument vectors the desktop notifier runs.
std::vector<std::string> notifyArguments(const std::string& id, const LocalNotification& notification);
std::vector<std::string> cancelArguments(const std::string& id);
std::vector<std::string> cancelAllArguments();

// True when a user session bus is there (DBUS_SESSION_BUS_ADDRESS, or a socket at
// $XDG_RUNTIME_DIR/bus): without one, the user's systemd cannot be reached.
bool hasUserSessionBus();

class DesktopNotifications final : public LocalNotifications {
 public:
  struct Options {
    bool available = hasUserSessionBus();
    ProgramRunner run = runProgram;
    std::string runToken;  // makes ids unique across runs; empty: the start time and process id
  };
  DesktopNotifications() : DesktopNotifications(Options{}) {}
  explicit DesktopNotifications(Options options);

  std::string schedule(const LocalNotification& notification) override;
  void cancel(const std::string& id) override;
  void cancelAll() override;
  // The desktop has no badge; the number is kept for whoever asks.
  void setBadge(int number) override { badge_ = number; }
  int badge() const { return badge_; }
  bool isAvailable() const { return options_.available; }

 private:
  void unavailable();
  Options options_;
  int next_ = 1;
  int badge_ = 0;
  bool toldUnavailable_ = false;
};

// Keeps what is pending, as the platform would, and every call in order.
class RecordingNotifications final : public LocalNotifications {
 public:
  struct Pending {
    std::string id;
    LocalNotification notification;
    std::int64_t dueAt = 0;  // `now` at scheduling plus secondsAhead
  };

  std::string schedule(const LocalNotification& notification) override;
  void cancel(const std::string& id) override;
  void cancelAll() override;
  void setBadge(int number) override {
    badge = number;
    calls.push_back("badge " + std::to_string(number));
  }

  std::int64_t now = 0;  // a test sets it to date what is scheduled
  std::vector<Pending> pending;
  std::vector<std::string> calls;  // "schedule ID", "cancel ID", "cancelAll", "badge N"
  int badge = -1;                  // -1: never set
  std::string answerId;            // non-empty: the id every schedule returns

 private:
  int next_ = 1;
};

}  // namespace hv
