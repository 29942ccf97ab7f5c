// The popup on show: placing and tracking it, running the item chosen from it, and tearing it down.
#include "commands/popups.h"

#include "commands/remote.h"
#include "core/appmsg.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "script/script.h"
#include "script/texthelpers.h"
#include "ui/ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Places the menu held in gPopupMenu on the screen, then runs the item chosen from it and frees
// what the popup held. ShowPopupMenu measures and tracks the menu and leaves its kind in
// gPopupKind. HandlePopupCommand later turns that kind into a popup type and hands the id to
// RunPopupItem, or to HandleFixedPopupCommand for the fixed popups. ClosePopupMenus comes last,
// because running an item still needs the menus and the collected script lines.
int gPopupKind = PK_NONE;
HMENU gSendToMenu = nullptr;

namespace {

constexpr int kCheckMarkWidth = 13;     // the system's check-mark width
constexpr int kMenuTextRead = 98;       // characters of an item text measured
constexpr int kServerPopupLeft = 31;    // the server popup stands at the toolbar's connect button
constexpr int kServerPopupTop = 4;

struct MenuSize {
  int widest = 0;
  int height = 0;
  int itemHeight = 0;
  int items = 0;
};

// Estimates the size the menu will have on screen, since it must be placed before it is shown.
// With an item height of 20, three texts and a separator give a height of 70. Without a device
// context the widths fall back to the check-mark allowance alone.
MenuSize MeasureMenu(HMENU menu) {
  MenuSize size;
  size.itemHeight = GetSystemMetrics(SM_CYMENU);
  size.items = GetMenuItemCount(menu);
  HDC dc = GetDC(gMainWnd);
  HGDIOBJ oldFont = dc != nullptr ? SelectObject(dc, GetStockObject(SYSTEM_FONT)) : nullptr;
  for (int i = 0; i < size.items; ++i) {
    char text[kMenuTextRead + 1] = "";
    int length = GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    // An item without text, such as a separator, counts for half a row and adds nothing to the
    // width.
    if (length <= 0) {
      size.height += size.itemHeight / 2;
      continue;
    }
    SIZE extent = {0, 0};
    if (dc != nullptr) GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &extent);
    int width = extent.cx + kCheckMarkWidth;
    if (GetSubMenu(menu, i) != nullptr) width += kCheckMarkWidth;
    size.widest = std::max(size.widest, width);
    size.height += size.itemHeight;
  }
  if (dc != nullptr) {
    SelectObject(dc, oldFont);
    ReleaseDC(gMainWnd, dc);
  }
  return size;
}

bool IsQueryLike(const WindowInfo* record) { return record->type == WT_QUERY; }

bool NickListHasFocus(const WindowInfo* record) {
  return record->type == WT_CHANNEL && record->listWnd != nullptr && GetFocus() == record->listWnd;
}

// The selected nicks of the list without their marks, joined by blanks, kept under the parameter limit.
std::string SelectedNicks(HWND list) {
  std::string nicks;
  if (list == nullptr) return nicks;
  // A list box without multiple selection answers with a negative count, which is treated like an
  // empty selection.
  int count = static_cast<int>(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  if (count <= 0) return nicks;
  std::vector<int> rows(static_cast<size_t>(count));
  count = static_cast<int>(SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rows.data())));
  for (int i = 0; i < count; ++i) {
    int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(rows[static_cast<size_t>(i)]), 0));
    if (length <= 0) continue;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(rows[static_cast<size_t>(i)]), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    // Strips all leading marks, so "@+nick" becomes "nick". A text made only of marks becomes
    // empty and is skipped.
    text.erase(0, text.find_first_not_of("@+%"));
    if (text.empty()) continue;
    size_t added = text.size() + (nicks.empty() ? 0 : 1);
    // The first nick that does not fit ends the list, so the result is an unbroken run of at most
    // 649 characters. With 601 characters gathered, a nick of 48 would make 650 with its blank and
    // is left out.
    if (nicks.size() + added >= static_cast<size_t>(kPopupParametersMax)) break;
    if (!nicks.empty()) nicks += ' ';
    nicks += text;
  }
  return nicks;
}

}  // namespace

int ShowPopupMenu(HWND window, int kind, LPARAM point) {
  if (gPopupMenu == nullptr || GetMenuItemCount(gPopupMenu) <= 0) return 0;
  MenuSize size = MeasureMenu(gPopupMenu);
  POINT at = {0, 0};
  int itemHeight = size.itemHeight;
  // A positive point holds packed client coordinates of the window. Any other value centres the
  // menu on the window, and the zero item height then cancels the row corrections below.
  if (point > 0) {
    at = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    ClientToScreen(window, &at);
  } else {
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    itemHeight = 0;
  }
  // A single item is centred on the point. Otherwise the menu is raised by half its height and
  // half a row, and an even count takes the half row back: with rows of 20, four items start 40
  // above the point and five start 60 above it. The list and toolbar kinds stand one row lower.
  if (size.items == 1) {
    at.y -= itemHeight / 2;
  } else {
    if (kind == PK_CHANNELS_LIST || kind == PK_URL_LIST || kind == PK_NOTIFY || kind == PK_TOOLBAR) at.y += itemHeight;
    at.y -= size.height / 2 + itemHeight / 2;
    if (size.items % 2 == 0) at.y += itemHeight / 2;
  }
  const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  // Centre alignment means only half the width lies right of x, hence the half width in the screen
  // check. The server popup is left-aligned and checks its full width.
  UINT align = TPM_CENTERALIGN;
  if (kind == PK_SERVER) {
    RECT bar = {0, 0, 0, 0};
    if (gToolbarWnd != nullptr) GetWindowRect(gToolbarWnd, &bar);
    at = {bar.left + kServerPopupLeft, bar.top + kServerPopupTop};
    while (at.x > 0 && at.x + size.widest > desktopWidth) --at.x;
    align = TPM_LEFTALIGN;
  } else if (kind == PK_TRAY) {
    GetCursorPos(&at);
    align = TPM_RIGHTALIGN;
  } else {
    while (at.x > 0 && at.x + size.widest / 2 + 8 > desktopWidth) --at.x;
  }
  // The tray popup keeps the cursor position as it is; the other kinds are moved up from the
  // bottom edge, then held at zero or more.
  if (kind != PK_TRAY) {
    if (at.x < 0) at.x = 0;
    while (at.y > 0 && at.y + size.height - 2 > desktopHeight) --at.y;
    if (at.y < 0) at.y = 0;
  }
  if (!TrackPopupMenu(gPopupMenu, align | TPM_RIGHTBUTTON, at.x, at.y, 0, gMainWnd, nullptr)) MessageBeep(0);
  WindowInfo* record = FindWindowByHandle(window);
  if (record != nullptr && record->inputWnd != nullptr && window == gActiveChild) SetFocus(record->inputWnd);
  // Stored after tracking, even when tracking failed. HandlePopupCommand needs it to interpret the
  // chosen id, and ClosePopupMenus resets it.
  gPopupKind = kind;
  return 1;
}

void ClosePopupMenus() {
  if (gMainWnd != nullptr) KillTimer(gMainWnd, TIMER_MENU_CLEANUP);
  // This menu may hang in gPopupMenu as a submenu, and destroying a menu destroys its submenus
  // too. It therefore goes first, while its handle is still valid.
  if (gSendToMenu != nullptr) {
    DestroyMenu(gSendToMenu);
    gSendToMenu = nullptr;
  }
  if (gPopupMenu != nullptr) {
    DestroyMenu(gPopupMenu);
    gPopupMenu = nullptr;
  }
  if (gMenubarPopup != nullptr && GetMenuItemCount(gMenubarPopup) > 0) RebuildMenubarPopup(0, 0);
  ListFree(gCollectedMenuLines);
  gCollectedMenuLines = nullptr;
  gPopupKind = PK_NONE;
}

// Returns 1 once a command was run, and 0 when the window, the item or its needed parameters are
// missing; the caller beeps on 0. The popup file's lines are searched first, and only an id not
// found there is looked up in the scripts.
int RunPopupItem(HWND window, int type, int id) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return 0;
  ListNode* line = nullptr;
  for (ListNode* l = GetPopupLines(type); l != nullptr; l = l->next) {
    if (LineMenuId(l) == id) {
      line = l;
      break;
    }
  }
  // The lines of a script's item are the run's own: tearing the popup down must not free them.
  Linklist collected = nullptr;
  ScriptFile* owner = nullptr;
  if (line == nullptr) {
    line = FindScriptMenuItem(id, &owner);
    collected = gCollectedMenuLines;
    gCollectedMenuLines = nullptr;
  }
  if (line == nullptr) return 0;
  char copy[LIST_TEXT_MAX + 1];
  const char* text = line->text;
  while (*text == ' ' || *text == '\t') ++text;
  while (*text == '.') ++text;
  while (*text == ' ' || *text == '\t') ++text;
  // SplitPopupItem cuts the title in place, so it works on a copy. The line itself must stay whole
  // because it is passed on to RunCommandOrBlock.
  std::snprintf(copy, sizeof copy, "%s", text);
  const char* found = SplitPopupItem(copy);
  if (found == nullptr) {
    ListFree(collected);
    return 0;
  }
  std::string command = found;
  // The type changes only after the lookup, which needed the menu bar's own lines. From here it
  // decides which parameters the command gets, according to the window it was chosen in.
  if (type == PT_MENUBAR) {
    if (NickListHasFocus(record)) type = PT_NICKLIST;
    else if (record->type == WT_CHANNEL) type = PT_CHANNEL;
    else if (IsQueryLike(record) || record->type == WT_NOTIFY_LIST) type = PT_QUERY;
    else type = PT_STATUS;
  }
  std::string parameters;
  HWND runIn = window;
  if (type == PT_QUERY) {
    char nick[kEvaluateBufferSize] = "";
    char scratch[kEvaluateBufferSize] = "";
    if (!GetWindowNick(window, nick, scratch)) {
      ListFree(collected);
      return 0;
    }
    parameters = nick;
    // The nick comes from the notify list, but the command runs in the status window when there is
    // one.
    if (record->type == WT_NOTIFY_LIST && gStatusWnd != nullptr) runIn = gStatusWnd;
  } else if (type == PT_NICKLIST) {
    parameters = SelectedNicks(record->listWnd);
    if (parameters.empty()) {
      ListFree(collected);
      return 0;
    }
  }
  ScriptFile* savedScript = gCurrentScript;
  // The owner is null for a popup file line and the script file for a script's item. The former
  // value is put back after the run.
  gCurrentScript = owner;
  RunCommandOrBlock(runIn, line, command.c_str(), parameters.empty() ? nullptr : parameters.c_str(), LK_SCRIPT);
  gCurrentScript = savedScript;
  ListFree(collected);
  return 1;
}

int HandlePopupCommand(HWND window, int id) {
  if (gMainWnd != nullptr) KillTimer(gMainWnd, TIMER_MENU_CLEANUP);
  if (FindWindowByHandle(window) == nullptr) window = gStatusWnd;
  // Kept in a local, since the global can be reset while the item runs.
  const int kind = gPopupKind;
  // This test and the switch rely on the popup kinds being numbered without others between these
  // two.
  if (kind < PK_STATUS || kind > PK_SWITCHBAR) return 0;
  // Stays -1 for fixed popups, which are finished inside the switch and skip RunPopupItem.
  int type = -1;
  switch (kind) {
    case PK_STATUS: type = PT_STATUS; break;
    case PK_CHANNEL: type = PT_CHANNEL; break;
    case PK_QUERY: type = PT_QUERY; break;
    case PK_NICKLIST: type = PT_NICKLIST; break;
    case PK_MENUBAR: type = PT_MENUBAR; break;
    case PK_CUSTOM: type = PT_CUSTOM; break;
    case PK_NOTIFY:
      // The notify popup mixes both sorts: ids below 1224 are fixed items, those from 1224 upward
      // are lines of the query popup.
      if (id < kFirstPopupItemId) HandleFixedPopupCommand(window, kind, id);
      else type = PT_QUERY;
      break;
    default: HandleFixedPopupCommand(window, kind, id); break;
  }
  if (type >= 0) {
    HWND runIn = window;
    if (kind == PK_NOTIFY && gNotifyWnd != nullptr) runIn = gNotifyWnd;
    if (!RunPopupItem(runIn, type, id)) MessageBeep(0);
    // Only after the run, because RunPopupItem reads the item from this file's lines.
    if (kind == PK_CUSTOM) UnloadPopupFile(PT_CUSTOM);
  }
  ClosePopupMenus();
  return 1;
}
