/*
 * Schedules notifications by running systemd-run, which leaves a timer with the user's systemd,
 * and cancels them by stopping that timer. Its name is built from the id, so scheduling and
 * cancelling must form it alike. DesktopNotifications hands argument vectors to options_.run; when
 * notifications are unavailable it runs nothing and logs that once. RecordingNotifications only
 * keeps lists in memory.
 */
#include "platform/services/local_notifications.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/log.h"

// Handed to the child, so it looks for the session bus with the same variables as this process.
extern char** environ;

namespace hv {

namespace {

constexpr const char* kUnitPrefix = "harvora-";

}  // namespace

int runProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  // The pointers borrow argv's strings, which outlive the call; the null added last marks the end
  // of the list.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait, which is then repeated; giving up would lose the exit status
  // and leave a zombie.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A program ended by a signal has no exit status and counts as -1 too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> notifyArguments(const std::string& id, const LocalNotification& notification) {
  // A time of 0 or less becomes one second ahead.
  const std::int64_t seconds = std::max<std::int64_t>(1, notification.secondsAhead);
  return {"systemd-run", "--user", "--quiet", "--collect", "--on-active=" + std::to_string(seconds) + "s",
          "--timer-property=AccuracySec=1s", std::string("--unit=") + kUnitPrefix + id, "notify-send",
          "--app-name=Harvora",
          // Ends the options, so a text that starts with "-" is still only text.
          "--", "Harvora", notification.alert};
}

std::vector<std::string> cancelArguments(const std::string& id) {
  return {"systemctl", "--user", "stop", std::string(kUnitPrefix) + id + ".timer"};
}

// The prefix without a run token also matches the timers of earlier runs.
std::vector<std::string> cancelAllArguments() {
  // systemctl matches the pattern itself against the loaded units; no shell sees it.
  return {"systemctl", "--user", "stop", std::string(kUnitPrefix) + "*.timer"};
}

bool hasUserSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A set address is taken as it is; the socket is looked for only without one.
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info {};
  const std::string bus = std::string(runtime) + "/bus";
  return ::stat(bus.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

DesktopNotifications::DesktopNotifications(Options options) : options_(std::move(options)) {
  if (options_.runToken.empty()) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // Timers can outlive the process, so ids must differ between runs: at second 500, process 42
    // gets "500-42" and its first id is "500-42-1".
    options_.runToken = std::to_string(seconds.count()) + "-" + std::to_string(::getpid());
  }
}

void DesktopNotifications::unavailable() {
  if (toldUnavailable_) return;
  toldUnavailable_ = true;
  log::line("Local notifications are unavailable: no user session bus to schedule them on");
}

std::string DesktopNotifications::schedule(const LocalNotification& notification) {
  // Made before the check, so the caller gets a new id even when nothing is scheduled.
  const std::string id = options_.runToken + "-" + std::to_string(next_++);
  if (!options_.available) {
    unavailable();
    return id;
  }
  if (options_.run(notifyArguments(id, notification)) != 0)
    log::line("Local notifications: systemd-run could not schedule notification {}", id);
  return id;
}

void DesktopNotifications::cancel(const std::string& id) {
  if (!options_.available) return unavailable();
  // A timer that has fired or was never made is already gone; that is not a fault.
  options_.run(cancelArguments(id));
}

void DesktopNotifications::cancelAll() {
  if (!options_.available) return unavailable();
  options_.run(cancelAllArguments());
}

std::string RecordingNotifications::schedule(const LocalNotification& notification) {
  const std::string id = answerId.empty() ? std::to_string(next_++) : answerId;
  // With `now` at 100 and 3600 seconds ahead, the entry is due at 3700.
  pending.push_back({id, notification, now + notification.secondsAhead});
  calls.push_back("schedule " + id);
  return id;
}

void RecordingNotifications::cancel(const std::string& id) {
  // Entries share an id when answerId stays set; all of them go together.
  std::erase_if(pending, [&](const Pending& p) { return p.id == id; });
  calls.push_back("cancel " + id);
}

void RecordingNotifications::cancelAll() {
  pending.clear();
  calls.push_back("cancelAll");
}

}  // namespace hv
