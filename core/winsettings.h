// Per-window settings: stored positions and the on-top, beeping, flashing and timestamp switches.
#pragma once

#include <string>

#include "platform/types.h"

struct WindowInfo;

// A stored window position ("windows" section): seven comma-separated integers.
struct WindowPosition {
  int left = 0;
  int width = 0;
  int top = 0;
  int height = 0;
  int state = 0;   // 0 normal, 1 minimised or hidden, 2 maximised (3 in the tray, main window only)
  int inside = 0;  // 1 inside the MDI client, 0 on the desktop
  int onTop = 0;
};

// Up to seven integers of an entry, each after the one separator that follows the previous number.
WindowPosition ParseWindowPosition(const char* entry);
// Fits a read position to its area: an edge below -10 or at or beyond the far edge minus 10 becomes 0,
// and the width and height are bounded to the area's.
void FitWindowPosition(WindowPosition* position, const RECT& area);

void SaveWindowPosition(HWND window, const char* key, int inside);
// 0 when the entry holds no position (left, width, top and height all 0), else 1.
int ReadWindowPosition(const char* key, WindowPosition* position);
void ForgetWindowPosition(HWND window);

void ToggleOnTop(HWND window);
int IsOnTopSetting(const WindowInfo* record);
void ToggleBeeping(HWND window);
int IsBeepingSetting(const char* windowName);
void ToggleFlashing(HWND window);
int IsFlashingSetting(const char* windowName);
void SetWindowTimestamp(HWND window, int mode);  // 1 on, 0 off, -1 toggle
int IsTimestampSetting(const WindowInfo* record);
void ToggleDesktopWindow(HWND window, int place);  // 1 into the main window, 0 onto the desktop, -1 the other
void SetListHorizontalExtent(HWND window, int listId, const char* cutMarker, int marginKind);

