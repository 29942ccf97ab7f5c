// Time and date identifiers: the current date and time in several forms, time values to and from
// texts, durations, the time zone, online, idle and tick counts, and the script timers.
#include "script/ident_time.h"

#include "script/ident_common.h"
#include "script/ident_handlers.h"
#include "script/texthelpers.h"

#include "commands/commands.h"
#include "core/input.h"
#include "core/options.h"
#include "core/util.h"
#include "platform/clock.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A power of two, so it converts to double exactly, and both it and its negative fit in a long
// long.
constexpr long long kDurationLimit = 1LL << 62;  // seconds beyond this are held here
// Also keeps tm_year, an int counted from 1900, far from overflowing.
constexpr long long kCtimeYearLimit = 100000000;  // a year beyond this cannot be converted

// In the order of SYSTEMTIME's wDayOfWeek, where 0 is Sunday.
static const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// DF_CTIME gives the full line from FormatCTime without its newline, or an empty string when that
// returns nullptr. The other modes give two-digit fields: 5 March 2024 is "03/05/24" for
// DF_MONTH_DAY_YEAR and "05/03/24" otherwise.
std::string FormatDate(int mode) {
  if (mode == DF_CTIME) {
    const char* text = FormatCTime(static_cast<long long>(GetTimeNow()));
    if (text == nullptr) return {};
    std::string line = text;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  // Reduced to two digits by taking off centuries: 2024 becomes 124 and then 24, and 2000 becomes
  // 100 and then 0, printed as "00".
  int year = now.wYear - 1900;
  while (year >= 100) year -= 100;
  int first = mode == DF_MONTH_DAY_YEAR ? now.wMonth : now.wDay;
  int second = mode == DF_MONTH_DAY_YEAR ? now.wDay : now.wMonth;
  char text[48];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", first, second, year);
  return text;
}

std::string FormatTime() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  char text[48];
  // The hour is not padded, unlike in $timestamp: five past nine reads "9:05:00" here and
  // "[09:05]" there.
  std::snprintf(text, sizeof text, "%d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
  return text;
}

std::string GetDayName() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  return kDayNames[now.wDayOfWeek <= 6 ? now.wDayOfWeek : 0];
}

// A value followed by the text after the identifier's name.
static IdentResult ValueWithRest(IdentCall& call, const std::string& value) {
  // The rows using this match by prefix, so letters typed straight after the name arrive in
  // call.rest. "$datex" gives the date followed by "x".
  SetIdentValue(call.value, value);
  AppendIdentValue(call.value, call.rest);
  return IR_VALUE;
}

IdentResult IdentAdate(IdentCall& call) { return ValueWithRest(call, FormatDate(DF_MONTH_DAY_YEAR)); }
IdentResult IdentDate(IdentCall& call) { return ValueWithRest(call, FormatDate(DF_DAY_MONTH_YEAR)); }
IdentResult IdentFulldate(IdentCall& call) { return ValueWithRest(call, FormatDate(DF_CTIME)); }
IdentResult IdentDay(IdentCall& call) { return ValueWithRest(call, GetDayName()); }
IdentResult IdentTime(IdentCall& call) { return ValueWithRest(call, FormatTime()); }

IdentResult IdentTimestamp(IdentCall& call) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  char text[48];
  std::snprintf(text, sizeof text, "[%02d:%02d]", now.wHour, now.wMinute);
  return ValueWithRest(call, text);
}

IdentResult IdentTicks(IdentCall& call) {
  // GetTickCount is a 32-bit count of milliseconds since the system started and returns to 0 after
  // about 49.7 days, so a difference taken across that point is not the time passed. Text after
  // the name is dropped.
  SetIdentValue(call.value, std::to_string(GetTickCount()));
  return IR_VALUE;
}

IdentResult IdentTimezone(IdentCall& call) { return ValueWithRest(call, std::to_string(gTimeZoneBias)); }
IdentResult IdentDaylight(IdentCall& call) { return ValueWithRest(call, gDaylight ? "3600" : "0"); }

// Seconds since a line was last typed; the rest is dropped.
IdentResult IdentIdle(IdentCall& call) {
  // Both times become signed before the subtraction, so a clock set back gives a negative number
  // instead of a wrapped one.
  SetIdentValue(call.value, std::to_string(static_cast<long long>(GetTimeNow()) - static_cast<long long>(gLastInputTime)));
  return IR_VALUE;
}

IdentResult IdentOnline(IdentCall& call) {
  // Widened before multiplying, so a large hour count cannot overflow a narrower type. 1 hour, 2
  // minutes and 3 seconds give 3723.
  unsigned long long seconds = static_cast<unsigned long long>(gOnlineHours) * 3600u +
                               static_cast<unsigned long long>(gOnlineMinutes) * 60u +
                               static_cast<unsigned long long>(gOnlineSeconds);
  SetIdentValue(call.value, std::to_string(seconds));
  return IR_VALUE;
}

// $asctime(N): a text that is no integer stands for the time zone bias.
static int ComputeAsctime(IdentWork& work) {
  const ArgView& text = work.args[0].text;
  long long value = IsInteger(text.c_str()) ? ReadLeadingLong(text) : gTimeZoneBias;
  // A value that cannot be formatted comes back as nullptr and leaves the answer unset. The line
  // is copied into work.value before its newline is taken off, so the returned buffer itself is
  // not changed.
  const char* line = FormatCTime(value);
  if (line == nullptr) return 1;
  work.value = line;
  if (!work.value.empty() && work.value.back() == '\n') work.value.pop_back();
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// $duration(N)

static void AppendDurationPart(std::string& out, long long count, const char* one, const char* many) {
  if (!out.empty()) out += ' ';
  // one is the complete text for a count of 1, while many is only the ending put behind the
  // number: "1wk", but "2wks".
  out += count == 1 ? one : std::to_string(count) + many;
}

static int ComputeDuration(IdentWork& work) {
  // Fractions round up before the split, so 59.2 becomes 60 and reads "1min". Text that does not
  // start with a number gives 0 and reads "0secs".
  double real = std::ceil(std::strtod(work.args[0].text.c_str(), nullptr));
  long long s = 0;
  // strtod accepts "nan", and every comparison with NaN is false, so without this test it would
  // reach the cast to long long, which is undefined for it. The limits do the same duty for
  // infinities and very large numbers.
  if (std::isnan(real)) s = 0;
  else if (real > static_cast<double>(kDurationLimit)) s = kDurationLimit;
  else if (real < -static_cast<double>(kDurationLimit)) s = -kDurationLimit;
  else s = static_cast<long long>(real);

  long long weeks = 0, days = 0, hours = 0, minutes = 0;
  // Negative values skip the split and stay in seconds, so -90 reads "-90secs". For 694861 the
  // totals are 11581 minutes, 193 hours and 8 days; taking the larger units out of each leaves
  // "1wk 1day 1hr 1min 1sec".
  if (s >= 60) {
    minutes = s / 60;
    if (minutes >= 60) {
      hours = s / 3600;
      if (hours < 24) {
        minutes -= 60 * hours;
      } else {
        days = s / 86400;
        minutes -= 60 * hours;
        if (days < 7) {
          hours -= 24 * days;
        } else {
          weeks = days / 7;
          // Must come before days is reduced to its remainder: hours is still the full total, so
          // all the days have to be taken off, here 193 - 24 * 8 = 1.
          hours -= 24 * days;
          days %= 7;
        }
      }
    }
    s %= 60;
  }
  std::string out;
  if (weeks != 0) AppendDurationPart(out, weeks, "1wk", "wks");
  if (days != 0) AppendDurationPart(out, days, "1day", "days");
  if (hours != 0) AppendDurationPart(out, hours, "1hr", "hrs");
  if (minutes != 0) AppendDurationPart(out, minutes, "1min", "mins");
  // Zero seconds are shown only when nothing else was written, so 60 gives "1min" and 0 gives
  // "0secs".
  if (s != 0 || out.empty()) AppendDurationPart(out, s, "1sec", "secs");
  work.value = std::move(out);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// $ctime(text): a date and time written in words, as a time value.

struct DateFields {
  // -1 marks a field no word has set. ReadDateWords uses it to keep the first day and year it
  // meets, and ComputeCtimeOfText to put in defaults.
  long long day = -1, month = -1, year = -1, hour = -1, minute = -1, second = -1;
};

static std::vector<std::string> SplitAt(const std::string& text, const char* separators) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Yields at least one part, and an empty one wherever separators touch or end the text: "12:"
  // gives "12" and "". Callers have to test parts for being empty.
  for (;;) {
    size_t end = text.find_first_of(separators, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

static int StartsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// H:M or H:M:S with "am" or "pm" after the last colon; 0 when the reading must end.
static int ReadClockWord(const std::string& word, DateFields& fields) {
  // The caller passes only words that contain a colon, so parts[1] exists.
  std::vector<std::string> parts = SplitAt(word, ":");
  if (parts[0].empty() || parts[1].empty()) return 0;
  long long hour = ReadLeadingLong(parts[0]);
  long long minute = ReadLeadingLong(parts[1]);
  long long second = parts.size() > 2 ? ReadLeadingLong(parts[2]) : 0;
  const std::string& last = parts.back();
  // The marker is looked for in the last part, where it is joined to the digits: "5:30pm" splits
  // into "5" and "30pm" and becomes 17:30. "12:15am" becomes 0:15, while "12:15pm" and "13:00pm"
  // keep their hour.
  if (last.find("am") != std::string::npos && hour == 12) hour = 0;
  if (last.find("pm") != std::string::npos && hour < 12) hour += 12;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return 0;
  // Stored only after all three values have passed the range test, so a refused word leaves fields
  // unchanged.
  fields.hour = hour;
  fields.minute = minute;
  fields.second = second;
  return 1;
}

// D.M, D/M/Y or Y-M-D (any of the separators); 0 when the reading must end.
static int ReadDateWord(const std::string& word, DateFields& fields) {
  std::vector<std::string> parts = SplitAt(word, ".-/\\");
  if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return 0;
  long long first = ReadLeadingLong(parts[0]);
  long long second = ReadLeadingLong(parts[1]);
  if (first < 1 || second < 1) return 0;
  if (parts.size() == 2) {
    // These forms overwrite a day or month read earlier, whereas a bare number in ReadDateWords
    // fills only an empty field.
    fields.day = first;
    fields.month = second;
    return 1;
  }
  long long third = ReadLeadingLong(parts[2]);
  if (third < 1) return 0;
  // A first number up to 31 is taken as the day, a larger one as the year: "5/3/2024" and
  // "2024-3-5" both mean 5 March 2024. The month is not checked here; one above 12 becomes January
  // in ComputeCtimeOfText.
  if (first <= 31) {
    fields.day = first;
    fields.month = second;
    fields.year = third;
  } else {
    fields.year = first;
    fields.month = second;
    fields.day = third;
  }
  return 1;
}

static const char* const kMonthNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};

// Reads every word of the lower-cased text into fields; 0 when the text cannot be read.
static int ReadDateWords(const std::string& text, DateFields& fields) {
  // The order of the tests matters: plain numbers first, then ordinals such as "3rd", then words
  // with a colon, then dates with separators, and last month names. Unknown words are ignored, but
  // a malformed number, time or date ends the whole reading.
  for (const std::string& word : SplitAt(text, " ")) {
    if (word.empty()) continue;
    if (IsInteger(word.c_str())) {
      long long value = ReadLeadingLong(word);
      if (value < 1) return 0;
      // Size alone tells a day from a year, and the first of each is kept: "5 6 1999" gives day 5
      // and year 1999, and the 6 is passed over.
      if (value <= 31) {
        if (fields.day < 0) fields.day = value;
      } else if (fields.year < 0) {
        fields.year = value;
      }
    } else if (StartsWithDigit(word) && (word.find("st") != std::string::npos || word.find("nd") != std::string::npos ||
                                         word.find("rd") != std::string::npos || word.find("th") != std::string::npos)) {
      long long day = ReadLeadingLong(word);
      if (day < 1 || day > 31) return 0;
      if (fields.day < 0) fields.day = day;
    } else if (word.find(':') != std::string::npos) {
      if (!ReadClockWord(word, fields)) return 0;
    } else if (word.find_first_of(".-/\\") != std::string::npos) {
      if (!ReadDateWord(word, fields)) return 0;
    } else {
      // Three letters decide, so "mar" and "march" both give 3. A word such as "monday" matches no
      // entry and changes nothing, and a later month name replaces an earlier one.
      for (int month = 0; month < 12; ++month)
        if (word.compare(0, 3, kMonthNames[month]) == 0) fields.month = month + 1;
    }
  }
  return 1;
}

static int ComputeCtimeOfText(IdentWork& work) {
  DateFields fields;
  // Lower case is needed because the month names and the "am", "pm" and ordinal endings are
  // compared exactly. A failed reading leaves the value unset.
  if (!ReadDateWords(LowerAscii(work.args[0].text), fields)) return 1;
  // A missing day or month becomes 1, and so does one out of range; below, missing time fields
  // become 0 in the same way.
  if (fields.day < 1 || fields.day > 31) fields.day = 1;
  if (fields.month < 1 || fields.month > 12) fields.month = 1;
  // Years below 100 count from 1900, so 99 is 1999, and 100 to 1969 are refused. A missing year
  // becomes 1900, which lies before 1970, so the check on the finished value drops it.
  if (fields.year < 1970) {
    if (fields.year >= 100) return 1;
    fields.year = (fields.year < 0 ? 0 : fields.year) + 1900;
  }
  if (fields.year > kCtimeYearLimit) return 1;
  if (fields.hour < 0 || fields.hour > 23) fields.hour = 0;
  if (fields.minute < 0 || fields.minute > 59) fields.minute = 0;
  if (fields.second < 0 || fields.second > 59) fields.second = 0;

  std::tm local = {};
  // std::tm counts years from 1900 and months from 0, so 5 March 1999 is stored as 99, 2 and 5.
  local.tm_year = static_cast<int>(fields.year - 1900);
  local.tm_mon = static_cast<int>(fields.month - 1);
  local.tm_mday = static_cast<int>(fields.day);
  local.tm_hour = static_cast<int>(fields.hour);
  local.tm_min = static_cast<int>(fields.minute);
  local.tm_sec = static_cast<int>(fields.second);
  local.tm_isdst = gDaylight ? 1 : 0;
  long long value = static_cast<long long>(MakeTimeValue(&local));
  // -1 marks a failed conversion. Values below the time zone bias or below zero give no answer
  // either.
  if (value == -1 || value < gTimeZoneBias || value < 0) return 1;
  work.value = std::to_string(value);
  return 1;
}

// $ctime is the time value now; $ctime(text) reads a date.
IdentResult IdentCtime(IdentCall& call) {
  // The table has one row, "ctime", for both forms, so the bracket has to be told apart here.
  if (call.rest[0] == '(') return RunIdentSpec(call, {1, 1, 0, ComputeCtimeOfText});
  return ValueWithRest(call, std::to_string(static_cast<long long>(GetTimeNow())));
}

// ---------------------------------------------------------------------------------------------------
// $timer(N or name)[.property]

static std::string TimerProperty(const ScriptTimer& timer, const std::string& property, const std::string& plain) {
  // The property arrives with its dot, as ComputeTimer cuts it from the dot on.
  if (EqualNoCase(property, ".com")) return timer.command;
  if (EqualNoCase(property, ".time")) {
    // A negative hour or minute means the timer has no clock time, and the answer is empty instead
    // of the plain value.
    if (timer.alarmHour < 0 || timer.alarmMinute < 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", timer.alarmHour, timer.alarmMinute);
    return text;
  }
  if (EqualNoCase(property, ".reps")) return std::to_string(timer.repetitionsLeft);
  if (EqualNoCase(property, ".delay")) return std::to_string(timer.delay);
  if (EqualNoCase(property, ".type")) return timer.offline ? "offline" : "online";
  // An unknown property leaves the answer as it would be without one.
  return plain;
}

static int ComputeTimer(IdentWork& work) {
  const ArgView& key = work.args[0].text;
  const ScriptTimer* found = nullptr;
  // A number asks for a name and a name for a number: with timers "a" and "b" in the list,
  // $timer(2) gives "b" and $timer(b) gives 2. A timer whose name is an integer can be reached
  // only by its position.
  if (IsInteger(key.c_str())) {
    long long wanted = ReadLeadingLong(key);
    long long count = 0;
    // The walk goes on after a match because the full count is the answer for $timer(0). Only one
    // timer can match, since the count grows at each step.
    for (const ScriptTimer* timer = gScriptTimers; timer != nullptr; timer = timer->next)
      if (++count == wanted) found = timer;
    // Returns before the property is looked at, as a count belongs to no single timer.
    if (wanted <= 0) {
      work.value = std::to_string(count);
      return 1;
    }
    if (found != nullptr) work.value = found->name;
  } else {
    long long number = 0;
    for (const ScriptTimer* timer = gScriptTimers; timer != nullptr; timer = timer->next) {
      ++number;
      if (EqualNoCase(timer->name, key)) {
        found = timer;
        break;
      }
    }
    if (found != nullptr) work.value = std::to_string(number);
  }
  if (found != nullptr && work.hasProperty) {
    // Searched from the right, so a dot inside a timer's name does no harm: for "timer(my.x).reps"
    // the property is ".reps". hasProperty is tested first because such a name has a dot even
    // without a property.
    size_t dot = work.word.rfind('.');
    if (dot != std::string_view::npos) work.value = TimerProperty(*found, std::string(work.word.substr(dot)), work.value);
  }
  return 1;
}

IdentResult IdentAsctime(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeAsctime}); }
IdentResult IdentDuration(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeDuration}); }
IdentResult IdentTimer(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeTimer}); }
