// The list and switch commands in the running program, offline: the switch words of /ignore with its
// filtered listing, /auto and /protect entries, /flood figures, /debug, /ial, /notify and /resetidle.
#include "support/app_fixture.h"

#include "commands/scriptcmds.h"
#include "core/config.h"
#include "core/core.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "script/script.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Types commands into the status window and checks the rows they print, the list nodes they leave
// and the global figures they set. SetUp marks the rows that starting the program has already
// printed, Run sends one line, and Printed returns the rows added since the mark and then moves
// it. Reading therefore uses rows up, and a bare Printed call throws away earlier output before an
// exact comparison. Entries walks a list from its head, so those checks cover order as well as
// content.
struct StateLists : WystAppTest {
  std::size_t mark = 0;
  void SetUp() override {
    WystAppTest::SetUp();
    mark = WindowRows(gStatusWnd).size();
  }
  static void Run(const std::string& line) { RunCommandLine(gStatusWnd, line.c_str(), nullptr, LK_TYPED); }
  Lines Printed() {
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    Lines printed;
    for (std::size_t i = mark; i < rows.size(); ++i)
      if (rows[i] != gLineSeparator) printed.push_back(rows[i]);
    mark = rows.size();
    return printed;
  }
  static Lines Entries(ListNode* list) {
    Lines texts;
    for (ListNode* node = list; node != nullptr; node = node->next) texts.emplace_back(node->text);
    return texts;
  }
};

TEST_F(StateLists, IgnoreSwitchWordsChooseTheKindsAndTheTime) {
  Run("/.ignore -pu30 p!*@*");
  Run("/.ignore -u a!*@*");
  Run("/.ignore -u1 b!*@*");
  Run("/.ignore -x x!*@*");
  Run("/.ignore plain!*@*");
  // Entries stand in typed order. -p narrows the first to one kind, while a line without a kind
  // letter gets all six, and -x adds exclude after them.
  EXPECT_EQ(Entries(gIgnoreList),
            (Lines{"p!*@*,private", "a!*@*,private,channel,notice,ctcp,invite,codes",
                   "b!*@*,private,channel,notice,ctcp,invite,codes", "x!*@*,private,channel,notice,ctcp,invite,codes,exclude",
                   "plain!*@*,private,channel,notice,ctcp,invite,codes"}));
  Lines timed;
  for (ListNode* node = gTimedIgnores; node != nullptr; node = node->next)
    timed.push_back(std::string(node->text) + "=" + std::to_string(node->value));
  // The timed list runs the other way, newest first. -u30 is kept as 30, a bare -u becomes 60 and
  // -u1 comes out as 2; the lines without -u have no node here.
  EXPECT_EQ(timed, (Lines{"b!*@*=2", "a!*@*=60", "p!*@*=30"}));
  Printed();
  Run("/ignore -l");
  EXPECT_EQ(Printed(), (Lines{"* Ignore list:", "p!*@* (p)", "a!*@* (pcntik)", "b!*@* (pcntik)", "plain!*@* (pcntik)"}));
  // The plain listing leaves out excluded entries, and -lx shows nothing but them.
  Run("/ignore -lx");
  EXPECT_EQ(Printed(), (Lines{"* Ignore list:", "x!*@* (pcntikx)"}));
  Run("/ignore -r a!*@*");
  EXPECT_EQ(Entries(gIgnoreList).size(), 4u);
  Run("/ignore off");
  Run("/ignore");
  Run("/ignore on");
  EXPECT_EQ(Printed().back(), "*** Ignore is ON");
}

TEST_F(StateLists, AutoOpAndProtectTakeTheirChannels) {
  Run("/.auto bob!*@* #a");
  Run("/.auto -r bob!*@* #a");
  Run("/.protect -a bob #a #b");
  EXPECT_EQ(Entries(gProtectList), Lines{"bob,#a,#b"});
  Run("/auto bob #a 3");
  Lines printed = Printed();
  ASSERT_FALSE(printed.empty());
  // Giving a level at the end needs a server, so offline the command stops with this message.
  EXPECT_EQ(printed.back(), "*** Not connected to server");
  Run("/auto off");
  Run("/protect");
  EXPECT_EQ(Printed(), (Lines{"*** Auto-Op is OFF", gProtectOn ? "*** Protect is ON" : "*** Protect is OFF"}));
}

TEST_F(StateLists, FloodFiguresStartFromTheirDefaults) {
  Run("/flood 50");
  EXPECT_EQ(gFloodOn, 1);
  EXPECT_EQ(gFloodTrigger, 100);
  EXPECT_EQ(gFloodQueueLines, 20);
  // 300 is taken as given, but a queue of 0 comes out as 20 and -2 user lines as 4. Zero is a real
  // value for the ignore seconds and stays.
  Run("/flood 300 0 -2 0");
  EXPECT_EQ(gFloodTrigger, 300);
  EXPECT_EQ(gFloodQueueLines, 20);
  EXPECT_EQ(gFloodUserLines, 4);
  EXPECT_EQ(gFloodIgnoreSeconds, 0);
  Printed();
  Run("/flood on");
  EXPECT_EQ(Printed(), (Lines{"*** Flood protection is ON", "*** Trigger: 300, Queue: 20, User: 4, Ignore: 0",
                              "*** 0 messages waiting in queue"}));
  Run("/flood off");
  Run("/flood clear");
  EXPECT_EQ(Printed(), (Lines{"*** Flood protection is OFF", "*** Flood queue cleared"}));
  EXPECT_EQ(gFloodOn, 0);
}

TEST_F(StateLists, DebugWarnsOnceAndOtherSwitches) {
  Run("/.debug on");
  Lines printed = Printed();
  ASSERT_GE(printed.size(), 2u);  // the warning may take more than one row
  EXPECT_EQ(printed[0], "*** Output to debug.log is ON");
  EXPECT_NE(WindowText(gStatusWnd).find("passwords are masked"), std::string::npos);
  // A word other than "on", even "yes", switches the output off. The next "on" prints its state
  // row alone, as the warning has been given.
  Run("/debug yes");
  Run("/debug on");
  EXPECT_EQ(Printed(), (Lines{"*** Output to debug.log is OFF", "*** Output to debug.log is ON"}));
  Run("/debug off");
  EXPECT_EQ(gDebugOn, 0);
  Run("/ial on");
  EXPECT_EQ(gIalOn, 1);
  // Removing an unlisted name and showing the list only set the scene; their rows are dropped
  // below.
  Run("/notify -r nobody");
  Run("/notify");
  Printed();
  Run("/notify alice a note");
  Run("/notify alice");
  EXPECT_EQ(Printed(), (Lines{"*** Added alice to notify list", "* /notify: alice is already in list"}));
  Run("/notify -r alice");
  EXPECT_EQ(Printed(), Lines{"*** Removed alice from notify list"});
  // With the clock held still, 120 idle seconds give exactly 999880.
  FixClock(1000000, 0);
  Run("/resetidle 120");
  EXPECT_EQ(gLastInputTime, 1000000 - 120);
  ReleaseClock();
}

}  // namespace
