// The font chooser: faces from the toolkit's font database, four styles, sizes in points, a sample.
#include "platform/choosefont.h"

#include "platform/controls.h"
#include "platform/font.h"
#include "platform/gdi.h"

#include <QFontDatabase>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Lets the user pick a face, style and size and writes the choice into the caller's CHOOSEFONT.
// ChooseFont wraps that record in a Chooser that lives for the length of the modal dialog and
// reaches ChooserProc through DWL_USER. FillChooser loads the lists and the starting font,
// UpdateSample redraws the preview after changes, and Accept checks the input on OK before it
// writes anything back. Heights in pixels and sizes in points are converted at 96 dots per inch.
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
constexpr int kDefaultPoints = 10;
constexpr int kDefaultSizeMin = 1;
constexpr int kDefaultSizeMax = 999;
constexpr int kListedSizes[] = {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 36, 48, 72};
// Style list order; the row is bold + 2 * italic.
constexpr const char* kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
constexpr const char kSampleText[] = "AaBbYyZz";
constexpr const char kTitle[] = "Font";
constexpr const char kNoSuchFont[] = "There is no font with that name.\nChoose a font from the list of fonts.";
constexpr const char kSizeRange[] = "Size must be between %d and %d points.";
constexpr const char kSizeNumber[] = "Size must be a number.";

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// FillChooser, UpdateSample and Accept find these controls by id, so a caller's own template must
// use the same ids for the lists and the sample.
constexpr DialogItemTemplate kStandardItems[] = {
    {"static", IDC_CHOOSER_FACE_LABEL, "&Font:", SS_LEFT, 7, 7, 98, 9, 0},
    {"combobox", IDC_CHOOSER_FACE, "", CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 7, 16, 98, 76, 0},
    {"static", IDC_CHOOSER_STYLE_LABEL, "Font st&yle:", SS_LEFT, 110, 7, 74, 9, 0},
    {"combobox", IDC_CHOOSER_STYLE, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 110, 16, 74, 76, 0},
    {"static", IDC_CHOOSER_SIZE_LABEL, "&Size:", SS_LEFT, 189, 7, 30, 9, 0},
    {"combobox", IDC_CHOOSER_SIZE, "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 189, 16, 30, 76, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 225, 16, 45, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 225, 33, 45, 14, 0},
    // The choosers drop their lists down over the sample.
    {"button", IDC_CHOOSER_SAMPLE_GROUP, "Sample", BS_GROUPBOX, 110, 37, 116, 43, 0},
    {"static", IDC_CHOOSER_SAMPLE, "", SS_CENTER | SS_NOPREFIX, 118, 51, 100, 23, 0},
};
constexpr DialogTemplate kStandardChooser = {
    kDialogStyle, 0, 0, 0, 276, 87, kTitle, nullptr, 0, kStandardItems,
    static_cast<int>(sizeof kStandardItems / sizeof kStandardItems[0])};

// Joins the caller's record and the dialog's own state, because the dialog procedure is given a
// single pointer.
struct Chooser {
  // Borrowed from the caller of ChooseFont, and written only when Accept succeeds.
  CHOOSEFONT* choice;
  HFONT sample = nullptr;  // the sample static's font, deleted when the chooser ends
};

// The sign is dropped, so cell heights and character heights count alike, and half of the divisor
// is added to round to the nearest point. For -13: (13 * 72 + 48) / 96 = 10. A height of 0 means
// no preference and gives the default.
int PointsOfHeight(LONG height) {
  int pixels = std::abs(static_cast<int>(height));
  return pixels == 0 ? kDefaultPoints : (pixels * kPointsPerInch + kScreenDpi / 2) / kScreenDpi;
}

// Negative, because that is how a LOGFONT asks for character height rather than cell height. For
// 10 points: (10 * 96 + 36) / 72 = 13, so -13, which PointsOfHeight turns back into 10.
LONG HeightOfPoints(int points) { return -((points * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch); }

std::string ItemText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  int length = GetWindowTextLength(control);
  // One byte more than the length leaves room for the terminating zero, and keeps the buffer
  // usable when the text is empty. The resize below cuts the string at that zero.
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  GetWindowText(control, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The face as listed when the typed one matches an entry (any case), else as typed; -1 in *row when unlisted.
std::string ChosenFace(HWND dialog, LRESULT* row) {
  std::string face = ItemText(dialog, IDC_CHOOSER_FACE);
  *row = SendDlgItemMessage(dialog, IDC_CHOOSER_FACE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(face.c_str()));
  if (*row == CB_ERR) return face;
  // The list's own spelling is fetched, so typing a listed name in lower case still returns it as
  // the list writes it.
  LRESULT length = SendDlgItemMessage(dialog, IDC_CHOOSER_FACE, CB_GETLBTEXTLEN, static_cast<WPARAM>(*row), 0);
  std::string listed(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  SendDlgItemMessage(dialog, IDC_CHOOSER_FACE, CB_GETLBTEXT, static_cast<WPARAM>(*row), reinterpret_cast<LPARAM>(listed.data()));
  listed.resize(std::strlen(listed.c_str()));
  return listed;
}

int ChosenStyle(HWND dialog) {
  LRESULT row = SendDlgItemMessage(dialog, IDC_CHOOSER_STYLE, CB_GETCURSEL, 0, 0);
  // With no row chosen the style counts as Regular, row 0.
  return row == CB_ERR ? 0 : static_cast<int>(row);
}

// Sets only height, width, weight, italic and face. The character set, underline and other fields
// keep what the caller had. A face too long for lfFaceName is cut to fit.
void FillLogFont(LOGFONT* font, const std::string& face, int style, int points) {
  font->lfHeight = HeightOfPoints(points);
  font->lfWidth = 0;
  // Bit 0 of the row is bold and bit 1 is italic, so row 3, "Bold Italic", sets both.
  font->lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
  font->lfItalic = (style & 2) ? 1 : 0;
  std::snprintf(font->lfFaceName, sizeof font->lfFaceName, "%s", face.c_str());
}

void UpdateSample(HWND dialog, Chooser* chooser) {
  LRESULT row = 0;
  std::string face = ChosenFace(dialog, &row);
  BOOL translated = FALSE;
  int points = static_cast<int>(GetDlgItemInt(dialog, IDC_CHOOSER_SIZE, &translated, FALSE));
  // A blank or unusable size is normal while the user types, so the preview falls back to 10
  // points and shows no message. Accept is the place that complains.
  if (!translated || points < 1 || points > kDefaultSizeMax) points = kDefaultPoints;
  LOGFONT font{};
  // The zeroed record would otherwise ask for ANSI_CHARSET, which is 0.
  font.lfCharSet = DEFAULT_CHARSET;
  FillLogFont(&font, face, ChosenStyle(dialog), points);
  HFONT made = CreateFontIndirect(&font);
  // If no font can be made, the sample goes on using the earlier one.
  if (made == nullptr) return;
  SendDlgItemMessage(dialog, IDC_CHOOSER_SAMPLE, WM_SETFONT, reinterpret_cast<WPARAM>(made), 1);
  // The old font is deleted only after the static has been given the new one, so the control never
  // holds a deleted font.
  if (chooser->sample != nullptr) DeleteObject(chooser->sample);
  chooser->sample = made;
}

void FillChooser(HWND dialog, Chooser* chooser) {
  const CHOOSEFONT* choice = chooser->choice;
  // Without a starting font the zeros give 10 points and Regular, and no face is selected.
  LOGFONT initial{};
  if ((choice->Flags & CF_INITTOLOGFONTSTRUCT) && choice->lpLogFont != nullptr) initial = *choice->lpLogFont;
  for (const QString& family : QFontDatabase::families()) {
    QByteArray name = family.toUtf8();
    SendDlgItemMessage(dialog, IDC_CHOOSER_FACE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.constData()));
  }
  // A Windows face that is not installed here shows as the installed family that draws it.
  if (initial.lfFaceName[0] != '\0') {
    std::string face = initial.lfFaceName;
    if (SendDlgItemMessage(dialog, IDC_CHOOSER_FACE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(face.c_str())) == CB_ERR)
      face = MapFontFace(face.c_str(), initial.lfPitchAndFamily);
    // CB_SELECTSTRING matches a beginning, not a whole name. In a sorted list "Arial" stands
    // before "Arial Black", so the exact name is met first.
    SendDlgItemMessage(dialog, IDC_CHOOSER_FACE, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(face.c_str()));
  }

  for (const char* style : kStyles)
    SendDlgItemMessage(dialog, IDC_CHOOSER_STYLE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style));
  // Any weight from FW_SEMIBOLD (600) up counts as bold. Weight 700 with italic gives 1 + 2 = 3,
  // the row "Bold Italic".
  int style = (initial.lfWeight >= FW_SEMIBOLD ? 1 : 0) + (initial.lfItalic ? 2 : 0);
  SendDlgItemMessage(dialog, IDC_CHOOSER_STYLE, CB_SETCURSEL, static_cast<WPARAM>(style), 0);

  // The caller's limits shorten the list here, and Accept applies them again because a size can
  // also be typed.
  bool limited = (choice->Flags & CF_LIMITSIZE) != 0;
  int low = limited ? choice->nSizeMin : kDefaultSizeMin;
  int high = limited ? choice->nSizeMax : kDefaultSizeMax;
  for (int points : kListedSizes) {
    if (points < low || points > high) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%d", points);
    SendDlgItemMessage(dialog, IDC_CHOOSER_SIZE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // Written into the edit field as a number, so a size that is not among the listed ones, such as
  // 13, still shows.
  SetDlgItemInt(dialog, IDC_CHOOSER_SIZE, static_cast<UINT>(PointsOfHeight(initial.lfHeight)), FALSE);
  SetDlgItemText(dialog, IDC_CHOOSER_SAMPLE, kSampleText);
  // Comes last because it reads the face, style and size back from the controls filled above.
  UpdateSample(dialog, chooser);
}

// OK: checks the face and the size, then fills the caller's record; false keeps the chooser open.
bool Accept(HWND dialog, Chooser* chooser) {
  CHOOSEFONT* choice = chooser->choice;
  LRESULT row = 0;
  std::string face = ChosenFace(dialog, &row);
  // An empty face is always refused. An unlisted one is refused only if the caller set
  // CF_FORCEFONTEXIST.
  if (face.empty() || ((choice->Flags & CF_FORCEFONTEXIST) && row == CB_ERR)) {
    MessageBox(dialog, kNoSuchFont, kTitle, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  BOOL translated = FALSE;
  int points = static_cast<int>(GetDlgItemInt(dialog, IDC_CHOOSER_SIZE, &translated, FALSE));
  bool limited = (choice->Flags & CF_LIMITSIZE) != 0;
  int low = limited ? choice->nSizeMin : kDefaultSizeMin;
  int high = limited ? choice->nSizeMax : kDefaultSizeMax;
  // Tested before the range, since the value means nothing when the text is not a number.
  if (!translated) {
    MessageBox(dialog, kSizeNumber, kTitle, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (points < low || points > high) {
    // Two int values need at most 11 characters each, so 24 extra bytes are enough for both
    // limits.
    char text[sizeof kSizeRange + 24];
    std::snprintf(text, sizeof text, kSizeRange, low, high);
    MessageBox(dialog, text, kTitle, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (choice->lpLogFont != nullptr) FillLogFont(choice->lpLogFont, face, ChosenStyle(dialog), points);
  // iPointSize counts tenths of a point, so 12 points are stored as 120.
  choice->iPointSize = points * 10;
  return true;
}

INT_PTR ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* chooser = reinterpret_cast<Chooser*>(lParam);
    // Stored before FillChooser runs, so messages that its work sends to the dialog already find
    // the chooser.
    SetWindowLong(dialog, DWL_USER, lParam);
    FillChooser(dialog, chooser);
    CHOOSEFONT* choice = chooser->choice;
    if ((choice->Flags & CF_ENABLEHOOK) && choice->lpfnHook != nullptr)
      return static_cast<INT_PTR>(choice->lpfnHook(dialog, message, wParam, reinterpret_cast<LPARAM>(choice)));
    return TRUE;
  }
  auto* chooser = reinterpret_cast<Chooser*>(GetWindowLong(dialog, DWL_USER));
  if (chooser == nullptr) return FALSE;
  CHOOSEFONT* choice = chooser->choice;
  // The hook sees each later message first, and a nonzero answer ends the handling here.
  if ((choice->Flags & CF_ENABLEHOOK) && choice->lpfnHook != nullptr &&
      choice->lpfnHook(dialog, message, wParam, lParam) != 0)
    return TRUE;
  if (message != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  switch (id) {
    case IDOK:
      // When Accept returns false it has already shown a message, and the dialog stays open for a
      // correction.
      if (Accept(dialog, chooser)) EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case IDC_CHOOSER_FACE:
    case IDC_CHOOSER_STYLE:
    case IDC_CHOOSER_SIZE:
      // A row chosen from a list and text typed in the edit field arrive as different codes, and
      // both change the preview.
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) UpdateSample(dialog, chooser);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

BOOL ChooseFont(CHOOSEFONT* choice) {
  if (choice == nullptr || choice->lStructSize != sizeof(CHOOSEFONT)) return FALSE;
  // On the stack, which is enough because both dialog calls below return only after the dialog has
  // closed.
  Chooser chooser{choice};
  INT_PTR result;
  if (choice->Flags & CF_ENABLETEMPLATE)
    result = DialogBoxParam(choice->hInstance, choice->lpTemplateName, choice->hwndOwner, ChooserProc,
                            reinterpret_cast<LPARAM>(&chooser));
  else
    result = DialogBoxIndirectParam(choice->hInstance, &kStandardChooser, choice->hwndOwner, ChooserProc,
                                    reinterpret_cast<LPARAM>(&chooser));
  // The last sample font is still held here after OK and Cancel alike. It is deleted once the
  // dialog that used it has ended.
  if (chooser.sample != nullptr) DeleteObject(chooser.sample);
  return result == IDOK ? TRUE : FALSE;
}
