// Script timers in the running program with a fixed clock: the forms of /timer, their listing, alarms,
// offline timers, millisecond timers, a hundred timers at once, and timers that take away what they run on.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "commands/remote.h"
#include "commands/scriptcmds.h"
#include "core/config.h"
#include "core/core.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "script/script.h"
#include "script/variables.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Runs script timers without waiting for real seconds: a test types /timer lines, moves time on
// with Tick and compares what Printed returns. Names walks gScriptTimers from its head, which
// shows both the order of the timers and which are left. Alarms also look at the clock, so their
// test sets it with FixLocalTime, while millisecond timers need the message loop instead of Tick.
// TearDown drops the timers and releases the clock before the program is taken down, so neither
// reaches the next test.
struct StateTimers : WystAppTest {
  std::size_t mark = 0;

  void SetUp() override {
    WystAppTest::SetUp();
    mark = WindowRows(gStatusWnd).size();
  }
  void TearDown() override {
    DropTimers(1);
    ReleaseClock();
    WystAppTest::TearDown();
  }
  static void Run(const std::string& line) { RunCommandLine(gStatusWnd, line.c_str(), nullptr, LK_TYPED); }
  // One call takes one second off a timer's delay, so five ticks run a 5 second timer however fast
  // the test goes.
  static void Tick(int times = 1) {
    char scratch[700];
    for (int i = 0; i < times; ++i) TickTimers(0, scratch);
  }
  // The status rows printed since the last call, separators left out.
  std::vector<std::string> Printed() {
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    std::vector<std::string> printed;
    for (std::size_t i = mark; i < rows.size(); ++i)
      if (rows[i] != gLineSeparator) printed.push_back(rows[i]);
    // Each row is returned once; without this step, later exact comparisons would see old rows
    // again.
    mark = rows.size();
    return printed;
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (ScriptTimer* timer = gScriptTimers; timer != nullptr; timer = timer->next) names.push_back(timer->name);
    return names;
  }
  static void FixLocalTime(int hour, int minute) {
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 0;
    local.tm_mday = 5;
    local.tm_hour = hour;
    local.tm_min = minute;
    // -1 leaves daylight saving to the conversion, so the hour asked for is the local hour in
    // whatever zone the test runs.
    local.tm_isdst = -1;
    FixClock(MakeTimeValue(&local), 1000);
  }
};

using Lines = std::vector<std::string>;

TEST_F(StateTimers, RepeatsRunOnTheirTicksAndEndWithTheHaltedLine) {
  Run("/timer 3 5 /echo ran");
  EXPECT_EQ(Printed(), Lines{"* Timer 1 activated"});
  Tick(4);
  EXPECT_EQ(Printed(), Lines{});
  Tick(1);
  EXPECT_EQ(Printed(), Lines{"ran"});
  // The first run came on tick 5; these ten ticks bring the runs of ticks 10 and 15, and the third
  // uses up the repetitions.
  Tick(10);
  EXPECT_EQ(Printed(), (Lines{"ran", "ran", "* Timer 1 halted"}));
  EXPECT_EQ(gScriptTimers, nullptr);
  // A quiet /timer reports neither its start nor its end; "0" repeats for ever.
  Run("/.timer 0 1 /echo again");
  Tick(3);
  EXPECT_EQ(Printed(), (Lines{"again", "again", "again"}));
  ASSERT_NE(gScriptTimers, nullptr);
  // Three runs have not counted this down: zero means no limit and must stay zero.
  EXPECT_EQ(gScriptTimers->repetitionsLeft, 0);
}

TEST_F(StateTimers, ListsNumericNamesInOrderAndShowsOneTimer) {
  Run("/timer5 1 10 /echo five");
  Run("/timer2 0 20 /echo two");
  Run("/timer9 -m 1 300 /echo nine");
  Run("/timera 1 30 /echo a");
  // Typed as 5, 2, 9, a: a numeric name is put in its numeric place, not at the end.
  EXPECT_EQ(Names(), (Lines{"2", "5", "9", "a"}));
  Printed();
  // A name with nothing after it lists all the timers, not just this one; "show" is what picks one
  // out.
  Run("/timer5");
  Lines listing = Printed();
  ASSERT_EQ(listing.size(), 5u);
  EXPECT_EQ(listing[0], "* Active timers:");
  EXPECT_EQ(listing[1], "* Timer 2 20s delay /echo two");
  EXPECT_EQ(listing[2], "* Timer 5 1 time(s) 10s delay /echo five");
  EXPECT_EQ(listing[3], "* Timer 9 1 time(s) 300ms delay /echo nine");
  Run("/timera show");
  Run("/timerzz show");
  EXPECT_EQ(Printed(), (Lines{"* Timer a 1 time(s) 30s delay /echo a", "* /timer: Timer zz is not active"}));
  Run("/timer* show");
  // The wildcard ? stands for one character, so it matches all four names, whereas "show" refuses
  // a pattern.
  Run("/timer? off");
  EXPECT_EQ(Printed(), (Lines{"* /timer: invalid timer", "* 4 timer(s) matching ? halted"}));
  EXPECT_EQ(gScriptTimers, nullptr);
  Run("/timerlong 1 10 /echo long");
  Run("/timerlong off");
  // Halting a timer that has already gone prints nothing, so the expected rows hold one halted
  // line.
  Run("/timerlong off");
  Run("/timers");
  EXPECT_EQ(Printed(), (Lines{"* Timer long activated", "* Timer long halted", "* No active timers"}));
  EXPECT_EQ(LastTimerName(), "long");
  Run("//echo last $ltimer");  // also after that timer has gone
  EXPECT_EQ(Printed(), Lines{"last long"});
}

TEST_F(StateTimers, TheCommandRunsAsItWasWhenTheTimerWasMade) {
  // The parameters stand for a remote user's text: evaluated once when the timer is made, never again.
  RunCommandLine(gStatusWnd, "/.timer 1 1 /echo said $1-", "hi | /set %pwned 1 $+ $me %nick", LK_SCRIPT);
  Tick();
  Lines printed = Printed();
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed.back(), "said hi | /set %pwned 1 $+ $me %nick");
  char value[720];
  // Had the tick evaluated the text again, the part after the bar would have run as a command and
  // set this variable.
  EXPECT_EQ(GetVariable("%pwned", value), nullptr);
  // What the line itself asks for is evaluated when the timer is made.
  Run("//.timer 1 1 /echo made by $calc(2 + 3)");
  Tick();
  EXPECT_EQ(Printed().back(), "made by 5");
}

TEST_F(StateTimers, AlarmsWaitForTheirMinuteOrTheOneAfter) {
  FixLocalTime(10, 4);
  Run("/timer 10:05 1 1 /echo first alarm");
  Run("/timerlate 10:05 1 1 /echo late alarm");
  Run("/timerbad 25:00 1 1 /echo never");
  Run("/timerbad 10: 1 1 /echo never");
  Lines printed = Printed();
  // 25:00 has no such hour and 10: has no minutes. The accepted timers print rows too, so the
  // refusals are counted.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), "* /timer: invalid time"), 2);
  Run("/timer1 show");
  EXPECT_EQ(Printed(), Lines{"* Timer 1 10:5 1 time(s) 1s delay /echo first alarm"});
  // It is still 10:04, so the ticks do not even start on the 1 second delay.
  Tick(3);
  EXPECT_EQ(Printed(), Lines{});
  FixLocalTime(10, 6);
  // At 10:06 the 10:05 alarm is one minute late and still runs. Moving this one back to 10:04
  // makes it two minutes late, so it must go on waiting.
  for (ScriptTimer* timer = gScriptTimers; timer != nullptr; timer = timer->next)
    if (timer->name == "late") timer->alarmMinute = 4;  // its minute has passed by two
  Tick();
  EXPECT_EQ(Printed(), (Lines{"first alarm", "* Timer 1 halted"}));
  EXPECT_EQ(Names(), Lines{"late"});
}

TEST_F(StateTimers, OnlineTimersGoWhenTheConnectionDoesAndOfflineOnesStay) {
  // These values only make the program believe it is connected while the timers are made; the
  // socket number is made up, so both are put back before the tick.
  gConnected = 1;
  gServerSocket = 9999;
  Run("/timeronline 0 5 /echo online");
  Run("/timeroffline -o 0 1 /echo offline");
  gConnected = 0;
  gServerSocket = -1;
  Printed();
  // The online timer's 5 seconds are not up: it goes because the connection has, without a row,
  // while the offline one runs.
  Tick();
  EXPECT_EQ(Printed(), Lines{"offline"});
  EXPECT_EQ(Names(), Lines{"offline"});
  gConnected = 1;
  gServerSocket = 9999;
  Run("/.timeronline 0 5 /echo online");
  gConnected = 0;
  gServerSocket = -1;
  DropTimers(0);  // what the start and the close of a connection do
  EXPECT_EQ(Names(), Lines{"offline"});
  Run("/timers off");
  EXPECT_EQ(Printed(), Lines{"* All timers halted"});
  EXPECT_EQ(gScriptTimers, nullptr);
}

TEST_F(StateTimers, MillisecondTimersRunOnTheirOwnSystemTimers) {
  Run("/timer -m 3 20 /echo fast");
  Run("/timer 2 0 /echo zero delay");
  ASSERT_NE(gScriptTimers, nullptr);
  EXPECT_GE(gScriptTimers->timerId, static_cast<UINT>(150));
  // No Tick here: the loop delivers the system timers, and the zero delay timer ends this way as
  // well. The two may interleave, so their rows are counted, not compared in order.
  ASSERT_TRUE(RunLoopUntil([] { return gScriptTimers == nullptr; }, 5000, "the millisecond timers to end"));
  Lines printed = Printed();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), "fast"), 3);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), "zero delay"), 2);
}

TEST_F(StateTimers, RunNowRunsTheTimerAtOnce) {
  Run("/timernow 2 100 /echo now");
  // -e skips the 100 second delay but still uses up a repetition, so the second call ends the
  // timer.
  Run("/timernow -e");
  Run("/timernow -e");
  EXPECT_EQ(Printed(), (Lines{"* Timer now activated", "now", "now", "* Timer now halted"}));
  EXPECT_EQ(gScriptTimers, nullptr);
}

TEST_F(StateTimers, AHundredTimersRunInOneTickAndOneCanHaltThemAll) {
  for (int i = 1; i <= 100; ++i) Run("/.timer" + std::to_string(i) + " 1 1 /echo t" + std::to_string(i));
  Tick();
  Lines printed = Printed();
  ASSERT_EQ(printed.size(), 100u);
  EXPECT_EQ(printed.front(), "t1");
  EXPECT_EQ(printed.back(), "t100");
  EXPECT_EQ(gScriptTimers, nullptr);
  // A command that frees every timer, its own and the next ones included, ends the walk cleanly.
  for (int i = 1; i <= 100; ++i) Run("/.timer" + std::to_string(i) + " 1 1 /echo u" + std::to_string(i));
  Run("/.timer50 1 1 /timers off");
  Tick();
  printed = Printed();
  // Timers run in numeric order: 49 echoes, then timer 50 halts the rest, and u51 to u100 never
  // appear.
  EXPECT_EQ(printed.size(), 50u);
  EXPECT_EQ(printed.back(), "* All timers halted");
  EXPECT_EQ(gScriptTimers, nullptr);
  // A command that replaces the timer after its own: the old one never runs, the new one takes its turn.
  Run("/.timerx 1 1 /.timery 1 1 /echo new y");
  Run("/.timery 1 1 /echo old y");
  // Two ticks allow for the new timer's own 1 second delay, whether or not the first walk still
  // reaches it.
  Tick(2);
  EXPECT_EQ(Printed(), Lines{"new y"});
}

TEST_F(StateTimers, ATimerThatUnloadsItsOwnScript) {
  WriteHomeFile("self.ini", "[script]\nn0=alias arm timer 1 1 /unload -rs self.ini\nn1=alias -l own echo own alias\n");
  Run("/load -rs self.ini");
  ASSERT_NE(FindRemoteFile(HomePath("self.ini").c_str(), RFT_SCRIPT), nullptr);
  Run("/arm");
  Run("/.timer2 1 2 /echo after");
  ASSERT_EQ(Names().size(), 2u);
  // Timer 1 heads the list and, being made by an alias of the file, keeps a link to that script.
  EXPECT_NE(gScriptTimers->script, nullptr);
  Printed();
  // The first tick unloads the file while a timer made by it is running; the second shows that
  // timer 2 still gets its turn.
  Tick(2);
  EXPECT_EQ(FindRemoteFile(HomePath("self.ini").c_str(), RFT_SCRIPT), nullptr);
  // This must not go on pointing at the unloaded script.
  EXPECT_EQ(gCurrentScript, nullptr);
  Lines printed = Printed();
  EXPECT_NE(std::find(printed.begin(), printed.end(), "after"), printed.end());
}

}  // namespace
