// Text window records: the window list, lookups by name and handle, the text area and the scroll range.
#include "core/window.h"

#include "core/background.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/log.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "commands/commands.h"
#include "irc/irc.h"
#include "ui/ui.h"

#include <new>

// Keeps the linked list of text window records that connects a window handle or a window name to
// its text, controls and drawing resources. A record is made first and tied to a real window
// later, so the lookups allow for entries whose handle is still null. Layout moves the child
// controls, then measures the text area from where they ended up, then sets the scroll range from
// that area. The measured area stays cached in the record until a caller asks for a recompute.
WindowInfo* gWindowList = nullptr;
WindowInfo* gMdiClientInfo = nullptr;
HWND gStatusWnd = nullptr;
HWND gChannelsListWnd = nullptr;
HWND gUrlListWnd = nullptr;
HWND gNotifyWnd = nullptr;
HWND gLinksWnd = nullptr;
HWND gFingerWnd = nullptr;
HWND gMessageWnd = nullptr;
HWND gActiveChild = nullptr;

// Names compare with only A-Z and a-z folded.
static bool SameName(const std::string& a, const char* b) {
  // Folding stops at plain letters, so "#Chan" equals "#chan" but "#a[" differs from "#a{".
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  // Both texts must end together, otherwise "#chan" would match "#channel".
  return i == a.size() && b[i] == '\0';
}

// With append 0 the record stays out of the list, so the lookups cannot find it and the caller
// holds the only pointer. Returns null when memory runs out.
WindowInfo* NewWindowRecord(int append) {
  auto* record = new (std::nothrow) WindowInfo;
  if (record == nullptr) return nullptr;
  if (append) {
    if (gWindowList == nullptr) {
      gWindowList = record;
    } else {
      // Walking to the tail keeps the list in creation order, which decides which record a name
      // lookup finds first.
      WindowInfo* tail = gWindowList;
      while (tail->next != nullptr) tail = tail->next;
      tail->next = record;
    }
  }
  return record;
}

static void UnlinkRecord(WindowInfo* record) {
  // The loop holds the address of the pointer that leads to each record, so removing the head
  // needs no special case. A record that was never appended leaves the list unchanged.
  for (WindowInfo** link = &gWindowList; *link != nullptr; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      return;
    }
  }
}

// Releases what the record owns while it is still linked, then unlinks and deletes it. The pointer
// is invalid afterwards; null is accepted.
void FreeWindowRecord(WindowInfo* record) {
  if (record == nullptr) return;
  if (record->bgCache != nullptr) DeleteObject(record->bgCache);
  if (record->bgPalette != nullptr) {
    HPALETTE palette = record->bgPalette;
    // The record is still in the list here, so its own field is cleared before the sharing checks;
    // otherwise it could count as another user of the palette.
    record->bgPalette = nullptr;
    // A picture window's palette may be shared with the bitmap cache or another picture window.
    if (record->type != WT_CUSTOM || (!IsCachedPalette(palette) && !IsWindowPalette(palette))) DeleteObject(palette);
  }
  if (record->bgPicture != nullptr) DeleteObject(record->bgPicture);
  if (!record->logPath.empty()) CloseLogFile(record);
  ListFree(record->nickList);
  FreeNickIndex(record);
  ListFree(record->history);
  ListFree(record->rows);
  ListFree(record->clickPoints);
  if (record->font != nullptr) DeleteObject(record->font);
  DropUserhostActionsOf(record);
  UnlinkRecord(record);
  delete record;
}

// Compares addresses without reading through the argument, so a pointer kept from earlier can be
// tested even if its record has been freed.
int IsWindowRecord(const WindowInfo* record) {
  if (record == nullptr) return 0;
  for (const WindowInfo* w = gWindowList; w != nullptr; w = w->next)
    if (w == record) return 1;
  return 0;
}

WindowInfo* FindWindowByName(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next)
    if (w->hwnd != nullptr && !w->name.empty() && SameName(w->name, name)) return w;
  return nullptr;
}

WindowInfo* FindWindowByHandle(HWND window) {
  // Records without a window hold a null handle, so a null argument would otherwise match one of
  // them.
  if (window == nullptr) return nullptr;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next)
    if (w->hwnd == window) return w;
  return nullptr;
}

// Only a direct child of the MDI client counts; a control inside such a child does not.
int IsMdiChild(HWND window) { return window != nullptr && gMdiClient != nullptr && GetParent(window) == gMdiClient; }

// Gives the focus to the input line, else to the list box, when it is shown and not iconic.
static void FocusControls(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  for (HWND control : {record->inputWnd, record->listWnd}) {
    if (control != nullptr && IsWindowVisible(control) && !IsIconic(control)) {
      SetFocus(control);
      return;
    }
  }
}

// Does nothing for an iconic or hidden window, so a caller must restore or show it first.
void ActivateWindow(HWND window) {
  if (window == nullptr || IsIconic(window) || !IsWindowVisible(window)) return;
  if (IsMdiChild(window)) {
    // While the active text window is on the desktop, an MDI child is only raised and does not
    // take the focus from it.
    bool activeOnDesktop = gActiveChild != nullptr && IsWindow(gActiveChild) && !IsMdiChild(gActiveChild);
    BringWindowToTop(window);
    if (!activeOnDesktop && gAppActive != nullptr) {
      SendMessage(gMdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
      SetForegroundWindow(window);
      // The window gets the focus first, as a fallback: FocusControls moves it on only if a usable
      // control exists.
      SetFocus(window);
      FocusControls(window);
    }
  } else {
    BringWindowToTop(window);
    SetActiveWindow(window);
    SetForegroundWindow(window);
    SetFocus(window);
    FocusControls(window);
  }
  gActiveChild = window;
}

// Returns the record and fills the rectangle, or returns null and leaves the rectangle untouched.
// Pass recompute after moving a control, since the cache does not notice it.
WindowInfo* GetTextArea(HWND window, RECT* out, int recompute) {
  if (window == nullptr) return nullptr;
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) {
    if (window != gMdiClient || gMdiClient == nullptr || gMdiClientInfo == nullptr) return nullptr;
    record = gMdiClientInfo;
    if (recompute || record->textArea.top < 0) GetClientRect(window, &record->textArea);
    *out = record->textArea;
    return record;
  }
  if (record->textArea.top < 0 || recompute) {
    RECT area;
    GetClientRect(window, &area);
    area.left = area.top = 0;
    // The scroll bar is preferred because it stands left of a side list, and in a links window the
    // list starts at 0 and would leave no width.
    HWND side = record->scrollWnd != nullptr ? record->scrollWnd : record->listWnd;
    if (side != nullptr) {
      RECT r;
      GetWindowRect(side, &r);
      POINT p = {r.left, r.top};
      ScreenToClient(window, &p);
      area.right = p.x;
    }
    if (record->inputWnd != nullptr) {
      RECT r;
      GetWindowRect(record->inputWnd, &r);
      POINT p = {r.left, r.top};
      ScreenToClient(window, &p);
      area.bottom = p.y;
    }
    record->textArea = area;
  }
  *out = record->textArea;
  return record;
}

void GetNormalRect(HWND window, RECT* out) {
  RECT r;
  if (IsIconic(window) || !IsWindowVisible(window)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    r = placement.rcNormalPosition;
  } else {
    GetWindowRect(window, &r);
    if (IsMdiChild(window)) {
      // A child's position is relative to its parent. With the client origin at screen 10,20, a
      // window at 110,220 to 510,520 gives 100,200 with size 400 by 300.
      POINT a = {r.left, r.top}, b = {r.right, r.bottom};
      ScreenToClient(gMdiClient, &a);
      ScreenToClient(gMdiClient, &b);
      r = {a.x, a.y, b.x, b.y};
    }
  }
  *out = {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Only a window with a scroll bar has a range: a list window keeps its scroll state as it is.
void UpdateScrollRange(WindowInfo* record, int mode) {
  if (record == nullptr || record->scrollWnd == nullptr) return;
  int maximum;
  if (record->type == WT_LINKS) {
    // A links window stops scrolling when its last row reaches the bottom: 40 rows of height 16 in
    // an area 320 high show 20, so the maximum is 20. A zero line height must not reach the
    // division.
    int visible = record->lineHeight > 0 ? record->textArea.bottom / record->lineHeight : 0;
    maximum = record->rowCount - visible;
  } else {
    // Here the position can reach the last row's index, so 100 rows give 99.
    maximum = record->rowCount - 1;
  }
  // An empty window would otherwise get a maximum of -1.
  if (maximum < 0) maximum = 0;
  record->scrollMax = maximum;
  if (mode == 0 && record->scrollPos > maximum) record->scrollPos = maximum;
  else if (mode == 1) record->scrollPos = maximum;
  if (record->scrollPos < 0) record->scrollPos = 0;
  // The range is set without redrawing, because the position call that follows redraws the bar
  // once for both.
  SetScrollRange(record->scrollWnd, SB_CTL, 0, maximum, FALSE);
  SetScrollPos(record->scrollWnd, SB_CTL, record->scrollPos, TRUE);
}

static void Place(HWND control, int x, int y, int width, int height) {
  if (control != nullptr) MoveWindow(control, x, y, width, height, TRUE);
}

void LayoutWindowControls(HWND window, int mode) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  UpdateSystemMenuItems(window);
  // Mode 1 refreshes only the system menu and moves nothing.
  if (mode == 1) return;
  int h = record->lineHeight * (record->twoLineInput ? 2 : 1) + gInputExtraHeight;
  int s = GetSystemMetrics(SM_CXVSCROLL) - (gNewShell ? 1 : 0);
  RECT c;
  GetClientRect(window, &c);
  const int L = c.left, T = c.top, R = c.right, B = c.bottom, lw = record->listWidth;
  switch (record->type) {
    case WT_STATUS:
    case WT_QUERY:
      // The box overlaps the client edge by one pixel at the left, right and bottom. With a 600 by
      // 400 client and h 20 it spans -1 to 601 and 380 to 401.
      Place(record->inputWnd, -1, B - h, R - L + 2, h + 1);
      Place(record->scrollWnd, R - s, 0, s, B - T - h + 1);
      break;
    case WT_CHANNEL:
      Place(record->inputWnd, -1, B - h, R - L + 2, h + 1);
      Place(record->listWnd, R - lw - 2, 0, lw + 2, B - T - h);
      // The bar ends where the list begins: with R 600, lw 100 and s 17, the list starts at 498
      // and the bar covers 481 to 498.
      Place(record->scrollWnd, R - lw - s - 2, 0, s, B - T - h + 1);
      if (record->scrollWnd) InvalidateRect(record->scrollWnd, nullptr, TRUE);
      break;
    case WT_CHANNEL_LIST:
    case WT_URL_LIST:
    case WT_NOTIFY_LIST:
      Place(record->listWnd, 0, 0, R - L, B - T);
      break;
    case WT_FINGER:
      Place(record->scrollWnd, R - s, 0, s, B - T);
      break;
    case WT_LINKS:
      Place(record->scrollWnd, R - s, 0, s, B - T);
      Place(record->listWnd, 0, 0, R - L, B - T);
      break;
    case WT_CUSTOM:
      // Without an input line the height becomes 0, so the list and scroll bar below use that
      // space too.
      if (record->inputWnd != nullptr) Place(record->inputWnd, -1, B - h, R - L + 2, h + 1);
      else h = 0;
      if (record->subType == WST_CUSTOM_TEXT) {
        Place(record->scrollWnd, R - s, 0, s, B - T - h + 1);
      } else if (record->subType == WST_CUSTOM_LIST) {
        Place(record->listWnd, -1, -1, R - L + 2, B - T - h + 2);
      } else if (record->scrollWnd != nullptr) {
        Place(record->listWnd, R - lw - 2, 0, lw + 2, B - T - h - 1);
        Place(record->scrollWnd, R - lw - s - 2, 0, s, B - T - h + 1);
        InvalidateRect(record->scrollWnd, nullptr, TRUE);
      } else {
        Place(record->listWnd, R - lw - 2, -1, lw + 3, B - T - h + 2);
      }
      break;
    default:
      break;
  }
  const BYTE t = record->type;
  if ((t == WT_STATUS || t == WT_CHANNEL || t == WT_QUERY || t == WT_FINGER) && record->bgCache != nullptr)
    RenderBackground(record, 0);
  else if (t == WT_CUSTOM && record->bgCache != nullptr && record->scrollWnd == nullptr &&
           record->subType != WST_CUSTOM_LIST)
    GrowPictureBitmap(record);
  RECT area;
  // Must follow the moves, because the area is read from the controls' new positions, and precede
  // the range update, which uses its bottom for a links window.
  GetTextArea(window, &area, 1);
  // A view that was at the bottom stays there after the resize; one scrolled back keeps its
  // position, clamped to the new maximum.
  if (record->scrollWnd != nullptr) UpdateScrollRange(record, record->scrollMax == record->scrollPos ? 1 : 0);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  UpdateSystemMenuItems(window);
}
