// Dropped files: the [dragdrop] rules chosen by file name, and the drop onto a channel, query or notify window.
#include "core/input.h"

#include "core/settings.h"
#include "core/textutil.h"
#include "core/window.h"
#include "platform/controls.h"
#include "script/script.h"

#include <cstring>
#include <string>
#include <vector>

// Turns files dropped on a channel, query or notify window into commands. Two rule lists are kept,
// one for plain drops and one for drops with Shift held, and they are loaded and saved under
// separate key prefixes. A drop is resolved to one target first; then each file name is matched
// against the chosen list and the command found runs with the target and the path as its
// parameters. The first matching rule wins, so specific masks have to stand before general ones.
Linklist gDropRules = nullptr;
Linklist gShiftDropRules = nullptr;

namespace {

constexpr const char* kSection = "dragdrop";

// A drop on a nick-list or notify-list line selects that line alone; its first word is the target.
std::string SelectLineAt(HWND list, POINT client, HWND window, bool multiple) {
  // The point comes in the client coordinates of the window, while the list box expects its own,
  // so it is converted by way of the screen.
  POINT at = client;
  ClientToScreen(window, &at);
  ScreenToClient(list, &at);
  LRESULT hit = SendMessage(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
  if (HIWORD(hit) != 0) return std::string();  // outside every item
  const int index = LOWORD(hit);
  if (multiple) {
    // Index -1 with FALSE clears the whole selection of a multiple-selection list. LB_SETCURSEL
    // works only on single-selection lists, hence the two branches.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    SendMessage(list, LB_SETSEL, TRUE, index);
    SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
  } else {
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
  if (length <= 0) return std::string();
  std::string line(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line.data()));
  line.resize(std::strlen(line.c_str()));
  // Only the nick list carries status marks: "@+bob" gives "bob". A line made of marks alone gives
  // no target.
  size_t marks = multiple ? line.find_first_not_of("@+%") : 0;
  if (marks == std::string::npos) return std::string();
  return line.substr(marks, line.find(' ', marks) - marks);
}

std::string DropTarget(WindowInfo* record, const RECT& area) {
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(record->hwnd, &cursor);
  switch (record->type) {
    case WT_CHANNEL: {
      if (record->listWnd == nullptr) return record->name;
      const int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
      // The nick list lies to the right of the text area and its scroll bar; a drop further left
      // goes to the channel itself.
      if (cursor.x > area.right + scrollWidth) return SelectLineAt(record->listWnd, cursor, record->hwnd, true);
      return record->name;
    }
    case WT_QUERY: {
      // The last word of the name is the target, so "Chat bob" gives "bob".
      size_t blank = record->name.rfind(' ');
      return blank == std::string::npos ? record->name : record->name.substr(blank + 1);
    }
    case WT_NOTIFY_LIST:
      return record->listWnd != nullptr ? SelectLineAt(record->listWnd, cursor, record->hwnd, false) : std::string();
    default: return std::string();
  }
}

std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Linklist WithDefaults(Linklist list, std::initializer_list<const char*> rules) {
  // Defaults go only into an empty list. A single loaded rule keeps them all out, and a list saved
  // empty gets them back at the next load.
  if (list != nullptr) return list;
  for (const char* rule : rules) {
    Linklist head = ListAdd(list, rule, LIST_APPEND, 0);
    if (head != nullptr) list = head;
  }
  return list;
}

}  // namespace

void LoadDragDropLists() {
  ListFree(gDropRules);
  ListFree(gShiftDropRules);
  gDropRules = LoadSettingList(kSection, "n", nullptr, nullptr, 0);
  gShiftDropRules = LoadSettingList(kSection, "s", nullptr, nullptr, 0);
  gDropRules = WithDefaults(gDropRules, {"*.wav:/sound $1 $2-", "*.*:/dcc send $1 $2-"});
  gShiftDropRules = WithDefaults(gShiftDropRules, {"*.*:/dcc send $1 $2-"});
}

void SaveDragDropLists() {
  // The section is cleared before the rules are numbered again from 0; otherwise a shortened list
  // would leave its old higher keys behind.
  WriteSetting(kSection, nullptr, nullptr, nullptr);
  int i = 0;
  for (ListNode* n = gDropRules; n != nullptr; n = n->next) WriteSetting(kSection, ("n" + std::to_string(i++)).c_str(), n->text, nullptr);
  i = 0;
  for (ListNode* n = gShiftDropRules; n != nullptr; n = n->next)
    WriteSetting(kSection, ("s" + std::to_string(i++)).c_str(), n->text, nullptr);
}

int MatchDropRule(const char* fileName, std::string* command, int shift) {
  for (ListNode* n = shift ? gShiftDropRules : gDropRules; n != nullptr; n = n->next) {
    const char* colon = std::strchr(n->text, ':');
    // A rule is split at its first colon, so the command may contain more of them. Rules with an
    // empty mask or an empty command are passed over, and the output string is left alone unless a
    // rule matches.
    if (colon == nullptr || colon == n->text) continue;
    std::string mask(n->text, static_cast<size_t>(colon - n->text));
    const char* body = colon + 1;
    while (*body == ' ') ++body;
    if (*body == '\0') continue;
    // "*.*" means every file, as it does on the system the rules come from, names without a dot too.
    if (!MatchWildcard(mask == "*.*" ? "*" : mask.c_str(), fileName)) continue;
    *command = body;
    return 1;
  }
  return 0;
}

void OnDropFiles(HWND window, WPARAM wParam) {
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  RECT area;
  WindowInfo* record = GetTextArea(window, &area, 0);
  // The drop message does not carry the key state, so Shift is read here; the high bit, and thus a
  // negative value, means it is down.
  const bool shift = GetAsyncKeyState(VK_SHIFT) < 0;
  std::string target = record != nullptr ? DropTarget(record, area) : std::string();
  const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
  if (target.empty() || count == 0) {
    MessageBeep(0);
    DragFinish(drop);
    return;
  }
  for (UINT i = 0; i < count; ++i) {
    std::vector<char> buffer(kDropPathMax + 1, '\0');
    UINT length = DragQueryFile(drop, i, buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0 || length > static_cast<UINT>(kDropPathMax)) continue;
    std::string path(buffer.data(), length);
    std::string command;
    if (!MatchDropRule(FileNameOf(path).c_str(), &command, shift ? 1 : 0)) continue;
    if (path.find('"') != std::string::npos) {
      MessageBeep(0);  // it could not be passed as one parameter
      continue;
    }
    // A path with a space is quoted to stay one parameter: target "bob" and "/a/b c.txt" give bob
    // "/a/b c.txt".
    std::string parameters = target + (path.find(' ') != std::string::npos ? " \"" + path + "\"" : " " + path);
    if (RunCommandLine(window, command.c_str(), parameters.c_str(), LK_SCRIPT) == CR_ERROR) break;
    // The command may have closed the window, so the handle is checked before the next file and
    // again before the focus is set.
    if (!IsWindow(window)) break;
  }
  DragFinish(drop);
  if (IsWindow(window)) SetFocus(window);
}
