// Finding text in the scrollback of the active text window, with its find-text dialog.
#include <cctype>
#include <string>

#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "ui/ui.h"

namespace {

// Searches the active child window's rows for a piece of text, ignoring case, and scrolls to the
// nearest match before or after the current position. The dialog procedure passes its buttons to a
// search step, which copies the edit field into a shared string and calls the scrollback search.
// No separate search state is kept: the scroll position is the starting point, so repeated presses
// step from match to match.
constexpr int kWindowFindTextMax = 30;  // characters the dialog takes
constexpr int IDC_WINDOW_FIND_TEXT = 130;
constexpr int IDC_WINDOW_FIND_NEXT = 133;
constexpr int IDC_WINDOW_FIND_PREV = 135;
constexpr int kWindowFindPlacement = 4;  // centred on the active child window
constexpr int kFindForward = 1;
constexpr int kFindBackward = 2;

std::string gWindowFindText;  // kept between openings, lower-cased once a search ran

void LowerCase(std::string& text) {
  // tolower is undefined for negative values other than EOF, so bytes above 127 must pass through
  // unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Works on a copy, leaving the stored row untouched. The text must already be lower case or it
// cannot match.
bool RowHolds(const ListNode* row, const std::string& text) {
  std::string shown = row->text;
  LowerCase(shown);
  StripCodes(shown, kStripAll);
  return !shown.empty() && shown.find(text) != std::string::npos;
}

void ReadFindText(HWND dialog) {
  char text[kWindowFindTextMax + 1] = "";
  GetDlgItemText(dialog, IDC_WINDOW_FIND_TEXT, text, sizeof text);
  gWindowFindText = text;
}

void Search(HWND dialog, int direction) {
  ReadFindText(dialog);
  // The beep also covers an empty field and having no active window, since both return 0.
  if (!FindInScrollback(gWindowFindText.c_str(), direction)) MessageBeep(0);
  LowerCase(gWindowFindText);
}

void ShowScrollPosition(WindowInfo* record) {
  UpdateScrollRange(record, 0);
  InvalidateRect(record->hwnd, nullptr, FALSE);
  UpdateWindow(record->hwnd);
}

}  // namespace

int FindInScrollback(const char* text, int direction) {
  WindowInfo* record = gActiveChild != nullptr ? FindWindowByHandle(gActiveChild) : nullptr;
  if (record == nullptr || record->rows == nullptr || text == nullptr || text[0] == '\0') return 0;
  std::string wanted = text;
  LowerCase(wanted);
  const int maximumBefore = record->scrollMax;
  const int start = record->scrollPos < 1 ? 1 : record->scrollPos;
  ListNode* row = record->rows;
  // Leaves row at zero-based index start; a list too short for that ends the search. With
  // scrollPos 5, forward tests row 6 first and backward row 4.
  for (int index = 0; row != nullptr && index < start; ++index) row = row->next;
  if (row == nullptr) return 0;
  int found = -1;
  if (direction == kFindForward) {
    int index = start + 1;
    for (ListNode* n = row->next; n != nullptr; n = n->next, ++index)
      if (RowHolds(n, wanted)) {
        found = index;
        break;
      }
  } else if (direction == kFindBackward) {
    int index = start - 1;
    for (ListNode* n = row; n != record->rows; --index) {
      n = n->prev;  // the head's back link is the tail, so the walk stops at the head
      if (RowHolds(n, wanted)) {
        found = index;
        break;
      }
    }
  }
  if (found < 0) return 0;
  record->scrollPos = found;
  ShowScrollPosition(record);
  if (record->scrollMax != maximumBefore) {
    // A changed maximum shifts the position by the same amount: match 40 with the maximum going
    // from 100 to 97 becomes 37.
    record->scrollPos += record->scrollMax - maximumBefore;
    ShowScrollPosition(record);
  }
  return 1;
}

INT_PTR FindWindowTextDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessage(dialog, IDC_WINDOW_FIND_TEXT, EM_LIMITTEXT, kWindowFindTextMax, 0);
      SetDlgItemText(dialog, IDC_WINDOW_FIND_TEXT, gWindowFindText.c_str());
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam) PlaceDialog(dialog, kWindowFindPlacement);
      return FALSE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_SYSCOMMAND: return CloseBoxAsCancel(dialog, wParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_WINDOW_FIND_NEXT: Search(dialog, kFindForward); return TRUE;
        case IDC_WINDOW_FIND_PREV: Search(dialog, kFindBackward); return TRUE;
        case IDOK:  // the button labelled "Cancel"
          // Keeps the typed text for the next opening, whereas IDCANCEL and WM_CLOSE drop edits
          // made since the last search.
          ReadFindText(dialog);
          EndDialog(dialog, 0);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}
