// Printing lines into text windows: timestamps, row breaking, scrollback, logging, activity and beeps.
#include "core/print.h"

#include "core/window.h"

int gPrintWrap = kDefaultPrintWrap;
int gPrintIndent = 0;
int gPrintBeep = 0;
int gPrintHighlight = 0;
int gPrintTimestamp = 0;
int gNextLineId = 0;

static void ResetPrintSettings() {
  gPrintWrap = kDefaultPrintWrap;
  gPrintIndent = 0;
  gPrintBeep = 0;
  gPrintHighlight = 0;
  gPrintTimestamp = 0;
}

void PrintToWindow(HWND window, const char* text, int colour) {
  (void)window;
  (void)text;
  (void)colour;
  ResetPrintSettings();
}

void PrintSeparated(HWND window, const char* text, int colour) { PrintToWindow(window, text, colour); }

void PrintSeparator(HWND window, int colour) {
  (void)window;
  (void)colour;
}

void AppendScrollbackRow(WindowInfo* record, const char* text, int width, int colour) {
  (void)record;
  (void)text;
  (void)width;
  (void)colour;
}

ListNode* AddBufferLine(WindowInfo* record, char* text, int sorted, int colour, int wrapLater) {
  (void)record;
  (void)text;
  (void)sorted;
  (void)colour;
  (void)wrapLater;
  return nullptr;
}

ListNode* RewrapLine(HDC dc, WindowInfo* record, ListNode* row, int width) {
  (void)dc;
  (void)record;
  (void)row;
  (void)width;
  return nullptr;
}
