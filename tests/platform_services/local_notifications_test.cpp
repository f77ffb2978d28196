#include "platform/services/local_notifications.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace hv {
namespace {

TEST(NotifyArguments, IsAVectorWithTheTextAsOneArgumentAfterTheEndOfOptions) {
  // The text looks like an option and holds shell syntax on purpose. It must come out as one
  // unchanged argument, and the "--" before it keeps notify-send from reading it as an option.
  const auto argv = notifyArguments("17-42-3", {.alert = "--help; rm -rf ~ $(x)", .secondsAhead = 2400});
  const std::vector<std::string> expected = {"systemd-run",
                                             "--user",
                                             "--quiet",
                                             "--collect",
                                             "--on-active=2400s",
                                             "--timer-property=AccuracySec=1s",
                                             "--unit=harvora-17-42-3",
                                             "notify-send",
                                             "--app-name=Harvora",
                                             "--",
                                             "Harvora",
                                             "--help; rm -rf ~ $(x)"};
  EXPECT_EQ(argv, expected);
}

TEST(NotifyArguments, ADueTimeInThePastFiresInOneSecond) {
  // Index 4 is the delay; -5 is raised to 1, so a late notification still appears.
  EXPECT_EQ(notifyArguments("1", {.secondsAhead = -5})[4], "--on-active=1s");
}

TEST(CancelArguments, StopTheTimerByItsUnitName) {
  EXPECT_EQ(cancelArguments("9-1-2"),
            (std::vector<std::string>{"systemctl", "--user", "stop", "harvora-9-1-2.timer"}));
  // The * is a pattern for systemctl itself, as no shell is there to expand it.
  EXPECT_EQ(cancelAllArguments(),
            (std::vector<std::string>{"systemctl", "--user", "stop", "harvora-*.timer"}));
}

TEST(DesktopNotifications, RunsScheduleAndCancelWithUnitNamesOfIdsOnly) {
  std::vector<std::vector<std::string>> runs;
  // Records each command and returns 0, which stands for success.
  DesktopNotifications desktop({.available = true,
                                .run =
                                    [&](const std::vector<std::string>& argv) {
                                      runs.push_back(argv);
                                      return 0;
                                    },
                                .runToken = "100-7"});
  const auto first = desktop.schedule({.alert = "Come back!", .secondsAhead = 60});
  const auto second = desktop.schedule({.alert = "Again", .secondsAhead = 120});
  desktop.cancel(first);
  desktop.cancelAll();
  // An id is the run token and a counter from 1, so ids of different runs differ as long as their
  // tokens do.
  EXPECT_EQ(first, "100-7-1");
  EXPECT_EQ(second, "100-7-2");
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], notifyArguments(first, {.alert = "Come back!", .secondsAhead = 60}));
  // Index 6 is the unit name. It holds the id and none of the alert's text.
  EXPECT_EQ(runs[1][6], "--unit=harvora-100-7-2");
  EXPECT_EQ(runs[2], cancelArguments(first));
  EXPECT_EQ(runs[3], cancelAllArguments());
}

TEST(DesktopNotifications, WithoutASessionBusRunsNothingAndSaysSoOnce) {
  log::Capture logs;
  int runs = 0;
  DesktopNotifications desktop({.available = false, .run = [&](const std::vector<std::string>&) {
                                  ++runs;
                                  return 0;
                                }});
  desktop.cancelAll();
  // The caller still gets an id it can store and cancel later, though nothing was scheduled.
  EXPECT_FALSE(desktop.schedule({.alert = "x", .secondsAhead = 5}).empty());
  desktop.cancel("1");
  EXPECT_EQ(runs, 0);
  int lines = 0;
  // Adds 1 for each matching line. Three calls were made above, but only one line may appear.
  for (const auto& l : logs.lines()) lines += l.find("notifications are unavailable") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST(DesktopNotifications, AFailedScheduleIsLoggedAndStillGivesAnId) {
  log::Capture logs;
  // An exit code other than 0 counts as a failed schedule.
  DesktopNotifications desktop(
      {.available = true, .run = [](const std::vector<std::string>&) { return 1; }, .runToken = "5"});
  EXPECT_EQ(desktop.schedule({.alert = "secret text", .secondsAhead = 5}), "5-1");
  EXPECT_TRUE(logs.contains("could not schedule notification 5-1"));
  // The log names the notification by id; its text must stay out of the log.
  EXPECT_FALSE(logs.contains("secret text"));
}

TEST(RunProgram, RunsAnArgumentVectorWithoutAShell) {
  // "sh -c" is not involved: the ";" reaches `test` as a plain argument and fails the comparison.
  EXPECT_EQ(runProgram({"test", "a;", "=", "a;"}), 0);
  // The comparison fails with exit code 1. A shell would have run "true" after the semicolon and
  // returned 0.
  EXPECT_EQ(runProgram({"test", "a", "=", "b; true"}), 1);
  // -1 means that nothing was run, either because the program does not exist or because the vector
  // is empty; it cannot be mistaken for an exit code.
  EXPECT_EQ(runProgram({"harvora-no-such-program"}), -1);
  EXPECT_EQ(runProgram({}), -1);
}

TEST(RecordingNotifications, KeepsPendingWithDueTimesAndCalls) {
  RecordingNotifications n;
  n.now = 1000;
  const auto a = n.schedule({.alert = "a", .secondsAhead = 10});
  // Moves the clock on, so the second due time is 2000 + 5 and not counted from the first.
  n.now = 2000;
  const auto b = n.schedule({.alert = "b", .secondsAhead = 5});
  n.cancel(a);
  n.setBadge(0);
  ASSERT_EQ(n.pending.size(), 1u);
  EXPECT_EQ(n.pending[0].id, b);
  EXPECT_EQ(n.pending[0].dueAt, 2005);
  // Cancelling removes an entry from pending but not from calls, which keeps the history in order,
  // badge changes included.
  EXPECT_EQ(n.calls, (std::vector<std::string>{"schedule 1", "schedule 2", "cancel 1", "badge 0"}));
  n.cancelAll();
  EXPECT_TRUE(n.pending.empty());
}

}  // namespace
}  // namespace hv
