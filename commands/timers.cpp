// Script timers: /timer in all its forms, the walk of the one-second and millisecond ticks, the drops of
// the connection code, and $ltimer.
#include "commands/echo.h"
#include "commands/remote.h"
#include "commands/scriptcmds.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/texthelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Keeps the script timers in one linked list, makes and halts them on command, and runs their
// commands when they fall due. A timer whose timerId is 0 is counted by the one-second walk; the
// others own a system timer of the main window and run when its id arrives. A timer that has ended
// gets repetitionsLeft -1 and stays linked until it is swept or removed. A command may itself add,
// replace or remove timers, so code that goes on after a run finds its record again by serial, not
// by pointer.
ScriptTimer* gScriptTimers = nullptr;

namespace {

constexpr std::size_t kTimerNameMax = 90;     // taken from the command word
// Also sets the size of the scratch buffer: RunTimer writes up to 699 characters and a terminator,
// so its callers must supply at least 700 bytes.
constexpr std::size_t kTimerCommandMax = 699;
constexpr int kSystemTimerTries = 100;

std::string gLastTimer;         // the name of the last timer made
int gTimersTicking = 0;         // set while TickTimers runs: nested ticks are lost
// A depth and not a flag, since a timer's command can run another timer with /timer -e.
int gTimerRunDepth = 0;         // timer commands running now
// Starts at 1, which leaves 0 free to mean "no next timer" in WalkSecondTimers. Each timer takes a
// fresh number, so a new timer under an old name is told apart from the old one.
unsigned long long gNextSerial = 1;

HWND WindowOf(const CommandCall& call) { return call.window != nullptr ? call.window : gStatusWnd; }

ScriptTimer* FindTimerByName(const std::string& name, ScriptTimer** before) {
  ScriptTimer* previous = nullptr;
  for (ScriptTimer* timer = gScriptTimers; timer != nullptr; previous = timer, timer = timer->next) {
    if (CompareNoCase(timer->name.c_str(), name.c_str()) == 0) {
      if (before != nullptr) *before = previous;
      return timer;
    }
  }
  return nullptr;
}

// Walking the links and not the nodes makes the head an ordinary case. A record that is not in the
// list is left alone.
void RemoveTimer(ScriptTimer* record) {
  for (ScriptTimer** link = &gScriptTimers; *link != nullptr; link = &(*link)->next) {
    if (*link != record) continue;
    *link = record->next;
    // Must come before the delete, which loses the id; the system timer would otherwise go on
    // firing for nobody.
    if (record->timerId != 0 && gMainWnd != nullptr) KillTimer(gMainWnd, record->timerId);
    delete record;
    return;
  }
}

bool IsNumericName(const std::string& name) { return !name.empty() && IsInteger(name.c_str()); }

// Numeric names go before the first numeric name of a greater value; every other name at the end.
void InsertTimer(ScriptTimer* record) {
  ScriptTimer** link = &gScriptTimers;
  if (IsNumericName(record->name)) {
    double value = std::atof(record->name.c_str());
    // With 1, foo and 5 in the list, a new 3 passes 1 as too small and foo as not numeric, and
    // lands before 5.
    while (*link != nullptr && !(IsNumericName((*link)->name) && std::atof((*link)->name.c_str()) > value))
      link = &(*link)->next;
  } else {
    while (*link != nullptr) link = &(*link)->next;
  }
  record->next = *link;
  *link = record;
}

std::string LowestFreeNumber() {
  // With 1, 2 and 4 in the list the result is "3". A timer that has ended but is not yet swept
  // still holds its number.
  for (int number = 1;; ++number) {
    std::string name = std::to_string(number);
    if (FindTimerByName(name, nullptr) == nullptr) return name;
  }
}

void PrintHalted(HWND window, const std::string& name) {
  PrintSeparated(window, "* Timer " + name + " halted", gColourInfo);
}

// A finished timer's report, and its ticks counted again from 0, when it is still in the list.
void AfterRun(unsigned long long serial) {
  ScriptTimer* timer = FindTimerBySerial(serial);
  // Null means that the command removed or replaced its own timer, so there is nothing left to
  // report on.
  if (timer == nullptr) return;
  if (timer->repetitionsLeft < 0 && timer->echo) PrintHalted(timer->window, timer->name);
  // Also clears the -1 by which RunTimer marks a running timer; left in place, it would make
  // /timer -e refuse the timer.
  timer->ticks = 0;
}

// Runs the timer's command once. The command was evaluated when the timer was made, so it runs as one
// command as it stands: never split at " | " and never evaluated again, so that text the words carried
// (a remote user's message) cannot become a command or call an identifier. The record may be gone when
// this returns; callers find it again by its serial.
void RunTimer(ScriptTimer* timer, char* buffer) {
  const char* command = timer->command.c_str();
  while (*command == '/' || *command == ' ') ++command;
  std::snprintf(buffer, kTimerCommandMax + 1, "/%s", command);
  if (FindWindowByHandle(timer->window) == nullptr) timer->window = gStatusWnd;
  // Counted before the run. A 0 means no limit and is not counted down; the last repetition turns
  // into -1, the mark of an ended timer, and its system timer is stopped at once so that it sends
  // no further ticks during the run.
  if (timer->repetitionsLeft > 0 && --timer->repetitionsLeft == 0) {
    timer->repetitionsLeft = -1;
    if (timer->timerId != 0) {
      if (gMainWnd != nullptr) KillTimer(gMainWnd, timer->timerId);
      timer->timerId = 0;
    }
  }
  // Marks the timer as running: -e then refuses to start it again from within its own command, and
  // "off" just marks it as ended and leaves the removal to the sweep.
  timer->ticks = -1;
  // The script that made the timer may no longer be among the remote files, so it is checked
  // before it becomes the current script.
  if (timer->script != nullptr && !IsRemoteFile(timer->script)) timer->script = nullptr;
  ScriptFile* saved = gCurrentScript;
  gCurrentScript = timer->script;
  // Copied because the command may delete the record: after RunCommandLine nothing here may read
  // the timer.
  HWND window = timer->window;
  std::string line = buffer;  // the buffer is the caller's scratch, which the run may reuse
  ++gTimerRunDepth;
  RunCommandLine(window, line.c_str(), nullptr, LK_TYPED);
  --gTimerRunDepth;
  gCurrentScript = saved;
}

// A set alarm holds back the count until the local time matches, then clears itself, so that from
// then on only the delay matters. An alarm for 14:30 is taken at 14:30 or 14:31. If the local time
// cannot be had, the alarm goes on waiting.
bool AlarmReached(ScriptTimer* timer) {
  if (timer->alarmHour < 0) return true;
  std::tm local{};
  if (!GetLocalTimeOf(GetTimeNow(), &local)) return false;
  if (local.tm_hour != timer->alarmHour) return false;
  if (local.tm_min != timer->alarmMinute && local.tm_min != timer->alarmMinute + 1) return false;
  timer->alarmHour = -1;
  timer->alarmMinute = -1;
  return true;
}

void WalkSecondTimers(char* buffer) {
  // The number of steps is fixed at the start, so a command that keeps adding timers cannot keep
  // the walk going.
  int left = 0;
  for (ScriptTimer* timer = gScriptTimers; timer != nullptr; timer = timer->next) ++left;
  bool connected = IsConnected(0) != 0;
  ScriptTimer* timer = gScriptTimers;
  while (timer != nullptr && left-- > 0) {
    bool due = false;
    if (timer->timerId == 0 && timer->repetitionsLeft >= 0) {
      // A timer not marked offline ends without a connection. It is only marked here; the sweep
      // after the walk frees it.
      if (!connected && !timer->offline) {
        timer->repetitionsLeft = -1;
      } else if (AlarmReached(timer) && timer->delay > 0) {
        // With a delay of 3, ticks goes 1, 2, 3 and the command runs on the third walk. The walk
        // that reaches an alarm already counts as the first tick.
        due = ++timer->ticks >= timer->delay;
      }
    }
    if (!due) {
      timer = timer->next;
      continue;
    }
    unsigned long long serial = timer->serial;
    unsigned long long nextSerial = timer->next != nullptr ? timer->next->serial : 0;
    RunTimer(timer, buffer);
    AfterRun(serial);
    // A surviving timer gives its present successor, as the command may have changed the list
    // behind it. A removed one hands over to the successor noted before the run, and if that is
    // gone too, the walk ends for this tick.
    if (ScriptTimer* still = FindTimerBySerial(serial)) {
      timer = still->next;
    } else {
      timer = nextSerial != 0 ? FindTimerBySerial(nextSerial) : nullptr;
    }
  }
  SweepTimers();
}

void TickSystemTimer(UINT id, char* buffer) {
  ScriptTimer* timer = gScriptTimers;
  while (timer != nullptr && timer->timerId != id) timer = timer->next;
  // A tick that was already posted can still arrive after its system timer was killed, so an id
  // without a timer is ignored.
  if (timer == nullptr) return;
  unsigned long long serial = timer->serial;
  RunTimer(timer, buffer);
  AfterRun(serial);
  ScriptTimer* still = FindTimerBySerial(serial);
  if (still == nullptr || still->repetitionsLeft < 0) SweepTimers();
}

// A timer named 1 with 3 runs left, a delay of 10 and the command "echo hi" gives "* Timer 1 3
// time(s) 10s delay echo hi". The count is left out when there is no limit.
std::string TimerLine(const ScriptTimer& timer) {
  std::string line = "* Timer " + timer.name + " ";
  char part[64];
  if (timer.alarmHour >= 0 && timer.alarmMinute >= 0) {
    std::snprintf(part, sizeof part, "%d:%d ", timer.alarmHour, timer.alarmMinute);
    line += part;
  }
  if (timer.repetitionsLeft > 0) line += std::to_string(timer.repetitionsLeft) + " time(s) ";
  line += std::to_string(timer.delay) + (timer.timerId != 0 ? "ms delay " : "s delay ") + timer.command;
  return line;
}

void ListTimers(HWND window) {
  if (gScriptTimers == nullptr) {
    PrintSeparated(window, "* No active timers", gColourInfo);
    return;
  }
  bool framed = window == gStatusWnd;
  if (framed) PrintSeparator(window, gColourInfo);
  gPrintWrap = 0;
  PrintToWindow(window, "* Active timers:", gColourInfo);
  for (const ScriptTimer* timer = gScriptTimers; timer != nullptr; timer = timer->next) {
    gPrintWrap = 0;
    PrintToWindow(window, TimerLine(*timer), gColourInfo);
  }
  if (framed) PrintSeparator(window, gColourInfo);
}

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

CommandResult HaltMatching(const CommandCall& call, const std::string& pattern) {
  int count = 0;
  for (ScriptTimer* timer = gScriptTimers; timer != nullptr; timer = timer->next) {
    if (!MatchWildcard(pattern.c_str(), timer->name.c_str())) continue;
    // Clearing echo keeps AfterRun from adding its own "halted" line to the single count printed
    // below.
    timer->repetitionsLeft = -1;
    timer->echo = 0;
    timer->delay = 0;
    ++count;
  }
  if (call.show)
    PrintSeparated(WindowOf(call), "* " + std::to_string(count) + " timer(s) matching " + pattern + " halted",
                   gColourInfo);
  // This may free the very timer whose command is running; the lookup by serial after the run
  // allows for that.
  if (count > 0) SweepTimers();
  return CR_CONTINUE;
}

// "hh:mm" into the record; false when the hour or the minute is out of range or the minute is missing.
bool ReadAlarmTime(const char* word, ScriptTimer* record) {
  const char* colon = std::strchr(word, ':');
  if (colon == nullptr || colon[1] == '\0') return false;
  int hour = ToInt(word);
  int minute = ToInt(colon + 1);
  // Both numbers are checked before either is stored, so a refused time leaves the record without
  // an alarm.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
  record->alarmHour = hour;
  record->alarmMinute = minute;
  return true;
}

// The main window's system timer: from 150 past the ids that other timers hold, then up to 100 tries.
UINT TakeSystemTimer(int milliseconds) {
  if (gMainWnd == nullptr) return 0;
  UINT id = TIMER_SCRIPT_FIRST;
  // The list is not in id order, so it is scanned again after each move. If it holds first+1 and
  // then first, one pass moves to first+1 and the next to first+2.
  for (bool moved = true; moved;) {
    moved = false;
    for (const ScriptTimer* timer = gScriptTimers; timer != nullptr; timer = timer->next) {
      if (timer->timerId == id) {
        ++id;
        moved = true;
      }
    }
  }
  for (int i = 0; i < kSystemTimerTries; ++i) {
    // SetTimer replaces a timer that already has this id in the window, which is why ids held by
    // the list were passed over first.
    if (SetTimer(gMainWnd, id + static_cast<UINT>(i), static_cast<UINT>(milliseconds), nullptr) != 0)
      return id + static_cast<UINT>(i);
  }
  return 0;
}

struct TimerSwitches {
  int offline = 0;
  bool milliseconds = false;
  bool runNow = false;
  int first = 1;  // the first argument word
};

TimerSwitches ReadTimerSwitches(const CommandCall& call) {
  TimerSwitches switches;
  // A timer made while disconnected counts as offline even without -o; otherwise the next walk
  // would end it.
  switches.offline = IsConnected(0) ? 0 : 1;
  const char* word = WordAt(call, 1);
  if (word[0] != '-') return switches;
  switches.first = 2;
  for (const char* c = word + 1; *c != '\0'; ++c) {
    switch (FoldLower(*c)) {
      case 'o': switches.offline = 1; break;
      case 'm': switches.milliseconds = true; break;
      case 'e': switches.runNow = true; break;
      default: break;
    }
  }
  return switches;
}

CommandResult StartTimer(const CommandCall& call, const std::string& name, const TimerSwitches& switches) {
  int index = switches.first;
  const char* alarm = nullptr;
  // In "/timer5 14:30 3 10 /echo hi" the alarm is word 1, which moves the repetitions to word 2,
  // the delay to word 3 and the command to word 4, so one more word is required.
  if (std::strchr(WordAt(call, index), ':') != nullptr) {
    alarm = WordAt(call, index++);
    if (!HasWord(call, index + 2)) return ReportInsufficient(call);
  }
  int repetitions = ToInt(WordAt(call, index));
  if (repetitions < 0) repetitions = 0;
  long delay = std::strtol(WordAt(call, index + 1), nullptr, 10);
  if (delay < 0) return ReportInvalid(call);
  bool milliseconds = switches.milliseconds;
  // The walk does not run a timer whose delay is 0, so 0 becomes a system timer of 1 ms.
  if (delay == 0) {
    delay = 1;
    milliseconds = true;
  }
  if (delay > 0x7fffffffL) delay = 0x7fffffffL;
  // Keeps names unique. The old timer may be the one whose command is running now: its serial goes
  // with it, so AfterRun leaves the replacement alone.
  if (ScriptTimer* same = FindTimerByName(name, nullptr)) RemoveTimer(same);
  auto* record = new (std::nothrow) ScriptTimer;
  if (record == nullptr) {
    ReportCommandError(nullptr, WordAt(call, 0), "Timer", CE_NO_MEMORY_BOX);
    return CR_ERROR;
  }
  record->name = name;
  record->delay = static_cast<int>(delay);
  record->repetitionsLeft = repetitions;
  record->echo = call.show;
  record->offline = switches.offline;
  record->window = WindowOf(call);
  record->script = gCurrentScript;
  record->serial = gNextSerial++;
  if (alarm != nullptr && !ReadAlarmTime(alarm, record)) {
    // The record is not linked yet and has no system timer, so a plain delete is enough.
    delete record;
    return ReportText("* /timer: invalid time");
  }
  std::string command = JoinWordsFrom(call, index + 2);
  if (command.size() > kTimerCommandMax) command.resize(kTimerCommandMax);
  record->command = command;
  InsertTimer(record);
  gLastTimer = name;
  if (milliseconds) record->timerId = TakeSystemTimer(record->delay);
  if (call.show) PrintSeparated(WindowOf(call), "* Timer " + name + " activated", gColourInfo);
  return CR_CONTINUE;
}

}  // namespace

int TimerCommandRunning() { return gTimerRunDepth > 0; }

ScriptTimer* FindTimerBySerial(unsigned long long serial) {
  for (ScriptTimer* timer = gScriptTimers; timer != nullptr; timer = timer->next)
    if (timer->serial == serial) return timer;
  return nullptr;
}

void SweepTimers() {
  ScriptTimer* timer = gScriptTimers;
  while (timer != nullptr) {
    ScriptTimer* next = timer->next;
    if (timer->repetitionsLeft < 0) RemoveTimer(timer);
    timer = next;
  }
}

// With all at 0 the offline timers stay; otherwise the whole list goes, ended and running timers
// included.
void DropTimers(int all) {
  ScriptTimer* timer = gScriptTimers;
  while (timer != nullptr) {
    ScriptTimer* next = timer->next;
    if (all || !timer->offline) RemoveTimer(timer);
    timer = next;
  }
}

// An id of 0 stands for the one-second tick; any other value is the id of a system timer.
void TickTimers(UINT id, char* buffer) {
  if (gTimersTicking) return;
  gTimersTicking = 1;
  if (id != 0)
    TickSystemTimer(id, buffer);
  else
    WalkSecondTimers(buffer);
  gTimersTicking = 0;
}

// The name stays after that timer has ended, until another timer is made.
const std::string& LastTimerName() { return gLastTimer; }

IdentResult IdentLtimer(IdentCall& call) {
  SetIdentValue(call.value, gLastTimer);
  return IR_VALUE;
}

CommandResult CmdTimer(const CommandCall& call) {
  std::string word = WordAt(call, 0);
  std::string name;
  // The command word carries the name: "timer" takes the lowest free number, "timer5" means 5, and
  // "timers" leaves the name empty, which leads to the list unless "off" follows.
  if (word.size() == 5) {
    name = LowestFreeNumber();
  } else if (EqualsNoCase(word.c_str(), "timers")) {
    if (EqualsNoCase(WordAt(call, 1), "off")) {
      DropTimers(1);
      if (call.show) PrintSeparated(WindowOf(call), "* All timers halted", gColourInfo);
      return CR_CONTINUE;
    }
  } else {
    name = word.substr(5);
    if (HasWildcard(name)) {
      // A pattern can stand for several timers, so it is accepted only for halting.
      if (EqualsNoCase(WordAt(call, 1), "off")) return HaltMatching(call, name);
      return ReportText("* /timer: invalid timer");
    }
    if (name.size() > kTimerNameMax) name.resize(kTimerNameMax);
  }
  TimerSwitches switches = ReadTimerSwitches(call);
  ScriptTimer* timer = name.empty() ? nullptr : FindTimerByName(name, nullptr);
  HWND window = WindowOf(call);
  if (switches.runNow) {
    // A run by -e uses up a repetition like any other, so a timer with one run left ends here and
    // is swept.
    if (timer != nullptr && timer->ticks != -1) {
      unsigned long long serial = timer->serial;
      RunTimer(timer, call.work2 != nullptr ? call.work2 : call.work1);
      AfterRun(serial);
      SweepTimers();
    }
    return CR_CONTINUE;
  }
  int first = switches.first;
  // A bare /timer also gets here, with a free number that then goes unused.
  if (!HasWord(call, first) || name.empty()) {
    ListTimers(window);
    return CR_CONTINUE;
  }
  if (EqualsNoCase(WordAt(call, first), "off")) {
    if (timer == nullptr) return CR_CONTINUE;
    if (timer->ticks == -1) {
      timer->repetitionsLeft = -1;
      return CR_CONTINUE;
    }
    // The name is copied first because RemoveTimer deletes the record that holds it.
    std::string halted = timer->name;
    RemoveTimer(timer);
    if (call.show) PrintHalted(window, halted);
    return CR_CONTINUE;
  }
  // Repetitions, delay and command are all needed to start a timer; with fewer words the command
  // reports on the named timer instead.
  if (HasWord(call, first + 2)) return StartTimer(call, name, switches);
  if (timer != nullptr)
    PrintSeparated(window, TimerLine(*timer), gColourInfo);
  else
    PrintSeparated(window, "* /timer: Timer " + name + " is not active", gColourInfo);
  return CR_CONTINUE;
}
