// Variable and alias commands: /set with its arithmetic, /inc and /dec, /unset and /unsetall, /return,
// and /alias, which edits the one-line aliases of the alias files.
#include "commands/echo.h"
#include "commands/remote.h"
#include "commands/scriptcmds.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/print.h"
#include "script/aliases.h"
#include "script/calc.h"
#include "script/errors.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kCountdownSeconds = 30000;  // a count-down without its own "u" seconds
// Operands of "&" and "%" must convert to a 64-bit integer: beyond these they are a math error.
constexpr double kIntegerLimit = 9.2233720368547748e18;

// One parser serves several commands, and the style tells it which letters count. CmdInc passes
// SS_INC for both /inc and /dec.
enum SwitchStyle { SS_SET, SS_INC, SS_UNSET };

// The defaults describe a command without a switch word: the name is word 1 and no time was asked
// for. A switch word moves next to 2.
struct Switches {
  int echo = 0;
  int flags = 0;
  int seconds = 0;
  int next = 1;  // the word after the switch word
};

// The optional switch word after the command: "s" echoes ("/set": anywhere; else only as the first
// letter), "u" and a number unsets after that many seconds, "c" and "z" make /inc count each second.
Switches ReadSwitches(const CommandCall& call, SwitchStyle style) {
  Switches switches;
  const char* word = WordAt(call, 1);
  // Without a leading "-" this word is already the variable name, so the defaults stand.
  if (word[0] != '-') return switches;
  switches.next = 2;
  // /unset looks at the first letter only and ignores the rest of the word.
  if (style == SS_UNSET) {
    switches.echo = FoldLower(word[1]) == 's';
    return switches;
  }
  for (const char* c = word + 1; *c != '\0'; ++c) {
    switch (FoldLower(*c)) {
      case 's':
        // "/inc -sc" echoes but "/inc -cs" does not, because its "s" is not the first letter.
        // "/set -u5s" does echo.
        if (style == SS_SET || c == word + 1) switches.echo = 1;
        break;
      case 'u':
        // A "u" without a digit after it sets no time. The digits are not skipped here; the loop
        // walks over them and they fall to the default case.
        if (c[1] >= '0' && c[1] <= '9') {
          long seconds = std::strtol(c + 1, nullptr, 10);
          // The time is held between 1 and INT_MAX, so "-u0" means one second. strtol saturates on
          // overflow, so an overlong number ends at the upper bound.
          switches.seconds = seconds < 1 ? 1 : (seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds));
        }
        break;
      case 'c':
        if (style == SS_INC) switches.flags |= TV_EVERY_SECOND;
        break;
      case 'z': switches.flags |= TV_COUNTDOWN; break;
      default: break;
    }
  }
  // Done after the loop so that the order of the letters does not matter: "-cu10" and "-u10c" both
  // keep 10 seconds, while a plain "-c" gets the default.
  if ((switches.flags & (TV_EVERY_SECOND | TV_COUNTDOWN)) && switches.seconds == 0) switches.seconds = kCountdownSeconds;
  return switches;
}

// Casting a double outside the range of long long is undefined, so operands pass here first. NaN
// and infinity fail the first test.
bool FitsInteger(double value) { return std::isfinite(value) && std::fabs(value) < kIntegerLimit; }

// The outcome decides what CmdSet stores: the words as plain text, the formatted number, or
// "$null".
enum SumOutcome { SUM_NONE, SUM_VALUE, SUM_MATH_ERROR };

// "a op b" of /set: SUM_NONE when the words are no such sum or no result is computed (a zero divisor).
SumOutcome ComputeSum(const char* a, const char* op, const char* b, double& result) {
  // The operator must be exactly one character. If any word fails, nothing is computed and "/set
  // %x 1 + two" stores the text "1 + two".
  if (!IsDecimalNumber(a) || !IsDecimalNumber(b) || op[0] == '\0' || op[1] != '\0') return SUM_NONE;
  double x = ReadNumber(a);
  double y = ReadNumber(b);
  // The math error state is cleared first, since an error left by an earlier calculation would
  // otherwise be taken for a failure of this sum.
  ClearMathError();
  switch (op[0]) {
    case '+': result = x + y; break;
    case '-': result = x - y; break;
    case '*': result = x * y; break;
    case '/':
      // A zero divisor is no error here: "/set %x 5 / 0" stores the text "5 / 0".
      if (y == 0) return SUM_NONE;
      result = x / y;
      break;
    case '&':
      if (!FitsInteger(x) || !FitsInteger(y)) return SUM_MATH_ERROR;
      // The casts drop the fractions, so 6.9 & 3.5 is computed as 6 & 3 and gives 2.
      result = static_cast<double>(static_cast<long long>(x) & static_cast<long long>(y));
      break;
    case '%':
      if (y == 0) return SUM_NONE;
      if (!FitsInteger(x) || !FitsInteger(y)) return SUM_MATH_ERROR;
      // fmod keeps fractions and the sign of the first operand: 7.5 % 2 gives 1.5 and -7 % 3 gives
      // -1.
      result = std::fmod(x, y);
      break;
    case '^': result = std::pow(x, y); break;
    default: return SUM_NONE;
  }
  // Catches results that are no finite number, such as 10 ^ 400 or -8 ^ 0.5. The error state is
  // cleared again so that it does not leak into later calculations.
  if (TestMathError() || !std::isfinite(result)) {
    ClearMathError();
    return SUM_MATH_ERROR;
  }
  return SUM_VALUE;
}

// The word array ends with a null pointer, so first may point at that end, which gives an empty
// text, but never past it. Callers check the word before first to ensure this.
std::string JoinFrom(char** words, int first) {
  std::string text;
  for (int i = first; words[i] != nullptr; ++i) {
    if (i > first) text += ' ';
    text += words[i];
  }
  return text;
}

// The words of /set keep their leading blanks (runs of blanks inside the value); the sum's words do not.
const char* Trimmed(const char* word) {
  while (*word == ' ') ++word;
  return word;
}

// The value travels through work1, which is overwritten here. Name and value are strings of their
// own, so the command's words are no longer needed at this point.
CommandResult StoreVariable(const CommandCall& call, const std::string& name, const std::string& value, int flags,
                            const Switches& switches) {
  SetIdentValue(call.work1, value);
  SetVariable(call.window, name.c_str(), call.work1, call.work2, switches.echo, flags, 0, switches.seconds);
  return CR_CONTINUE;
}

}  // namespace

CommandResult CmdSet(const CommandCall& call) {
  Switches switches = ReadSwitches(call, SS_SET);
  if (!HasWord(call, switches.next)) return ReportInsufficient(call);
  std::string name = WordAt(call, switches.next);
  if (name[0] != '%') return ReportInvalid(call);
  int first = switches.next + 1;
  std::string value;
  bool computed = false;
  // Only exactly three words after the name can be a sum: "1 + 2" is computed, "1 + 2 + 3" is
  // stored as text.
  if (HasWord(call, first + 2) && !HasWord(call, first + 3)) {
    double result = 0;
    SumOutcome sum = ComputeSum(Trimmed(call.words[first]), Trimmed(call.words[first + 1]),
                                Trimmed(call.words[first + 2]), result);
    if (sum == SUM_MATH_ERROR) {
      value = "$null";
      computed = true;
    } else if (sum == SUM_VALUE) {
      value = FormatTrimmedNumber(result);
      // Returning here leaves the variable as it was, because nothing has been stored yet.
      if (value.empty()) return ReportText("* /set: evaluation error");
      computed = true;
    }
  }
  if (!computed) value = JoinFrom(call.words, first);
  return StoreVariable(call, name, value, TV_SET | switches.flags, switches);
}

// Serves /inc and /dec: a nonzero call.mode adds the step, zero subtracts it.
CommandResult CmdInc(const CommandCall& call) {
  Switches switches = ReadSwitches(call, SS_INC);
  if (!HasWord(call, switches.next)) return ReportInsufficient(call);
  std::string name = WordAt(call, switches.next);
  if (name[0] != '%') return ReportInvalid(call);
  double current = 0;
  // A missing or empty variable counts as 0, so a first /inc gives 1. A variable holding other
  // text is left untouched, and the command ends without an error.
  if (GetVariable(name.c_str(), call.work1) != nullptr && call.work1[0] != '\0') {
    if (!ReadDecimalNumber(call.work1, current)) return CR_CONTINUE;
  }
  const char* amount = WordAt(call, switches.next + 1);
  // A missing amount, or one that is no decimal number, counts as a step of 1.
  double step = amount[0] != '\0' && IsDecimalNumber(amount) ? ReadNumber(amount) : 1;
  double result = call.mode ? current + step : current - step;
  std::string value = std::isfinite(result) ? FormatTrimmedNumber(result) : "$null";
  if (value.empty()) value = "$null";
  return StoreVariable(call, name, value, (call.mode ? TV_INC : TV_DEC) | switches.flags, switches);
}

// /unset names (a null work2 marks /unsetall, which clears the whole variables file).
CommandResult CmdUnset(const CommandCall& call) {
  Switches switches = ReadSwitches(call, SS_UNSET);
  if (call.work2 == nullptr) {
    TickTimedVariables(1);
    if (ScriptFile* file = FindRemoteFileByType(RFT_VARIABLES)) {
      // The lines are handed over before the list head is dropped. The index is cleared afterwards
      // even when no variables file was found.
      RetireScriptLines(file->lines);
      file->lines = nullptr;
      file->modified = 1;
    }
    ClearVariableIndex();
    if (switches.echo) PrintSeparated(call.window, "* Variables list cleared", gColourInfo);
    return CR_CONTINUE;
  }
  if (!HasWord(call, switches.next)) return ReportInsufficient(call);
  // Each word is removed on its own, with a null value in place of the text that StoreVariable
  // passes.
  for (int i = switches.next; call.words[i] != nullptr; ++i) {
    std::string name = call.words[i];
    SetVariable(call.window, name.c_str(), nullptr, call.work2, switches.echo, TV_SET, 1, 0);
  }
  return CR_CONTINUE;
}

CommandResult CmdReturn(const CommandCall& call) {
  std::string value = JoinFrom(call.words, 1);  // the words live in work3, which receives the value
  SetIdentValue(call.work3, value);
  return CR_RETURN;
}

// ---------------------------------------------------------------------------------------------------
// /alias

namespace {

// Lets "/hello", ".hello" and "hello" count as the same name. The result points into the given
// text.
const char* SkipAliasPrefix(const char* text) {
  while (*text == ' ' || *text == '/' || *text == '.') ++text;
  return text;
}

// Both members are null when nothing was found. The line belongs to the list of the file beside
// it, so the pair is stale once that line is removed.
struct AliasDefinition {
  ListNode* line = nullptr;
  ScriptFile* file = nullptr;
};

// The first definition of the name among the alias files' definition lines, in the index's order.
AliasDefinition FindFileAlias(const std::string& name) {
  for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next) {
    ListNode* line = file->lines;
    // The first line is passed over when its value is 1 or less; the lines after it are not tested
    // this way.
    if (line != nullptr && line->value <= 1) line = static_cast<ListNode*>(line->link1);
    for (; line != nullptr; line = static_cast<ListNode*>(line->link1)) {
      const char* text = SkipAliasPrefix(line->text);
      std::size_t length = std::strcspn(text, " ");
      // The lengths are compared too, so "hi" does not match a definition of "hit". Case is
      // ignored.
      if (length == name.size() && CompareNoCase(std::string(text, length).c_str(), name.c_str()) == 0)
        return AliasDefinition{line, file};
    }
  }
  return {};
}

// A definition whose body opens a block it does not close spans several lines and stays.
bool SpansLines(const ListNode* line) {
  const char* text = SkipAliasPrefix(line->text);
  text += std::strcspn(text, " ");
  while (*text == ' ') ++text;
  // "hi { echo a }" closes its block and counts as one line; "hi {" leaves the depth at 1 and
  // spans lines.
  return *text == '{' && CountBraceDepth(text, 0) != 0;
}

// CmdAlias calls this after each change of a file's lines, before FindFileAlias walks the link1
// chain again.
void Reindex(ScriptFile* file) {
  IndexAliasLines(file->lines);
  file->modified = 1;
  BuildAliasIndex();
}

void PrintAliasMessage(const CommandCall& call, const char* format, const std::string& name) {
  // Only a typed command reports, and not while a timer's command runs, so aliases edited by
  // scripts stay silent. The format must contain "%s".
  if (call.kind != LK_TYPED || !call.show || TimerCommandRunning()) return;
  std::string text = format;
  text.replace(text.find("%s"), 2, name);
  gPrintWrap = 0;
  PrintSeparated(call.window, text, gColourInfo);
}

}  // namespace

CommandResult CmdAlias(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  int index = 1;
  ScriptFile* named = nullptr;
  // A dot anywhere in the first word makes it a file name, and an unknown file ends the command
  // before any alias is touched.
  if (std::strchr(WordAt(call, 1), '.') != nullptr) {
    named = FindAliasFile(WordAt(call, 1));
    if (named == nullptr) {
      ReportCommandError(nullptr, "alias", WordAt(call, 1), CE_NO_SUCH_FILE);
      return CR_ERROR;
    }
    index = 2;
    if (!HasWord(call, index)) return ReportInsufficient(call);
  }
  // The name as typed goes into the stored line and the messages; the form without prefix is used
  // only for matching.
  std::string typed = WordAt(call, index);
  std::string name = SkipAliasPrefix(typed.c_str());
  std::string command = JoinFrom(call.words, index + 1);
  ScriptFile* target = named;
  int removed = 0;
  bool found = false;
  bool stuck = false;
  // Removes one definition per pass and searches again from the start, because the lists and index
  // have changed. Duplicates go from all alias files, even when one file was named. A definition
  // spanning lines ends the loop.
  while (true) {
    AliasDefinition definition = FindFileAlias(name);
    if (definition.line == nullptr) break;
    found = true;
    // Without a named file, a replacement goes to the file that held the first definition found.
    if (target == nullptr) target = definition.file;
    if (SpansLines(definition.line)) {
      stuck = true;
      break;
    }
    definition.file->lines = ListRemove(definition.file->lines, definition.line);
    Reindex(definition.file);
    ++removed;
  }
  if (!command.empty()) {
    // An alias defined nowhere before goes to the first alias file.
    if (target == nullptr) target = gAliasFiles;
    if (target == nullptr) return ReportText("* /alias: error adding '" + typed + "' alias");
    Linklist grown = ListAdd(target->lines, (typed + " " + command).c_str(), LIST_APPEND, 0);
    if (grown == nullptr) {
      ReportCommandError(nullptr, nullptr, "Alias", CE_NO_MEMORY);
      return CR_ERROR;
    }
    // The new head is stored only after the null test, so a failed add does not lose the file's
    // list.
    target->lines = grown;
    Reindex(target);
    PrintAliasMessage(call, removed > 0 ? "* Replaced '%s' alias" : "* Added '%s' alias", typed);
    return CR_CONTINUE;
  }
  if (stuck)
    PrintAliasMessage(call, "* /alias: unable to remove '%s' alias", typed);
  else if (!found)
    PrintAliasMessage(call, "* /alias: '%s' doesn't exist", typed);
  else
    PrintAliasMessage(call, "* Removed '%s' alias", typed);
  return CR_CONTINUE;
}
