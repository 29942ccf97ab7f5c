// Small formatters and checks of the IRC session: durations and the bare file names of peers.
#include <gtest/gtest.h>

#include <string>

#include "irc/handlers.h"
#include "irc/irc.h"

namespace {

// Runs two formatters over tables of input and expected text. FormatDuration reads the seconds
// from the text if there is one, with junk counting as 0, and otherwise from the number; the clock
// flag asks for the 01:01:01 form.
TEST(IrcFormat, Durations) {
  struct Case {
    long seconds;
    const char* text;
    int clock;
    const char* expected;
  } cases[] = {
      {3661, nullptr, 0, "1hr 1min 1sec"}, {125, nullptr, 0, "2mins 5secs"}, {1, nullptr, 0, "1 second"},
      {0, "0", 0, "0 seconds"},           {0, "59", 0, "59 seconds"},     {7320, nullptr, 0, "2hrs 2mins 0secs"},
      {60, nullptr, 0, "1min 0secs"},     {3661, nullptr, 1, "01:01:01"},  {0, "junk", 0, "0 seconds"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FormatDuration(c.text, c.seconds, c.clock), c.expected) << c.seconds;
}

// What follows the last slash or backslash is kept. Nothing is left for "." and "..", for a name
// ending in a separator, or for one with a control character.
TEST(IrcFormat, BareFileNamesOfPeers) {
  struct Case {
    const char* name;
    const char* bare;
  } cases[] = {
      {"song.mp3", "song.mp3"}, {"../../x", "x"},  {"C:\\dir\\y.exe", "y.exe"}, {"/abs/z", "z"},
      {"..", ""},               {".", ""},         {"dir/", ""},                {"a\nb", ""},
      {"bell\a", ""},           {"", ""},          {"..\\", ""},                {".hidden", ".hidden"},
  };
  for (const Case& c : cases) EXPECT_EQ(BareFileName(c.name), c.bare) << c.name;
}

}  // namespace
