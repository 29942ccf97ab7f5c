// Mouse actions of text windows: double-click commands, right-button popups, left-button presses and
// moves (which drive the selection), and the mouse events of picture windows.
#include "core/input.h"

#include "core/config.h"
#include "core/core.h"
#include "core/window.h"
#include "commands/commands.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "script/script.h"
#include "script/texthelpers.h"

#include <cstdio>
#include <cstring>
#include <string>

// Turns mouse messages of text, list and picture windows into commands, popup menus and text
// selection. A press prepares the selection, a move with the left button held drags it, and the
// release copies it; double clicks and popups end it first. Custom windows offer a double click to
// the script menus through FireMenuMouseEvent and fall back to their own command when no script
// line was collected. Picture windows publish the point and keys in the three globals before the
// script runs, and gMouseX returns to -1 afterwards.
int gMouseX = -1;
int gMouseY = 0;
int gMouseKeys = 0;

namespace {

// Both ids lie outside the frame's command table, so HandleMenuCommand passes them on to its popup
// step.
constexpr int kUrlEditCommand = 1225;
constexpr int kUrlViewCommand = 1229;

// A custom window with a scroll bar or without a cached picture fails this test and is treated as
// text, with selection instead of picture events.
bool IsPictureWindow(const WindowInfo* record) {
  return record->type == WT_CUSTOM && record->scrollWnd == nullptr && record->bgCache != nullptr;
}

std::string ListLine(HWND list, int index) {
  // List boxes answer -1 when nothing is selected, and that index ends up here as an empty line.
  if (index < 0) return std::string();
  int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
  if (length <= 0) return std::string();
  // The reported length leaves out the terminator, hence the extra character. It may also exceed
  // the real text, so the string is cut at the first zero afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

int Run(HWND window, const std::string& command, const char* parameters, int kind) {
  // Returns 0 when no command is set, which tells the caller that nothing was run.
  if (command.empty()) return 0;
  RunCommandLine(window, command.c_str(), parameters, kind);
  return 1;
}

// Fires a picture window's mouse event with the point and keys that the mouse identifiers read.
void FirePictureEvent(WindowInfo* record, int event, LPARAM point, WPARAM keys) {
  // The cast to short keeps the sign: a low word of 0xFFFB is -5, not 65531, as happens left of
  // the window while the mouse is captured.
  gMouseX = static_cast<short>(LOWORD(point));
  gMouseY = static_cast<short>(HIWORD(point));
  // Left button is 1, Control 2 and Shift 4, so a left press with Shift held gives 5.
  gMouseKeys = ((keys & MK_LBUTTON) ? 1 : 0) | ((keys & MK_CONTROL) ? 2 : 0) | ((keys & MK_SHIFT) ? 4 : 0);
  FireMenuMouseEvent(record, event, -1);
  gMouseX = -1;
}

std::string PointText(LPARAM point) {
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d", static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point)));
  return text;
}

// Makes the window the top MDI window and the active text window.
void RaiseForPopup(HWND window) {
  if (IsMdiChild(window) && gMdiClient != nullptr) {
    HWND top = reinterpret_cast<HWND>(SendMessage(gMdiClient, WM_MDIGETACTIVE, 0, 0));
    // Sent only when another child is on top, so a window that is already active gets no needless
    // activation.
    if (top != window) SendMessage(gMdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  } else {
    BringWindowToTop(window);
  }
  // HandleMenuCommand hands gActiveChild to the popup handler, so the chosen item acts on the
  // window that was clicked.
  gActiveChild = window;
}

}  // namespace

// Collects the script lines for this event into gCollectedMenuLines and runs them. Returns 0 when
// there are none, so that callers can use their fallback command.
int FireMenuMouseEvent(WindowInfo* record, int event, int index) {
  if (record == nullptr) return 0;
  // Restored on both ways out after collecting, so the caller's current script survives the event.
  ScriptFile* savedScript = gCurrentScript;
  ListFree(gCollectedMenuLines);
  gCollectedMenuLines = nullptr;
  const std::string& name = record->popupName.empty() ? record->name : record->popupName;
  AppendScriptMenus(nullptr, name.c_str(), event);
  if (gCollectedMenuLines == nullptr) {
    gCurrentScript = savedScript;
    return 0;
  }
  char parameters[16];
  // List indexes start at 0 but scripts count from 1, so index 4 is passed as "5". With index -1
  // no parameter is passed at all.
  std::snprintf(parameters, sizeof parameters, "%d", index + 1);
  // The first line is the command; a command opening a block runs the lines after it.
  Linklist lines = gCollectedMenuLines;
  // The list is detached before it runs. A command in it may raise another mouse event, which
  // frees gCollectedMenuLines on entry and would otherwise free the lines still being run.
  gCollectedMenuLines = nullptr;
  RunCommandOrBlock(record->hwnd, lines, lines->text, index >= 0 ? parameters : nullptr, LK_SCRIPT);
  ListFree(lines);
  gCurrentScript = savedScript;
  return 1;
}

int OnTextDoubleClick(HWND window) {
  EndSelection(gSelectionWnd);
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return 1;
  switch (record->type) {
    case WT_STATUS: return Run(window, gClickCommands[CLICK_STATUS], nullptr, LK_SCRIPT);
    case WT_CHANNEL: return Run(window, gClickCommands[CLICK_CHANNEL], nullptr, LK_SCRIPT);
    case WT_QUERY: {
      const std::string& command = gClickCommands[CLICK_QUERY];
      if (command.empty()) return 0;
      if (record->subType == WST_MESSAGES) {
        if (gMsgNicks == nullptr) return 0;
        // The shared messages window takes its nick from gMsgNicks, through the head's prev link,
        // and not from its own name.
        return Run(window, command, gMsgNicks->prev->text, LK_SCRIPT);
      }
      // The nick is the part after the last blank, so a name like "Chat bob" gives "bob"; a name
      // without a blank is used whole.
      size_t blank = record->name.rfind(' ');
      std::string nick = blank == std::string::npos ? record->name : record->name.substr(blank + 1);
      return Run(window, command, nick.c_str(), LK_SCRIPT);
    }
    case WT_CUSTOM:
      if (FireMenuMouseEvent(record, MME_DCLICK, -1)) return 1;
      return Run(window, record->dclickCommand, nullptr, LK_SCRIPT);
    default: return 0;
  }
}

int OnListDoubleClick(HWND window) {
  EndSelection(gSelectionWnd);
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return 1;
  HWND list = record->listWnd;
  switch (record->type) {
    case WT_CHANNEL: {
      // Leaving the switch with break ends in the beep and 0 at the bottom, so a missing command
      // is audible.
      if (list == nullptr || gClickCommands[CLICK_NICKLIST].empty()) break;
      // The nicklist can have several selected lines, so the caret line stands for the one that
      // was double-clicked.
      std::string line = ListLine(list, static_cast<int>(SendMessage(list, LB_GETCARETINDEX, 0, 0)));
      // Strips leading status marks: "@+bob" becomes "bob". An empty line or one of marks alone
      // returns 1 without a beep.
      size_t marks = line.find_first_not_of("@+%");
      if (marks == std::string::npos) return 1;
      return Run(window, gClickCommands[CLICK_NICKLIST], line.c_str() + marks, LK_SCRIPT);
    }
    case WT_CHANNEL_LIST: {
      // No channel is joined from the list while gChannelsListState is non-zero.
      if (list == nullptr || gChannelsListState != 0) break;
      std::string line = ListLine(list, static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)));
      // The search starts at the second character, so the channel name cannot be empty. A line
      // "#chat", tab, "25" runs "/join #chat".
      size_t tab = line.size() > 1 ? line.find('\t', 1) : std::string::npos;
      if (tab == std::string::npos) break;
      std::string join = "/join " + line.substr(0, tab);
      RunCommandLine(gStatusWnd, join.c_str(), nullptr, LK_TYPED);
      return 1;
    }
    case WT_URL_LIST:
      // Set before the command is posted, because the frame handles it later, as if it came from
      // the URL list's popup.
      gPopupKind = PK_URL_LIST;
      PostMessage(gMainWnd, WM_COMMAND, gUrlDoubleClickView ? kUrlViewCommand : kUrlEditCommand, 0);
      return 1;
    case WT_NOTIFY_LIST: {
      if (list == nullptr || gClickCommands[CLICK_NOTIFY].empty()) break;
      std::string line = ListLine(list, static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)));
      // Without a blank, find gives npos and the whole line is the nick.
      std::string nick = line.substr(0, line.find(' '));
      if (nick.empty()) break;
      return Run(gStatusWnd, gClickCommands[CLICK_NOTIFY], nick.c_str(), LK_SCRIPT);
    }
    case WT_LINKS: {
      int selected = list != nullptr ? static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)) : -1;
      if (selected < 0) return 0;
      std::string line = ListLine(list, selected);
      if (ConnectToLinkedServer(line.data())) return 1;
      break;
    }
    case WT_CUSTOM: {
      int index = list != nullptr ? static_cast<int>(SendMessage(list, LB_GETCARETINDEX, 0, 0)) : -1;
      if (FireMenuMouseEvent(record, MME_DCLICK, index)) return 1;
      char line[16];
      // With no list or no caret line the index is -1, so the window's own command receives "0".
      std::snprintf(line, sizeof line, "%d", index + 1);
      if (!record->dclickCommand.empty()) return Run(window, record->dclickCommand, line, LK_SCRIPT);
      break;
    }
    default: break;
  }
  MessageBeep(0);
  return 0;
}

int ShowWindowPopup(HWND window, LPARAM point) {
  EndSelection(gSelectionWnd);
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return 0;
  ClosePopupMenus();
  RaiseForPopup(window);
  HWND under = record->listWnd;
  // A point of 0 carries no mouse position, and the list window then stays the target. In a
  // channel that leads to the nicklist popup.
  if (point != 0) {
    POINT screen = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    // WindowFromPoint expects screen coordinates, while the point is relative to the window.
    ClientToScreen(window, &screen);
    under = WindowFromPoint(screen);
  }
  // Over the input box nothing is shown and nothing beeps, so the caller can tell from 0 that the
  // click was not used.
  if (under != nullptr && under == record->inputWnd) return 0;
  const bool onList = under != nullptr && under == record->listWnd;
  int shown = 0;
  switch (record->type) {
    case WT_STATUS:
      BuildStatusPopup();
      shown = ShowPopupMenu(window, PK_STATUS, point);
      break;
    case WT_CHANNEL:
      if (onList) {
        // Nick commands need at least one selected nick; without one, shown stays 0 and the beep
        // follows.
        if (SendMessage(record->listWnd, LB_GETSELCOUNT, 0, 0) <= 0) break;
        BuildNicklistPopup();
        shown = ShowPopupMenu(window, PK_NICKLIST, point);
        break;
      }
      BuildChannelPopup();
      shown = ShowPopupMenu(window, PK_CHANNEL, point);
      // When the channel popup shows nothing, the status popup takes its place.
      if (!shown) {
        BuildStatusPopup();
        shown = ShowPopupMenu(window, PK_STATUS, point);
      }
      break;
    case WT_QUERY:
      BuildQueryPopup();
      shown = ShowPopupMenu(window, PK_QUERY, point);
      break;
    case WT_CHANNEL_LIST:
    case WT_URL_LIST:
    case WT_NOTIFY_LIST:
      if (!onList) return 0;
      if (record->type == WT_CHANNEL_LIST) BuildChannelsListPopup();
      else if (record->type == WT_URL_LIST) BuildUrlListPopup();
      else BuildNotifyPopup();
      shown = ShowPopupMenu(window, record->type == WT_CHANNEL_LIST ? PK_CHANNELS_LIST
                                    : record->type == WT_URL_LIST   ? PK_URL_LIST
                                                                    : PK_NOTIFY, point);
      break;
    case WT_FINGER:
      BuildFingerPopup();
      shown = ShowPopupMenu(window, PK_FINGER, point);
      break;
    case WT_LINKS:
      BuildLinksPopup();
      shown = ShowPopupMenu(window, PK_LINKS, point);
      break;
    case WT_CUSTOM:
      BuildCustomWindowPopup(record);
      shown = ShowPopupMenu(window, PK_CUSTOM, point);
      break;
    default: break;
  }
  if (!shown) {
    MessageBeep(0);
    return 0;
  }
  return 1;
}

void OnTextButtonDown(HWND window, LPARAM point, WPARAM keys) {
  EndSelection(gSelectionWnd);
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr || record->type == WT_DCC) return;
  if (IsPictureWindow(record)) {
    ListNode* head = ListAdd(record->clickPoints, PointText(point).c_str(), LIST_APPEND, 0);
    // The result is the list's head, which changes when the first point is added. On null the old
    // list is kept.
    if (head != nullptr) record->clickPoints = head;
    FirePictureEvent(record, MME_SCLICK, point, keys);
    return;
  }
  PrepareSelection(record, point);
  // The press moves the focus to the input box, or to the list when there is no input box, so that
  // typing goes there.
  if (record->inputWnd != nullptr) SetFocus(record->inputWnd);
  else if (record->listWnd != nullptr) SetFocus(record->listWnd);
}

void OnTextMouseMove(HWND window, LPARAM point, WPARAM keys) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  // Moving over a window that is not active drops the selection and fires no picture event.
  if (window != gActiveChild) {
    EndSelection(gSelectionWnd);
    return;
  }
  // Picture windows have no scroll bar, so a drag over them falls through to the mouse event
  // below.
  if (record->scrollWnd != nullptr && (keys & MK_LBUTTON)) {
    DragSelection(record, point);
    return;
  }
  EndSelection(gSelectionWnd);
  if (IsPictureWindow(record)) FirePictureEvent(record, MME_MOUSE, point, keys);
}

void OnTextButtonUp(HWND window, LPARAM point, WPARAM keys) {
  if (gSelectionWnd != nullptr && gSelectionWnd == window) {
    // Copying has to come before EndSelection. A release over a different window ends the
    // selection without copying it.
    CopySelection(window);
    EndSelection(window);
  } else if (gSelectionWnd != nullptr) {
    EndSelection(gSelectionWnd);
  }
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr || !IsPictureWindow(record)) return;
  FirePictureEvent(record, MME_UCLICK, point, keys);
  // Compares the release with the last recorded press, read through the head's prev link. Press
  // and release at 10,20 fire only the release event, while a release at 15,20 also fires the
  // drop. An empty list counts as moved.
  const bool moved = record->clickPoints == nullptr || PointText(point) != record->clickPoints->prev->text;
  if (moved) FirePictureEvent(record, MME_DROP, point, keys);
}
