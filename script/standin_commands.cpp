// Stand-ins of the variable commands that scripts need before those commands land: /set, /inc, /dec,
// /unset and /return, each in its plain form.
#include "script/interp_commands.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/window.h"
#include "core/window.h"
#include "script/errors.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kColourCount = 16;

// A switch word "-..." as the first argument: its letters and the seconds after "u".
struct Switches {
  bool echo = false;
  int flags = 0;
  int seconds = 0;
  int next = 1;  // the index of the word after the switches
};

Switches ReadSwitches(const CommandCall& call, bool setStyle) {
  Switches switches;
  const char* word = call.words[1];
  if (word == nullptr || word[0] != '-') return switches;
  switches.next = 2;
  for (const char* c = word + 1; *c != '\0'; ++c) {
    switch (FoldLower(*c)) {
      case 's': switches.echo = setStyle || c == word + 1; break;
      case 'u':
        switches.seconds = std::atoi(c + 1);
        if (switches.seconds < 1) switches.seconds = 1;
        break;
      case 'c':
        if (!setStyle) switches.flags |= TV_EVERY_SECOND;
        break;
      case 'z': switches.flags |= TV_COUNTDOWN; break;
      default: break;
    }
  }
  if ((switches.flags & (TV_EVERY_SECOND | TV_COUNTDOWN)) && switches.seconds == 0) switches.seconds = 30000;
  return switches;
}


// The value of "a op b" for /set, or false when it is no such sum.
bool Arithmetic(char** words, int first, std::string& value) {
  if (words[first] == nullptr || words[first + 1] == nullptr || words[first + 2] == nullptr ||
      words[first + 3] != nullptr) {
    return false;
  }
  const char* a = words[first];
  const char* op = words[first + 1];
  const char* b = words[first + 2];
  while (*op == ' ') ++op;
  while (*b == ' ') ++b;
  if (!IsDecimalNumber(a) || !IsDecimalNumber(b) || op[0] == '\0' || op[1] != '\0') return false;
  double x = ReadNumber(a);
  double y = ReadNumber(b);
  double result;
  switch (op[0]) {
    case '+': result = x + y; break;
    case '-': result = x - y; break;
    case '*': result = x * y; break;
    case '/':
      if (y == 0) return false;
      result = x / y;
      break;
    case '%':
      if (y == 0) return false;
      result = std::fmod(x, y);
      break;
    case '&': result = static_cast<double>(static_cast<long long>(x) & static_cast<long long>(y)); break;
    case '^': result = std::pow(x, y); break;
    default: return false;
  }
  value = std::isfinite(result) ? FormatTrimmedNumber(result) : "$null";
  return true;
}

}  // namespace

CommandResult CmdSet(const CommandCall& call) {
  Switches switches = ReadSwitches(call, true);
  const char* name = call.words[switches.next];
  if (name == nullptr) return static_cast<CommandResult>(ReportCommandError(nullptr, "set", nullptr, CE_INSUFFICIENT_PARAMS));
  if (name[0] != '%') return static_cast<CommandResult>(ReportCommandError(nullptr, "set", nullptr, CE_INVALID_PARAMS));
  std::string value;
  if (!Arithmetic(call.words, switches.next + 1, value)) {
    for (int i = switches.next + 1; call.words[i] != nullptr; ++i) {
      if (i > switches.next + 1) value += ' ';
      value += call.words[i];
    }
  }
  std::string copy = name;
  SetIdentValue(call.work1, value);
  SetVariable(call.window, copy.c_str(), call.work1, call.work2, switches.echo && call.show, TV_SET | switches.flags, 0,
              switches.seconds);
  return CR_CONTINUE;
}

CommandResult CmdInc(const CommandCall& call) {
  Switches switches = ReadSwitches(call, false);
  const char* name = call.words[switches.next];
  const char* command = call.mode ? "inc" : "dec";
  if (name == nullptr) return static_cast<CommandResult>(ReportCommandError(nullptr, command, nullptr, CE_INSUFFICIENT_PARAMS));
  if (name[0] != '%') return static_cast<CommandResult>(ReportCommandError(nullptr, command, nullptr, CE_INVALID_PARAMS));
  std::string copy = name;
  double current = 0;
  if (GetVariable(copy.c_str(), call.work1) != nullptr) {
    if (!IsDecimalNumber(call.work1)) return CR_CONTINUE;
    current = ReadNumber(call.work1);
  }
  const char* amount = call.words[switches.next + 1];
  double step = amount != nullptr && IsDecimalNumber(amount) ? ReadNumber(amount) : 1;
  std::string value = FormatTrimmedNumber(call.mode ? current + step : current - step);
  SetIdentValue(call.work1, value);
  SetVariable(call.window, copy.c_str(), call.work1, call.work2, switches.echo && call.show,
              (call.mode ? TV_INC : TV_DEC) | switches.flags, 0, switches.seconds);
  return CR_CONTINUE;
}

CommandResult CmdUnset(const CommandCall& call) {
  Switches switches = ReadSwitches(call, true);
  if (call.work2 == nullptr) {
    TickTimedVariables(1);  // clearing the whole file waits for the variables file's own commands
    return CR_CONTINUE;
  }
  if (call.words[switches.next] == nullptr) {
    return static_cast<CommandResult>(ReportCommandError(nullptr, "unset", nullptr, CE_INSUFFICIENT_PARAMS));
  }
  for (int i = switches.next; call.words[i] != nullptr; ++i) {
    std::string name = call.words[i];
    SetVariable(call.window, name.c_str(), nullptr, call.work2, switches.echo && call.show, TV_SET, 1, 0);
  }
  return CR_CONTINUE;
}

CommandResult CmdReturn(const CommandCall& call) {
  std::string value;
  for (int i = 1; call.words[i] != nullptr; ++i) {
    if (i > 1) value += ' ';
    value += call.words[i];
  }
  SetIdentValue(call.work3, value);
  return CR_RETURN;
}
