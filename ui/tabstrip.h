// The tab strip that every tabbed dialog (setup, options, DCC options, address book, script editor)
// draws above its pages, and the switching of pages by showing and hiding ranges of controls.
#pragma once

#include "platform/window.h"

constexpr int kDialogTabsMax = 13;
constexpr int kTabLabelSize = 20;
constexpr int kTabPageControlsMax = 100;

constexpr int IDC_TAB_SELECTOR = 104;  // the page selector list box, outside the visible area
constexpr int IDC_TAB_FIRST = 105;     // the first tab static
constexpr int IDC_TAB_FRAME = 118;     // the page frame group box

// One tab; a null tabWnd ends the table.
struct DialogTab {
  char label[kTabLabelSize];
  HWND tabWnd;
  int firstId;  // first control of the page, -1: the dialog changes its contents itself
  int xOffset;  // pixels left of the centred place
  int yOffset;  // pixels up from the centred place
  int shape;    // 0 inner, 1 first of a row, 2 last of a row
  int helpId;
};

extern DialogTab gDialogTabs[kDialogTabsMax];
extern HWND gTabPageOwner;

// One row of a dialog's tab table as it fills gDialogTabs.
struct DialogTabRow {
  const char* label;
  int firstId;
  int xOffset;
  int yOffset;
  int shape;
  int helpId;
};
// Fills gDialogTabs from the rows, tab statics from 105 in order; with init the labels also go into the
// selector and `page` is selected there (0 when that fails). Returns the page selected.
int FillDialogTabs(HWND dialog, const DialogTabRow* rows, int count, int init, int page);

// Hides the tab statics (the strip is painted) and every page at opening.
void HideDialogTabPages(HWND dialog);

void SelectDialogTab(HWND dialog, int flag, int* page);
void ShowTabPage(HWND dialog, int show, int tab);
void ArrangeTabRows(HWND dialog, int tab);
void PaintDialogTabs(HWND dialog, int page);
void HandleDialogTabClick(HWND dialog, POINT point, int* page, int* focusDrawn);
void HandleDialogTabNotify(HWND dialog, int notification, int* page, int* focusDrawn);
void DrawTabFocus(HWND dialog, HWND tab, int flag);
// Ctrl+Tab and Ctrl+Shift+Tab in the active dialog that has a page selector: the next page, wrapping
// to the first, or the previous one, wrapping to the last. A held key does not step again. 1 when the
// active window is such a dialog.
int StepActiveDialogTab(int back, int repeat);
void MoveDialogItem(HWND dialog, int id, int dx, int dw);
