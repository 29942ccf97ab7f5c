// The toolbar's tool tip: a small window below the toolbar naming the button under the mouse.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <string>

#include <strings.h>

#include "core/core.h"
#include "core/textutil.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "resources/strings.h"
#include "ui/toolbar.h"
#include "ui/ui.h"

// Shows, places and removes the one tip window below the toolbar. ShowTooltip makes the window if
// there is none, picks and measures the text, and either shows it at once or starts a timer that
// ends in ShowDelayedTip. While the tip is visible a second timer calls CheckTooltip, which
// destroys it once the application is inactive or the cursor is off the toolbar. The text sits in
// gTooltipText, where both measuring and painting read it.
HWND gTooltipWnd = nullptr;
int gTooltipButton = -1;
// When a tip last appeared, in whole seconds; ShowTooltip uses it to decide whether a new window
// is delayed.
long long gTooltipTime = 0;
int gTooltipRunIndex = 0;

namespace {

constexpr char kTooltipClass[] = "WystInfo32";
constexpr UINT TIMER_TIP_CHECK = 124;
constexpr UINT TIMER_TIP_SHOW = 125;
constexpr int kTooltipTextSize = 100;
constexpr int kHoverTextBase = 100;
constexpr int kRunTextBase = 200;
constexpr char kNoTipText[] = "Where am I?";

char gTooltipText[kTooltipTextSize] = {};
RECT gTooltipPlace = {0, 0, 1, 1};  // left, top, width, height of the tip window last made

long long NowSeconds() { return static_cast<long long>(time(nullptr)); }

void StopTimers() {
  if (gTooltipWnd == nullptr) return;
  KillTimer(gTooltipWnd, TIMER_TIP_CHECK);
  KillTimer(gTooltipWnd, TIMER_TIP_SHOW);
}

// Copies the text, cutting it to 99 characters and the closing null.
void SetTipText(const char* text) { std::snprintf(gTooltipText, sizeof gTooltipText, "%s", text); }

// The next text of the run of right-click texts ("Greet..." becomes a greeting with the nick in use).
void TakeRunText() {
  // Ids count up from 200 until one is missing, then start over. With texts 200 to 202, the fourth
  // call fails on 203, shows 200 and leaves the index at 1.
  const char* text = FindStringResource(kRunTextBase + gTooltipRunIndex);
  if (text == nullptr) {
    gTooltipRunIndex = 0;
    text = FindStringResource(kRunTextBase);
  }
  if (text == nullptr) {
    SetTipText(kNoTipText);
  } else if (strncasecmp(text, "Greet", 5) == 0) {
    std::string greeting = std::string("Greetings ") + (gAltNickInUse ? gAltNick : gNick) + "!";
    SetTipText(greeting.c_str());
  } else {
    SetTipText(text);
  }
  ++gTooltipRunIndex;
}

void PaintTooltip(HDC dc) {
  // Must be the font ShowTooltip measures with, or the text would not fit the window.
  HFONT font = reinterpret_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  HFONT old = SelectObject(dc, font);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = SetTextColor(dc, gNewShell ? GetSysColor(COLOR_INFOTEXT) : 0x000000);
  TextOut(dc, 1, 0, gTooltipText, static_cast<int>(std::strlen(gTooltipText)));
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
}

void ShowDelayedTip() {
  // CheckTooltip comes last because it destroys the window when the cursor has left the toolbar;
  // nothing may use the handle after that.
  if (gTooltipWnd == nullptr || IsWindowVisible(gTooltipWnd) || !CheckTooltip()) return;
  gTooltipTime = NowSeconds();
  SetWindowPos(gTooltipWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Timers repeat until killed, so the show timer has to end before the check timer takes over.
  StopTimers();
  SetTimer(gTooltipWnd, TIMER_TIP_CHECK, 100, nullptr);
}

LRESULT CALLBACK TooltipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint = {};
      HDC dc = BeginPaint(window, &paint);
      if (dc != nullptr) PaintTooltip(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_TIMER:
      if (wParam == TIMER_TIP_CHECK) CheckTooltip();
      else if (wParam == TIMER_TIP_SHOW) ShowDelayedTip();
      return 0;
    case WM_DESTROY:
      KillTimer(window, TIMER_TIP_CHECK);
      KillTimer(window, TIMER_TIP_SHOW);
      return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

const char* TooltipHoverText(int button) {
  // Button 0 normally uses text 100, but 101 while connecting, connected or waiting to retry;
  // button 16 changes from 116 to 117 while gFingerActive is set. A missing text gives kNoTipText,
  // so the result is not null.
  int id = kHoverTextBase + button;
  if (button == 0 && (gConnecting || gConnected || gConnectRetryPending)) id = kHoverTextBase + 1;
  if (button == 16 && gFingerActive) id = kHoverTextBase + 17;
  const char* text = FindStringResource(id);
  return text != nullptr ? text : kNoTipText;
}

int RegisterTooltipClass() {
  WNDCLASS existing = {};
  if (GetClassInfo(gInstance, kTooltipClass, &existing)) return 1;
  WNDCLASS wc = {};
  wc.style = CS_OWNDC | CS_SAVEBITS | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = TooltipWndProc;
  wc.hInstance = gInstance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A system colour given as a class brush must be its index plus 1.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>((gNewShell ? COLOR_INFOBK : COLOR_WINDOW) + 1));
  wc.lpszClassName = kTooltipClass;
  return RegisterClass(&wc) != 0;
}

void DestroyTooltip() {
  // StopTimers needs gTooltipWnd, so it runs before the handle is cleared. Clearing comes before
  // DestroyWindow, so code that runs during the destruction finds no tip.
  StopTimers();
  gTooltipButton = -1;
  if (gTooltipWnd != nullptr) {
    HWND tip = gTooltipWnd;
    gTooltipWnd = nullptr;
    DestroyWindow(tip);
  }
}

int CheckTooltip() {
  POINT cursor = {};
  GetCursorPos(&cursor);
  if (gAppActive != nullptr && gToolbarWnd != nullptr && WindowFromPoint(cursor) == gToolbarWnd) return 1;
  DestroyTooltip();
  return 0;
}

void ShowTooltip(POINT point, int button, int rightClick) {
  bool delayed = false;
  if (gTooltipWnd != nullptr) {
    StopTimers();
    if (!rightClick) {
      delayed = true;
      ShowWindow(gTooltipWnd, SW_HIDE);
    }
  } else {
    // A new window appears at once only if the last tip was shown less than two counted seconds
    // ago: after a tip at 100, a call at 101 is immediate and one at 102 is delayed.
    delayed = NowSeconds() >= gTooltipTime + 2;
    gTooltipWnd = CreateWindow(kTooltipClass, "", WS_POPUP | WS_DISABLED | WS_CLIPCHILDREN | WS_BORDER,
                               gTooltipPlace.left, gTooltipPlace.top, gTooltipPlace.right, gTooltipPlace.bottom,
                               nullptr, nullptr, gInstance, nullptr);
    if (gTooltipWnd == nullptr) return;
  }
  UpdateWindow(gToolbarWnd);
  gTooltipButton = button;
  if (rightClick)
    TakeRunText();
  else
    SetTipText(TooltipHoverText(button));

  HDC dc = GetDC(gTooltipWnd);
  SIZE size = {};
  if (dc != nullptr) {
    HFONT old = SelectObject(dc, reinterpret_cast<HFONT>(GetStockObject(ANSI_VAR_FONT)));
    GetTextExtentPoint32(dc, gTooltipText, static_cast<int>(std::strlen(gTooltipText)), &size);
    SelectObject(dc, old);
    ReleaseDC(gTooltipWnd, dc);
  }
  // A text of 60 by 13 gives a 65 by 16 window. With the bar at 100 and the mouse at 10 in it, x
  // is 100 + 10 - 21 = 89, which is moved back to 100.
  int width = size.cx + 5, height = size.cy + 3;
  RECT bar = {};
  GetWindowRect(gToolbarWnd, &bar);
  int x = bar.left + point.x - width / 3;
  int y = bar.top + gToolbarHeight + 2;
  if (x < bar.left) x = bar.left;
  // Applied after the left limit, so a tip wider than the bar sticks out on the left.
  if (x + width > bar.right) x = bar.right - width;
  gTooltipPlace = {x, y, width, height};
  if (delayed) {
    SetWindowPos(gTooltipWnd, HWND_BOTTOM, x, y, width, height, SWP_NOACTIVATE | SWP_HIDEWINDOW);
    SetTimer(gTooltipWnd, TIMER_TIP_SHOW, 250, nullptr);
  } else {
    SetWindowPos(gTooltipWnd, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A right click can reuse a visible window, whose old text has to be erased.
    InvalidateRect(gTooltipWnd, nullptr, TRUE);
    SetTimer(gTooltipWnd, TIMER_TIP_CHECK, 250, nullptr);
    gTooltipTime = NowSeconds();
  }
  UpdateWindow(gTooltipWnd);
}
