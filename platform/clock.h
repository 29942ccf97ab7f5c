// The clock: the time value, local time and the time zone, the millisecond tick; fixed in tests.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <ctime>

// A calendar time. wDayOfWeek counts from Sunday = 0.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;  // 1-12
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// The zone: Bias is the minutes west of UTC in standard time; local time = UTC - (Bias + StandardBias)
// in standard time, UTC - (Bias + DaylightBias) in daylight time. Names are the zone's abbreviations.
struct TIME_ZONE_INFORMATION {
  LONG Bias;
  char StandardName[32];
  LONG StandardBias;
  char DaylightName[32];
  LONG DaylightBias;
};

inline constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;   // the zone has no daylight time
inline constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
inline constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr DWORD TIME_ZONE_ID_INVALID = 0xffffffffu;

// Seconds since 1970-01-01 00:00:00 UTC: what the C library's time() gives, or the fixed clock.
std::time_t GetTimeNow();
// The time value in local time (the zone of the TZ variable); FALSE when it cannot be converted.
BOOL GetLocalTimeOf(std::time_t value, std::tm* out);
// Local calendar fields (tm_isdst: 1 daylight, 0 standard, -1 let the zone decide) as a time value, or
// -1 when they cannot be converted.
std::time_t MakeTimeValue(std::tm* local);
void GetLocalTime(SYSTEMTIME* out);
void GetSystemTime(SYSTEMTIME* out);
// The zone as it stands now; re-reads the TZ variable.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* out);
// Milliseconds since the system started (wraps after 49 days), or the fixed tick.
DWORD GetTickCount();

// Test hook: while fixed, the time value and the tick stand still at what they were given and move
// only by AdvanceClock (which moves both, the time value by whole seconds as the milliseconds add up).
void FixClock(std::time_t timeValue, DWORD tick);
void AdvanceClock(DWORD milliseconds);
void ReleaseClock();

extern bool gClockFixed;
