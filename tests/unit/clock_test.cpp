// The clock: the fixed clock of tests, local time and the time-zone information.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets TZ for one test and puts the old value back.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // An unset TZ and an empty one differ, so a flag records which it was. The text is copied
    // because a later setenv may invalidate the pointer from getenv.
    hadZone_ = old != nullptr;
    if (hadZone_) oldZone_ = old;
  }
  void TearDown() override {
    if (hadZone_)
      setenv("TZ", oldZone_.c_str(), 1);
    else
      unsetenv("TZ");
    // The C library keeps the zone it last read, so the restored TZ counts only after tzset.
    // ReleaseClock then ends a clock a test left fixed.
    tzset();
    ReleaseClock();
  }
  void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

  bool hadZone_ = false;
  std::string oldZone_;
};

constexpr std::time_t kWinter = 1766052000;  // 2025-12-18 10:00:00 UTC, a Thursday
constexpr std::time_t kSummer = 1750240800;  // 2025-06-18 10:00:00 UTC

TEST_F(ZoneTest, FixedClockStandsStillUntilAdvanced) {
  FixClock(kWinter, 5000);
  EXPECT_EQ(GetTimeNow(), kWinter);
  EXPECT_EQ(GetTickCount(), 5000u);
  // Milliseconds carry over between calls: 600 + 600 = 1200 gives one second and leaves 200, and
  // 2500 more make 3700, so the time is kWinter + 3 and the ticks 5000 + 3700 = 8700.
  AdvanceClock(600);
  EXPECT_EQ(GetTimeNow(), kWinter);
  AdvanceClock(600);
  EXPECT_EQ(GetTimeNow(), kWinter + 1) << "milliseconds add up to a second";
  AdvanceClock(2500);
  EXPECT_EQ(GetTimeNow(), kWinter + 3);
  EXPECT_EQ(GetTickCount(), 8700u);
  ReleaseClock();
  EXPECT_GT(GetTimeNow(), kWinter);
}

TEST_F(ZoneTest, LocalTimeFollowsTheZone) {
  UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
  FixClock(kWinter, 0);
  SYSTEMTIME local;
  GetLocalTime(&local);
  EXPECT_EQ(local.wYear, 2025);
  EXPECT_EQ(local.wMonth, 12);
  EXPECT_EQ(local.wDay, 18);
  EXPECT_EQ(local.wHour, 11);
  // Days count from Sunday as 0, which makes Thursday 4.
  EXPECT_EQ(local.wDayOfWeek, 4);
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  EXPECT_EQ(utc.wHour, 10);
  std::tm t{};
  ASSERT_TRUE(GetLocalTimeOf(kSummer, &t));
  EXPECT_EQ(t.tm_hour, 12);
  // Turning the broken-down summer time back must give the same instant, daylight hour included.
  EXPECT_EQ(MakeTimeValue(&t), kSummer);
}

TEST_F(ZoneTest, ZoneInformationGivesTheBiasAndWhetherDaylightTimeHolds) {
  struct Case {
    const char* zone;
    std::time_t now;
    DWORD id;
    LONG bias;
    LONG daylightBias;
  };
  // Bias is the minutes to add to local standard time to reach UTC, so zones east of it are
  // negative: five and a half hours ahead is -330. It stays at the standard figure in summer; only
  // the returned id tells that daylight time holds. DaylightBias is -60 even for zones without
  // daylight time.
  const Case cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", kWinter, TIME_ZONE_ID_STANDARD, -60, -60},
      {"CET-1CEST,M3.5.0,M10.5.0/3", kSummer, TIME_ZONE_ID_DAYLIGHT, -60, -60},
      {"EST5EDT,M3.2.0,M11.1.0", kWinter, TIME_ZONE_ID_STANDARD, 300, -60},
      {"EST5EDT,M3.2.0,M11.1.0", kSummer, TIME_ZONE_ID_DAYLIGHT, 300, -60},
      {"UTC0", kSummer, TIME_ZONE_ID_UNKNOWN, 0, -60},
      {"IST-5:30", kSummer, TIME_ZONE_ID_UNKNOWN, -330, -60},
  };
  for (const Case& c : cases) {
    UseZone(c.zone);
    FixClock(c.now, 0);
    TIME_ZONE_INFORMATION zone;
    EXPECT_EQ(GetTimeZoneInformation(&zone), c.id) << c.zone;
    EXPECT_EQ(zone.Bias, c.bias) << c.zone;
    EXPECT_EQ(zone.DaylightBias, c.daylightBias) << c.zone;
  }
}

}  // namespace
