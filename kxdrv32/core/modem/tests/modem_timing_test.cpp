/*
 * Checks the modem waits against a clock the tests control, moving it by hand for the elapsed-time
 * checks and reading it around the sleeps. One tick is 55 ms throughout. A table of sleep
 * functions shares one test body, which sets the line's request and no-abort fields and then
 * checks the result and the number of hang-ups.
 */
#include "kxdrv32/core/modem/tests/modem_fixture.h"

namespace kxtest {
namespace {

using ModemTimingTest = ModemTest;

TEST_F(ModemTimingTest, TicksRunCountsAcrossTheCountersWrap) {
  clock_.SetTickCount(0xFFFFFFFFu - 3 * 55);  // three ticks before the millisecond count wraps
  const uint32_t start = ModemTickCount();
  clock_.Advance(6 * 55);
  EXPECT_LT(ModemTickCount(), start);
  EXPECT_TRUE(TicksRunning(start, 10));
  // The tick count restarts long before 32 bits are full, so a plain unsigned subtraction would
  // not give 6 here.
  EXPECT_EQ(TicksSince(start), 6u);
  clock_.Advance(4 * 55);
  // Exactly ten ticks have passed, and reaching the limit already ends the run.
  EXPECT_FALSE(TicksRunning(start, 10));
}

TEST_F(ModemTimingTest, AWaitLongerThanAQuarterHourRunsItsFullLength) {
  const uint32_t start = ModemTickCount();
  clock_.Advance(19000 * 55);
  EXPECT_TRUE(TicksRunning(start, 20000));
  clock_.Advance(1000 * 55);
  EXPECT_FALSE(TicksRunning(start, 20000));
}

TEST_F(ModemTimingTest, MsRunningAcrossTheWrapAndForNegativeCounts) {
  clock_.SetTickCount(0xFFFFFF00u);
  const uint32_t start = platform::TickCount();
  clock_.Advance(0x200);
  // The clock now reads 0x100, yet 0x200 ms have passed.
  EXPECT_TRUE(MsRunning(start, 0x300));
  EXPECT_FALSE(MsRunning(start, 0x200));
  // A negative length is over at once, not taken as a huge unsigned one.
  EXPECT_FALSE(MsRunning(start, -1));
}

struct SleepCase {
  const char* name;
  int (*sleep)(LineContext*, int);
  int32_t request;
  int32_t noAbort;
  int result;
  int hangUps;
};

void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.name; }

class ModemSleepTest : public ModemTest, public ::testing::WithParamInterface<SleepCase> {};

TEST_P(ModemSleepTest, KeepsTheAbortRule) {
  const SleepCase& c = GetParam();
  ctx->requestWord = c.request;
  ctx->noAbort = c.noAbort;
  EXPECT_EQ(c.sleep(ctx, 5), c.result);
  EXPECT_EQ(hangUps, c.hangUps);
}

// Fits the guard delay, which takes milliseconds, to the table's signature: 5 ticks become 275 ms.
int Guard(LineContext* ctx, int ticks) { return ModemGuardDelay(ctx, ticks * 55); }

INSTANTIATE_TEST_SUITE_P(
    Sleeps, ModemSleepTest,
    ::testing::Values(SleepCase{"SleepTicksQuiet", SleepTicks, 0, 0, kModemOk, 0},
                      SleepCase{"SleepTicksStops", SleepTicks, 1, 0, kModemAborted, 0},
                      SleepCase{"SleepTicksDuringHangUp", SleepTicks, 1, 1, kModemOk, 0},
                      SleepCase{"OrHangUpStops", SleepTicksOrHangUp, 2, 0, kModemAborted, 1},
                      SleepCase{"OrHangUpDuringHangUp", SleepTicksOrHangUp, 2, 1, kModemOk, 0},
                      SleepCase{"GuardStops", Guard, 1, 0, kModemAborted, 1},
                      SleepCase{"GuardQuiet", Guard, 0, 0, kModemOk, 0}));

TEST_F(ModemTimingTest, SleepsTakeTheirTimeFromTheClock) {
  uint32_t before = NowMs();
  EXPECT_EQ(SleepTicks(ctx, 18), kModemOk);
  EXPECT_EQ(NowMs() - before, 18u * 55);
  before = NowMs();
  EXPECT_EQ(ModemGuardDelay(ctx, 30), kModemOk);
  EXPECT_EQ(NowMs() - before, 30u);
}

TEST_F(ModemTimingTest, TheDemoLineIsNeverHungUp) {
  // A demo job still aborts its waits on a request, but without the hang-up seen in the table.
  ctx->demoJob = 1;
  ctx->requestWord = 1;
  EXPECT_EQ(ModemGuardDelay(ctx, 100), kModemAborted);
  EXPECT_EQ(SleepTicksOrHangUp(ctx, 3), kModemAborted);
  EXPECT_EQ(hangUps, 0);
}

}  // namespace
}  // namespace kxtest
