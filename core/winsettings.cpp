// Per-window settings: stored positions and the on-top, beeping, flashing and timestamp switches.
#include "core/winsettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/commands.h"
#include "core/core.h"
#include "core/options.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/gdi.h"
#include "ui/ui.h"
#include "platform/controls.h"
#include "platform/profile.h"
#include "platform/window.h"

namespace {

// Keeps window positions and the on-top, beeping, flashing and timestamp switches in the settings
// file, and moves windows between the main window and the desktop. Small key functions turn a
// window record or name into an entry's key; the switch functions flip the system-menu check and
// then write under that key, so menu and file agree. A position is one text entry of seven
// numbers, parsed and then fitted to the area where the window will stand. Moving a window creates
// a second one, gives its parts to the old record and then destroys the first.
constexpr int kPositionFields = 7;

const char* SettingsPath() { return gSettingsFile.c_str(); }

std::string ReadSetting(const char* section, const char* key, const char* def) {
  // GetPrivateProfileString cuts a longer entry to this size and still ends it with a null, so the
  // return is a whole C string.
  char buffer[kSettingsTextSize] = {};
  GetPrivateProfileString(section, key, def, buffer, sizeof buffer, SettingsPath());
  return buffer;
}

bool IsOn(const char* section, const std::string& key) {
  // An empty key stands for a window kind that keeps no entry, so it reads as off without going to
  // the file.
  if (key.empty()) return false;
  return CompareNoCase(ReadSetting(section, key.c_str(), "off").c_str(), "on") == 0;
}

void WriteSwitch(const char* section, const std::string& key, bool on) {
  if (key.empty()) return;
  // Off goes out as a null value instead of the word; IsOn falls back to off when the key is
  // absent.
  WriteSetting(section, key.c_str(), on ? "on" : nullptr, SettingsPath());
}

std::string LastWord(const std::string& name) {
  // In "Chat with bob" the last blank is at 9, so the result is "bob". A name without a blank is
  // returned whole, and one ending in a blank gives an empty string, which the switch functions
  // treat as no key.
  size_t blank = name.find_last_of(' ');
  return blank == std::string::npos ? name : name.substr(blank + 1);
}

bool IsMessageWindow(const WindowInfo* record) {
  return record->type == WT_QUERY && record->subType == WST_MESSAGES;
}

bool IsChatLike(const WindowInfo* record) {
  return record->type == WT_QUERY && (record->subType == WST_CHAT || record->subType == WST_FSERV);
}

// The "ontop" key of a window; empty for kinds that keep none.
std::string OnTopKey(const WindowInfo* record) {
  switch (record->type) {
    case WT_STATUS: return "ostatus";
    case WT_CHANNEL: return record->name;
    case WT_QUERY:
      if (IsMessageWindow(record)) return "omessage";
      return IsChatLike(record) ? LastWord(record->name) : record->name;
    case WT_DCC: return record->subType == WST_GET ? "odccg" : "odccs";
    case WT_CHANNEL_LIST: return "olist";
    case WT_FINGER: return "ofinger";
    case WT_URL_LIST: return "ourl";
    case WT_NOTIFY_LIST: return "onotify";
    case WT_LINKS: return "olinks";
    // The empty key makes WriteSwitch skip the write and IsOn answer off.
    default: return "";
  }
}

std::string TimestampKey(const WindowInfo* record) {
  if (record->type == WT_STATUS) return "ostatus";
  if (record->type == WT_CHANNEL) return record->name;
  if (record->type == WT_QUERY) {
    if (IsMessageWindow(record)) return "omessage";
    return IsChatLike(record) ? LastWord(record->name) : record->name;
  }
  // The kinds with a key here must match those SetWindowTimestamp lets through, or a change would
  // show in the menu and not reach the file.
  return "";
}

// Works from the name alone, because the beeping and flashing queries get no record. SwitchKey
// goes through it too, so a toggle's entry is found again by name: "Chat with bob" and a query
// "bob" both give "bob".
std::string SwitchKeyOfName(const std::string& name) {
  if (CompareNoCase(name.c_str(), "Message Window") == 0) return "wmessage";
  return name.find(' ') != std::string::npos ? LastWord(name) : name;
}

std::string SwitchKey(const WindowInfo* record) {
  return IsMessageWindow(record) ? "wmessage" : SwitchKeyOfName(record->name);
}

// The "windows" key under which a window's own entry is kept.
std::string PositionKey(const WindowInfo* record) {
  switch (record->type) {
    case WT_STATUS: return "status";
    case WT_CHANNEL: return record->name;
    case WT_QUERY:
      // Tested first, since the message window is itself a WT_QUERY and would otherwise end up as
      // "wquery".
      if (IsMessageWindow(record)) return "wmessage";
      if (record->subType == WST_CHAT) return "wchat";
      if (record->subType == WST_FSERV) return "wserv";
      return "wquery";
    case WT_DCC: return record->subType == WST_GET ? "wdccg" : "wdccs";
    case WT_CHANNEL_LIST: return "wlist";
    case WT_FINGER: return "wfinger";
    case WT_URL_LIST: return "wwwwlist";
    case WT_NOTIFY_LIST: return "wnotify";
    case WT_LINKS: return "wlinks";
    default: return record->name;
  }
}

// Flips a system-menu check item; the new state.
bool FlipMenuItem(HWND window, UINT id) {
  HMENU menu = GetSystemMenu(window, FALSE);
  // For an id the menu lacks, GetMenuState returns -1, whose set bits read as checked, so the
  // result is off, the same as for a window without a system menu.
  bool on = menu != nullptr && (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) == 0;
  if (menu != nullptr) CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  return on;
}

}  // namespace

WindowPosition ParseWindowPosition(const char* entry) {
  WindowPosition position;
  // The table follows the order in the file, with each size right after its edge:
  // 10,300,20,200,2,1,0 gives left 10, width 300, top 20, height 200, state 2, inside 1 and onTop
  // 0.
  int* fields[kPositionFields] = {&position.left,  &position.width,  &position.top,  &position.height,
                                  &position.state, &position.inside, &position.onTop};
  const char* p = entry != nullptr ? entry : "";
  for (int i = 0; i < kPositionFields && *p != '\0'; ++i) {
    char* end = nullptr;
    long value = std::strtol(p, &end, 10);
    // Without digits the parse ends and the remaining fields keep their default 0. In "10,,20"
    // left becomes 10, the second comma yields no number, and the 20 is not read.
    if (end == p) break;
    *fields[i] = static_cast<int>(value);
    p = end;
    if (*p == '\0') break;
    ++p;  // the one separator after the number
  }
  return position;
}

void FitWindowPosition(WindowPosition* position, const RECT& area) {
  // With a right edge of 1024, a left of 1013 stays and 1014 becomes 0; -10 stays and -11 becomes
  // 0.
  if (position->left < -10 || position->left >= area.right - 10) position->left = 0;
  if (position->top < -10 || position->top >= area.bottom - 10) position->top = 0;
  // A size from a damaged or hostile file must not make a window of gigabytes.
  position->width = std::clamp(position->width, 0, static_cast<int>(std::max<long>(0, area.right - area.left)));
  // The inner max keeps the upper bound from falling below 0, because std::clamp requires the low
  // bound not to exceed the high one.
  position->height = std::clamp(position->height, 0, static_cast<int>(std::max<long>(0, area.bottom - area.top)));
}

int ReadWindowPosition(const char* key, WindowPosition* position) {
  *position = WindowPosition();
  if (key == nullptr) return 0;
  const char* entryKey = CompareNoCase(key, "Message Window") == 0 ? "wmessage" : key;
  // A window without an entry gets inside 1 from this default and 0 elsewhere, so the position is
  // filled in even when the return is 0.
  std::string entry = ReadSetting("windows", entryKey, "0,0,0,0,0,1,0");
  *position = ParseWindowPosition(entry.c_str());
  // Tested before the fit, which can itself turn edges and sizes into 0.
  if (position->left == 0 && position->width == 0 && position->top == 0 && position->height == 0) return 0;
  RECT area = {};
  // An inside window's coordinates are relative to the MDI client and a desktop window's to the
  // screen, so the bounds must come from the matching one.
  if (position->inside == 1 && gMdiClient != nullptr)
    GetClientRect(gMdiClient, &area);
  else
    GetWindowRect(GetDesktopWindow(), &area);
  FitWindowPosition(position, area);
  return 1;
}

void SaveWindowPosition(HWND window, const char* key, int inside) {
  if (window == nullptr) return;
  WindowInfo* record = FindWindowByHandle(window);
  RECT rect = {};
  // A window without a record has no state or on-top value to keep; its present rectangle is
  // stored with zeros in the last three fields.
  if (record == nullptr) {
    GetWindowRect(window, &rect);
  } else {
    WINDOWPLACEMENT placement = {};
    // GetWindowPlacement needs the length set first. It gives the restored rectangle, so a
    // minimised or maximised window stores the size it will return to.
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    rect = placement.rcNormalPosition;
  }
  int left = rect.left, top = rect.top, width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::string entryKey = key != nullptr ? key : "";
  // Seven ints of at most 11 characters and six commas make 83, so the longest value fits.
  char value[128];
  if (record == nullptr) {
    // Corners 100,50 and 500,350 are written as 100,400,50,300,0,0,0, the order
    // ParseWindowPosition reads.
    std::snprintf(value, sizeof value, "%d,%d,%d,%d,0,0,0", left, width, top, height);
  } else {
    HMENU menu = GetSystemMenu(window, FALSE);
    // -1 means that there is no such menu item; the on-top value then comes from the stored
    // setting, so saving a position does not lose it.
    UINT itemState = menu != nullptr ? GetMenuState(menu, IDM_WIN_ON_TOP, MF_BYCOMMAND) : static_cast<UINT>(-1);
    int onTop = itemState == static_cast<UINT>(-1) ? IsOnTopSetting(record) : (itemState & MF_CHECKED) != 0;
    // With -1 the flag is taken from the window's present parent; ToggleDesktopWindow passes its
    // own value.
    if (inside == -1) inside = GetParent(window) == gMdiClient ? 1 : 0;
    // Hidden or minimised is tested first, so a maximised window that is hidden is stored as 1,
    // not 2.
    int state = (IsIconic(window) || !IsWindowVisible(window)) ? 1 : IsZoomed(window) ? 2 : 0;
    // The status and message windows override the caller's key; other kinds fall back to their
    // name when the caller gave none.
    if (record->type == WT_STATUS)
      entryKey = "status";
    else if (IsMessageWindow(record))
      entryKey = "wmessage";
    else if (entryKey.empty())
      entryKey = record->name;
    // The state is kept for the status window and for channels, but not in the "wchannel" entry,
    // which gets 0 even when a channel is saved under it.
    if ((record->type != WT_STATUS && record->type != WT_CHANNEL) || entryKey == "wchannel") state = 0;
    std::snprintf(value, sizeof value, "%d,%d,%d,%d,%d,%d,%d", left, width, top, height, state, inside, onTop);
  }
  if (!entryKey.empty()) WriteSetting("windows", entryKey.c_str(), value, SettingsPath());
}

void ForgetWindowPosition(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  std::string key = PositionKey(record);
  if (!key.empty()) WriteSetting("windows", key.c_str(), nullptr, SettingsPath());
}

void ToggleOnTop(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  bool on = FlipMenuItem(window, IDM_WIN_ON_TOP);
  // The no-move and no-size flags make the zeros ignored, so the window changes its topmost
  // standing without moving or being activated.
  SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  WriteSwitch("ontop", OnTopKey(record), on);
}

int IsOnTopSetting(const WindowInfo* record) {
  return record != nullptr && IsOn("ontop", OnTopKey(record)) ? 1 : 0;
}

void ToggleBeeping(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  bool on = FlipMenuItem(window, IDM_WIN_BEEPING);
  // The record changes together with the menu and the file, so its flag is current without another
  // read of the settings.
  record->beeping = on ? 1 : 0;
  WriteSwitch("beeping", SwitchKey(record), on);
}

int IsBeepingSetting(const char* windowName) {
  return windowName != nullptr && IsOn("beeping", SwitchKeyOfName(windowName)) ? 1 : 0;
}

void ToggleFlashing(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  bool on = FlipMenuItem(window, IDM_WIN_FLASHING);
  record->flashing = on ? 1 : 0;
  WriteSwitch("flashing", SwitchKey(record), on);
}

int IsFlashingSetting(const char* windowName) {
  return windowName != nullptr && IsOn("flashing", SwitchKeyOfName(windowName)) ? 1 : 0;
}

void SetWindowTimestamp(HWND window, int mode) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  // Other kinds have no timestamp key, so they are turned away before the menu or the record
  // changes.
  if (record->type != WT_STATUS && record->type != WT_CHANNEL && record->type != WT_QUERY) return;
  HMENU menu = GetSystemMenu(window, FALSE);
  bool checked = menu != nullptr && (GetMenuState(menu, IDM_WIN_TIMESTAMP, MF_BYCOMMAND) & MF_CHECKED) != 0;
  // Mode -1 takes the opposite of the menu check, not of record->timestamp; other nonzero modes
  // mean on. Without a system menu the check counts as off, so -1 turns timestamps on.
  bool on = mode == -1 ? !checked : mode != 0;
  if (menu != nullptr) CheckMenuItem(menu, IDM_WIN_TIMESTAMP, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  record->timestamp = on ? 1 : 0;
  WriteSwitch("timestamp", TimestampKey(record), on);
}

int IsTimestampSetting(const WindowInfo* record) {
  return record != nullptr && IsOn("timestamp", TimestampKey(record)) ? 1 : 0;
}

namespace {

// Copies a list box's items with their data and selection, and its top and caret index.
void CopyListBox(HWND from, HWND to) {
  if (from == nullptr || to == nullptr) return;
  int count = static_cast<int>(SendMessage(from, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    LRESULT length = SendMessage(from, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // The extra character leaves room for the null that LB_GETTEXT writes.
    std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    SendMessage(from, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    // LB_INSERTSTRING puts the row at i even in a sorted list, unlike LB_ADDSTRING, so the data
    // and selection set by index next land on the same row. The target must start empty.
    SendMessage(to, LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(to, LB_SETITEMDATA, static_cast<WPARAM>(i), SendMessage(from, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (SendMessage(from, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) SendMessage(to, LB_SETSEL, TRUE, i);
  }
  // These follow the rows, since an index must exist before it can be scrolled to or given the
  // caret.
  SendMessage(to, LB_SETTOPINDEX, static_cast<WPARAM>(SendMessage(from, LB_GETTOPINDEX, 0, 0)), 0);
  SendMessage(to, LB_SETCARETINDEX, static_cast<WPARAM>(SendMessage(from, LB_GETCARETINDEX, 0, 0)), 0);
}

// The handle of a window that exists once, and its inside-the-main-window option, follow a re-creation.
void NoteRecreatedWindow(const WindowInfo* record, HWND window, int inside) {
  struct SingleWindow {
    int type;
    HWND* handle;
    int* inMdi;
  };
  const SingleWindow kSingles[] = {
      {WT_STATUS, &gStatusWnd, &gStatusInMdi},        {WT_CHANNEL_LIST, &gChannelsListWnd, &gChannelsListInMdi},
      {WT_FINGER, &gFingerWnd, &gFingerInMdi},        {WT_URL_LIST, &gUrlListWnd, &gUrlListInMdi},
      {WT_NOTIFY_LIST, &gNotifyWnd, &gNotifyInMdi},   {WT_LINKS, &gLinksWnd, &gLinksInMdi},
  };
  for (const SingleWindow& single : kSingles) {
    if (record->type == single.type) {
      *single.handle = window;
      *single.inMdi = inside;
    }
  }
  // The message window is told apart by its subtype, which the table above does not look at. Its
  // inside option is gQueryInMdi.
  if (IsMessageWindow(record)) {
    gMessageWnd = window;
    gQueryInMdi = inside;
  }
}

void RepointWindowHandle(HWND from, HWND to) {
  // Sessions, queued plays and timers hold plain window handles, so they must be switched over
  // before the old window is destroyed or they would name a dead one.
  for (DccChatSession* chat = gDccChats; chat != nullptr; chat = chat->next)
    if (chat->window == from) chat->window = to;
  for (DccSendSession* send = gDccSends; send != nullptr; send = send->next)
    if (send->window == from) send->window = to;
  for (DccGetSession* get = gDccGets; get != nullptr; get = get->next)
    if (get->window == from) get->window = to;
  for (PlayRequest* play = gPlayQueue; play != nullptr; play = play->next)
    if (play->window == from) play->window = to;
  for (ScriptTimer* timer = gScriptTimers; timer != nullptr; timer = timer->next)
    if (timer->window == from) timer->window = to;
}

}  // namespace

void ToggleDesktopWindow(HWND window, int place) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr || gMdiClient == nullptr) return;
  bool inside = IsMdiChild(window) != 0;
  if (place == -1) place = inside ? 0 : 1;
  if ((place == 1) == inside) return;

  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  POINT corners[2] = {{placement.rcNormalPosition.left, placement.rcNormalPosition.top},
                      {placement.rcNormalPosition.right, placement.rcNormalPosition.bottom}};
  // With the MDI client's origin at 50,80 on the screen, an inside corner at 10,20 becomes 60,100
  // on the desktop; the other way subtracts the same offset.
  if (inside)
    MapWindowPoints(gMdiClient, nullptr, corners, 2);
  else
    MapWindowPoints(nullptr, gMdiClient, corners, 2);
  bool minimised = IsIconic(window) || !IsWindowVisible(window);
  // The bits for child, visible and show state are dropped because they belong to the old place;
  // minimised is put back below, and ShowNewWindow comes at the end.
  DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)) &
                ~static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  if (minimised) style |= WS_MINIMIZE;
  char title[kWindowNameMax + 1] = {};
  GetWindowText(window, title, sizeof title);

  // The switchbar flag stays 0 while both windows exist, and is put back on the failure path as
  // well as after the old window is gone.
  int switchbarOn = gSwitchbarOn;
  gSwitchbarOn = 0;
  gRecreateTarget = place == 1 ? 1 : 0;  // the creator takes the target as its inside-the-main-window flag
  // The last two members hold width and height here, not the right and bottom edges.
  gRecreateRect = RECT{corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y};
  gRecreateStyle = style;
  HWND made = CreateWindowOfType(record->name.c_str(), record->type, 1);
  // Reset at once, so the target does not stay set for a later window creation.
  gRecreateTarget = -1;
  WindowInfo* fresh = made != nullptr ? FindWindowByHandle(made) : nullptr;
  // The lookup can return the old record for the new handle; the new one is then searched for
  // further down the list by its hwnd.
  if (fresh == record) {
    for (fresh = record->next; fresh != nullptr && fresh->hwnd != made;) fresh = fresh->next;
  }
  if (made == nullptr || fresh == nullptr) {
    gSwitchbarOn = switchbarOn;
    return;
  }

  // The old record keeps its texts, rows, lists, log and background and takes the new window's parts.
  HWND oldList = record->listWnd;
  // The record owns its font, so the old one is deleted before the new one is taken over. Clearing
  // fresh->font afterwards leaves a single owner when the spare record is freed.
  if (record->font != nullptr) DeleteObject(record->font);
  record->hwnd = made;
  record->font = fresh->font;
  record->fontFace = fresh->fontFace;
  record->fontSize = fresh->fontSize;
  record->charWidth = fresh->charWidth;
  record->lineHeight = fresh->lineHeight;
  record->inputWnd = fresh->inputWnd;
  record->listWnd = fresh->listWnd;
  record->scrollWnd = fresh->scrollWnd;
  record->textArea = RECT{-1, -1, -1, -1};
  fresh->font = nullptr;
  // Cleared so that freeing the spare record cannot touch the window that now belongs to the old
  // record.
  fresh->hwnd = nullptr;
  fresh->type = WT_DISCARDED;
  FreeWindowRecord(fresh);

  SetWindowText(made, title);
  int newInside = place == 1 ? 1 : 0;
  NoteRecreatedWindow(record, made, newInside);
  if (oldList != nullptr && record->listWnd != nullptr) {
    CopyListBox(oldList, record->listWnd);
    struct ListExtent {
      int type;
      const char* marker;
      int kind;
    };
    static const ListExtent kExtents[] = {
        {WT_CHANNEL_LIST, nullptr, 0}, {WT_URL_LIST, "\tURL:", 3}, {WT_NOTIFY_LIST, nullptr, 1}, {WT_LINKS, nullptr, 2}};
    for (const ListExtent& e : kExtents)
      if (record->type == e.type) SetListHorizontalExtent(made, IDC_LISTBOX, e.marker, e.kind);
  }
  RepointWindowHandle(window, made);

  // Comes after the list rows are copied and the handles repointed, because CopyListBox still
  // reads from the old window's list.
  DestroyWindow(window);
  LayoutWindowControls(made, 0);
  InvalidateRect(made, nullptr, TRUE);
  gSwitchbarOn = switchbarOn;
  if (newInside) {
    BringWindowToTop(gMainWnd);
    SetForegroundWindow(gMainWnd);
  }
  ShowNewWindow(record, newInside);
  // Stored at once with the new inside flag; the empty key makes SaveWindowPosition use "status"
  // or the channel's name.
  if (record->type == WT_STATUS || record->type == WT_CHANNEL) SaveWindowPosition(made, "", newInside);
  if (gSwitchbarOn) PaintSwitchbar(nullptr);
}

// The average character width of a list: its text window's font, else (a dialog's list) the list's own.
static int ListCharWidth(HWND window, HWND list) {
  if (WindowInfo* record = FindWindowByHandle(window)) return record->charWidth;
  HDC dc = GetDC(list);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0));
  // A list without a font of its own is measured with the one already in the device context. The
  // old font is selected back before the release.
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(list, dc);
  return metrics.tmAveCharWidth;
}

void SetListHorizontalExtent(HWND window, int listId, const char* cutMarker, int marginKind) {
  HWND list = GetDlgItem(window, listId);
  if (list == nullptr) return;
  int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  size_t longest = 0;
  for (int i = 0; i < count; ++i) {
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length <= 0) continue;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    // Drops the closing null and what follows it, so size() below counts just the text.
    text.resize(std::char_traits<char>::length(text.c_str()));
    // Text from the marker on is left out of the width, so a long tail does not widen the scroll
    // range.
    if (cutMarker != nullptr && *cutMarker != '\0') {
      size_t cut = text.find(cutMarker);
      if (cut != std::string::npos) text.resize(cut);
    }
    if (text.size() > longest) longest = text.size();
  }
  if (longest == 0) return;
  static const int kMargins[] = {15, 2, 8, 2};  // by margin kind
  int margin = marginKind >= 0 && marginKind < 4 ? kMargins[marginKind] : 2;
  // A longest text of 40 characters with margin 2 and a character width of 8 gives (40 + 2) * 8 =
  // 336 pixels.
  int extent = (static_cast<int>(longest) + margin) * ListCharWidth(window, list);
  SendMessage(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
}
