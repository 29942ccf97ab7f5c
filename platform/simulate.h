// User input made up for tests of the program in-process: clicks, keys and scroll bar requests.
#pragma once

#include "platform/types.h"

// A click (clicks 2: a double click) at a point of the window's client area, delivered as the toolkit
// delivers a user's click.
BOOL SimulateClick(HWND window, int x, int y, int clicks);
// A user's request on a scroll bar control or a window's own bar (SB_CTL, SB_VERT, SB_HORZ), by its code
// (SB_LINEDOWN, SB_PAGEUP ...); SB_THUMBTRACK and SB_THUMBPOSITION drag the thumb to position.
BOOL SimulateScroll(HWND window, int bar, int code, int position);
// Typed text, as a user would type it into the window that has the focus.
BOOL SimulateTyping(HWND window, const char* text);
