// What the user does with the switchbar: clicks on its buttons, minimising windows into it, the system
// menu items by a window's state, and docking the bar at another side by dragging.
#include <algorithm>

#include "commands/commands.h"
#include "core/core.h"
#include "core/frame.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "ui/switchbar.h"
#include "ui/toolbar.h"
#include "ui/ui.h"

// Turns presses on the bar into window actions or a docking drag. HandleSwitchbarClick looks for a
// button under the point: a hit opens the window's system menu or shows, minimises or closes the
// window, while a left press on empty space enters RunDockingDrag, which runs its own message loop
// until gSwitchbarDragState is idle again. That loop feeds DragSwitchbar, which moves an outline
// and on release may change gSwitchbarSide and lay out the frame. Minimising hides the window as
// well, so hidden and iconic windows are treated alike here.
int gSwitchbarDragState = SBD_IDLE;

namespace {

constexpr int kMinimumDockingMoves = 4;

// Kept between moves, so a point outside the frame leaves the last side chosen.
int gDragCandidate = SBS_BOTTOM;
RECT gDragOutline = {};  // the outline on the screen while gSwitchbarDragState is SBD_OUTLINE

WindowInfo* ButtonAt(POINT point) {
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) {
    if (w->buttonPos == 0 || w->hwnd == nullptr) continue;
    RECT r = w->buttonRect;
    // The hit area reaches slightly past the button. With buttons at 1 to 86 and from 89 on, x =
    // 87 still hits the first and 88 hits none.
    if (point.x >= r.left && point.x <= r.right + 1 && point.y >= r.top && point.y <= r.bottom + 2) return w;
  }
  return nullptr;
}

bool IconicOrHidden(HWND window) { return IsIconic(window) || !IsWindowVisible(window); }

void OpenSystemMenu(WindowInfo* w, POINT point) {
  HMENU menu = GetSystemMenu(w->hwnd, FALSE);
  bool horizontal = gSwitchbarSide != SBS_LEFT && gSwitchbarSide != SBS_RIGHT;
  POINT at = {};
  // With buttons of free width the menu opens 75 pixels left of the click, but never left of the
  // button: for a button at 1, a click at 100 gives 25 and one at 50 gives 1.
  at.x = gSwitchbarFixedButtons == 1 ? w->buttonRect.left : std::max<LONG>(point.x - 75, w->buttonRect.left);
  at.y = horizontal ? w->buttonRect.top : std::max<LONG>(point.y - 65, 0);
  ClientToScreen(gSwitchbarWnd, &at);
  if (menu == nullptr || !TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, w->hwnd, nullptr)) MessageBeep(0);
}

void ShowFromBar(WindowInfo* w) {
  HWND window = w->hwnd;
  if (IconicOrHidden(window)) {
    // Shown without activation first; the calls below activate it. Tiling or cascading is posted,
    // so it runs after this function has finished, and tiling wins when both options are on.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    if (gAutoTile)
      PostMessage(gMainWnd, WM_COMMAND, IDM_TILE, 0);
    else if (gAutoCascade)
      PostMessage(gMainWnd, WM_COMMAND, IDM_CASCADE, 0);
  }
  BringWindowToTop(window);
  ActivateWindow(window);
  SetForegroundWindow(window);
  UpdateWindow(window);
  UpdateSystemMenuItems(window);
  PaintSwitchbar(w);
}

void OnLeftClick(WindowInfo* w) {
  HWND window = w->hwnd;
  if (GetKeyState(VK_SHIFT) < 0) {
    // Posted, so the window does not close while this click is still being handled.
    PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (GetKeyState(VK_CONTROL) < 0) {
    if (!IconicOrHidden(window)) MinimizeToSwitchbar(window, 1);
  } else if (window == gActiveChild && !IconicOrHidden(window)) {
    MinimizeToSwitchbar(window, 1);
  } else {
    ShowFromBar(w);
  }
}

// The local loop of a docking drag: moves and the release of the left button until the drag ends.
void RunDockingDrag(POINT press) {
  gSwitchbarDragState = SBD_ARMED;
  // press arrives in bar coordinates, but DragSwitchbar works in those of the frame.
  MapWindowPoints(gSwitchbarWnd, gMainWnd, &press, 1);
  int moves = 0;
  while (gSwitchbarDragState != SBD_IDLE) {
    MSG msg = {};
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // GetMessage has taken WM_QUIT off the queue, so it is posted again for the outer message
      // loop to end on.
      PostQuitMessage(static_cast<int>(msg.wParam));
      gSwitchbarDragState = SBD_IDLE;
      ReleaseCapture();
      break;
    }
    // Only mouse moves and left releases for the frame and its children are taken; everything else
    // is dispatched, so the program goes on working during the drag.
    bool ours = msg.hwnd == gMainWnd || (msg.hwnd != nullptr && IsChild(gMainWnd, msg.hwnd));
    if (ours && msg.message == WM_MOUSEMOVE) {
      POINT at = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
      MapWindowPoints(msg.hwnd, gMainWnd, &at, 1);
      // The first call gets the place of the press, so the drag starts where the button went down.
      DragSwitchbar(moves == 0 ? press : at, 0);
      ++moves;
    } else if (ours && msg.message == WM_LBUTTONUP) {
      POINT at = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
      MapWindowPoints(msg.hwnd, gMainWnd, &at, 1);
      // A count of 0 would also read as a plain move in DragSwitchbar, so this case cannot be
      // passed on to it.
      if (moves == 0) {  // a press and release without movement ends the drag at once
        gSwitchbarDragState = SBD_IDLE;
        ReleaseCapture();
      } else {
        DragSwitchbar(at, moves);
      }
    } else {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  UpdateWindow(gMdiClient);
  UpdateWindow(gMainWnd);
  LayoutSwitchbar();
}

// The outline of the bar docked at a side, in frame window coordinates.
RECT OutlineOf(int side) {
  RECT client = {};
  GetClientRect(gMainWnd, &client);
  RECT mdi = {};
  GetClientRect(gMdiClient, &mdi);
  RECT r = {};
  int size = gSwitchbarSize;
  bool horizontalNow = gSwitchbarSide != SBS_LEFT && gSwitchbarSide != SBS_RIGHT;
  // A horizontal bar takes its height from the MDI client, and docking at a side would give it
  // back: 500 with a bar of 26 becomes 527.
  int sideHeight = mdi.bottom + (horizontalNow ? size + 1 : 0);
  switch (side) {
    case SBS_TOP: r = {0, 0, client.right, size}; break;
    case SBS_LEFT: r = {0, 0, kSwitchbarSideWidth, sideHeight}; break;
    case SBS_RIGHT: r = {client.right - kSwitchbarSideWidth, 0, client.right, sideHeight}; break;
    default: r = {0, client.bottom - size, client.right, client.bottom}; break;
  }
  // From client to window coordinates, as DrawOutline uses a DC for the whole window. The bottom
  // outline is measured from the client's lower edge and so needs no toolbar offset.
  int dx = GetSystemMetrics(SM_CXFRAME);
  int dy = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU);
  if (gToolbarOn && side != SBS_BOTTOM) dy += gToolbarHeight;
  OffsetRect(&r, dx, dy);
  return r;
}

void DrawOutline(const RECT& r) {
  HDC dc = GetWindowDC(gMainWnd);
  if (dc == nullptr) return;
  RECT inner = r;
  InflateRect(&inner, -1, -1);
  // DrawFocusRect works by XOR, so a second call with the same rectangle erases the outline. The
  // inner rectangle makes it two pixels thick.
  DrawFocusRect(dc, &r);
  DrawFocusRect(dc, &inner);
  ReleaseDC(gMainWnd, dc);
}

}  // namespace

int SwitchbarSideOfPoint(POINT point, int width, int height, int last) {
  // The diagonals cut the rectangle into four triangles meeting at its centre.
  if (width <= 0 || height <= 0) return last;
  // Multiplying across avoids division, and long long keeps the products from overflowing. In 800
  // x 600, the point (400, 100) gives 80000 < 240000 for both diagonals, so top; (100, 300) gives
  // 240000 against 60000 and 420000, so left. The comparisons are strict, so the exact centre
  // counts as bottom.
  long long x = point.x, y = point.y, w = width, h = height;
  bool aboveMain = y * w < x * h;            // above the diagonal from top-left to bottom-right
  bool aboveAnti = y * w < (w - x) * h;      // above the diagonal from top-right to bottom-left
  bool inside = x >= 0 && y >= 0 && x <= w && y <= h;
  if (!inside) return last;
  if (aboveMain && aboveAnti) return SBS_TOP;
  if (!aboveMain && !aboveAnti) return SBS_BOTTOM;
  if (!aboveMain && aboveAnti) return SBS_LEFT;
  return SBS_RIGHT;
}

void HandleSwitchbarClick(POINT point, int button) {
  if (!gSwitchbarOn || gSwitchbarWnd == nullptr) return;
  WindowInfo* w = ButtonAt(point);
  if (w != nullptr) {
    if (button == 1)
      OpenSystemMenu(w, point);
    else
      OnLeftClick(w);
    return;
  }
  if (button == 1) {
    POINT screen = point;
    ClientToScreen(gSwitchbarWnd, &screen);
    ShowSwitchbarPopup(MAKELPARAM(screen.x, screen.y));
    return;
  }
  RunDockingDrag(point);
}

// end is 0 for a move and the number of moves so far for the release.
void DragSwitchbar(POINT point, int end) {
  if (end != 0 && gSwitchbarDragState == SBD_ARMED) {
    gSwitchbarDragState = SBD_IDLE;
    ReleaseCapture();
    return;
  }
  if (end == 0 && gSwitchbarDragState == SBD_ARMED) {
    SetCapture(gMainWnd);
    gSwitchbarDragState = SBD_CAPTURED;
  }
  RECT client = {};
  GetClientRect(gMainWnd, &client);
  POINT shifted = {point.x, point.y - gToolbarHeight};
  gDragCandidate = SwitchbarSideOfPoint(shifted, client.right, client.bottom - gToolbarHeight, gDragCandidate);
  RECT outline = OutlineOf(gDragCandidate);
  // An unchanged outline stays as it is, which avoids flicker.
  if (gSwitchbarDragState == SBD_OUTLINE && EqualRect(&outline, &gDragOutline) && end == 0) return;
  // Erases the old outline; after a release no new one follows.
  if (gSwitchbarDragState == SBD_OUTLINE) DrawOutline(gDragOutline);
  if (end == 0) {
    DrawOutline(outline);
    gDragOutline = outline;
    gSwitchbarDragState = SBD_OUTLINE;
    return;
  }
  ReleaseCapture();
  gSwitchbarDragState = SBD_IDLE;
  // Too short a drag changes nothing: a release after 3 moves leaves the bar where it is, one
  // after 4 can dock it.
  if (end < kMinimumDockingMoves) return;
  if (gDragCandidate != gSwitchbarSide) {
    gSwitchbarSide = gDragCandidate;
    LayoutFrame();
  }
}

void MinimizeToSwitchbar(HWND window, int hideOthers) {
  if (!IsMdiChild(window)) {
    ShowWindow(window, SW_MINIMIZE);
  } else {
    if (hideOthers) {
      for (HWND child = GetWindow(gMdiClient, GW_CHILD); child != nullptr;) {
        if (IsIconic(child) && IsWindowVisible(child) && HasSwitchbarButton(child)) {
          ShowWindow(child, SW_HIDE);
          // Hiding a child can change the order of the others, so the walk starts again at the
          // top. It ends because a hidden child no longer meets the condition.
          child = GetWindow(gMdiClient, GW_CHILD);
          continue;
        }
        child = GetWindow(child, GW_HWNDNEXT);
      }
      // When the window is on top, another visible child has to take its place before it
      // disappears; with none left, the focus goes to the status window.
      if (GetWindow(gMdiClient, GW_CHILD) == window) {
        HWND next = GetWindow(window, GW_HWNDNEXT);
        while (next != nullptr && !IsWindowVisible(next)) next = GetWindow(next, GW_HWNDNEXT);
        if (next != nullptr && next != window) {
          ShowWindow(next, SW_SHOW);
          UpdateWindow(next);
          BringWindowToTop(next);
          PaintSwitchbar(FindWindowByHandle(next));
        } else if (IsMdiChild(gStatusWnd)) {
          SetFocus(gStatusWnd);
          PaintSwitchbar(FindWindowByHandle(gStatusWnd));
        }
      }
    }
    ShowWindow(window, SW_HIDE);
    UpdateWindow(gMdiClient);
    UpdateWindow(window);
    // Redrawing is off while the window becomes iconic and is hidden again, so its icon does not
    // flash up in the MDI client.
    SendMessage(gMdiClient, WM_SETREDRAW, FALSE, 0);
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    ShowWindow(window, SW_HIDE);
    SendMessage(gMdiClient, WM_SETREDRAW, TRUE, 0);
    UpdateWindow(gMdiClient);
    UpdateWindow(window);
  }
  UpdateSystemMenuItems(window);
  // Where no record is found for the handle, the null passed on repaints the whole bar.
  PaintSwitchbar(FindWindowByHandle(window));
}

void UpdateSystemMenuItems(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  bool sizeable = (GetWindowLong(window, GWL_STYLE) & WS_THICKFRAME) != 0;
  auto set = [menu](UINT item, bool on) { EnableMenuItem(menu, item, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  // Minimising to the bar also hides the window, so a hidden one gets the menu of a minimised one,
  // with Restore enabled.
  if (IconicOrHidden(window)) {
    set(SC_RESTORE, true);
    set(SC_MOVE, false);
    set(SC_SIZE, false);
    set(SC_MINIMIZE, false);
    set(SC_MAXIMIZE, sizeable);
  } else if (IsZoomed(window)) {
    set(SC_RESTORE, true);
    set(SC_MOVE, false);
    set(SC_SIZE, false);
    set(SC_MINIMIZE, sizeable);
    set(SC_MAXIMIZE, false);
  } else {
    set(SC_RESTORE, false);
    set(SC_MOVE, true);
    set(SC_SIZE, true);
    set(SC_MINIMIZE, sizeable);
    set(SC_MAXIMIZE, sizeable);
  }
}
