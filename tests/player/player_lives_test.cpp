// Lives, their clock and the life at stake across runs, at exact seconds of the device clock.
#include "player_fixture.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

namespace hv {
namespace {

using test::T;

class PlayerLivesTest : public test::PlayerTest {};

TEST_F(PlayerLivesTest, FreshInstallHasTheDefaultsAndWritesNothing) {
  auto player = start();
  EXPECT_EQ(player->lives(), 5);
  EXPECT_EQ(player->maxLives(), 5);
  EXPECT_EQ(player->lifeRespondTime(), 2400);
  EXPECT_EQ(player->currency(), 20);
  EXPECT_EQ(player->tokens(), 0);
  EXPECT_EQ(player->usedLifeAt(), std::nullopt);
  for (const Booster& booster : player->boosters()) EXPECT_EQ(booster.count, 0) << booster.name;
  // At full lives there is nothing to add, so an update must not create a file either.
  player->updateTime();
  EXPECT_FALSE(std::filesystem::exists(playerFile()));
  EXPECT_TRUE(logs.lines().empty());
}

// A life is due only when the time is strictly later than lifeLostAt plus the period. At T + 2400
// the remaining time is 0 but the life is still missing; at T + 2401 it arrives. lifeLostAt then
// moves by exactly one period, to T + 2400 and not to the present time, so the extra second is not
// lost.
TEST_F(PlayerLivesTest, LifeLostAtFullLivesComesBackOneSecondAfterThePeriod) {
  auto player = start();
  player->removeLife();
  EXPECT_EQ(player->lives(), 4);
  EXPECT_EQ(player->lifeLostAt(), T);
  EXPECT_EQ(readPlayerFile()["lifeLostAt"], T);

  clock.set(T + 2400);
  player->updateTime();
  EXPECT_EQ(player->lives(), 4);
  EXPECT_EQ(player->timeUntilNextLife(), 0);

  clock.set(T + 2401);
  player->updateTime();
  EXPECT_EQ(player->lives(), 5);
  EXPECT_EQ(player->lifeLostAt(), T + 2400);
  EXPECT_EQ(readPlayerFile()["lives"], 5);
  EXPECT_EQ(readPlayerFile()["lifeLostAt"], T + 2400);
}

// When the present time lies before lifeLostAt, updateTime moves lifeLostAt to the present time
// and saves it, so the wait starts again at one full period.
TEST_F(PlayerLivesTest, ADeviceClockSetBackWhilePlayingDoesNotFreezeTheLives) {
  auto player = start();
  player->removeLife();
  clock.set(T - 3600);  // an hour back: waiting for the old time would add an hour to the wait
  player->updateTime();
  EXPECT_EQ(player->lifeLostAt(), T - 3600);
  EXPECT_EQ(readPlayerFile()["lifeLostAt"], T - 3600);
  EXPECT_EQ(player->timeUntilNextLife(), 2400);
  clock.set(T - 3600 + 2401);
  player->updateTime();
  EXPECT_EQ(player->lives(), 5);
}

// Each period that has passed adds a life and moves lifeLostAt on by 2400. After 6000 seconds two
// lives are added, 2 to 4, and lifeLostAt is T + 4800, which leaves 1200 seconds already served
// towards the next one. Only three lives are missing, so lifeLostAt goes no further than T + 7200
// however long the absence.
TEST_F(PlayerLivesTest, LivesDueWhileClosedAreAddedByInitWithThePartPeriodCarriedOver) {
  struct Case {
    std::int64_t elapsed;
    int lives;
    std::int64_t lifeLostAt;
  };
  const Case cases[] = {
      {2400, 2, T},                    // due, but not strictly later yet
      {2401, 3, T + 2400},             // one life
      {2400 * 2 + 1200, 4, T + 4800},  // two and a half periods
      {2400 * 4 + 1200, 5, T + 7200},  // four and a half: full, the clock stops at the third period
      {2400 * 100, 5, T + 7200},       // a long absence adds no more than the maximum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    writePlayerFile({{"lives", 2}, {"lifeLostAt", T}});
    clock.set(T + c.elapsed);
    auto player = start();
    EXPECT_EQ(player->lives(), c.lives);
    EXPECT_EQ(player->lifeLostAt(), c.lifeLostAt);
  }
}

TEST_F(PlayerLivesTest, TimeUntilNextAndMaxLives) {
  writePlayerFile({{"lives", 2}, {"lifeLostAt", T}});
  clock.set(T + 100);
  auto player = start();
  EXPECT_EQ(player->timeUntilNextLife(), 2300);
  // Three lives are missing, 5 - 2, and 100 seconds of the first period have passed, which leaves
  // 7100.
  EXPECT_EQ(player->timeUntilMaxLives(), 3 * 2400 - 100);
}

// The stake is written to the file when the level begins, so it survives the kill. The next run
// charges the life as of the time of the stake, U, and not of the restart: 1000 seconds of the
// period have already gone by and 1400 remain.
TEST_F(PlayerLivesTest, KilledDuringALevelAndStartedAgain1000SecondsLater) {
  const std::int64_t U = T + 50'000;
  {
    auto player = start();
    clock.set(U);
    player->isUsingLife(true);
    EXPECT_EQ(readPlayerFile()["usedLifeAt"], U);
  }  // the game is killed here, with the life at stake

  std::vector<std::pair<std::string, std::int64_t>> calls;
  clock.set(U + 1000);
  // Built by hand instead of through start(), so that the callbacks are in place before init and a
  // call made during loading would be recorded too.
  auto player = std::make_unique<PlayerModule>(files, clock);
  player->notifications.cancelType = [&](std::string_view type) { calls.emplace_back(type, -1); };
  player->notifications.add = [&](std::string_view type, std::int64_t ahead) {
    calls.emplace_back(type, ahead);
  };
  player->init();
  ASSERT_EQ(player->usedLifeAt(), U);
  player->useLife();
  player->renewLivesNotification();

  EXPECT_EQ(player->lives(), 4);
  EXPECT_EQ(player->lifeLostAt(), U);
  EXPECT_EQ(player->timeUntilNextLife(), 2400 - 1000);
  EXPECT_EQ(player->usedLifeAt(), std::nullopt);
  EXPECT_FALSE(readPlayerFile().contains("usedLifeAt"));
  EXPECT_EQ(readPlayerFile()["lives"], 4);
  using Call = std::pair<std::string, std::int64_t>;
  // The old reminder is cancelled before the new one is added; the other way round, cancelling by
  // type would remove the new one as well.
  EXPECT_THAT(calls, ::testing::ElementsAre(Call{"lives", -1}, Call{"lives", 1400}));
}

// Charging the stake does not itself give back lives that have fallen due since; the next
// updateTime does. Of the 5000 seconds one period is used, which fills the lives, so lifeLostAt
// stops at U + 2400 although a second period has also passed.
TEST_F(PlayerLivesTest, KilledDuringALevelAndStartedAgain5000SecondsLater) {
  const std::int64_t U = T + 50'000;
  clock.set(U);
  start()->isUsingLife(true);

  clock.set(U + 5000);
  auto player = startUp();
  EXPECT_EQ(player->lives(), 4);
  EXPECT_EQ(player->lifeLostAt(), U);

  player->updateTime();  // the first frame
  EXPECT_EQ(player->lives(), 5);
  EXPECT_EQ(player->lifeLostAt(), U + 2400);
  EXPECT_EQ(readPlayerFile()["lives"], 5);
}

// With 3 of 5 lives the clock was already running from T. Spending the staked life must not move
// it to T + 600, or the player would lose the time already waited.
TEST_F(PlayerLivesTest, StakedLifeOfARunBegunBelowFullLivesKeepsTheRunningClock) {
  writePlayerFile({{"lives", 3}, {"lifeLostAt", T}, {"usedLifeAt", T + 600}});
  clock.set(T + 700);
  auto player = startUp();
  EXPECT_EQ(player->lives(), 2);
  EXPECT_EQ(player->lifeLostAt(), T);
}

TEST_F(PlayerLivesTest, WonOrLostLevelClearsTheStake) {
  auto player = start();
  player->isUsingLife(true);
  EXPECT_EQ(player->usedLifeAt(), T);
  player->isUsingLife(false);
  EXPECT_EQ(player->usedLifeAt(), std::nullopt);
  EXPECT_FALSE(readPlayerFile().contains("usedLifeAt"));
  // A further run reads the file again and finds no stake, so a finished level costs no life at
  // the next start.
  EXPECT_EQ(start()->usedLifeAt(), std::nullopt);
}

// With no life to take, the count must not go negative, and the wait in progress must not start
// over.
TEST_F(PlayerLivesTest, RemovingALifeAtZeroLeavesZeroAndTheClockAlone) {
  writePlayerFile({{"lives", 0}, {"lifeLostAt", T}});
  clock.set(T + 100);
  auto player = start();
  player->removeLife();
  EXPECT_EQ(player->lives(), 0);
  EXPECT_EQ(player->lifeLostAt(), T);
  EXPECT_EQ(readPlayerFile()["lives"], 0);
}

// Lives may stand above the maximum: an update neither adds to the six nor cuts them back. Losing
// one leaves 5, which is still the maximum, so no life is missing and lifeLostAt keeps its 0.
TEST_F(PlayerLivesTest, GiftedSixthLifeIsNotRegeneratedAndItsLossDoesNotStartTheClock) {
  auto player = start();
  player->setLives(player->lives() + 1);
  ASSERT_TRUE(player->save());
  EXPECT_EQ(readPlayerFile()["lives"], 6);

  clock.advance(100'000);
  player->updateTime();
  EXPECT_EQ(player->lives(), 6);

  player->removeLife();
  EXPECT_EQ(player->lives(), 5);
  EXPECT_EQ(player->lifeLostAt(), 0);
}

// Both offers also fill the lives. The first raises the maximum from 5 to 6 and the lives from 2
// to 6; the second cuts the period from 2400 to 2100 and gives back the life removed just before.
// The file must hold all three values.
TEST_F(PlayerLivesTest, OffersRaiseTheMaximumAndShortenThePeriodWithFullLives) {
  writePlayerFile({{"lives", 2}, {"lifeLostAt", T}});
  auto player = start();
  player->increaseMaxLives();
  EXPECT_EQ(player->lives(), 6);
  EXPECT_EQ(player->maxLives(), 6);

  player->removeLife();
  player->decreaseRechargeTime(300);
  EXPECT_EQ(player->lifeRespondTime(), 2100);
  EXPECT_EQ(player->lives(), 6);
  EXPECT_EQ(readPlayerFile()["lifeRespondTime"], 2100);
  EXPECT_EQ(readPlayerFile()["maxLives"], 6);
  EXPECT_EQ(readPlayerFile()["lives"], 6);
}

// With a period of 0 the life is due after T itself, and since the comparison is strict, one
// second has to pass. A single update then restores all four missing lives.
TEST_F(PlayerLivesTest, PeriodOfZeroOrLessGivesMissingLivesBackWithinASecond) {
  for (std::int64_t period : {0, -100, -5000}) {
    SCOPED_TRACE(period);
    clock.set(T);
    writePlayerFile({{"lives", 1}, {"lifeLostAt", T}, {"lifeRespondTime", period}});
    auto player = start();
    clock.advance(1);
    player->updateTime();
    EXPECT_EQ(player->lives(), 5);
  }
}

// addLife counts as one period served, so lifeLostAt moves to T + 2400, while setAtMaxLives
// changes the lives alone.
TEST_F(PlayerLivesTest, AddLifeMovesTheClockOnePeriodAndSetAtMaxLivesDoesNot) {
  writePlayerFile({{"lives", 1}, {"lifeLostAt", T}});
  auto player = start();
  player->addLife();
  EXPECT_EQ(player->lives(), 2);
  EXPECT_EQ(player->lifeLostAt(), T + 2400);
  player->setAtMaxLives();
  EXPECT_EQ(player->lives(), 5);
  EXPECT_EQ(player->lifeLostAt(), T + 2400);
  EXPECT_EQ(readPlayerFile()["lives"], 5);
}

TEST_F(PlayerLivesTest, LivesReminderIsRenewedOnlyWhileLivesAreMissing) {
  // The callbacks hold references to these two locals, so they are declared before the player and
  // outlive it.
  int cancelled = 0;
  std::vector<std::int64_t> added;
  auto player = start();
  player->notifications.cancelType = [&](std::string_view type) {
    EXPECT_EQ(type, "lives");
    ++cancelled;
  };
  player->notifications.add = [&](std::string_view, std::int64_t ahead) { added.push_back(ahead); };
  player->renewLivesNotification();
  EXPECT_EQ(cancelled, 0);

  player->removeLife();
  player->removeLife();
  clock.advance(400);
  player->renewLivesNotification();
  EXPECT_EQ(cancelled, 1);
  // Two missing lives need 4800 seconds, of which 400 have passed since the first loss, so the
  // reminder is set 4400 ahead.
  EXPECT_THAT(added, ::testing::ElementsAre(2 * 2400 - 400));
}

}  // namespace
}  // namespace hv
