// Function keys: F1 to F12, alone or with Shift or Ctrl, run the aliases named after them.
#include "commands/popups.h"

#include "core/core.h"
#include "core/input.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "script/aliases.h"
#include "script/script.h"
#include "script/texthelpers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the alias that carries a function key's name. The key text leads to the alias definition,
// the command is cut out of that line, and the active window supplies the parameters: selected
// nicks in a channel, the other party in a query. The interpreter gets command and parameters
// together, with gCurrentScript pointing at the alias's file for the length of the call. A key
// without an alias returns 0 and changes nothing.
constexpr size_t kFunctionKeyTextMax = 700;  // the command and the gathered nicks together

const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

// The command after the alias name of a definition line, or null when there is none.
const char* AliasCommand(const char* line) {
  const char* text = SkipBlanks(line);
  // Both forms of a definition are read: "alias -l F5 /say hi" and "F5 /say hi" each give "/say
  // hi". A name with nothing behind it gives null, which makes the key beep.
  if (StartsWithNoCase(text, "alias ")) {
    text = SkipBlanks(text + 6);
    if (StartsWithNoCase(text, "-l ")) text = SkipBlanks(text + 3);
    if (*text == '\0') return nullptr;
  }
  const char* blank = std::strpbrk(text, " \t");
  if (blank == nullptr) return nullptr;
  const char* command = SkipBlanks(blank);
  return *command != '\0' ? command : nullptr;
}

// The selected nicks of a focused nick list, each followed by a blank, kept within the command limit.
bool FocusedListNicks(HWND list, size_t room, std::string& out) {
  int rows = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  // An empty list fails and the key beeps, while a list without a selection succeeds and the
  // command runs without parameters.
  if (rows <= 0) return false;
  int count = static_cast<int>(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  if (count <= 0) return true;
  std::vector<int> selected(static_cast<size_t>(count));
  count = static_cast<int>(SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(selected.data())));
  for (int i = 0; i < count; ++i) {
    WPARAM row = static_cast<WPARAM>(selected[static_cast<size_t>(i)]);
    int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, row, 0));
    if (length <= 0) continue;
    std::string nick(static_cast<size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(nick.data()));
    nick.resize(std::strlen(nick.c_str()));
    nick.erase(0, nick.find_first_not_of("@+%"));
    if (nick.empty()) continue;
    // With a command of 690 characters room is 10: a first nick of 8 and its blank fit, one of 9
    // ends the gathering.
    if (out.size() + nick.size() + 1 >= room) break;
    out += nick;
    out += ' ';
  }
  return true;
}

}  // namespace

int RunFunctionKey(const char* keyText) {
  char scratch[kEvaluateBufferSize];
  ScriptFile* file = nullptr;
  ListNode* definition = FindAlias(keyText, scratch, &file);
  if (definition == nullptr) return 0;
  ScriptFile* savedScript = gCurrentScript;
  gCurrentScript = file;
  const char* command = AliasCommand(definition->text);
  HWND window = gActiveChild != nullptr ? gActiveChild : gStatusWnd;
  WindowInfo* record = FindWindowByHandle(window);
  bool listFocused = false;
  bool ok = command != nullptr && record != nullptr;
  std::string parameters;
  if (ok) {
    switch (record->type) {
      case WT_CHANNEL:
        listFocused = record->listWnd != nullptr && GetFocus() == record->listWnd;
        if (listFocused) ok = FocusedListNicks(record->listWnd, kFunctionKeyTextMax - std::min(std::strlen(command), kFunctionKeyTextMax), parameters);
        break;
      case WT_QUERY:
        if (record->subType == WST_MESSAGES) {
          if (gMsgNicks != nullptr) parameters = gMsgNicks->prev->text;
        } else {
          size_t blank = record->name.rfind(' ');
          // The name "Chat Bob" gives "Bob".
          parameters = blank == std::string::npos ? record->name : record->name.substr(blank + 1);
        }
        ok = !parameters.empty();
        break;
      default: break;
    }
  }
  if (!ok) {
    MessageBeep(0);
  } else {
    RunCommandOrBlock(window, definition, command, parameters.empty() ? nullptr : parameters.c_str(), LK_SCRIPT);
    // The command may have closed the window, so IsWindow has to be asked before record is used
    // again.
    if (listFocused && IsWindow(window) && record->inputWnd != nullptr) SetFocus(record->inputWnd);
  }
  // Restored on the beep path too, as gCurrentScript was changed before the command was checked.
  gCurrentScript = savedScript;
  return 1;
}
