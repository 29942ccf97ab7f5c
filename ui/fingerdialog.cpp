// The finger prompt: a target typed or taken from the finger history, which starts the query on OK.
#include <cstdio>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/controls.h"
#include "resources/fingerdialog.h"
#include "ui/ui.h"

namespace {

constexpr int kFingerHelpContext = 21;
constexpr int kHistoryShown = 21;
constexpr int kHistoryKept = 20;
constexpr int kComboTextSize = 260;

// Shown in turn, one per opening, as a reminder of the forms a target takes.
constexpr const char* kExamples[] = {
    "e.g. nick", "e.g. user@host.example.org", "e.g. @host.example.org", "e.g. host.example.org", "e.g. user@10.0.0.1",
};
constexpr int kExampleCount = static_cast<int>(sizeof kExamples / sizeof kExamples[0]);
int gExampleShown = 0;

std::string Trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  const std::size_t end = text.find_last_not_of(' ');
  return text.substr(start, end - start + 1);
}

// Asks for the length first so that an entry of any size fits, with one byte more for the
// terminator. A bad index gives an empty string.
std::string ComboEntry(HWND dialog, int index) {
  const LRESULT length = SendDlgItemMessage(dialog, IDC_FINGER_TARGET, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return "";
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  SendDlgItemMessage(dialog, IDC_FINGER_TARGET, CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

void InitFingerDialog(HWND dialog) {
  SetDlgItemText(dialog, IDC_FINGER_EXAMPLE, kExamples[gExampleShown]);
  // Wraps round: after the fifth example, (4 + 1) % 5 starts again at 0.
  gExampleShown = (gExampleShown + 1) % kExampleCount;
  gFingerHost[0] = '\0';
  int shown = 0;
  for (const ListNode* node = gFingerHistory; node != nullptr && shown < kHistoryShown; node = node->next, ++shown) {
    SendDlgItemMessage(dialog, IDC_FINGER_TARGET, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->text));
  }
  // OnFingerOk puts the latest target at the head of the history, so the box opens with the one
  // used last.
  SetDlgItemText(dialog, IDC_FINGER_TARGET, gFingerHistory != nullptr ? gFingerHistory->text : "");
  SetFocus(GetDlgItem(dialog, IDC_FINGER_TARGET));
}

// Rebuilds the history from the box's entries, so deletions made in the dialog take effect here
// and are dropped on Cancel. The new list is complete before the old one is freed.
void OnFingerOk(HWND dialog) {
  std::vector<char> buffer(kComboTextSize + 1, '\0');
  GetDlgItemText(dialog, IDC_FINGER_TARGET, buffer.data(), kComboTextSize + 1);
  std::string target = buffer.data();
  // Cut to the length limit first and trimmed afterwards, so a blank left at the cut goes too.
  if (target.size() > kFingerHostMax) target.resize(kFingerHostMax);
  target = Trimmed(target);
  Linklist history = nullptr;
  const int count = static_cast<int>(SendDlgItemMessage(dialog, IDC_FINGER_TARGET, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) history = ListAdd(history, ComboEntry(dialog, i).c_str(), LIST_APPEND, 0);
  if (!target.empty()) {
    Linklist grown = ListPushFront(history, target.c_str(), 1, 0);
    // If the push fails, the list built from the box is kept without the new target.
    if (grown != nullptr) history = grown;
  }
  ListFree(gFingerHistory);
  gFingerHistory = history;
  SaveSettingList(gFingerHistory, "Finger", "n", kHistoryKept);
  EndDialog(dialog, 1);
  // A blank target still closes the dialog and saves the history, but starts no query.
  if (target.empty()) return;
  // A minimised or hidden finger window is brought back before the query starts; one already in
  // view is left as it is.
  if (gFingerWnd != nullptr && (IsIconic(gFingerWnd) || !IsWindowVisible(gFingerWnd))) ShowWindow(gFingerWnd, SW_RESTORE);
  StartFinger(target.c_str(), 0);
}

// "&Delete": the selected entry goes; the entry now at its place, or the one before it, is selected.
void DeleteSelectedEntry(HWND dialog) {
  const LRESULT selected = SendDlgItemMessage(dialog, IDC_FINGER_TARGET, CB_GETCURSEL, 0, 0);
  // Nothing is selected, for example when the target was typed rather than picked from the list.
  if (selected < 0) {
    MessageBeep(0);
    return;
  }
  SendDlgItemMessage(dialog, IDC_FINGER_TARGET, CB_DELETESTRING, static_cast<WPARAM>(selected), 0);
  const LRESULT count = SendDlgItemMessage(dialog, IDC_FINGER_TARGET, CB_GETCOUNT, 0, 0);
  // The last entry is gone, so there is nothing to select and the text is cleared instead.
  if (count <= 0) {
    SetDlgItemText(dialog, IDC_FINGER_TARGET, "");
    return;
  }
  // Of five entries, deleting index 1 selects the new index 1; deleting index 4 leaves a count of
  // 4, so index 3 is selected.
  SendDlgItemMessage(dialog, IDC_FINGER_TARGET, CB_SETCURSEL, static_cast<WPARAM>(selected < count ? selected : count - 1), 0);
}

}  // namespace

INT_PTR FingerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    // FALSE keeps the focus that InitFingerDialog has set; TRUE would let the system choose the
    // control.
    case WM_INITDIALOG: InitFingerDialog(dialog); return FALSE;
    case WM_SHOWWINDOW:
      if (wParam) {
        PlaceDialog(dialog, gDialogPlacement == 2 ? 19 : gDialogPlacement == 1 ? 4 : 3);
        // The placement request holds for one opening; the next falls back to 3 unless it is set
        // again.
        gDialogPlacement = 0;
      }
      return FALSE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kFingerHelpContext;
      return FALSE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a WM_SYSCOMMAND code itself, so they are masked off
      // before comparing.
      if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_FINGER_TARGET:
          // A double click on an entry acts as OK, posted so that it runs after the combo box's
          // notification has returned.
          if (HIWORD(wParam) == CBN_DBLCLK) PostMessage(dialog, WM_COMMAND, IDOK, 0);
          return TRUE;
        case IDOK: OnFingerOk(dialog); return TRUE;
        case IDCANCEL:
          // OnFingerOk leaves gFingerHost alone; only opening and cancelling the dialog clear it
          // here.
          gFingerHost[0] = '\0';
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_FINGER_DELETE: DeleteSelectedEntry(dialog); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); return TRUE;
    default: return FALSE;
  }
}
