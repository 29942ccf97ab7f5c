// The main frame window: its procedure, the dispatch of private messages and timers, its layout, the
// toolbar's commands and the close sequence.
#pragma once

#include "platform/types.h"

// The frame's procedure; unhandled messages go to DefFrameProc with the MDI client.
LRESULT CALLBACK VazovUdediZedEded(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Places the toolbar, the switchbar and the MDI client and re-arranges the children when an automatic
// arrangement is on.
void LayoutFrame();

// Where the bars and the MDI client go in a client area of width x height.
struct FrameLayoutInput {
  int width;
  int height;
  int toolbarExists;
  int toolbarShown;
  int toolbarHeight;
  int switchbarExists;
  int switchbarShown;
  int switchbarSide;  // 0 bottom, 1 top, 2 left, 3 right; any other value is bottom
  int switchbarSize;
};
struct FrameLayout {
  RECT toolbar;    // left, top, width, height
  RECT switchbar;  // left, top, width, height
  int mdiLeft;
  int mdiTop;
  int sideWidth;   // taken at the sides
  int barsHeight;  // taken at top and bottom
};
FrameLayout ComputeFrameLayout(const FrameLayoutInput& in);

// 0 for ids outside 1124-1161, else 1 after posting the button's command, if it has one.
int MapToolbarCommand(int id);

constexpr int kToolbarFirstId = 1124;
constexpr int kToolbarLastId = 1161;
constexpr int kSwitchbarSideWidth = 80;
constexpr int kMdiFirstChildId = 500;
