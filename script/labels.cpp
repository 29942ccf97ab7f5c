// Labels and /goto: the labels a run has passed, and the jump back or forward to one.
#include "script/interp_run.h"

#include "platform/clock.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/interp_commands.h"
#include "script/line_forms.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <cstring>
#include <string>

namespace {

// The label of a label command: the text after ":" and its blanks, up to the next blank.
std::string LabelOf(const char* text) {
  const char* label = text + 1;
  while (*label == ' ') ++label;
  return std::string(label, std::strcspn(label, " "));
}

// The label command of a split line whose label equals label.
ListNode* FindLabelCommand(Linklist commands, const char* label) {
  for (ListNode* command = commands; command != nullptr; command = command->next) {
    const char* text = command->text;
    while (*text == ' ') ++text;
    if (*text == ':' && CompareNoCase(LabelOf(text).c_str(), label) == 0) return command;
  }
  return nullptr;
}

constexpr DWORD kKeyPollMs = 50;   // how often a /goto loop lets the keyboard's input in
constexpr int kClockEveryJumps = 64;  // jumps between two looks at the clock
DWORD gLastKeyPoll = 0;
int gJumpsSinceClock = 0;

// Whether Ctrl+Break is held now. A /goto loop pumps no messages, so the toolkit's pending input is taken
// in first (a peek that removes and dispatches nothing), at most every kKeyPollMs, to keep the key state
// live.
bool BreakHeld() {
  if (++gJumpsSinceClock >= kClockEveryJumps) {
    gJumpsSinceClock = 0;
    DWORD now = GetTickCount();
    if (now - gLastKeyPoll >= kKeyPollMs) {
      gLastKeyPoll = now;
      MSG message;
      PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
  }
  return (GetAsyncKeyState(VK_CANCEL) & 0x8000) != 0;
}

}  // namespace

bool LabelMatches(const char* label, const char* word, char* scratch) {
  const char* text = label;
  if (label[0] == '%') {
    if (GetVariable(label, scratch) == nullptr) return false;
    text = scratch;
  }
  // The text up to its first blank equals word, ignoring case.
  for (; *text != '\0' && *text != ' '; ++text, ++word) {
    if (FoldLower(*text) != FoldLower(*word)) return false;
  }
  return *word == '\0';
}

int AddGotoLabel(ScriptRun& run, const char* text) {
  // A label passed before on this line again (each turn of a loop) is found without a copy.
  const char* start = text + 1;
  while (*start == ' ') ++start;
  std::size_t length = std::strcspn(start, " ");
  if (length == 0) return 1;
  int startKey = FoldLower(start[0]);
  for (ListNode* node = run.labels; node != nullptr; node = node->next) {
    if (node->link1 == run.line && node->value == startKey && std::strlen(node->text) == length &&
        StartsWithNoCase(start, node->text)) {
      return 1;
    }
  }
  std::string label(start, length);
  if (label.size() > static_cast<std::size_t>(LIST_TEXT_MAX)) label.resize(LIST_TEXT_MAX);
  int key = FoldLower(label[0]);
  for (ListNode* node = run.labels; node != nullptr; node = node->next) {
    if (node->value != key || CompareNoCase(node->text, label.c_str()) != 0) continue;
    if (node->link1 == run.line) return 1;
    std::snprintf(gScriptError, SCRIPT_ERROR_SIZE, "* /goto: duplicate '%s' found", label.c_str());
    return 0;
  }
  Linklist head = ListPushFront(run.labels, label.c_str(), 0, key);
  if (head == nullptr) return ReportCommandError(nullptr, "goto", nullptr, CE_NO_MEMORY);
  run.labels = head;
  head->link1 = run.line;
  return 1;
}

CommandResult CmdGoto(const CommandCall& call) {
  ScriptRun& run = *call.run;
  if (BreakHeld()) {
    std::snprintf(gScriptError, SCRIPT_ERROR_SIZE, "%s", "* Break: command halted!");
    MessageBeep(0);
    return CR_ERROR;
  }
  if (call.words[1] == nullptr) return static_cast<CommandResult>(ReportCommandError(nullptr, "goto", nullptr, CE_INSUFFICIENT_PARAMS));
  const char* word = call.words[1];  // in work3, which LabelMatches leaves alone
  ListNode* target = nullptr;
  for (ListNode* node = run.labels; node != nullptr; node = node->next) {
    if (LabelMatches(node->text, word, call.work2)) {
      target = node;
      break;
    }
  }
  if (target == nullptr) {
    run.pendingLabel = word;
    return CR_GOTO;
  }
  ListFree(run.split);
  run.split = nullptr;
  run.command = nullptr;
  run.line = static_cast<ListNode*>(target->link1);
  if (FormOfLine(run.line).kind != LF_SEPARATED) return CR_CONTINUE;
  const char* text = run.line->text;
  int status = 1;
  Linklist split = SplitCommands(text, call.work2, status);
  if (status == 0) return CR_ERROR;
  if (split == nullptr || split->next == nullptr) {
    ListFree(split);
    return CR_CONTINUE;
  }
  ListNode* label = FindLabelCommand(split, target->text);
  if (label == nullptr) {
    ListFree(split);
    std::snprintf(gScriptError, SCRIPT_ERROR_SIZE, "* /goto: '%s' not found", word);
    return CR_ERROR;
  }
  run.split = split;
  run.command = label;
  return CR_CONTINUE;
}
