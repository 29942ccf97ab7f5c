// Popup menus built from definition lines: popup files, the scripts' menu sections, the mouse-event
// lines of custom windows, and the menu bar's script menu.
#include "commands/popups.h"

#include "commands/remote.h"
#include "core/core.h"
#include "core/textutil.h"
#include "core/window.h"
#include "platform/window.h"
#include "script/script.h"
#include "script/texthelpers.h"

#include <cstdio>
#include <cstring>
#include <string>

// Turns dotted definition lines into Win32 popup menus and finds the script lines behind a chosen
// item again. BuildPopupMenu walks a line list through one shared cursor, gPopupBuild, and calls
// itself for deeper levels; AppendScriptSections then feeds it the matching script sections,
// adding to the same menu. An item's id comes from the running line counter and is stamped on its
// line, which is how FindScriptMenuItem gets from an id back to the text. Before a new build, old
// stamps are cleared with ClearMenuItemIds and the state is reset with StartBuild.
HMENU gPopupMenu = nullptr;
HMENU gMenubarPopup = nullptr;
// Reused between calls: AppendScriptSections and FindScriptMenuItem free it on entry, so a list
// got from an earlier call is dead after the next one.
ListNode* gCollectedMenuLines = nullptr;

namespace {

enum RemoteMode { RM_FILE = 0, RM_SECTION = 1, RM_ENDED = 2 };

// Shared by all recursion levels, so a submenu that returns leaves the cursor where its parent
// must go on. counter grows by one for every line passed, comments and block bodies included, and
// keeps running from a popup file into the script sections so that ids stay unique within one
// menu.
struct PopupBuildState {
  ListNode* line = nullptr;
  int braceDepth = 0;
  int counter = 0;
  int remoteMode = RM_FILE;
  HMENU target = nullptr;
};
PopupBuildState gPopupBuild;

constexpr const char* kMenubarName = "menubar";
constexpr int kMenubarPosition = 3;  // the script menu stands after the third menu of the bar

const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

bool IsPopupComment(const char* text) {
  text = SkipBlanks(text);
  return *text == '\0' || IsCommentText(text);
}

const char* SkipDotsAndBlanks(const char* text) {
  text = SkipBlanks(text);
  while (*text == '.') ++text;
  return SkipBlanks(text);
}

bool EndsWithSeparator(HMENU menu) {
  int count = GetMenuItemCount(menu);
  return count > 0 && (GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

void RemoveTrailingSeparator(HMENU menu) {
  if (menu != nullptr && EndsWithSeparator(menu)) DeleteMenu(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), MF_BYPOSITION);
}

// The title evaluated in the active window; false when it came out empty.
bool EvaluateTitle(const char* title, char (&buffer)[kEvaluateBufferSize]) {
  std::snprintf(buffer, sizeof buffer, "%s", title);
  HWND window = gActiveChild != nullptr ? gActiveChild : gStatusWnd;
  EvaluateText(window, buffer, 0);
  return buffer[0] != '\0';
}

HMENU BuildPopupMenu(int depth);

// A line followed by a deeper line: its submenu, appended under its evaluated title.
void AppendSubmenu(HMENU menu, int depth) {
  ListNode* titleLine = gPopupBuild.line;
  ++gPopupBuild.counter;
  gPopupBuild.line = titleLine->next;
  HMENU submenu = BuildPopupMenu(depth + 1);
  if (submenu == nullptr) return;
  char title[kEvaluateBufferSize];
  if (EvaluateTitle(SkipDotsAndBlanks(titleLine->text), title)) {
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), title);
  } else {
    DestroyMenu(submenu);
  }
}

void AppendLineItem(HMENU menu, ListNode* line) {
  const char* text = SkipDotsAndBlanks(line->text);
  if (std::strcmp(text, "-") == 0) {
    if (GetMenuItemCount(menu) > 0 && !EndsWithSeparator(menu)) AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  char copy[LIST_TEXT_MAX + 1];
  std::snprintf(copy, sizeof copy, "%s", text);
  const char* command = SplitPopupItem(copy);
  if (command == nullptr) return;
  // Set before the evaluated title is checked: an item whose title comes out empty still has a
  // block, and its lines must not be read as items. "Slap {" gives the command "{", depth 1, and
  // the lines that follow are skipped until the braces balance.
  if (command[0] == '{' && (command[1] == '\0' || command[1] == ' ' || command[1] == '\t'))
    gPopupBuild.braceDepth = CountBraceDepth(command, 0);
  if (copy[0] == '\0') return;
  char title[kEvaluateBufferSize];
  if (!EvaluateTitle(copy, title)) return;
  // For the third line of a build the counter is 2, so the id is kFirstPopupItemId + 2, whatever
  // the two lines before it were.
  int id = kFirstPopupItemId + gPopupBuild.counter;
  AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(id), title);
  LineMenuId(line) = id;
}

// Consumes lines from the cursor until one belongs to a shallower level, a script section ends or
// the list runs out. Returns null when the menu has no items; a menu created here is then
// destroyed, a target is kept.
HMENU BuildPopupMenu(int depth) {
  const bool inSection = gPopupBuild.remoteMode == RM_SECTION;
  HMENU menu = depth == 0 && gPopupBuild.target != nullptr ? gPopupBuild.target : CreatePopupMenu();
  if (menu == nullptr) return nullptr;
  while (gPopupBuild.line != nullptr) {
    ListNode* line = gPopupBuild.line;
    LineMenuId(line) = 0;
    if (inSection && line->value != SLC_NONE) {
      gPopupBuild.remoteMode = RM_ENDED;
      break;
    }
    if (!IsPopupComment(line->text)) {
      // Inside a braced block the line is command text. In popup files value tells the two apart,
      // 1 for a line read as a definition and 0 for a block line; script lines keep theirs, since
      // it holds their SLC_ code.
      if (gPopupBuild.braceDepth > 0) {
        gPopupBuild.braceDepth = CountBraceDepth(line->text, gPopupBuild.braceDepth);
        if (!inSection) line->value = 0;
      } else {
        if (!inSection) line->value = 1;
        if (ListNode* next = line->next; next != nullptr) {
          // The line just before the next header is taken as the end of the section and makes no
          // item.
          if (inSection && next->value != SLC_NONE) {
            gPopupBuild.remoteMode = RM_ENDED;
            break;
          }
          const char* nextText = SkipBlanks(next->text);
          // The character at index depth decides: at depth 1, ".Info" followed by "..Whois:/whois
          // $1" has a dot at index 1, so ".Info" is a submenu title. The length test keeps the
          // index inside the text.
          if (std::strlen(nextText) > static_cast<size_t>(depth) && nextText[depth] == '.' &&
              *SkipDotsAndBlanks(line->text) != '\0') {
            AppendSubmenu(menu, depth);
            if (gPopupBuild.remoteMode == RM_ENDED) break;
            continue;
          }
        }
        const char* own = SkipBlanks(line->text);
        // A line with too few dots belongs to the parent: the cursor stays on it and the parent's
        // loop reads it again.
        if (depth > 0 && (std::strlen(own) < static_cast<size_t>(depth) || own[depth - 1] != '.')) break;
        AppendLineItem(menu, line);
      }
    }
    ++gPopupBuild.counter;
    gPopupBuild.line = line->next;
  }
  if (GetMenuItemCount(menu) > 0) return menu;
  if (menu != gPopupBuild.target) DestroyMenu(menu);
  return nullptr;
}

// Clears target too, so a caller that fills an existing menu must set target after this call.
void StartBuild(ListNode* first) {
  gPopupBuild.line = first;
  gPopupBuild.braceDepth = 0;
  gPopupBuild.counter = 0;
  gPopupBuild.remoteMode = RM_FILE;
  gPopupBuild.target = nullptr;
}

// The name list of an enabled "menu" header ending in "{", or empty when the line is no usable header.
std::string MenuHeaderNames(const ListNode* header, bool& opensBody) {
  opensBody = false;
  const char* text = SkipBlanks(header->text);
  if (!StartsWithNoCase(text, "menu ")) return "";
  text = SkipBlanks(text + 5);
  const char* end = text;
  while (*end != '\0' && *end != ' ' && *end != '\t') ++end;
  std::string names(text, end);
  const char* rest = SkipBlanks(end);
  opensBody = rest != end && rest[0] == '{' && rest[1] == '\0';
  return names;
}

// The whole list is tried first, then its parts between commas: "status,channel" asked for
// "channel" fails as a whole, fails on "status" and matches on the second part. Empty parts are
// skipped.
bool NamesMatch(const std::string& names, const char* name) {
  if (names.empty()) return false;
  if (EqualsNoCase(names.c_str(), name) || MatchWildcard(names.c_str(), name)) return true;
  size_t start = 0;
  while (start <= names.size()) {
    size_t comma = names.find(',', start);
    std::string one = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!one.empty() && (EqualsNoCase(one.c_str(), name) || MatchWildcard(one.c_str(), name))) return true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return false;
}

// The kind of a mouse-event definition line and where its command begins; 0 for any other line.
int MouseEventKind(const char* text, const char** command) {
  static const struct {
    const char* word;
    int kind;
  } kEvents[] = {{"dclick", SMK_DCLICK}, {"sclick", SMK_SCLICK}, {"mouse", SMK_MOUSE}, {"drop", SMK_DROP}, {"uclick", SMK_UCLICK}};
  for (const auto& event : kEvents) {
    if (!StartsWithNoCase(text, event.word)) continue;
    const char* p = text + std::strlen(event.word);
    // The word must end here, so that a title such as "Dropped files:" is not read as a drop
    // event.
    if (*p != '\0' && *p != ' ' && *p != '\t' && *p != ':') continue;
    while (*p == ' ' || *p == '\t' || *p == ':') ++p;
    *command = p;
    return event.kind;
  }
  return 0;
}

void CollectLine(const char* text) { gCollectedMenuLines = ListAdd(gCollectedMenuLines, text, LIST_APPEND, 0); }

// The sections of the remote scripts named for the popup, appended to menu; see AppendScriptMenus.
HMENU AppendScriptSections(HMENU menu, const char* name, int mode, bool* found) {
  ListFree(gCollectedMenuLines);
  gCollectedMenuLines = nullptr;
  bool appended = false;
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file->type != RFT_SCRIPT) continue;
    for (ListNode* header = file->lines; header != nullptr; header = NextInMenuChain(header)) {
      if (header->value != SLC_MENU || !LineEnabled(header)) continue;
      bool opensBody = false;
      if (!NamesMatch(MenuHeaderNames(header, opensBody), name)) continue;
      if (mode == SMK_ANY_SECTION) {
        *found = true;
        return menu;
      }
      if (!opensBody) continue;
      int result = 0;
      ListNode* first = CollectMenuMouseEvent(file, header->next, mode, &result);
      if (result == 1) continue;
      if (result == 2 || mode != SMK_POPUP) {
        *found = gCollectedMenuLines != nullptr;
        return nullptr;
      }
      // One separator divides what was there before from the first section. If that section adds
      // no item, RemoveTrailingSeparator below takes it away again.
      if (!appended && menu != nullptr && GetMenuItemCount(menu) > 0 && !EndsWithSeparator(menu))
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
      appended = true;
      gPopupBuild.line = first;
      // counter is not reset here, or ids would repeat those of items already in the menu.
      gPopupBuild.braceDepth = 0;
      gPopupBuild.remoteMode = RM_SECTION;
      gPopupBuild.target = menu;
      ScriptFile* savedScript = gCurrentScript;
      gCurrentScript = file;
      HMENU built = BuildPopupMenu(0);
      gCurrentScript = savedScript;
      gPopupBuild.remoteMode = RM_FILE;
      gPopupBuild.target = nullptr;
      if (built != nullptr) menu = built;
      RemoveTrailingSeparator(menu);
      *found = true;
    }
  }
  return menu;
}

HMENU BuildWindowPopup(int type, const char* name) {
  ClearMenuItemIds();
  StartBuild(GetPopupLines(type));
  gPopupMenu = BuildPopupMenu(0);
  bool found = false;
  gPopupMenu = AppendScriptSections(gPopupMenu, name, SMK_POPUP, &found);
  return gPopupMenu;
}

// The position after the bar's third menu, and whether the item there is the script menu.
UINT MenubarPosition(bool& replace) {
  replace = false;
  if (gMainMenu == nullptr) return 0;
  UINT position = kMenubarPosition;
  int count = GetMenuItemCount(gMainMenu);
  // A shorter bar gets the popup at its end: with 2 menus the position becomes 2, GetSubMenu finds
  // nothing there and replace stays false.
  if (static_cast<int>(position) > count) position = static_cast<UINT>(count);
  HMENU there = GetSubMenu(gMainMenu, static_cast<int>(position));
  replace = there != nullptr && there == gMenubarPopup;
  return position;
}

}  // namespace

// Cuts the title off in place and returns the command: "Whois :/whois $1" becomes "Whois" and
// "/whois $1". The first ':' or '{' decides, so a title can hold neither. Null means the line
// makes no item, because it has no mark, no title or nothing after the colon; the text may already
// be cut by then.
char* SplitPopupItem(char* text) {
  char* mark = std::strpbrk(text, ":{");
  if (mark == nullptr || mark == text) return nullptr;
  const char found = *mark;
  char* end = mark;
  while (end > text && (end[-1] == ' ' || end[-1] == '\t')) --end;
  if (end == text) return nullptr;
  if (found == '{') {
    // The title may end right at the '{', so the block text is returned from a copy (valid until the next call).
    static thread_local std::string block;
    block = mark;
    *end = '\0';
    return block.data();
  }
  *end = '\0';
  char* command = mark + 1;
  while (*command == ' ' || *command == '\t') ++command;
  return *command != '\0' ? command : nullptr;
}

// StartBuild sets the counter back to 0, so ids repeat from build to build and a stamp left by an
// earlier menu could match a newer item.
void ClearMenuItemIds() {
  for (ScriptFile* list : {gRemoteFiles, gPopupFiles}) {
    for (ScriptFile* file = list; file != nullptr; file = file->next) {
      for (ListNode* line = file->lines; line != nullptr; line = line->next) LineMenuId(line) = 0;
    }
  }
}

HMENU BuildPopupFromLines(Linklist first) {
  StartBuild(first);
  return BuildPopupMenu(0);
}

// Reads the mouse-event lines at the head of a section, each with its braced block. *result is 1
// for a blank start, 2 when the wanted event was found, and 3 when an ordinary line or the end
// came first. SMK_POPUP has no entry in kEvents, so with it the events are skipped and the first
// menu line comes back.
ListNode* CollectMenuMouseEvent(ScriptFile* file, ListNode* line, int kind, int* result) {
  if (line == nullptr || *SkipBlanks(line->text) == '\0') {
    *result = 1;
    return line;
  }
  while (line != nullptr) {
    const char* text = SkipBlanks(line->text);
    if (IsPopupComment(text)) {
      line = line->next;
      continue;
    }
    const char* command = nullptr;
    int eventKind = MouseEventKind(text, &command);
    if (eventKind == 0) {
      *result = 3;
      return line;
    }
    const bool wanted = eventKind == kind;
    if (wanted && *command != '\0') CollectLine(command);
    int depth = CountBraceDepth(line->text, 0);
    line = line->next;
    while (depth > 0 && line != nullptr) {
      if (wanted) CollectLine(line->text);
      depth = CountBraceDepth(line->text, depth);
      line = line->next;
    }
    if (wanted) {
      if (gCollectedMenuLines != nullptr && file != nullptr) gCurrentScript = file;
      *result = 2;
      return nullptr;
    }
  }
  *result = 3;
  return nullptr;
}

// Collects the item's line and, while its braces are open, the lines after it. id must not be 0,
// the mark of lines without an item. *owner is set on a hit only, and gCollectedMenuLines keeps
// the list.
ListNode* FindScriptMenuItem(int id, ScriptFile** owner) {
  ListFree(gCollectedMenuLines);
  gCollectedMenuLines = nullptr;
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file->type != RFT_SCRIPT) continue;
    for (ListNode* line = file->lines; line != nullptr; line = line->next) {
      if (LineMenuId(line) != id) continue;
      CollectLine(line->text);
      int depth = CountBraceDepth(line->text, 0);
      for (ListNode* next = line->next; depth > 0 && next != nullptr; next = next->next) {
        // Stops a block with unbalanced braces from running into the next item or header.
        if (LineMenuId(next) != 0 || next->value != SLC_NONE) break;
        CollectLine(next->text);
        depth = CountBraceDepth(next->text, depth);
      }
      *owner = file;
      return gCollectedMenuLines;
    }
  }
  return nullptr;
}

int AppendScriptMenus(HMENU menu, const char* name, int kind) {
  bool found = false;
  AppendScriptSections(menu, name, kind, &found);
  return found ? 1 : 0;
}

void BuildStatusPopup() { BuildWindowPopup(PT_STATUS, "status"); }
void BuildChannelPopup() { BuildWindowPopup(PT_CHANNEL, "channel"); }
void BuildQueryPopup() { BuildWindowPopup(PT_QUERY, "query"); }
void BuildNicklistPopup() { BuildWindowPopup(PT_NICKLIST, "nicklist"); }

// A name starting with '@' is looked up among the script menu sections; any other is a path,
// loaded again at each call.
void BuildCustomWindowPopup(WindowInfo* record) {
  if (record == nullptr || record->popupName.empty()) return;
  bool found = false;
  if (record->popupName[0] == '@') {
    ClearMenuItemIds();
    StartBuild(nullptr);
    gPopupMenu = AppendScriptSections(nullptr, record->popupName.c_str(), SMK_POPUP, &found);
    return;
  }
  std::string path = record->popupName;
  ScriptFile* file = LoadPopupFile(path.c_str(), PT_CUSTOM);
  if (file == nullptr) return;
  ClearMenuItemIds();
  int result = 0;
  ScriptFile* savedScript = gCurrentScript;
  ListNode* first = CollectMenuMouseEvent(nullptr, file->lines, SMK_POPUP, &result);
  gCurrentScript = savedScript;
  if (first != nullptr) gPopupMenu = BuildPopupFromLines(first);
}

// The script menu keeps one handle while it stands in the bar: the bar's open title fills the very popup
// it is about to show, so the menu is emptied and filled in place instead of being replaced.
void RebuildMenubarPopup(int fill, int redraw) {
  bool inBar = false;
  UINT position = MenubarPosition(inBar);
  ClearMenuItemIds();
  Linklist lines = GetPopupLines(PT_MENUBAR);
  if (lines == nullptr && !AppendScriptMenus(nullptr, kMenubarName, SMK_ANY_SECTION)) {
    if (inBar) {
      DeleteMenu(gMainMenu, position, MF_BYPOSITION);  // destroys the popup
      DrawMenuBar(gMainWnd);
    } else if (gMenubarPopup != nullptr) {
      DestroyMenu(gMenubarPopup);
    }
    gMenubarPopup = nullptr;
    return;
  }
  HMENU menu = gMenubarPopup != nullptr ? gMenubarPopup : CreatePopupMenu();
  if (menu == nullptr) return;
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  if (fill) {
    StartBuild(lines);
    gPopupBuild.target = menu;
    if (lines != nullptr) BuildPopupMenu(0);
    gPopupBuild.target = nullptr;
    bool found = false;
    AppendScriptSections(menu, kMenubarName, SMK_POPUP, &found);
  }
  std::string title = "Commands";
  // A first line without a colon names the menu, unless a dot on the second line makes it a
  // submenu title. "Tools" then "Join:/join" gives "Tools"; "Tools" then ".Join:/join" keeps
  // "Commands".
  if (lines != nullptr && std::strchr(lines->text, ':') == nullptr && lines->next != nullptr &&
      lines->next->text[0] != '.')
    title = lines->text;
  gMenubarPopup = menu;
  if (gMainMenu == nullptr) return;
  if (inBar) {
    ModifyMenu(gMainMenu, position, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(menu), title.c_str());
  } else {
    InsertMenu(gMainMenu, position, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(menu), title.c_str());
  }
  if (redraw) DrawMenuBar(gMainWnd);
}
