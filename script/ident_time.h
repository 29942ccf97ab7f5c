// Time and date identifiers: the texts of the current date and time that other modules share.
#pragma once

#include <string>

enum DateFormat : int {
  DF_DAY_MONTH_YEAR = 0,  // DD/MM/YY
  DF_MONTH_DAY_YEAR = 1,  // MM/DD/YY
  DF_CTIME = 2,           // the ctime text of now without its newline
};

// Today's date from the clock in the form of mode.
std::string FormatDate(int mode);
// The local time as H:MM:SS.
std::string FormatTime();
// The English name of today's weekday.
std::string GetDayName();
