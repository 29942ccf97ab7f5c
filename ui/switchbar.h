// The switchbar's own operations, shared by its window, its painting and its clicks and docking.
#pragma once

#include "platform/gdi.h"
#include "platform/window.h"

struct WindowInfo;

// Which side of the frame the bar is docked to (gSwitchbarSide).
enum SwitchbarSide : int {
  SBS_BOTTOM = 0,
  SBS_TOP = 1,
  SBS_LEFT = 2,
  SBS_RIGHT = 3,
};

// A window's mark on its button (WindowInfo::activity).
enum SwitchbarMark : int {
  SBM_NONE = 0,
  SBM_NEW_TEXT = 1,
  SBM_HIGHLIGHT = 2,
};

// The docking drag.
enum SwitchbarDragState : int {
  SBD_IDLE = 0,
  SBD_ARMED = 1,     // left button pressed on empty bar space
  SBD_CAPTURED = 2,  // first movement seen, mouse captured by the frame
  SBD_OUTLINE = 3,   // outline on the screen
};

constexpr int kSwitchbarIconBitmap = 25;  // bitmap resource of the window-type icons
constexpr int kSwitchbarIconWidth = 14;
constexpr int kSwitchbarIconHeight = 13;
constexpr int kSwitchbarLabelMax = 99;
constexpr COLORREF kSwitchbarNewTextColour = 0x0000FF;
constexpr COLORREF kSwitchbarHighlightColour = 0x009300;
constexpr COLORREF kTransparentGrey = 0xC0C0C0;

extern int gSwitchbarButtonWidth;  // label width of a horizontal bar; button width - 2 of a vertical one
extern int gSwitchbarLastWidth;    // client width at the last full paint
extern int gSwitchbarDragState;

int RegisterSwitchbarClass();
LRESULT CALLBACK SwitchbarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The label cut to fit gSwitchbarButtonWidth in the DC's font ("..." after the kept characters).
std::string FitSwitchbarLabel(HDC dc, const char* label);
// The x offset of the window's type icon in bitmap 25, -1 when it has none.
int SwitchbarIconOffset(const WindowInfo* record);
void DrawSwitchbarButton(WindowInfo* record, HDC dc, const char* label);
void DrawSwitchbarIcon(WindowInfo* record, HDC dc, int x, int y);

// Clicks and docking.
void HandleSwitchbarClick(POINT point, int button);
// The side a point (frame client coordinates) falls on for a client area of width x height; last when
// it falls on none.
int SwitchbarSideOfPoint(POINT point, int width, int height, int last);
void DragSwitchbar(POINT point, int end);
