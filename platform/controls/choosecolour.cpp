// The colour chooser: red, green and blue from 0 to 255 and a sample of the colour they make.
#include "platform/choosecolour.h"

#include "platform/controls.h"

namespace {

// Runs a modal dialog that edits a caller's CHOOSECOLOR as three number fields. ChooseColor passes
// the record to ChooserProc, which keeps it in DWL_USER, fills the fields from it and lets the
// caller's hook see messages first. Edits and paint messages lead to PaintSample, which reads the
// fields through ReadChannels, as OK does. The colour goes back into the record only when OK finds
// three valid values.
constexpr const char kTitle[] = "Color";
constexpr const char kOutOfRange[] = "Enter a value between 0 and 255.";

constexpr DialogItemTemplate kItems[] = {
    {"static", -1, "&Red:", SS_LEFT, 7, 9, 30, 9, 0},
    {"edit", IDC_COLOUR_RED, "", ES_NUMBER | WS_BORDER | WS_TABSTOP, 40, 7, 30, 12, 0},
    {"static", -1, "&Green:", SS_LEFT, 7, 25, 30, 9, 0},
    {"edit", IDC_COLOUR_GREEN, "", ES_NUMBER | WS_BORDER | WS_TABSTOP, 40, 23, 30, 12, 0},
    {"static", -1, "&Blue:", SS_LEFT, 7, 41, 30, 9, 0},
    {"edit", IDC_COLOUR_BLUE, "", ES_NUMBER | WS_BORDER | WS_TABSTOP, 40, 39, 30, 12, 0},
    {"static", IDC_COLOUR_SAMPLE, "", SS_LEFT, 80, 7, 50, 44, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 60, 50, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 80, 60, 50, 14, 0},
};
constexpr DialogTemplate kChooser = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 137, 81, kTitle, nullptr, 0, kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0])};

// Kept in red, green, blue order, because ReadChannels fills values by this index and its callers
// pass them to RGB in that order.
constexpr int kChannelIds[] = {IDC_COLOUR_RED, IDC_COLOUR_GREEN, IDC_COLOUR_BLUE};

// The three values, or false when one is not a number from 0 to 255.
bool ReadChannels(HWND dialog, int values[3]) {
  for (int i = 0; i < 3; ++i) {
    BOOL translated = FALSE;
    const UINT value = GetDlgItemInt(dialog, kChannelIds[i], &translated, FALSE);
    // A blank field fails the translation. The value is unsigned, so one upper limit covers the
    // range. On false, values may be partly filled and must not be used.
    if (!translated || value > 255) return false;
    values[i] = static_cast<int>(value);
  }
  return true;
}

void PaintSample(HWND dialog) {
  int values[3];
  // While a field is blank or too large, as in the middle of typing, the sample keeps the last
  // colour painted.
  if (!ReadChannels(dialog, values)) return;
  HWND sample = GetDlgItem(dialog, IDC_COLOUR_SAMPLE);
  HDC dc = GetDC(sample);
  if (dc == nullptr) return;
  RECT area{};
  GetClientRect(sample, &area);
  HBRUSH brush = CreateSolidBrush(RGB(values[0], values[1], values[2]));
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  ReleaseDC(sample, dc);
}

INT_PTR ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* choice = reinterpret_cast<CHOOSECOLOR*>(lParam);
    // Stored before the fields are filled, since setting an edit's text can send EN_CHANGE back to
    // this procedure, which then needs the record.
    SetWindowLong(dialog, DWL_USER, lParam);
    const COLORREF initial = (choice->Flags & CC_RGBINIT) ? choice->rgbResult : RGB(0, 0, 0);
    SetDlgItemInt(dialog, IDC_COLOUR_RED, GetRValue(initial), FALSE);
    SetDlgItemInt(dialog, IDC_COLOUR_GREEN, GetGValue(initial), FALSE);
    SetDlgItemInt(dialog, IDC_COLOUR_BLUE, GetBValue(initial), FALSE);
    // The hook runs after the fields are set, so it can change them, and its answer replaces the
    // TRUE below.
    if ((choice->Flags & CC_ENABLEHOOK) && choice->lpfnHook != nullptr)
      return static_cast<INT_PTR>(choice->lpfnHook(dialog, message, wParam, lParam));
    return TRUE;
  }
  auto* choice = reinterpret_cast<CHOOSECOLOR*>(GetWindowLong(dialog, DWL_USER));
  // Messages that arrive before WM_INITDIALOG find no record yet and get the default handling.
  if (choice == nullptr) return FALSE;
  // A hook that returns nonzero has dealt with the message, and nothing below sees it, not even OK
  // or Cancel.
  if ((choice->Flags & CC_ENABLEHOOK) && choice->lpfnHook != nullptr &&
      choice->lpfnHook(dialog, message, wParam, lParam) != 0)
    return TRUE;
  if (message == WM_PAINT) {
    PaintSample(dialog);
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: {
      int values[3];
      if (!ReadChannels(dialog, values)) {
        MessageBox(dialog, kOutOfRange, kTitle, MB_OK | MB_ICONEXCLAMATION);
        // Returning without EndDialog keeps the dialog open, with the caller's colour unchanged.
        return TRUE;
      }
      choice->rgbResult = RGB(values[0], values[1], values[2]);
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case IDC_COLOUR_RED:
    case IDC_COLOUR_GREEN:
    case IDC_COLOUR_BLUE:
      if (HIWORD(wParam) == EN_CHANGE) PaintSample(dialog);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

BOOL ChooseColor(CHOOSECOLOR* choice) {
  if (choice == nullptr || choice->lStructSize != sizeof(CHOOSECOLOR)) return FALSE;
  const INT_PTR result = DialogBoxIndirectParam(nullptr, &kChooser, choice->hwndOwner, ChooserProc,
                                                reinterpret_cast<LPARAM>(choice));
  // Cancel and a dialog that could not be created both come back as FALSE.
  return result == IDOK ? TRUE : FALSE;
}
