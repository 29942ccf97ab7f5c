// Creating text windows: placement, the cascade, child controls, fonts, the system menu and showing.
#include "core/window.h"

#include "core/background.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/fonts.h"
#include "core/linelist.h"
#include "core/log.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/print.h"
#include "core/winsettings.h"
#include "commands/commands.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "ui/ui.h"

#include <algorithm>
#include <cstring>
#include <string>

// Carries the on-top wish from a saved position or a custom request to BuildWindowMenu, which
// applies it to a desktop window and then clears it.
int gNewWindowOnTop = 0;
// The active child as it was when the creation began. A new MDI window takes over its maximised
// state, and it gets the focus back when the new window starts as an icon.
HWND gPreviousActive = nullptr;
// The kShow... flags that CreateTextWindow works out and ShowNewWindow later acts on.
int gNewWindowShow = 0;
// Number of the last cascade slot tried. MDI and desktop windows share the count.
int gCascadeCount = 0;
// 0 remakes a window on the desktop and 1 inside the MDI client; any other value means an ordinary
// creation. While it is 0 or 1, place and style come from the two variables below, and
// ShowNewWindow returns before showing the window.
int gRecreateTarget = -1;
// Here right and bottom hold the width and height, not the far edges.
RECT gRecreateRect = {0, 0, 0, 0};
DWORD gRecreateStyle = 0;
// Must be filled in before a WT_CUSTOM window is created; CreateCustomWindow takes its geometry,
// class and flags from here.
CustomWindowRequest gCustomWindowRequest;

namespace {

// Ten overruns start the cascade again; the eleventh settles for a place at the edge.
constexpr int kCascadeRestarts = 10;
constexpr int kMinWindowSize = 10;
constexpr BYTE kChannelListChars = 11;
constexpr BYTE kCustomListChars = 10;

// The request of one creation, in the form of the MDI create structure.
struct CreateRequest {
  std::string className;
  std::string title;
  // CW_USEDEFAULT marks a value nobody has chosen; CreateTextWindow replaces it when it knows the
  // size of the surrounding area.
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
  DWORD style = 0;
  // Non-zero when style is complete, so that CreateTextWindow adds no default frame bits to it.
  int styleGiven = 0;
};
// Shared by the creators, CreateTextWindow and ShowNewWindow, and reset by CreateWindowOfType. It
// holds one creation at a time: starting another before the first is shown would replace its title
// and geometry.
CreateRequest gRequest;

bool StartsWithNoCase(const char* text, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (std::strlen(text) < n) return false;
  std::string head(text, n);
  return CompareNoCase(head.c_str(), prefix) == 0;
}

// A saved position: which of its values a creator takes.
enum PositionParts { kTakeSize = 1, kTakeOrigin = 2, kTakeState = 4, kTakeInside = 8 };

// Reads key's saved position into the request; returns 1 when there was one.
int TakeSavedPosition(const char* key, int parts, int* inside) {
  WindowPosition saved;
  if (!ReadWindowPosition(key, &saved)) return 0;
  const int x = saved.left, w = saved.width, y = saved.top, h = saved.height, state = saved.state;
  const int savedInside = saved.inside;
  // Taken whatever parts asks for. That is why the channel and query creators clear it again after
  // borrowing just the size from a shared key.
  gNewWindowOnTop = saved.onTop;
  if (parts & kTakeSize) {
    gRequest.width = w;
    gRequest.height = h;
  }
  if (parts & kTakeOrigin) {
    gRequest.x = x;
    gRequest.y = y;
  }
  if (parts & kTakeState) {
    // State 2 is maximised and 1 minimised; any other value leaves the style alone.
    if (state == 2) gRequest.style |= WS_MAXIMIZE;
    else if (state == 1) gRequest.style |= WS_MINIMIZE;
  }
  if ((parts & kTakeInside) && inside != nullptr) *inside = savedInside;
  return 1;
}

// For a child window, CreateWindowEx takes the control's id in the menu parameter, hence the cast.
HWND MakeControl(WindowInfo* record, const char* className, DWORD style, int x, int y, int w, int h, int id) {
  return CreateWindowEx(0, className, "", style, x, y, w, h, record->hwnd,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), gInstance, nullptr);
}

// Depends on twoLineInput, which must be set first. With a line height of 16 and 6 extra pixels
// this gives 22 for one line and 38 for two.
int InputHeight(const WindowInfo* record) {
  return record->lineHeight * (record->twoLineInput ? 2 : 1) + gInputExtraHeight;
}

int ScrollWidth() { return GetSystemMetrics(SM_CXVSCROLL) - (gNewShell ? 1 : 0); }

void MakeInputLine(WindowInfo* record, int twoLines) {
  RECT c;
  GetClientRect(record->hwnd, &c);
  // Set before InputHeight is called, which reads it.
  record->twoLineInput = twoLines ? 1 : 0;
  int h = InputHeight(record);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  // Without this style a multi-line edit control wraps its text, which is what the two-line form
  // needs; with it, one long line scrolls sideways.
  if (!twoLines) style |= ES_AUTOHSCROLL;
  // One pixel hangs out at the left, right and bottom, so that just the top border shows. For a
  // 400 x 300 client and h = 22 the control sits at (-1, 278) and measures 402 x 23.
  record->inputWnd = MakeControl(record, "edit", style, -1, c.bottom - h, c.right - c.left + 2, h + 1, IDC_INPUT);
  if (record->inputWnd == nullptr) return;
  SendMessage(record->inputWnd, EM_FMTLINES, 1, 0);
  SendMessage(record->inputWnd, WM_SETFONT, reinterpret_cast<WPARAM>(record->font), 0);
  SendMessage(record->inputWnd, EM_LIMITTEXT, kInputLimit, 0);
}

// A negative x puts the bar at the right edge of the client. inputHeight is the room kept free
// below it; the bar reaches one pixel into that room, over the input line's top border.
void MakeScrollBar(WindowInfo* record, int x, int inputHeight, bool visible) {
  RECT c;
  GetClientRect(record->hwnd, &c);
  DWORD style = WS_CHILD | SBS_VERT | (visible ? WS_VISIBLE : 0);
  int s = ScrollWidth();
  record->scrollWnd = MakeControl(record, "scrollbar", style, x < 0 ? c.right - s : x, 0, s,
                                  c.bottom - c.top - inputHeight + 1, IDC_SCROLLBAR);
}

void MakeListBox(WindowInfo* record, DWORD style, int x, int y, int w, int h) {
  record->listWnd = MakeControl(record, "listbox", style, x, y, w, h, IDC_LISTBOX);
  if (record->listWnd == nullptr) return;
  SendMessage(record->listWnd, WM_SETFONT, reinterpret_cast<WPARAM>(record->font), 0);
}

// The lists are drawn by their owner, but LBS_HASSTRINGS keeps the item text in the control, so
// LBS_SORT can order by it. LBS_NOINTEGRALHEIGHT keeps the exact height asked for instead of
// rounding to whole items.
constexpr DWORD kListBase = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
                            LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;

void MakeFillingList(WindowInfo* record, DWORD style) {
  RECT c;
  GetClientRect(record->hwnd, &c);
  MakeListBox(record, style, 0, 0, c.right - c.left, c.bottom - c.top);
}

// Input line and scroll bar of the status, channel and query-type windows; the nick list for channels.
void MakeTextControls(WindowInfo* record) {
  // The status window gets a one-line input whatever the option says.
  MakeInputLine(record, record->type != WT_STATUS && gMultiLineEditbox);
  int h = InputHeight(record);
  RECT c;
  GetClientRect(record->hwnd, &c);
  if (record->type == WT_CHANNEL) {
    // The list stands one pixel clear of the client's right edge, and the bar one pixel clear of
    // the list. With a client 600 wide, a list of 120 and a bar of 17, the list starts at 479 and
    // the bar covers 461 to 477.
    MakeListBox(record,
                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                    LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT | LBS_EXTENDEDSEL,
                c.right - record->listWidth - 1, 1, record->listWidth, c.bottom - c.top - h - 2);
    MakeScrollBar(record, c.right - record->listWidth - ScrollWidth() - 2, h, true);
  } else {
    MakeScrollBar(record, -1, h, true);
  }
}

// Last common step of the creators. The controls must exist by now, because they are laid out here
// before the window is shown.
void FinishWindow(WindowInfo* record, int inside) {
  if (record->type == WT_CHANNEL || record->type == WT_QUERY || record->type == WT_NOTIFY_LIST)
    DragAcceptFiles(record->hwnd, TRUE);
  LayoutWindowControls(record->hwnd, 0);
  ShowNewWindow(record, inside);
}

HWND CreateStatusWindow(WindowInfo* record) {
  int inside = gStatusInMdi;
  // Without a saved position the window takes five sixths of the MDI client from its top-left
  // corner: 1200 x 900 gives 1000 x 750. If the client is missing or empty, the defaults stay for
  // CreateTextWindow to settle.
  if (!TakeSavedPosition("status", kTakeSize | kTakeOrigin | kTakeState | kTakeInside, &inside)) {
    RECT c = {0, 0, 0, 0};
    if (gMdiClient != nullptr) GetClientRect(gMdiClient, &c);
    if (c.right > 0 && c.bottom > 0) {
      gRequest.x = gRequest.y = 0;
      gRequest.width = c.right - c.right / 6;
      gRequest.height = c.bottom - c.bottom / 6;
    }
  }
  gRequest.className = "status";
  gRequest.title = "Status";
  if (!CreateTextWindow(record, inside)) return nullptr;
  MakeTextControls(record);
  FinishWindow(record, inside);
  return record->hwnd;
}

HWND CreateChannelWindow(WindowInfo* record) {
  int inside = gChannelInMdi;
  gNewWindowOnTop = 0;
  // A channel's own saved position decides everything. Failing that, only the size comes from the
  // shared "wchannel" entry, so the origin stays open for the cascade and the shared on-top flag
  // is dropped.
  if (!TakeSavedPosition(record->name.c_str(), kTakeSize | kTakeOrigin | kTakeState | kTakeInside, &inside)) {
    TakeSavedPosition("wchannel", kTakeSize, nullptr);
    gNewWindowOnTop = 0;
  }
  // Joining the channel of the last invitation opens it minimised. The invitation is used up here,
  // so a later window for the same channel is not affected.
  if (!gLastInvite.empty() && CompareNoCase(gLastInvite.c_str(), record->name.c_str()) == 0) {
    gLastInvite.clear();
    gRequest.style |= WS_MINIMIZE;
  }
  // If this asks for maximised while the invitation asked for minimised, both bits are set, and
  // minimised wins because ShowNewWindow tests it first.
  int mode = TakeJoinWindowMode(record->name.c_str());
  if (mode == 1) gRequest.style |= WS_MINIMIZE;
  else if (mode == 2) gRequest.style |= WS_MAXIMIZE;
  gRequest.className = "channel";
  // Must be set before CreateTextWindow, which turns the character count into the pixel width that
  // MakeTextControls uses.
  record->listWidthChars = kChannelListChars;
  if (!CreateTextWindow(record, inside)) return nullptr;
  MakeTextControls(record);
  FinishWindow(record, inside);
  return record->hwnd;
}

// The record's name decides the kind: "Message Window", a "Chat " or "Serving " prefix, or else a
// plain query. The sub type must be set before CreateTextWindow, since the menu and logging
// choices made there depend on it.
HWND CreateQueryWindow(WindowInfo* record, int quiet) {
  const char* name = record->name.c_str();
  int inside = gQueryInMdi;
  bool minimised = false;
  if (CompareNoCase(name, "Message Window") == 0) {
    record->subType = WST_MESSAGES;
    gRequest.className = "query";
    gRequest.title = "Messages";
    if (!TakeSavedPosition("wmessage", kTakeSize | kTakeOrigin | kTakeInside, &inside)) {
      TakeSavedPosition("wquery", kTakeSize, nullptr);
      gNewWindowOnTop = 0;
    }
    minimised = gIconifyQuery;
  } else if (StartsWithNoCase(name, "Chat ") || StartsWithNoCase(name, "Serving ")) {
    bool chat = StartsWithNoCase(name, "Chat ");
    record->subType = chat ? WST_CHAT : WST_FSERV;
    gRequest.className = chat ? "chat" : "fserv";
    inside = chat ? gChatInMdi : gFserveInMdi;
    TakeSavedPosition(chat ? "wchat" : "wserv", kTakeSize, nullptr);
    record->bgStyle = 5;
    // A quiet value other than 0 and 5 minimises the window, and 5 never does. With 0 it depends
    // on the options: request mode 1 together with gAutoChatMinimised.
    minimised = (quiet != 0 && quiet != 5) || (quiet == 0 && gDccChatRequestMode == 1 && gAutoChatMinimised);
  } else {
    record->subType = WST_QUERY;
    gRequest.className = "query";
    TakeSavedPosition("wquery", kTakeSize, nullptr);
    gNewWindowOnTop = 0;
    record->bgStyle = 5;
    minimised = gIconifyQuery;
  }
  if (minimised) gRequest.style |= WS_MINIMIZE;
  if (!CreateTextWindow(record, inside)) return nullptr;
  MakeTextControls(record);
  if (record->subType == WST_MESSAGES && record->inputWnd != nullptr) {
    // Starts the line with the command and puts the caret behind its five characters, ready for a
    // nick.
    SetWindowText(record->inputWnd, "/msg ");
    SendMessage(record->inputWnd, EM_SETSEL, 5, 5);
  }
  FinishWindow(record, inside);
  return record->hwnd;
}

// Any name that does not begin with "Send " makes a get window. These windows get no input line,
// scroll bar or list here.
HWND CreateDccWindow(WindowInfo* record, int quiet) {
  bool send = StartsWithNoCase(record->name.c_str(), "Send ");
  record->subType = send ? WST_SEND : WST_GET;
  int inside = gDccInMdi;
  TakeSavedPosition(send ? "wdccs" : "wdccg", kTakeSize | kTakeInside, &inside);
  gRequest.className = send ? "send" : "get";
  if (gMinimiseNextDcc || quiet != 0) gRequest.style |= WS_MINIMIZE;
  // Good for one window: cleared even when it was not set or the creation then fails.
  gMinimiseNextDcc = 0;
  if (!CreateTextWindow(record, inside)) return nullptr;
  FinishWindow(record, inside);
  return record->hwnd;
}

// The channels list, URL list, notify list, finger and links windows.
struct SingleWindowKind {
  BYTE type;
  const char* key;
  const char* className;
  const char* title;  // null: the record's name
  int* insideOption;
};
const SingleWindowKind kSingleKinds[] = {
    {WT_CHANNEL_LIST, "wlist", "list", nullptr, &gChannelsListInMdi},
    {WT_FINGER, "wfinger", "finger", "Finger", &gFingerInMdi},
    {WT_URL_LIST, "wwwwlist", "url", nullptr, &gUrlListInMdi},
    {WT_NOTIFY_LIST, "wnotify", "notify", nullptr, &gNotifyInMdi},
    {WT_LINKS, "wlinks", "links", nullptr, &gLinksInMdi},
};

// Returns null for a type that is not in the table; CreateWindowOfType then frees the record and
// reports the error.
HWND CreateSingleWindow(WindowInfo* record) {
  const SingleWindowKind* kind = nullptr;
  for (const SingleWindowKind& k : kSingleKinds)
    if (k.type == record->type) kind = &k;
  if (kind == nullptr) return nullptr;
  int inside = *kind->insideOption;
  TakeSavedPosition(kind->key, kTakeSize | kTakeOrigin | kTakeInside, &inside);
  gRequest.className = kind->className;
  if (kind->title != nullptr) gRequest.title = kind->title;
  if (!CreateTextWindow(record, inside)) return nullptr;
  switch (record->type) {
    case WT_CHANNEL_LIST:
      MakeFillingList(record, kListBase | LBS_SORT | LBS_USETABSTOPS);
      break;
    case WT_URL_LIST:
      MakeFillingList(record, kListBase | LBS_USETABSTOPS | LBS_EXTENDEDSEL);
      break;
    case WT_NOTIFY_LIST:
      MakeFillingList(record, kListBase | LBS_SORT);
      break;
    case WT_FINGER:
      MakeScrollBar(record, -1, 0, true);
      break;
    case WT_LINKS:
      // Both the list and the scroll bar are made, hidden at first, and gLinksAsList picks the one
      // to show.
      MakeFillingList(record, (kListBase & ~WS_VISIBLE) | LBS_USETABSTOPS);
      MakeScrollBar(record, -1, 0, false);
      if (gLinksAsList) {
        if (record->listWnd) ShowWindow(record->listWnd, SW_SHOW);
      } else if (record->scrollWnd) {
        ShowWindow(record->scrollWnd, SW_SHOWNA);
      }
      break;
    default:
      break;
  }
  FinishWindow(record, inside);
  return record->hwnd;
}

// Sizes a new custom window so that its text area is width x height. A hidden window's client size is
// not known until it is first shown, so this runs after the window is shown; the controls inside the
// client (scroll bar, list, input line) take the same room whatever the client's size.
void FitTextArea(WindowInfo* record, int width, int height) {
  HWND window = record->hwnd;
  LayoutWindowControls(window, 0);
  RECT area, client;
  GetTextArea(window, &area, 1);
  GetClientRect(window, &client);
  // The room the controls take inside the client. A 400 x 300 client with a 383 x 278 text area
  // gives 17 and 22. With a frame of 8 and 27, a requested text area of 500 x 200 then needs an
  // outer size of 525 x 249.
  const int insideW = client.right - (area.right - area.left), insideH = client.bottom - (area.bottom - area.top);
  const bool normal = IsWindowVisible(window) && !IsIconic(window) && !IsZoomed(window);
  int frameW, frameH;
  if (normal) {
    RECT outer;
    GetWindowRect(window, &outer);
    frameW = (outer.right - outer.left) - client.right;
    frameH = (outer.bottom - outer.top) - client.bottom;
  } else {
    // The current rectangle of an icon, a maximised or a hidden window does not tell the normal
    // frame. Growing an empty rectangle by the window's styles leaves just the frame's own width
    // and height.
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLong(window, GWL_EXSTYLE)));
    frameW = frame.right - frame.left;
    frameH = frame.bottom - frame.top;
  }
  RECT at;
  GetNormalRect(window, &at);
  const int outerW = width + insideW + frameW, outerH = height + insideH + frameH;
  // Changes only the size the window will have once restored. The placement is read first and
  // written back, so the window stays minimised or maximised.
  if (IsIconic(window) || IsZoomed(window)) {
    WINDOWPLACEMENT place{};
    place.length = sizeof place;
    GetWindowPlacement(window, &place);
    place.rcNormalPosition = {at.left, at.top, at.left + outerW, at.top + outerH};
    SetWindowPlacement(window, &place);
  } else {
    MoveWindow(window, at.left, at.top, outerW, outerH, TRUE);
  }
}

HWND CreateCustomWindow(WindowInfo* record) {
  const CustomWindowRequest& req = gCustomWindowRequest;
  const int f = req.flags;
  gRequest.className = req.className;
  gRequest.x = req.x;
  gRequest.y = req.y;
  gRequest.width = req.width;
  gRequest.height = req.height;
  gRequest.style = 0;
  int inside = (f & CWF_DESKTOP) ? 0 : 1;
  // On-top is honoured for desktop windows only; an MDI child cannot be topmost.
  if ((f & CWF_DESKTOP) && (f & CWF_ON_TOP)) gNewWindowOnTop = 1;
  // Bit 1 asks for sorting in a list that fills the window, bit 2 for sorting in a side list. The
  // list style below tests the bit that fits the layout.
  record->sortFlags = ((f & CWF_SORTED) ? 1 : 0) | ((f & CWF_SORT_LIST) ? 2 : 0);
  if (f & CWF_MINIMISED) gRequest.style |= WS_MINIMIZE;
  else if (f & CWF_MAXIMISED) gRequest.style |= WS_MAXIMIZE;
  // Clamped before the cast so that the count fits a BYTE, and to at least 1 because
  // ComputeListWidth does nothing for 0.
  record->listWidthChars =
      (f & CWF_SIDE_LIST) ? static_cast<BYTE>(std::clamp(req.listWidthChars, 1, kListCharsMax)) : kCustomListChars;
  std::memcpy(record->tabStops, req.tabStops, sizeof record->tabStops);
  if (f & CWF_HIDDEN) record->inSwitchbar = 0;
  const int frames = CWF_CAPTION | CWF_DLGFRAME | CWF_MINBOX | CWF_MAXBOX | CWF_THICKFRAME | CWF_BORDER;
  // Any frame flag replaces the default frame: the style is built up here and marked as given. The
  // minimise and maximise bits are carried over, since the assignment below would otherwise lose
  // them.
  if (f & frames) {
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | (inside ? WS_CHILD : WS_VISIBLE);
    style |= gRequest.style & (WS_MINIMIZE | WS_MAXIMIZE);
    if (f & CWF_CAPTION) style |= WS_CAPTION;
    if (f & CWF_DLGFRAME) style |= WS_DLGFRAME;
    if (f & CWF_MINBOX) style |= WS_MINIMIZEBOX;
    if (f & CWF_MAXBOX) style |= WS_MAXIMIZEBOX;
    if (f & CWF_THICKFRAME) style |= WS_THICKFRAME;
    if (f & CWF_BORDER) style |= WS_BORDER;
    // Only a minimise or maximise box was asked for, so the window gets a dialog frame to go with
    // it.
    if (!(f & (CWF_CAPTION | CWF_DLGFRAME | CWF_THICKFRAME | CWF_BORDER))) style |= WS_DLGFRAME;
    gRequest.style = style;
    gRequest.styleGiven = 1;
  }
  if (!CreateTextWindow(record, inside)) return nullptr;
  record->twoLineInput = 0;
  // Stays 0 without an input line, so that the list and the bitmap use the full height.
  int input = 0;
  if (f & CWF_INPUT) {
    MakeInputLine(record, 0);
    input = InputHeight(record);
  }
  RECT c;
  GetClientRect(record->hwnd, &c);
  const int lw = record->listWidth, s = ScrollWidth();
  if (f & CWF_LIST) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                  LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL;
    if (record->tabStops[0] != 0) style |= LBS_USETABSTOPS;
    if (record->sortFlags & ((f & CWF_SIDE_LIST) ? 2 : 1)) style |= LBS_SORT;
    if (f & CWF_SIDE_LIST) {
      record->subType = WST_CUSTOM_SIDELIST;
      if (f & CWF_SCROLLBAR) {
        MakeListBox(record, style, c.right - lw - 1, 1, lw, c.bottom - c.top - input - 2);
      } else {
        MakeListBox(record, style | WS_BORDER, c.right - lw - 1, 0, lw + 1, c.bottom - c.top - input);
      }
    } else {
      record->subType = WST_CUSTOM_LIST;
      MakeListBox(record, style | WS_BORDER, 0, 0, c.right - c.left, c.bottom - c.top - input);
    }
  } else {
    record->subType = WST_CUSTOM_TEXT;
  }
  if (f & CWF_SCROLLBAR) {
    // MakeScrollBar adds one pixel to overlap the input line. With no input line, passing 1
    // cancels that: a client 300 high gives 300 - 1 + 1 = 300.
    if (input < 1) input = 1;
    MakeScrollBar(record, (f & CWF_SIDE_LIST) ? c.right - lw - s - 2 : -1, input, true);
  }
  // A window with neither scroll bar nor filling list draws into a bitmap the size of its text
  // area. It is made from the window's DC to get the screen's colour format, at least 1 x 1, and
  // cleared at once because a new bitmap's contents are undefined.
  if (!(f & CWF_SCROLLBAR) && record->subType != WST_CUSTOM_LIST) {
    RECT area;
    GetTextArea(record->hwnd, &area, 1);
    HDC dc = GetDC(record->hwnd);
    if (dc != nullptr) {
      record->bgCache = CreateCompatibleBitmap(dc, area.right > 0 ? area.right : 1, area.bottom > 0 ? area.bottom : 1);
      ReleaseDC(record->hwnd, dc);
      ClearPictureWindow(record, 0);
    }
  }
  FinishWindow(record, inside);
  // A remade window already has its outer size from gRecreateRect; fitting it again would treat
  // the request's size as new. Default sizes are not fitted either.
  const bool recreating = gRecreateTarget == 0 || gRecreateTarget == 1;
  if ((f & CWF_TEXT_SIZE) && !recreating && req.width != CW_USEDEFAULT && req.height != CW_USEDEFAULT)
    FitTextArea(record, req.width, req.height);
  return record->hwnd;
}

// quiet reaches just the query and DCC creators. Types without a case go to CreateSingleWindow,
// which refuses those it does not know.
HWND RunCreator(WindowInfo* record, int quiet) {
  switch (record->type) {
    case WT_STATUS:
      return CreateStatusWindow(record);
    case WT_CHANNEL:
      return CreateChannelWindow(record);
    case WT_QUERY:
      return CreateQueryWindow(record, quiet);
    case WT_DCC:
      return CreateDccWindow(record, quiet);
    case WT_CUSTOM:
      return CreateCustomWindow(record);
    default:
      return CreateSingleWindow(record);
  }
}

// Remembers the handle of the windows that exist once.
void NoteSingleWindow(WindowInfo* record) {
  HWND w = record->hwnd;
  switch (record->type) {
    case WT_STATUS: gStatusWnd = w; break;
    case WT_CHANNEL_LIST: gChannelsListWnd = w; break;
    case WT_URL_LIST: gUrlListWnd = w; break;
    case WT_NOTIFY_LIST: gNotifyWnd = w; break;
    case WT_LINKS: gLinksWnd = w; break;
    case WT_FINGER: gFingerWnd = w; break;
    // Of the query windows, only the shared message window has a handle of its own.
    case WT_QUERY:
      if (record->subType == WST_MESSAGES) gMessageWnd = w;
      break;
    default: break;
  }
}

// The next cascade slot that no visible window's top-left corner takes.
bool SlotTaken(int x, int y, int inside) {
  for (const WindowInfo* w = gWindowList; w != nullptr; w = w->next) {
    if (w->hwnd == nullptr || !IsWindowVisible(w->hwnd) || IsIconic(w->hwnd)) continue;
    // MDI children and desktop windows are placed against different origins, so equal coordinates
    // clash only within the same group.
    if ((IsMdiChild(w->hwnd) != 0) != (inside != 0)) continue;
    RECT r;
    GetNormalRect(w->hwnd, &r);
    if (r.left == x && r.top == y) return true;
  }
  return false;
}

void Cascade(int W, int H, int inside) {
  int& x = gRequest.x;
  int& y = gRequest.y;
  const int w = gRequest.width, h = gRequest.height;
  // One step is a caption plus a frame less two pixels, for example 23 + 4 - 2 = 25, so the
  // caption of the window underneath stays visible.
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 2;
  if (step < 1) step = 1;
  int overruns = 0;
  for (int guard = 0; guard < 1000; ++guard) {
    ++gCascadeCount;
    // The count goes up before use, so the first slot is one step in from the corner and not at
    // (0, 0).
    x = y = gCascadeCount * step < 0 ? 0 : gCascadeCount * step;
    // An 800 x 500 window in a 1000 x 700 area with step 25 can use 25 to 175; at 200 it touches
    // the edge and the count starts again. A window too large for any slot, or a cascade with all
    // slots taken, overruns until the restarts are used up and is then pushed against the edge.
    // That can give negative values, which CreateTextWindow corrects.
    if (x + w >= W || y + h >= H) {
      gCascadeCount = 0;
      if (++overruns <= kCascadeRestarts) continue;
      if (x + w >= W) x = W - w;
      if (y + h >= H) y = H - h;
      return;
    }
    if (!SlotTaken(x, y, inside)) return;
  }
}

}  // namespace

// Settles the geometry, creates the window and prepares font, list width and menu. The creators
// fill gRequest first and add their controls afterwards. On failure it returns null and leaves
// record->hwnd untouched.
HWND CreateTextWindow(WindowInfo* record, int inside) {
  // Remaking a window overrides both the inside argument and whatever the creator put into the
  // request, a given style included.
  if (gRecreateTarget == 0 || gRecreateTarget == 1) {
    inside = gRecreateTarget;
    gRequest.x = gRecreateRect.left;
    gRequest.y = gRecreateRect.top;
    gRequest.width = gRecreateRect.right;
    gRequest.height = gRecreateRect.bottom;
    gRequest.style = gRecreateStyle;
    gRequest.styleGiven = 0;
  }
  RECT ref = {0, 0, 0, 0};
  if (inside && gMdiClient != nullptr) GetClientRect(gMdiClient, &ref);
  else GetWindowRect(GetDesktopWindow(), &ref);
  const int W = ref.right, H = ref.bottom;
  if (W > 0 && H > 0) {
    // One missing value replaces both. An area of 1200 x 900 gives 400 + 600 = 1000 by 450 + 225 =
    // 675.
    if (gRequest.width == CW_USEDEFAULT || gRequest.height == CW_USEDEFAULT) {
      gRequest.width = W / 3 + W / 2;
      gRequest.height = H / 2 + H / 4;
    }
    // Must come before the range checks below: CW_USEDEFAULT is a negative int and would be turned
    // into 0.
    if (gRequest.x == CW_USEDEFAULT || gRequest.y == CW_USEDEFAULT) Cascade(W, H, inside);
    int& x = gRequest.x;
    int& y = gRequest.y;
    int& w = gRequest.width;
    int& h = gRequest.height;
    // First moves the window back inside, then shrinks it if it still does not fit. In a width of
    // 1000, x = 900 with w = 300 moves to 700; w = 1200 gives x = -200, then 0, and w is cut to
    // 1000. The minimum size comes last and wins over the fit.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x + w >= W) x = W - w;
    if (y + h >= H) y = H - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x + w > W) w = W - x;
    if (y + h > H) h = H - y;
    if (w < kMinWindowSize) w = kMinWindowSize;
    if (h < kMinWindowSize) h = kMinWindowSize;
  }
  gNewWindowShow = 0;
  bool maximiseDesktop = false;
  // The bit is taken out so that the window is created at its normal size; ShowNewWindow minimises
  // it once the controls are in place.
  if (gRequest.style & WS_MINIMIZE) {
    gRequest.style &= ~static_cast<DWORD>(WS_MINIMIZE);
    gNewWindowShow |= kShowMinimised;
  }
  HWND window = nullptr;
  bool recreating = gRecreateTarget == 0 || gRecreateTarget == 1;
  if (inside && gMdiClient != nullptr) {
    if (gRequest.style & WS_MAXIMIZE) {
      gRequest.style &= ~static_cast<DWORD>(WS_MAXIMIZE);
      gNewWindowShow |= kShowMaximised;
    } else if (!(gNewWindowShow & kShowMinimised) && gPreviousActive != nullptr && IsWindow(gPreviousActive) &&
               IsMdiChild(gPreviousActive) && IsZoomed(gPreviousActive)) {
      gNewWindowShow |= kShowMaximised;
    }
    if (!gRequest.styleGiven) gRequest.style |= WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
    bool noButton = !gSwitchbarOn || GetSwitchbarLabel(record) == nullptr;
    // ShowNewWindow looks at kShowAsIcon for minimised MDI windows only. There it means that no
    // switchbar button can stand for the window, so it has to remain visible as an icon.
    if (!(gNewWindowShow & (kShowMinimised | kShowMaximised)) || (noButton && !recreating)) gNewWindowShow |= kShowAsIcon;
    MDICREATESTRUCT create{gRequest.className.c_str(), gRequest.title.c_str(), gInstance, gRequest.x, gRequest.y,
                           gRequest.width, gRequest.height, gRequest.style, 0};
    window = reinterpret_cast<HWND>(SendMessage(gMdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  } else {
    gNewWindowShow |= kShowAsIcon;
    if (gRequest.style & WS_MAXIMIZE) {
      gRequest.style &= ~static_cast<DWORD>(WS_MAXIMIZE);
      // Kept aside until the window exists, then passed on to ShowNewWindow as a flag.
      maximiseDesktop = true;
    }
    if (!gRequest.styleGiven) gRequest.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
    window = CreateWindowEx(0, gRequest.className.c_str(), gRequest.title.c_str(), gRequest.style, gRequest.x,
                            gRequest.y, gRequest.width, gRequest.height, nullptr, nullptr, gInstance, nullptr);
  }
  if (window == nullptr) return nullptr;
  if (maximiseDesktop) gNewWindowShow |= kShowMaximised;
  // The steps below work through record->hwnd, so it is set first. The font must also exist before
  // ComputeListWidth, which measures text with it.
  record->hwnd = window;
  LoadWindowFont(record);
  CreateWindowFont(record, record->fontFace.c_str(), record->fontSize);
  ComputeListWidth(record);
  BuildWindowMenu(record, inside);
  UpdateSystemMenuItems(window);
  return window;
}

void ShowNewWindow(WindowInfo* record, int inside) {
  HWND window = record->hwnd;
  RECT area;
  GetTextArea(window, &area, 1);
  // While remaking, the window is left unshown here, and its background setting is not loaded.
  if (gRecreateTarget == 0 || gRecreateTarget == 1) return;
  LoadBackgroundSetting(record, 1);
  const int show = gNewWindowShow;
  if (inside && IsMdiChild(window)) {
    if (show & kShowMinimised) {
      SetWindowText(window, gRequest.title.empty() ? record->name.c_str() : gRequest.title.c_str());
      if (show & kShowAsIcon) {
        ShowWindow(window, SW_SHOWMINNOACTIVE);
        // Gives the focus back to the window the user was in, but only while the application is
        // active.
        if (gAppActive != nullptr && gPreviousActive != nullptr && IsWindow(gPreviousActive)) SetFocus(gPreviousActive);
        if (!record->quiet) SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      } else if (gSwitchbarOn && HasSwitchbarButton(window)) {
        MinimizeToSwitchbar(window, 0);
      } else {
        ShowWindow(window, SW_MINIMIZE);
      }
    } else if (record->inSwitchbar) {
      ShowWindow(window, (show & kShowMaximised) ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE);
      // gStatusWnd is noted only after the creation has finished, so it is still null while the
      // status window itself is being shown; the main window then comes to the front.
      if (IsWindowVisible(window) && !IsIconic(window) && gAppActive != nullptr && gStatusWnd == nullptr) {
        BringWindowToTop(gMainWnd);
        SetForegroundWindow(gMainWnd);
      }
      ActivateWindow(window);
    }
  } else if (show & kShowMinimised) {
    SetWindowText(window, gRequest.title.empty() ? record->name.c_str() : gRequest.title.c_str());
    if (record->inSwitchbar) ShowWindow(window, SW_SHOWMINNOACTIVE);
  } else {
    ShowWindow(window, (show & kShowMaximised) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    ActivateWindow(window);
  }
  UpdateWindow(window);
}

// Adds the items above the standard ones of the system menu. On the way it also sets the record's
// beeping, flashing and timestamp states, starts logging and applies on-top, so it is more than
// menu work.
void BuildWindowMenu(WindowInfo* record, int inside) {
  HWND window = record->hwnd;
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  const BYTE t = record->type;
  const bool text = t == WT_STATUS || t == WT_CHANNEL || t == WT_QUERY;
  UINT pos = 0;
  // pos moves on with each insertion, so items appear in the order of the calls whichever of them
  // are skipped.
  auto insert = [&](UINT flags, UINT_PTR id, const char* label) {
    InsertMenu(menu, pos++, MF_BYPOSITION | flags, id, label);
  };
  if (t == WT_STATUS || t == WT_CHANNEL) {
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, IDM_WIN_RESET, "&Reset");
    AppendMenu(popup, MF_STRING, IDM_WIN_REMEMBER, "Re&member");
    AppendMenu(popup, MF_STRING, IDM_WIN_FORGET, "&Forget");
    insert(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Position");
  }
  if (text || t == WT_FINGER) {
    HMENU buffer = CreatePopupMenu();
    AppendMenu(buffer, MF_STRING, IDM_WIN_CLEAR, "&Clear");
    AppendMenu(buffer, MF_STRING, IDM_WIN_SAVE_BUFFER, "&Save");
    insert(MF_POPUP, reinterpret_cast<UINT_PTR>(buffer), "&Buffer");
    HMENU background = CreatePopupMenu();
    AppendMenu(background, MF_STRING, IDM_WIN_BG_SELECT, "&Select...");
    AppendMenu(background, MF_STRING, IDM_WIN_BG_NONE, "&None");
    AppendMenu(background, MF_SEPARATOR, 0, nullptr);
    AppendMenu(background, MF_STRING, IDM_WIN_BG_CENTER, "&Center");
    AppendMenu(background, MF_STRING, IDM_WIN_BG_FILL, "&Fill");
    AppendMenu(background, MF_STRING, IDM_WIN_BG_NORMAL, "N&ormal");
    AppendMenu(background, MF_STRING, IDM_WIN_BG_STRETCH, "St&retch");
    AppendMenu(background, MF_STRING, IDM_WIN_BG_TILE, "&Tile");
    AppendMenu(background, MF_STRING, IDM_WIN_BG_PHOTO, "&Photo");
    insert(MF_POPUP, reinterpret_cast<UINT_PTR>(background), "&Background");
  } else if (t == WT_LINKS) {
    insert(MF_STRING, IDM_WIN_SAVE_BUFFER, "Save &Buffer");
  }
  insert(MF_STRING, IDM_WIN_FONT, "&Font");
  if (text) {
    insert(MF_STRING, IDM_WIN_LOGGING, "&Logging");
    bool dcc = record->subType == WST_CHAT || record->subType == WST_FSERV;
    // A chat or file server window whose name contains a dot does not start a log by itself.
    if (!(t == WT_QUERY && dcc && record->name.find('.') != std::string::npos)) StartAutoLog(record);
  }
  if (t == WT_CHANNEL || t == WT_QUERY) {
    // The window's own setting or the general option is enough to turn beeping on. File server
    // windows ignore the query option but can still have their own setting.
    record->beeping = IsBeepingSetting(record->name.c_str()) || (t == WT_CHANNEL && gBeepChannelMessage) ||
                      (t == WT_QUERY && record->subType != WST_FSERV && gBeepQueryMessage);
    insert(MF_STRING | (record->beeping ? MF_CHECKED : MF_UNCHECKED), IDM_WIN_BEEPING, "B&eeping");
    record->flashing = IsFlashingSetting(record->name.c_str()) ? 1 : 0;
    insert(MF_STRING | (record->flashing ? MF_CHECKED : MF_UNCHECKED), IDM_WIN_FLASHING, "F&lashing");
  }
  if (text) {
    record->timestamp = gTimestampAll ? 1 : (IsTimestampSetting(record) ? 1 : 0);
    insert(MF_STRING | (record->timestamp ? MF_CHECKED : MF_UNCHECKED), IDM_WIN_TIMESTAMP, "T&imestamp");
  }
  if (!inside) {
    insert(MF_SEPARATOR, 0, nullptr);
    // Either source is enough. The flag is cleared once read, so that it does not carry over to
    // the next window.
    bool onTop = gNewWindowOnTop || IsOnTopSetting(record);
    gNewWindowOnTop = 0;
    insert(MF_STRING | (onTop ? MF_CHECKED : MF_UNCHECKED), IDM_WIN_ON_TOP, "&On Top");
    if (onTop) SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (t != WT_CUSTOM) insert(MF_STRING | (inside ? MF_UNCHECKED : MF_CHECKED), IDM_WIN_DESKTOP, "&Desktop");
  insert(MF_SEPARATOR, 0, nullptr);
  // An icon's Close item names the MDI key.
  if (IsIconic(window) || !IsWindowVisible(window)) {
    char text[64] = {};
    GetMenuString(menu, SC_CLOSE, text, sizeof text, MF_BYCOMMAND);
    std::string close = text;
    size_t tab = close.find('\t');
    // Keeps the label up to and including the tab and replaces the key: "Close", tab, "Alt+F4"
    // becomes "Close", tab, "Ctrl+F4". A label without a tab or without "Alt+" stays as it is.
    if (close.find("Alt+") != std::string::npos && tab != std::string::npos)
      ModifyMenu(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, (close.substr(0, tab + 1) + "Ctrl+F4").c_str());
  }
}

// Turns listWidthChars into pixels in the window's font. A count of 0 leaves listWidth unchanged.
void ComputeListWidth(WindowInfo* record) {
  if (record->listWidthChars == 0) return;
  std::string sample;
  // Alternates a wide and a narrow letter to come near average text; a count of 5 gives "WIWIW".
  for (int i = 0; i < record->listWidthChars; ++i) sample += (i % 2 == 0) ? 'W' : 'I';
  HDC dc = GetDC(record->hwnd);
  if (dc == nullptr) return;
  HFONT previous = record->font ? SelectObject(dc, record->font) : nullptr;
  SIZE size{0, 0};
  GetTextExtentPoint32(dc, sample.c_str(), static_cast<int>(sample.size()), &size);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(record->hwnd, dc);
  // Adds room for the list's own scroll bar and three pixels: text 90 wide and a bar of 17 give
  // 110.
  record->listWidth = size.cx + ScrollWidth() + 3;
}

// A stored entry for the name decides alone: "off" keeps the log closed even if the options ask
// for one, anything else opens it. The general options count only when there is no entry, and not
// while a window is being remade.
void StartAutoLog(WindowInfo* record) {
  std::string stored = GetLogKey(record->name.c_str(), 1);
  if (!stored.empty()) {
    if (CompareNoCase(stored.c_str(), "off") != 0) ToggleLogging(record->hwnd, 0, 0, nullptr);
    return;
  }
  if (gRecreateTarget == 0 || gRecreateTarget == 1) return;
  if ((record->type == WT_CHANNEL && gAutoLogChannels) || (record->type == WT_QUERY && gAutoLogChats))
    ToggleLogging(record->hwnd, 0, 0, nullptr);
}

// The entry point for all window types: makes the record, resets the request, runs the creator for
// the type and notes the handle. On failure it cleans up, reports in the status window if there is
// one, and returns null.
HWND CreateWindowOfType(const char* title, int type, int quiet) {
  WindowInfo* record = NewWindowRecord(1);
  HWND window = nullptr;
  if (record != nullptr) {
    std::string name = title ? title : "";
    // A longer title keeps its first kWindowTitleKept characters followed by "...", so the stored
    // name can be three characters longer than that limit.
    if (name.size() > kWindowTitleKept) name = name.substr(0, kWindowTitleKept) + "...";
    record->name = name;
    record->type = static_cast<BYTE>(type);
    // For a query, 5 is stored as not quiet, while the creator still receives the 5 and uses it to
    // keep a chat window from starting minimised.
    record->quiet = static_cast<BYTE>(quiet == 5 && type == WT_QUERY ? 0 : quiet);
    gRequest = CreateRequest{};
    gRequest.title = record->name;
    // Noted before the creator runs, because showing the new window can change the active child.
    gPreviousActive = gActiveChild;
    window = RunCreator(record, quiet);
  }
  if (record != nullptr && window != nullptr && record->hwnd == window && FindWindowByHandle(window) == record) {
    NoteSingleWindow(record);
    if (gSwitchbarOn) {
      LayoutSwitchbar();
      PaintSwitchbar(nullptr);
    }
    return window;
  }
  if (record != nullptr) {
    if (record->hwnd != nullptr && IsWindow(record->hwnd)) {
      // The handle is copied because the record is freed before the window is destroyed.
      HWND made = record->hwnd;
      FreeWindowRecord(record);
      DestroyWindow(made);
    } else {
      FreeWindowRecord(record);
    }
  }
  if (gStatusWnd != nullptr) PrintSeparated(gStatusWnd, "* Error creating window", gColourInfo);
  return nullptr;
}

// Replaces the control instead of changing it, because an edit control's horizontal scrolling
// style is fixed when it is created. Text, focus and the caller's length limit are carried over;
// the selection and undo history are not.
void RemakeInputLine(WindowInfo* record, int twoLines, int limit) {
  HWND old = record->inputWnd;
  if (old == nullptr) return;
  const int length = GetWindowTextLength(old);
  // One more character than the text, for the terminating null that GetWindowText writes.
  std::string typed(static_cast<std::size_t>(length) + 1, '\0');
  GetWindowText(old, typed.data(), length + 1);
  // Asked before the old control is destroyed, which takes the focus away from it.
  const bool focused = GetFocus() == old;
  // Cleared first, so that nothing run during the destruction finds the dying control through the
  // record.
  record->inputWnd = nullptr;
  DestroyWindow(old);
  MakeInputLine(record, twoLines);
  if (record->inputWnd == nullptr) return;
  // Replaces the kInputLimit that MakeInputLine has just set.
  SendMessage(record->inputWnd, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  SetWindowText(record->inputWnd, typed.c_str());  // what was typed stays
  if (focused) SetFocus(record->inputWnd);
  // The input line may have changed height, so the other controls have to be fitted to it again.
  LayoutWindowControls(record->hwnd, 0);
}
