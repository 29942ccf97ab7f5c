// The clock: the time value, local time and the time zone, the millisecond tick; fixed in tests.
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <cstring>

bool gClockFixed = false;

namespace {

std::time_t gFixedTime = 0;
DWORD gFixedTick = 0;
DWORD gFixedMilliseconds = 0;  // of the fixed time value, as AdvanceClock adds them up

void FillSystemTime(const std::tm& t, DWORD milliseconds, SYSTEMTIME* out) {
  out->wYear = static_cast<WORD>(t.tm_year + 1900);
  out->wMonth = static_cast<WORD>(t.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  out->wDay = static_cast<WORD>(t.tm_mday);
  out->wHour = static_cast<WORD>(t.tm_hour);
  out->wMinute = static_cast<WORD>(t.tm_min);
  out->wSecond = static_cast<WORD>(t.tm_sec);
  out->wMilliseconds = static_cast<WORD>(milliseconds);
}

// The time value and its milliseconds.
std::time_t Now(DWORD* milliseconds) {
  if (gClockFixed) {
    *milliseconds = gFixedMilliseconds;
    return gFixedTime;
  }
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  *milliseconds = static_cast<DWORD>(ms % 1000);
  return static_cast<std::time_t>(ms / 1000);
}

}  // namespace

std::time_t GetTimeNow() {
  DWORD milliseconds;
  return Now(&milliseconds);
}

BOOL GetLocalTimeOf(std::time_t value, std::tm* out) { return localtime_r(&value, out) != nullptr; }

std::time_t MakeTimeValue(std::tm* local) { return std::mktime(local); }

void GetLocalTime(SYSTEMTIME* out) {
  DWORD milliseconds;
  std::time_t now = Now(&milliseconds);
  std::tm t{};
  localtime_r(&now, &t);
  FillSystemTime(t, milliseconds, out);
}

void GetSystemTime(SYSTEMTIME* out) {
  DWORD milliseconds;
  std::time_t now = Now(&milliseconds);
  std::tm t{};
  gmtime_r(&now, &t);
  FillSystemTime(t, milliseconds, out);
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* out) {
  if (out == nullptr) return TIME_ZONE_ID_INVALID;
  tzset();
  std::memset(out, 0, sizeof *out);
  std::time_t now = GetTimeNow();
  std::tm t{};
  if (localtime_r(&now, &t) == nullptr) return TIME_ZONE_ID_INVALID;
  // timezone and daylight are the C library's, set by tzset: standard seconds west, and whether the
  // zone knows daylight time at all.
  out->Bias = static_cast<LONG>(timezone / 60);
  std::snprintf(out->StandardName, sizeof out->StandardName, "%s", tzname[0]);
  std::snprintf(out->DaylightName, sizeof out->DaylightName, "%s", tzname[1]);
  out->DaylightBias = -60;
  if (t.tm_isdst > 0) {
    // The offset in force now tells the daylight shift of this zone.
    out->DaylightBias = static_cast<LONG>(-(t.tm_gmtoff + timezone) / 60);
    return TIME_ZONE_ID_DAYLIGHT;
  }
  return daylight != 0 ? TIME_ZONE_ID_STANDARD : TIME_ZONE_ID_UNKNOWN;
}

DWORD GetTickCount() {
  if (gClockFixed) return gFixedTick;
  // The monotonic clock counts from the system's start.
  auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void FixClock(std::time_t timeValue, DWORD tick) {
  gClockFixed = true;
  gFixedTime = timeValue;
  gFixedTick = tick;
  gFixedMilliseconds = 0;
}

void AdvanceClock(DWORD milliseconds) {
  if (!gClockFixed) return;
  gFixedTick += milliseconds;
  DWORD total = gFixedMilliseconds + milliseconds % 1000;
  gFixedTime += milliseconds / 1000 + total / 1000;
  gFixedMilliseconds = total % 1000;
}

void ReleaseClock() { gClockFixed = false; }
