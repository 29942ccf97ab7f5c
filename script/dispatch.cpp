// Running an evaluated command: an alias call, or the built-in command its word reaches (once per
// parameter word when the line held $*), and the commands the interpreter carries out itself.
#include "script/interp_run.h"

#include "commands/commands.h"
#include "core/core.h"
#include "platform/window.h"
#include "script/aliases.h"
#include "script/errors.h"
#include "script/interp_commands.h"
#include "script/texthelpers.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

// The text of a definition line after "alias", "-l " and the name: the body, or null when empty.
const char* AliasBody(const char* definition) {
  // For "alias -l greet /msg $1 hi" the result is "/msg $1 hi". The "-l " is looked for only after
  // "alias ". The result points into the definition and is not a copy.
  const char* text = SkipBlanks(definition);
  if (StartsWithNoCase(text, "alias ")) {
    text = SkipBlanks(text + 6);
    if (StartsWithNoCase(text, "-l ")) text = SkipBlanks(text + 3);
  }
  text += std::strcspn(text, " ");
  text = SkipBlanks(text);
  return *text == '\0' ? nullptr : text;
}

// A one-node line list of text whose next line is next (not a member of the list).
ListNode* BodyNode(const char* text, ListNode* next) {
  Linklist node = ListAdd(static_cast<Linklist>(nullptr), text, LIST_APPEND, 0);
  // The following lines are only borrowed, which lets a body that starts behind "{" run on into
  // the script's own lines.
  if (node != nullptr) node->next = next;
  return node;
}

void FreeBodyNode(ListNode* node) {
  if (node == nullptr) return;
  // Cut off first, or ListFree would go on to free the script's lines that BodyNode linked behind
  // it.
  node->next = nullptr;
  ListFree(node);
}

// Runs the alias body one level deeper. Error and halt pass up to the caller; every other outcome,
// a return included, lets the calling script continue.
CommandResult CallAlias(ScriptRun& run, ListNode* definition, ScriptFile* file) {
  gCurrentScript = file;
  const char* body = AliasBody(definition->text);
  if (body == nullptr) return CR_CONTINUE;
  const char* blank = std::strchr(run.work3, ' ');
  // Copied, because work3 is also handed to ExecuteScript as a working buffer.
  std::string parameters = blank != nullptr ? SkipBlanks(blank) : "";
  int kind = run.kind == LK_TYPED ? LK_SCRIPT : run.kind;
  ListNode* node = nullptr;
  ListNode* lines = nullptr;
  // Text behind the "{" runs first and then the following lines; a bare "{" starts at the next
  // line. A body without a brace is a single line with no successor, so the definition after it is
  // not run.
  if (body[0] == '{') {
    const char* rest = SkipBlanks(body + 1);
    if (*rest != '\0') {
      node = BodyNode(rest, definition->next);
      if (node == nullptr) return static_cast<CommandResult>(ReportCommandError(nullptr, nullptr, "Seti", CE_NO_MEMORY));
      lines = node;
    } else {
      lines = definition->next;
      if (lines == nullptr) return CR_CONTINUE;
    }
  } else {
    node = BodyNode(body, nullptr);
    if (node == nullptr) return static_cast<CommandResult>(ReportCommandError(nullptr, nullptr, "Alien", CE_NO_MEMORY));
    lines = node;
  }
  CommandResult result = ExecuteScript(run.window, lines, parameters.empty() ? nullptr : parameters.c_str(), kind,
                                       run.depth + 1, run.work1, run.work2, run.work3, definition, run.show);
  // Freed before the result is looked at, so that every return below is covered.
  FreeBodyNode(node);
  if (result == CR_ERROR || result == CR_HALT) return result;
  if (result == CR_RETURN && run.work3[0] != '\0') {
    // Copied before the old result is freed, so a failed allocation leaves run.result intact.
    char* copy = strdup(run.work3);
    if (copy == nullptr) return static_cast<CommandResult>(ReportCommandError(nullptr, nullptr, "Return", CE_NO_MEMORY));
    std::free(run.result);
    run.result = copy;
  }
  return CR_CONTINUE;
}

// Splits work3 in place into the word vector; after "set " the words keep their own leading blanks less
// the one that ended the word before.
void SplitCommandWords(char* text, char** words, std::size_t slots) {
  bool keepBlanks = StartsWithNoCase(text, "set ");
  std::size_t count = 0;
  char* cursor = text;
  while (*cursor == ' ') ++cursor;
  // The last slot stays free for the closing null; words beyond the vector are left out.
  while (*cursor != '\0' && count + 1 < slots) {
    words[count++] = cursor;
    while (*cursor == ' ') ++cursor;
    while (*cursor != '\0' && *cursor != ' ') ++cursor;
    if (*cursor == '\0') break;
    *cursor++ = '\0';
    char* next = cursor;
    while (*next == ' ') ++next;
    // From "set %a   x" come "set", "%a" and "  x": one blank became the NUL, two remain. Blanks
    // at the very end are skipped in either case, so they make no word.
    if (!keepBlanks || *next == '\0') cursor = next;
  }
  words[count] = nullptr;
}

CommandResult RunRow(ScriptRun& run, char** words) {
  const CommandRow* row = FindCommandRow(words[0]);
  CommandCall call{run.window, words, run.work1, run.work2, run.work3, run.fromEvent, run.show,
                   static_cast<LineKind>(run.kind), 0, &run};
  if (row == nullptr) return PassCommandToServer(call);
  call.mode = row->mode;
  // The flags let one handler serve two words: "clearall" is CmdClear without a window, "unsetall"
  // is CmdUnset without work2.
  if (row->flags & CRF_NO_WINDOW) call.window = nullptr;
  if (row->flags & CRF_NO_WORK2) call.work2 = nullptr;
  return row->handler(call);
}

CommandResult RunBuiltIn(ScriptRun& run, int& starFlag) {
  std::string saved;
  // Splitting writes NULs into work3, while each round for $* needs the whole text again.
  if (starFlag) saved = run.work3;
  // The vector of most commands fits on the stack.
  constexpr std::size_t kSmallVector = 64;
  char* small[kSmallVector];
  std::vector<char*> large;
  // n words take at least 2n - 1 characters, so a text shorter than this needs no count.
  constexpr std::size_t kSurelySmall = 2 * (kSmallVector - 5) - 1;
  std::size_t slots = kSmallVector;
  // The limit is 2 * 59 - 1 = 117 characters, the least that 59 words need. A shorter text has at
  // most 58, which with the 5 spare slots stays below 64.
  if (std::strlen(run.work3) >= kSurelySmall) slots = static_cast<std::size_t>(CountWords(run.work3) + 5);
  char** vector = small;
  if (slots > kSmallVector) {
    large.assign(slots, nullptr);
    vector = large.data();
  }
  SplitCommandWords(run.work3, vector, slots);
  char** words = vector;
  if (words[0] == nullptr) return CR_CONTINUE;
  char* word = words[0];
  // At most two slashes go, then one dot, which turns show off: "//.msg" becomes "msg".
  if (*word == '/') ++word;
  if (*word == '/') ++word;
  if (*word == '.') {
    run.show = 0;
    ++word;
  }
  if (*word == '\0') return CR_CONTINUE;
  words[0] = word;
  if (!starFlag) return RunRow(run, words);
  int position = 1;
  char** params = run.params.empty() ? nullptr : run.params.data();
  while (true) {
    // Rebuilds the words from the saved text for the first round too, so a handler never sees the
    // marker words. Running out of parameters is the normal end.
    if (!BuildNextStarArgs(words, params, run.work3, run.work2, saved.c_str(), position, run.paramCount,
                           starFlag)) {
      return CR_CONTINUE;
    }
    CommandResult result = RunRow(run, words);
    if (result != CR_CONTINUE || !starFlag) return result;
  }
}

}  // namespace

CommandResult RunEvaluatedCommand(ScriptRun& run, int& starFlag) {
  if (run.work3[0] == '\0') return CR_CONTINUE;
  // Stops aliases that call each other without end; CallAlias raises the depth by one each time.
  if (run.depth > kAliasDepthMax) return CR_ERROR;
  ScriptFile* file = nullptr;
  ListNode* definition = FindAlias(run.work3, run.work2, &file);
  CommandResult result;
  // An alias goes before a built-in of the same name. The alias line in run.aliasLine is passed
  // over, so its own name reaches the built-in there instead of calling itself again.
  if (definition != nullptr && definition != run.aliasLine) {
    result = CallAlias(run, definition, file);
  } else {
    result = RunBuiltIn(run, starFlag);
  }
  return result;
}

// Prepares one round for $*: puts the parameter at position in place of the marker words, refills
// work2 and work3, and moves position on. Returns 0 and clears starFlag when no parameter is left.
// The words point into work3, so the next round makes them invalid.
int BuildNextStarArgs(char** words, char** params, char* work3, char* work2, const char* saved, int& position,
                      int paramCount, int& starFlag) {
  if (params == nullptr || position >= paramCount || params[position] == nullptr || params[position][0] == '\0') {
    starFlag = 0;
    return 0;
  }
  std::string source = saved;
  std::vector<std::string> parts;
  std::size_t start = source.find_first_not_of(' ');
  while (start != std::string::npos) {
    std::size_t end = source.find(' ', start);
    parts.push_back(source.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? end : source.find_first_not_of(' ', end);
  }
  std::string line;
  std::size_t markerLength = std::strlen(kStarMarker);
  for (const std::string& part : parts) {
    if (!line.empty()) line += ' ';
    // A word that begins with the marker is replaced as a whole. The words are joined by single
    // blanks, whatever stood between them before.
    line += part.compare(0, markerLength, kStarMarker) == 0 ? params[position] : part;
  }
  ++position;
  // work2 and work3 must each hold kCommandLineMax characters and the NUL.
  if (line.size() >= static_cast<std::size_t>(kCommandLineMax)) line.resize(kCommandLineMax);
  std::memcpy(work2, line.c_str(), line.size() + 1);
  std::memcpy(work3, line.c_str(), line.size() + 1);
  std::vector<char*> split(parts.size() + 5, nullptr);
  SplitCommandWords(work3, split.data(), split.size());
  char* first = split[0];
  if (first != nullptr) {
    while (*first == '/') ++first;
    if (*first == '.') ++first;
  }
  std::size_t i = 0;
  words[i++] = first;
  // Never more words than the saved text had, so the caller's vector, sized for that text, is
  // large enough.
  for (; i < parts.size() && split[i] != nullptr; ++i) words[i] = split[i];
  words[i] = nullptr;
  return 1;
}

CommandResult CmdExit(const CommandCall&) {
  // Only queues the close request; the error result is what ends the running script at once.
  PostMessage(gMainWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  return CR_ERROR;
}

CommandResult CmdHalt(const CommandCall& call) {
  gHalted = 1;
  // Emptied so that no text is left behind as a result.
  call.work3[0] = '\0';
  return CR_HALT;
}

CommandResult CmdHaltdef(const CommandCall&) {
  // Sets the same flag as halt, but the script goes on with its next command.
  gHalted = 1;
  return CR_CONTINUE;
}
