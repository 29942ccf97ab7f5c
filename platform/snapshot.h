// Pictures of windows as PNG files, for tests and bug reports.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"

#include <vector>

// Saves what the window shows (its client area with every child drawn in) as a PNG file; FALSE when the
// window is unknown or the file cannot be written.
BOOL SaveWindowPng(HWND window, const char* path);
// The colour at a point of what the window shows, children drawn in; CLR_INVALID outside it.
COLORREF GrabbedPixel(HWND window, int x, int y);
// The colours of a rectangle of what the window shows from one picture of it, row by row (CLR_INVALID
// for points outside it); empty when the window is unknown.
std::vector<COLORREF> GrabbedPixels(HWND window, const RECT& area);
