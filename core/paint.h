// Painting text windows: scrollback rows with bold, underline, reverse and colour codes.
#pragma once

#include "platform/types.h"

struct WindowInfo;

// Control codes in printed text.
constexpr char kCodeBold = 2;
constexpr char kCodeColour = 3;
constexpr char kCodePlain = 15;
constexpr char kCodeReverse = 22;
constexpr char kCodeUnderline = 31;

// Reads the colour numbers after the Ctrl+C at text (NUL-terminated); returns how many characters
// after the Ctrl+C belong to the code (0 to 5). Without a number both colours become the defaults.
int ParseColourCode(const char* text, int* fg, int* bg, int defFg, int defBg);

// Paints the visible rows of a text window into dc; only right and bottom of the area are used.
void PaintTextWindow(WindowInfo* record, HDC dc, int left, int top, int right, int bottom);
// After count rows were added at the bottom of a window shown at the bottom: moves the picture up and
// paints only the new rows. 0 when the window needs a full paint instead (nothing done then).
int PaintNewRows(WindowInfo* record, HDC dc, int right, int bottom, int count);

// The screen's pace: one display frame, and the timer of a text window that paints its rows then.
constexpr int kFrameMs = 16;
constexpr UINT_PTR kFramePaintTimer = 1;
// After count rows were printed at the bottom of a window shown at the bottom: paints them now when the
// text area was last painted a frame ago or more, else leaves them for the frame timer, which paints
// once from the rows shown then. Rows that scroll out before that are never drawn. A null dc: one is got
// for the paint.
void PaintAtFramePace(WindowInfo* record, HDC dc, int right, int bottom, int count);
// After a change of a window's side list made with its redraw off: shows the list now when it was last
// shown a frame ago or more, else leaves its redraw off for the list frame timer, so a flood of changes
// repaints the list (and its scroll bar) once a frame.
constexpr UINT_PTR kListFramePaintTimer = 2;
void ShowListAtFramePace(WindowInfo* record);
// The list frame timer of a window came: shows the changes that waited for it.
void ShowWaitingList(HWND window);
// The frame timer of a text window came: paints the rows that waited for it.
void PaintWaitingRows(HWND window);
// Before a WM_PAINT of the text area: with rows waiting, all of it is painted (the picture beside the
// invalid part is older than the rows). Every full paint ends the wait.
void BeforeTextAreaPaint(WindowInfo* record);
int GetFontOverhang(HDC dc);
int GetTextWidth(HDC dc, const char* text, int count);
