// The URL list's small dialogs: the match text that filters the window, and the entry dialog that adds,
// edits or re-marks entries.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/util.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

// Runs two small dialogs that hand their values over through these globals. The entry dialog fills
// its boxes from the buffers when it opens and reads them back on OK; the match dialog writes
// gUrlMatchText on OK. Both end with 1 for OK and 0 for Cancel or closing. The entry buffers count
// only after a 1, since an OK refused for an empty box has already overwritten them.
char gUrlEditDescription[kUrlEditTextSize] = "";
char gUrlEditAddress[kUrlEditTextSize] = "";
char gUrlEditMarker[kUrlEditMarkerSize] = "";
std::string gUrlMatchText;

namespace {

constexpr int kUrlMatchTextMax = 700;
constexpr int kUrlDialogPlacement = 4;
const char kSeveralEntries[] = "<multiple selections>";

void OpenUrlEntry(HWND dialog) {
  SendDlgItemMessage(dialog, IDC_URL_MARKER, EM_LIMITTEXT, 1, 0);
  // Four question marks and the terminator exactly fill the 5-byte buffer. A single "?" replaces
  // them, as the box takes one character, and the other boxes are locked.
  if (std::strcmp(gUrlEditMarker, "????") == 0) {
    std::snprintf(gUrlEditMarker, sizeof gUrlEditMarker, "?");
    for (int id : {IDC_URL_DESCRIPTION, IDC_URL_ADDRESS}) {
      // The placeholder is not empty, so the check in TakeUrlEntry passes; after OK both buffers
      // hold it instead of real values.
      SetDlgItemText(dialog, id, kSeveralEntries);
      EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
    EnableWindow(GetDlgItem(dialog, IDC_URL_GET_ACTIVE), FALSE);
    SetDlgItemText(dialog, IDC_URL_MARKER, gUrlEditMarker);
    SetWindowText(dialog, "Wyst Change URL Marker");
  } else {
    SetDlgItemText(dialog, IDC_URL_DESCRIPTION, gUrlEditDescription);
    SetDlgItemText(dialog, IDC_URL_ADDRESS, gUrlEditAddress);
    SetDlgItemText(dialog, IDC_URL_MARKER, gUrlEditMarker);
    // With an empty description the dialog keeps the title it was created with.
    if (gUrlEditDescription[0] != '\0') SetWindowText(dialog, "Wyst Edit URL");
  }
  PlaceDialog(dialog, kUrlDialogPlacement);
}

// The first empty box of description, address and marker gets the focus with a beep; 1 when none.
int TakeUrlEntry(HWND dialog) {
  GetDlgItemText(dialog, IDC_URL_DESCRIPTION, gUrlEditDescription, sizeof gUrlEditDescription);
  GetDlgItemText(dialog, IDC_URL_ADDRESS, gUrlEditAddress, sizeof gUrlEditAddress);
  GetDlgItemText(dialog, IDC_URL_MARKER, gUrlEditMarker, sizeof gUrlEditMarker);
  const std::pair<int, const char*> boxes[] = {
      {IDC_URL_DESCRIPTION, gUrlEditDescription}, {IDC_URL_ADDRESS, gUrlEditAddress}, {IDC_URL_MARKER, gUrlEditMarker}};
  for (const auto& [id, text] : boxes) {
    if (text[0] != '\0') continue;
    SetFocus(GetDlgItem(dialog, id));
    MessageBeep(0);
    return 0;
  }
  return 1;
}

}  // namespace

INT_PTR UrlMatchDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    PlaceDialog(dialog, kUrlDialogPlacement);
    return TRUE;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    // Room for 700 characters and the terminator. Empty text is accepted, and Cancel leaves the
    // previous text in place.
    char text[kUrlMatchTextMax + 1] = "";
    GetDlgItemText(dialog, IDC_URL_MATCH_TEXT, text, sizeof text);
    gUrlMatchText = text;
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

INT_PTR UrlEntryDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: OpenUrlEntry(dialog); return TRUE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // After a refusal the dialog stays open, but the message still counts as handled.
          if (TakeUrlEntry(dialog)) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_URL_GET_ACTIVE: MessageBeep(0); return TRUE;  // no browser answers such a request here
        default: return FALSE;
      }
    default: return FALSE;
  }
}
