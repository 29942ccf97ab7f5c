// Window activity marks: the new-text and highlight frames on icons and switchbar buttons.
#include "core/window.h"

#include "core/core.h"
#include "core/options.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "ui/ui.h"

namespace {

constexpr COLORREF kNewTextColour = RGB(255, 0, 0);
constexpr COLORREF kHighlightColour = RGB(0, 192, 0);

// Activity 1 gives the red brush, and a higher value gives the green one. The caller owns the
// brush and must delete it.
HBRUSH MarkBrush(BYTE activity) { return CreateSolidBrush(activity == 1 ? kNewTextColour : kHighlightColour); }

}  // namespace

void MarkWindowActivity(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  // A mark goes on only from 0, so a window already marked, perhaps with the higher highlight
  // level, is not lowered to 1. The active child gets no mark.
  if (record == nullptr || record->activity != 0 || window == gActiveChild) return;
  record->activity = 1;
  // An icon has to be drawn on at once through its window DC. The switchbar button is refreshed
  // separately below, for minimised and open windows alike.
  if (IsIconic(window) && IsWindowVisible(window)) {
    HDC dc = GetWindowDC(window);
    if (dc != nullptr) {
      DrawIconActivity(record, dc, window);
      ReleaseDC(window, dc);
    }
  }
  if (gSwitchbarOn) PaintSwitchbar(record);
}

void DrawActivityFrame(HDC dc, HWND window, HBRUSH brush) {
  RECT r;
  GetClientRect(window, &r);
  r.left += 1;
  r.top += 1;
  r.right -= 2;
  r.bottom -= 2;
  FrameRect(dc, &r, brush);
  r.left += 1;
  r.top += 1;
  FrameRect(dc, &r, brush);
}

void DrawIconActivity(WindowInfo* record, HDC dc, HWND window) {
  HBRUSH brush = MarkBrush(record->activity);
  if (brush == nullptr) return;
  if (gNewShell) {
    DrawActivityFrame(dc, window, brush);
  } else {
    // Two nested one-pixel frames make one border two pixels thick, at fixed icon coordinates.
    RECT outer = {2, 2, 34, 33}, inner = {1, 1, 35, 34};
    FrameRect(dc, &outer, brush);
    FrameRect(dc, &inner, brush);
  }
  DeleteObject(brush);
}

void RedrawIconActivityMarks() {
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) {
    // Open or hidden windows are skipped because the frame belongs on the icon.
    if (w->activity == 0 || w->hwnd == nullptr || !IsIconic(w->hwnd) || !IsWindowVisible(w->hwnd)) continue;
    HBRUSH brush = MarkBrush(w->activity);
    if (brush == nullptr) continue;
    HDC dc = GetWindowDC(w->hwnd);
    if (dc != nullptr) {
      DrawActivityFrame(dc, w->hwnd, brush);
      ReleaseDC(w->hwnd, dc);
    }
    DeleteObject(brush);
  }
}
