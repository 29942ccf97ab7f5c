// Text window records: the list of every text window, lookups, creation, closing, activity marks, layout.
#pragma once

#include "core/linelist.h"
#include "platform/types.h"

#include <string>

struct DccChatSession;
struct NickIndex;

// Kind of text window (the record's `type`).
enum WindowType : BYTE {
  WT_STATUS = 0,
  WT_CHANNEL = 1,
  WT_QUERY = 2,  // query, message window, chat or fileserver, by sub-type
  WT_DCC = 3,    // DCC send or get
  WT_CHANNEL_LIST = 4,
  WT_FINGER = 5,
  WT_URL_LIST = 6,
  WT_NOTIFY_LIST = 7,
  WT_LINKS = 8,
  WT_CUSTOM = 9,       // made by /window
  WT_DISCARDED = 255,  // emptied while its window is re-created
};

// Refinement of a type (the record's `subType`); 0 for the types that have none.
enum WindowSubType : BYTE {
  WST_NONE = 0,
  WST_QUERY = 1,
  WST_MESSAGES = 2,
  WST_CHAT = 3,
  WST_FSERV = 4,
  WST_SEND = 1,
  WST_GET = 2,
  WST_CUSTOM_TEXT = 0,      // text with a scroll bar (or a picture window)
  WST_CUSTOM_LIST = 1,      // a list box fills the window
  WST_CUSTOM_SIDELIST = 2,  // text with a side list box
};

// Child control ids of a text window.
constexpr int IDC_LISTBOX = 1061;
constexpr int IDC_SCROLLBAR = 1062;
constexpr int IDC_INPUT = 1063;

// Text limits of the record's texts (bytes, without the terminator).
constexpr size_t kWindowNameMax = 255;
constexpr size_t kWindowTitleKept = 246;  // a longer title keeps this much and gets "..."
constexpr size_t kTopicMax = 399;
constexpr size_t kModesMax = 149;
constexpr size_t kKeyMax = 129;
constexpr size_t kLogPathMax = 255;
constexpr size_t kFontFaceMax = 99;
constexpr size_t kPopupNameMax = 255;
constexpr size_t kDclickCommandMax = 99;
constexpr int kTabStopCount = 30;
constexpr int kListCharsMax = 255;  // side-list width and tab stops, in characters: they are kept in bytes
constexpr int kInputLimit = 510;  // characters an input line takes

// One text window. Owns its texts, lists, font, bitmaps and palette.
struct WindowInfo {
  HWND hwnd = nullptr;           // null before the window is made and while the record is discarded
  std::string name;              // channel, nick, "Status Window", "@custom", DCC title...
  std::string topic;             // channel topic; a query's partner user@host (QueryAddress)
  std::string modes;             // channel mode text as shown
  std::string key;               // channel key
  std::string logPath;           // log file while logging, empty otherwise
  std::string logPending;        // log lines of a batch not written yet (core/log.cpp)
  int logFile = -1;              // open log file descriptor, -1 when closed
  ListNode* nickList = nullptr;  // channel nick list
  NickIndex* nickIndex = nullptr;  // nickList by nick and by place (irc/nickorder.cpp); freed with the record
  ListNode* history = nullptr;   // input line history
  ListNode* rows = nullptr;      // scrollback rows (see core/print.h)
  ListPool rowPool;              // where the rows printed at the bottom are kept
  ListNode* clickPoints = nullptr;  // "%d,%d" of left-button presses in a picture window
  int rowCount = 0;
  int scrollMax = 0;
  int scrollPos = 0;  // the view is at the bottom when it equals scrollMax
  BYTE type = WT_STATUS;
  BYTE activity = 0;  // 0 none, 1 new text, 2 highlighted text
  BYTE beeping = 0;
  BYTE flashing = 0;
  BYTE quiet = 0;      // opened without being made the active window; printing never beeps or flashes
  BYTE closing = 0;    // PART sent and CLOSE fired: done at most once
  BYTE closeRequested = 0;  // a command asked the window to close: later requests are ignored
  BYTE joinState = 0;  // 0 joined, 1 rejoin after kick, 2 not joined (rejoin at end of MOTD), 3 rejoin sent
  int listWidth = 0;   // pixel width of the side list box
  BYTE listWidthChars = 0;
  BYTE timestamp = 0;
  int limit = 0;  // channel user limit
  BYTE subType = WST_NONE;
  BYTE inSwitchbar = 1;
  BYTE listFocus = 0;  // the list box had the focus last
  BYTE ialComplete = 0;
  BYTE twoLineInput = 0;
  BYTE tabStops[kTabStopCount] = {};  // custom list columns in characters; 0 ends the list
  RECT textArea = {-1, -1, -1, -1};   // cached, client coordinates; negative top: recompute
  HWND inputWnd = nullptr;
  HWND listWnd = nullptr;
  HWND scrollWnd = nullptr;
  HBITMAP bgCache = nullptr;  // rendered background (backing bitmap of a picture window)
  HPALETTE bgPalette = nullptr;
  int bgCacheWidth = 0;
  int bgCacheHeight = 0;
  int drawnRight = 0;  // drawn extent of a picture window
  int drawnBottom = 0;
  int bgStyle = 0;          // background style 0-5
  std::string bgPath;       // background picture path, empty when none
  HBITMAP bgPicture = nullptr;
  HFONT font = nullptr;
  std::string fontFace = "FixedSys";
  int fontSize = -12;  // weight (whole hundreds) and height in one value
  int charWidth = 0;   // average character width
  int lineHeight = 0;
  int pendingModes = 0;     // automatic MODE queries awaiting their reply
  int pendingCreation = 0;  // of those, creation-time replies still awaited
  int pendingWho = 0;       // WHO requests awaiting their end reply
  RECT buttonRect = {0, 0, 0, 0};  // switchbar button
  int buttonPos = 0;               // 1-based switchbar position, 0 when none
  std::string popupName;           // custom window's popup menu
  int sortFlags = 0;               // 1 lines kept sorted, 2 side list kept sorted
  std::string dclickCommand;       // custom window's double-click command
  // Painting at the screen's pace (core/paint.cpp): rows printed at the bottom less than a frame after
  // the last paint wait for the next frame.
  long long paintedAtMs = -1000;   // steady clock of the last paint of the text area
  int unpaintedRows = 0;           // rows added at the bottom since then
  HWND frameTimerWnd = nullptr;    // the window whose frame timer runs for them (re-creation changes hwnd)
  long long listShownAtMs = -1000; // steady clock of the last showing of the side list's changes
  HWND listTimerWnd = nullptr;     // the window whose side-list frame timer runs (null: the list is shown)
  std::string inputCommand;        // custom window's own command, put back after every submitted line
  WindowInfo* next = nullptr;
};

// The request that /window fills before CreateWindowOfType(..., WT_CUSTOM, ...).
struct CustomWindowRequest {
  std::string className = "status";  // "status", or "channel" with a side list
  int x = 0, y = 0, width = 0, height = 0;  // CW_USEDEFAULT when not given
  int listWidthChars = 0;
  int flags = 0;  // CWF_* below
  BYTE tabStops[kTabStopCount] = {};
};

// Flags of CustomWindowRequest, with their /window switches.
enum CustomWindowFlag : int {
  CWF_DESKTOP = 0x1,       // d
  CWF_ON_TOP = 0x2,        // o
  CWF_SORTED = 0x4,        // s
  CWF_INPUT = 0x8,         // e
  CWF_LIST = 0x10,         // l
  CWF_SCROLLBAR = 0x20,    // text window (else a picture window, or list only)
  CWF_SIDE_LIST = 0x40,    // l with a width
  CWF_MINIMISED = 0x80,    // n
  CWF_MAXIMISED = 0x100,   // x
  CWF_HIDDEN = 0x200,      // h
  CWF_TEXT_SIZE = 0x400,   // f: the size given is the text area's
  CWF_SORT_LIST = 0x800,   // S
  CWF_CAPTION = 0x1000,    // +t
  CWF_DLGFRAME = 0x2000,   // +f
  CWF_MINBOX = 0x4000,     // +n
  CWF_MAXBOX = 0x8000,     // +x
  CWF_THICKFRAME = 0x10000,  // +s
  CWF_BORDER = 0x20000,      // +b
};

// Bits of gNewWindowShow.
constexpr int kShowMinimised = 1;
constexpr int kShowAsIcon = 2;
constexpr int kShowMaximised = 4;

// The list of all text window records in creation order (the status window first).
extern WindowInfo* gWindowList;
// The MDI workspace's record ("@mdi", a custom record), not in the list.
extern WindowInfo* gMdiClientInfo;
// Single windows (null while closed) and the active text window (null when none).
extern HWND gStatusWnd;
extern HWND gChannelsListWnd;
extern HWND gUrlListWnd;
extern HWND gNotifyWnd;
extern HWND gLinksWnd;
extern HWND gFingerWnd;
extern HWND gMessageWnd;
extern HWND gActiveChild;

// State of one creation, and the cascade that lasts for the run.
extern int gNewWindowOnTop;
extern HWND gPreviousActive;
extern int gNewWindowShow;
extern int gCascadeCount;
extern int gRecreateTarget;  // -1; 0 into the MDI client, 1 onto the desktop while re-creating
extern RECT gRecreateRect;   // left, top, width, height of the window being re-created
extern DWORD gRecreateStyle;
extern CustomWindowRequest gCustomWindowRequest;

// Text window procedure state.
extern HWND gLastFocusWnd;
extern int gSwitchbarRefreshPending;
extern int gFindDialogOpen;

// Records and lookups.
WindowInfo* NewWindowRecord(int append);
void FreeWindowRecord(WindowInfo* record);
int IsWindowRecord(const WindowInfo* record);
int IsMdiChild(HWND window);
// First record in list order with a window and a name equal to name (case-insensitive); null for null or "".
WindowInfo* FindWindowByName(const char* name);
inline WindowInfo* FindWindowByName(const std::string& name) { return FindWindowByName(name.c_str()); }
WindowInfo* FindWindowByHandle(HWND window);
// The partner's user@host that a query window keeps (set when a message from the partner arrives);
// empty when none is known or the window is no query.
inline std::string QueryAddress(const WindowInfo* record) {
  return record != nullptr && record->type == WT_QUERY && record->subType == WST_QUERY ? record->topic : std::string();
}
void ActivateWindow(HWND window);
// The text area of a text window or of the MDI workspace; null when the window has no record.
WindowInfo* GetTextArea(HWND window, RECT* out, int recompute);
// x, y, width and height (in left, top, right, bottom) of the window's normal placement.
void GetNormalRect(HWND window, RECT* out);
// Mode 0 keeps the position (clamped), 1 scrolls to the bottom, other modes keep it.
void UpdateScrollRange(WindowInfo* record, int mode);
void LayoutWindowControls(HWND window, int mode);
// Destroys the window's input line and makes it again as a two-line box that wraps or a one-line box that
// scrolls sideways, with the window's font, the limit in characters and the text typed so far; the window
// is laid out again. Nothing for a window without an input line.
void RemakeInputLine(WindowInfo* record, int twoLines, int limit);

// Creation.
// Makes a window of a type with its record; quiet 5 (chat and fileserver) opens normally and is stored as 0.
HWND CreateWindowOfType(const char* title, int type, int quiet);
HWND CreateTextWindow(WindowInfo* record, int insideMdi);
void ShowNewWindow(WindowInfo* record, int insideMdi);
void BuildWindowMenu(WindowInfo* record, int insideMdi);
void ComputeListWidth(WindowInfo* record);
void StartAutoLog(WindowInfo* record);

// The procedure of every text window class.
LRESULT CALLBACK ChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void OnChildFocus(HWND window);

// Closing: 1 when the window may be destroyed, 0 when it stays (after a beep).
int CloseTextWindow(HWND window);
void FireCloseEvent(HWND window, DccChatSession* session);

// Activity marks.
void MarkWindowActivity(HWND window);
void DrawActivityFrame(HDC dc, HWND window, HBRUSH brush);
void DrawIconActivity(WindowInfo* record, HDC dc, HWND window);
void RedrawIconActivityMarks();
