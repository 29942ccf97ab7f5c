// Printing lines into text windows: timestamps, row breaking, scrollback, logging, activity and beeps.
#pragma once

#include "platform/types.h"

#include <string>

struct ListNode;
struct WindowInfo;

// A scrollback row is a ListNode of a record's `rows` list:
//   aux1  line id (1..kMaxLineId, then 1 again), shared by the rows of one printed line
//   aux2  wrap mode: 0 pixel width, N > 0 columns, kWrapUnbroken for AddBufferLine rows
//   aux3  continuation indent in spaces (0..kMaxIndent)
//   aux4  text-area width the row was broken for
//   aux5  average character width the row was broken for
//   value colour number
//   aux6  0
//   text  the row with its control codes
constexpr int kMaxLineId = 9000;
constexpr int kWrapUnbroken = 700;
constexpr int kMaxIndent = 25;
constexpr int kDefaultPrintWrap = 85;
constexpr int kMinScrollback = 200;
// One print takes at most this many characters (timestamp included); a longer text is cut.
constexpr size_t kPrintTextMax = 691;
constexpr size_t kBufferLineMax = 690;

// Per-print settings: set right before PrintToWindow, reset by every PrintToWindow.
extern int gPrintWrap;       // 0 pixel width; N > 0 columns; negative: pixel width, a line id per row
extern int gPrintIndent;     // spaces before continuation rows (more than 25 counts as 25)
extern int gPrintBeep;       // 0 none, 1 may beep, 2 printed into a scrolled-back view
extern int gPrintHighlight;  // 1: check the highlight words
extern int gPrintTimestamp;  // 1: the line may get a timestamp

// The last line id handed out.
extern int gNextLineId;

// Prints one logical line. Never re-entered: highlight words are evaluated before any row is built.
void PrintToWindow(HWND window, const char* text, int colour);
inline void PrintToWindow(HWND window, const std::string& text, int colour) {
  PrintToWindow(window, text.c_str(), colour);
}
// As PrintToWindow; in the status window the line is framed by separator lines.
void PrintSeparated(HWND window, const char* text, int colour);
inline void PrintSeparated(HWND window, const std::string& text, int colour) {
  PrintSeparated(window, text.c_str(), colour);
}
// Adds the separator line as one row unless it is empty or already the last row. Resets nothing.
void PrintSeparator(HWND window, int colour);
// Makes one row with the current line id and settings, appends it and trims the scrollback.
void AppendScrollbackRow(WindowInfo* record, const char* text, int width, int colour);
// Adds a whole line as one unbroken row (or, with wrapLater, to be broken when next painted). The text
// is cut to kBufferLineMax in place. Returns the head of the rows, null on allocation failure.
ListNode* AddBufferLine(WindowInfo* record, char* text, int sorted, int colour, int wrapLater);
// Replaces the rows of the line that row belongs to by rows broken for width; returns the last new row.
ListNode* RewrapLine(HDC dc, WindowInfo* record, ListNode* row, int width);
