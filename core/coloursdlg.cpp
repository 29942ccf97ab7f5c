// The colours dialog and the colour-number popup.
#include "core/coloursdlg.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/appmsg.h"
#include "core/background.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/input.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/choosecolour.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "resources/dialogs.h"

// Edits colours on working copies and makes them live only on OK, apart from a reset, which
// rebuilds the live palette at once. A click in the preview selects a row, a left click on a
// swatch gives that row the swatch's number, and a right click changes the colour behind the
// number. Painting and hit testing share PreviewNames and the layout constants, so the two must
// change together. The second half is a popup that shows the live palette and types the clicked
// number into an input line; its handle and its target edit are held in the globals here.
int gColoursDlgSelection = 0;
HWND gColourPopup = nullptr;
HWND gColourPopupEdit = nullptr;

namespace {

constexpr int kColoursHelpContext = 86;
constexpr int kPreviewLeft = 5;
constexpr int kPreviewTop = 3;
constexpr int kPreviewLine = 15;
constexpr int kPreviewSecondColumn = 95;
constexpr int kPreviewColumnEnd = 33;   // a column ends when the next line reaches H - 33
constexpr int kBottomStrip = 18;
constexpr int kRightStrip = 90;
constexpr int kEditboxTextWidth = 75;  // of the bottom strip, "Editbox text" from x 1 to 75
constexpr int kListboxTextHeight = 15;
constexpr int kNameWidthWithoutDc = 95;
constexpr int kPopupTextSize = 700;
constexpr int kPopupGap = 3;

// The caller owns the returned font and must select it out of its device context before deleting
// it. It may be null, which the callers check.
HFONT MakeDialogFont(int weight) {
  LOGFONT font{};
  font.lfHeight = 8;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = PROOF_QUALITY;
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "MS Sans Serif");
  return CreateFontIndirect(&font);
}

int RowNamed(const char* name) { return FindColourRow(name); }
// The mask keeps the index inside the 16 working entries whatever number the row holds.
COLORREF WorkingColourOf(int row) { return gWorkingPalette[gColourAssignments[row].working & 15]; }
COLORREF WorkingColourNamed(const char* name) { return WorkingColourOf(RowNamed(name)); }
// The list index is used directly as the table row, so the combo box must keep the order in which
// InitColoursDialog adds the names. With no selection, row 0 is used.
int SelectedRow(HWND dialog) {
  const LRESULT row = SendDlgItemMessage(dialog, IDC_COLOUR_ROW_LIST, CB_GETCURSEL, 0, 0);
  return row == CB_ERR ? 0 : static_cast<int>(row);
}

// The preview's names: rows 1 up to "Editbox", in columns of 15-pixel lines.
struct PreviewName {
  int row, x, y;
};
// Shared by drawing and hit testing, so that a click finds the name where it was painted. With a
// height of 200 a column ends once y reaches 167: eleven names fit at y 3 to 153, and the twelfth
// starts the second column at x 95.
std::vector<PreviewName> PreviewNames(int height) {
  std::vector<PreviewName> names;
  const int editbox = RowNamed("Editbox");
  int x = kPreviewLeft, y = kPreviewTop;
  for (int row = 1; row < editbox && gColourAssignments[row].name[0] != '\0'; ++row) {
    names.push_back({row, x, y});
    y += kPreviewLine;
    if (y >= height - kPreviewColumnEnd) {
      x = kPreviewSecondColumn;
      y = kPreviewTop;
    }
  }
  return names;
}

RECT ClientOf(HWND control) {
  RECT area{};
  GetClientRect(control, &area);
  return area;
}

// A control's window rectangle in the dialog's client coordinates.
RECT ItemRect(HWND dialog, int id) { return ChildRectInDialog(dialog, GetDlgItem(dialog, id)); }

void DrawPreviewName(HDC dc, int x, int y, const char* text, COLORREF colour, COLORREF back, const RECT& clip) {
  SetTextColor(dc, colour);
  SetBkColor(dc, back);
  ExtTextOut(dc, x, y, ETO_CLIPPED, &clip, text, static_cast<UINT>(std::strlen(text)), nullptr);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so the swatch frames are not updated from here; the dialog
// procedure redraws them after each click or drag.
void SelectRow(HWND dialog, int row) {
  if (SelectedRow(dialog) != row) SendDlgItemMessage(dialog, IDC_COLOUR_ROW_LIST, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

// UpdateWindow makes the swatch repaint immediately instead of waiting for the message queue to
// run empty.
void RepaintSwatch(HWND dialog, int number) {
  HWND swatch = GetDlgItem(dialog, IDC_COLOUR_SWATCH_FIRST + number);
  InvalidateRect(swatch, nullptr, TRUE);
  UpdateWindow(swatch);
}

void InitColoursDialog(HWND dialog) {
  // The size is that of the 16-entry working palette, so the copy stops before the extra entries
  // of the live one.
  std::memcpy(gWorkingPalette, gColourPalette, sizeof gWorkingPalette);
  for (ColourAssignment& row : gColourAssignments) row.working = row.colour;
  for (int row = 0; row < kColourRows && gColourAssignments[row].name[0] != '\0'; ++row)
    SendDlgItemMessage(dialog, IDC_COLOUR_ROW_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gColourAssignments[row].name));
  // Each swatch is a list box that needs one item to draw; the text is never shown, because
  // WM_DRAWITEM fills the rectangle with the colour.
  for (int id = IDC_COLOUR_SWATCH_FIRST; id <= IDC_COLOUR_SWATCH_LAST; ++id)
    SendDlgItemMessage(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("."));
  // The selection can only be set once the names are in the list.
  SendDlgItemMessage(dialog, IDC_COLOUR_ROW_LIST, CB_SETCURSEL, static_cast<WPARAM>(gColoursDlgSelection), 0);
}

void FillSwatch(const DRAWITEMSTRUCT* item, COLORREF colour) { Fill(item->hDC, item->rcItem, colour); }

// OK: the working values become the live ones, every window is recoloured and both are saved.
void AcceptColours(HWND dialog) {
  // List box items carry their colour number as item data. Those with the old "Listbox text"
  // number follow the change, while items with another number keep theirs: going from 1 to 4 turns
  // data 1 into 4 and leaves 3 alone.
  const int listboxText = RowNamed("Listbox text");
  const int oldNumber = gColourAssignments[listboxText].colour;
  const int newNumber = gColourAssignments[listboxText].working;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) {
    if (w->listWnd == nullptr) continue;
    for (WPARAM i = 0;; ++i) {
      const LRESULT data = SendMessage(w->listWnd, LB_GETITEMDATA, i, 0);
      // LB_ERR marks the index past the last item and is the only way out of this loop.
      if (data == LB_ERR) break;
      if (data == oldNumber) SendMessage(w->listWnd, LB_SETITEMDATA, i, newNumber);
    }
  }
  // Palette and table go live first, because the cache is read from the table and the brushes from
  // both. The windows are invalidated only afterwards, so they repaint with the new values.
  std::memcpy(gColourPalette, gWorkingPalette, sizeof gWorkingPalette);
  for (ColourAssignment& row : gColourAssignments) row.colour = row.working;
  // Remembered so that the next opening of the dialog starts on the same row.
  gColoursDlgSelection = SelectedRow(dialog);
  RefreshColourCache();
  UpdateControlBrushes();
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) {
    if (w->hwnd == nullptr) continue;
    InvalidateRect(w->hwnd, nullptr, TRUE);
    if (w->listWnd != nullptr) InvalidateRect(w->listWnd, nullptr, TRUE);
    if (w->inputWnd != nullptr) InvalidateRect(w->inputWnd, nullptr, TRUE);
    UpdateWindow(w->hwnd);
  }
  SaveColourAssignments();
  SavePaletteSettings();
}

}  // namespace

// Draws the whole picture in a memory bitmap and copies it over in one step, which avoids flicker
// while the user drags. It reads the working values only, so changes show before OK is pressed.
void PaintColourPreview(HWND dialog) {
  HWND preview = GetDlgItem(dialog, IDC_COLOUR_PREVIEW);
  if (preview == nullptr) return;
  const RECT area = ClientOf(preview);
  const int W = area.right, H = area.bottom;
  // The frame control draws only its frame, so the picture goes on the dialog behind its client area.
  POINT origin{0, 0};
  // The origin of the preview's client area is converted to dialog coordinates, as the final copy
  // goes to the dialog's own device context.
  MapWindowPoints(preview, dialog, &origin, 1);
  HDC dc = GetDC(dialog);
  if (dc == nullptr) return;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(dc, W, H) : nullptr;
  if (bitmap == nullptr) {
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(dialog, dc);
    return;
  }
  HBITMAP oldBitmap = SelectObject(memory, bitmap);
  HFONT font = MakeDialogFont(FW_BOLD);
  HFONT oldFont = font != nullptr ? SelectObject(memory, font) : nullptr;
  const COLORREF background = WorkingColourNamed("Background");
  Fill(memory, area, background);
  for (const PreviewName& name : PreviewNames(H))
    DrawPreviewName(memory, name.x, name.y, gColourAssignments[name.row].name, WorkingColourOf(name.row), background, area);
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HPEN oldPen = SelectObject(memory, black);
  // The bottom 18 pixels belong to the input line sample: with H at 200 the line lies at y 182 and
  // the fill runs from 183 to 199, since the lower edge of a RECT is exclusive.
  Line(memory, 0, H - kBottomStrip, W, H - kBottomStrip);
  Fill(memory, RECT{0, H - kBottomStrip + 1, W, H}, WorkingColourNamed("Editbox"));
  DrawPreviewName(memory, kPreviewLeft, H - kBottomStrip + 3, "Editbox text", WorkingColourNamed("Editbox text"),
           WorkingColourNamed("Editbox"), area);
  Line(memory, W - kRightStrip, 0, W - kRightStrip, H - kBottomStrip);
  Fill(memory, RECT{W - kRightStrip + 1, 0, W, H - kBottomStrip}, WorkingColourNamed("Listbox"));
  DrawPreviewName(memory, W - kRightStrip + 5, kPreviewTop, "Listbox text", WorkingColourNamed("Listbox text"),
           WorkingColourNamed("Listbox"), area);
  // The pen, and further down the font and the bitmap, must be selected out before deletion,
  // because GDI objects may not be deleted while a device context uses them.
  SelectObject(memory, oldPen);
  DeleteObject(black);
  BitBlt(dc, origin.x, origin.y, W, H, memory, 0, 0, SRCCOPY);
  if (oldFont != nullptr) SelectObject(memory, oldFont);
  if (font != nullptr) DeleteObject(font);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(dialog, dc);
}

// Takes a point in dialog coordinates. Names are tested first and the background areas after them,
// so a click between names selects "Background".
void HitColourPreview(HWND dialog, POINT point) {
  HWND preview = GetDlgItem(dialog, IDC_COLOUR_PREVIEW);
  if (preview == nullptr) return;
  POINT at = point;
  MapWindowPoints(dialog, preview, &at, 1);
  const RECT area = ClientOf(preview);
  const int W = area.right, H = area.bottom;
  if (at.x < 0 || at.y < 0 || at.x > W || at.y > H) {
    // Outside the preview the click may be on a swatch. The original point is passed on, since
    // swatch rectangles are in dialog coordinates too.
    PickSwatchColour(dialog, point, 0);
    return;
  }
  HDC dc = GetDC(preview);
  // The font has to be the one used for painting, or the measured widths would not match the
  // visible names.
  HFONT font = dc != nullptr ? MakeDialogFont(FW_BOLD) : nullptr;
  HFONT oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  int hit = -1;
  for (const PreviewName& name : PreviewNames(H)) {
    int width = kNameWidthWithoutDc;
    SIZE size{};
    const char* text = gColourAssignments[name.row].name;
    if (dc != nullptr && GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size)) width = size.cx;
    if (at.x >= name.x && at.x < name.x + width && at.y >= name.y && at.y < name.y + kPreviewLine) {
      hit = name.row;
      break;
    }
  }
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  if (font != nullptr) DeleteObject(font);
  if (dc != nullptr) ReleaseDC(preview, dc);
  // The comparisons are strict, so the dividing lines and the outer edge select nothing. With W
  // 300 and H 200, a point at x 250 gives "Listbox text" at y 10 and "Listbox" at y 16, while x
  // 210 is the divider.
  if (hit < 0 && at.x > 0 && at.y > 0 && at.x < W && at.y < H) {
    if (at.y < H - kBottomStrip) {
      if (at.x < W - kRightStrip) hit = RowNamed("Background");
      else if (at.x > W - kRightStrip) hit = RowNamed(at.y <= kListboxTextHeight ? "Listbox text" : "Listbox");
    } else if (at.y > H - kBottomStrip) {
      hit = RowNamed(at.x <= kEditboxTextWidth ? "Editbox text" : "Editbox");
    }
  }
  if (hit >= 0) SelectRow(dialog, hit);
}

// Expects dialog coordinates and does nothing when no swatch contains the point. Without the
// chooser the selected row gets another number; with it the number gets another colour, which
// shows in each row that uses that number.
void PickSwatchColour(HWND dialog, POINT point, int withChooser) {
  int number = -1;
  for (int n = 0; n <= IDC_COLOUR_SWATCH_LAST - IDC_COLOUR_SWATCH_FIRST && number < 0; ++n)
    if (const RECT swatch = ItemRect(dialog, IDC_COLOUR_SWATCH_FIRST + n); PtInRect(&swatch, point)) number = n;
  if (number < 0) return;
  if (!withChooser) {
    SetFocus(GetDlgItem(dialog, IDC_COLOUR_ROW_LIST));
    gColourAssignments[SelectedRow(dialog)].working = number;
    PaintColourPreview(dialog);
    return;
  }
  // Static, so the custom colours the user mixes survive until the program ends.
  static COLORREF custom[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  CHOOSECOLOR choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = dialog;
  choice.rgbResult = gWorkingPalette[number];
  choice.lpCustColors = custom;
  // CC_RGBINIT opens the chooser on the swatch's current colour, and without CC_ENABLEHOOK the
  // hook that positions it would be ignored.
  choice.Flags = CC_RGBINIT | CC_ENABLEHOOK;
  choice.lpfnHook = ColourChooserHookProc;
  if (!ChooseColor(&choice)) return;
  HDC dc = GetDC(dialog);
  // Stored as the nearest colour the display can show, the same step that loading and default
  // colours go through.
  gWorkingPalette[number] = dc != nullptr ? GetNearestColor(dc, choice.rgbResult) : choice.rgbResult;
  if (dc != nullptr) ReleaseDC(dialog, dc);
  PaintColourPreview(dialog);
  RepaintSwatch(dialog, number);
}

// Marks the swatch whose number the selected row uses. It must run after a change of row or
// number, because nothing else moves the mark.
void DrawSwatchFrames(HWND dialog) {
  HDC dc = GetDC(dialog);
  if (dc == nullptr) return;
  const int selected = gColourAssignments[SelectedRow(dialog)].working & 15;
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  HBRUSH text = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
  for (int n = 0; n <= IDC_COLOUR_SWATCH_LAST - IDC_COLOUR_SWATCH_FIRST; ++n) {
    RECT frame = ItemRect(dialog, IDC_COLOUR_SWATCH_FIRST + n);
    // The frame lies one pixel outside the control, so the swatch's own painting does not cover
    // it. Unselected swatches get a frame in the dialog's face colour, which erases an earlier
    // mark.
    InflateRect(&frame, 1, 1);
    FrameRect(dc, &frame, n == selected ? text : face);
  }
  DeleteObject(face);
  DeleteObject(text);
  ReleaseDC(dialog, dc);
}

void ResetColours(HWND dialog) {
  WriteSetting("rgb", nullptr, nullptr, nullptr);
  InitColourPalette();
  std::memcpy(gWorkingPalette, gColourPalette, sizeof gWorkingPalette);
  // Only the working numbers return to their defaults; the rows in use keep their numbers until
  // OK.
  for (int row = 0; row < kNamedColourRows; ++row) gColourAssignments[row].working = DefaultColourOfRow(row);
  PaintColourPreview(dialog);
  for (int n = 0; n <= IDC_COLOUR_SWATCH_LAST - IDC_COLOUR_SWATCH_FIRST; ++n) RepaintSwatch(dialog, n);
}

UINT_PTR ColourChooserHookProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_SHOWWINDOW) PlaceDialog(dialog, 30);
  return 0;
}

INT_PTR ColoursDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitColoursDialog(dialog);
      return TRUE;
    case WM_SHOWWINDOW:
      PlaceDialog(dialog, gDialogPlacement ? 16 : 3);
      // Cleared after use, so the placement request applies to a single showing.
      gDialogPlacement = 0;
      return FALSE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kColoursHelpContext;
      return FALSE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The empty BeginPaint and EndPaint pair validates the window; otherwise WM_PAINT would keep
      // coming. The drawing that follows gets its own device context and is not clipped to the
      // update region.
      BeginPaint(dialog, &paint);
      EndPaint(dialog, &paint);
      PaintColourPreview(dialog);
      DrawSwatchFrames(dialog);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const int number = static_cast<int>(item->CtlID) - IDC_COLOUR_SWATCH_FIRST;
      // Items of other controls are left to default handling, which also keeps the palette index
      // within 0 to 15.
      if (number < 0 || number > IDC_COLOUR_SWATCH_LAST - IDC_COLOUR_SWATCH_FIRST) return FALSE;
      FillSwatch(item, gWorkingPalette[number]);
      return TRUE;
    }
    case WM_MOUSEMOVE:
      // Moving with the left button held acts like repeated clicks, so the user can drag across
      // names or swatches.
      if ((wParam & MK_LBUTTON) == 0) return FALSE;
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      HitColourPreview(dialog, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      DrawSwatchFrames(dialog);
      return TRUE;
    case WM_RBUTTONUP:
      PickSwatchColour(dialog, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 1);
      return TRUE;
    case WM_SYSCOMMAND: return CloseBoxAsCancel(dialog, wParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_COLOUR_ROW_LIST:
          if (HIWORD(wParam) == CBN_SELCHANGE) DrawSwatchFrames(dialog);
          return TRUE;
        case IDC_COLOUR_RESET: ResetColours(dialog); return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(kColoursHelpContext); return TRUE;
        case IDCANCEL:
          // The row is remembered on cancel too. The working values need no undoing, because the
          // next opening overwrites them from the live ones.
          gColoursDlgSelection = SelectedRow(dialog);
          EndDialog(dialog, 0);
          return TRUE;
        case IDOK:
          AcceptColours(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// ---- The colour-number popup ----

int ShowColourPopup(HWND edit, int mode) {
  if (gColourPopup != nullptr) return 0;
  HWND popup = CreateDialog(gInstance, MAKEINTRESOURCE(IDD_COLOUR_INDEX), GetParent(edit), ColourPopupDlgProc);
  if (popup == nullptr) return 0;
  gColourPopup = popup;
  if (mode == 1) PlaceColourPopup(popup, edit);
  else PlaceDialog(popup, 30);
  // Shown without activation and with the focus put back on the edit, so typing continues there.
  // Activating the popup would make its own procedure ask for it to be closed.
  ShowWindow(popup, SW_SHOWNA);
  SetFocus(edit);
  gColourPopupEdit = edit;
  return 1;
}

void CloseColourPopup() {
  if (gColourPopup == nullptr) return;
  HWND popup = gColourPopup;
  // The handle is cleared before the window is destroyed, so a nested call during destruction
  // returns at once.
  gColourPopup = nullptr;
  ShowWindow(popup, SW_HIDE);
  DestroyWindow(popup);
}

// Centres the popup over the selection or caret and places it three pixels above the edit.
void PlaceColourPopup(HWND popup, HWND edit) {
  char text[kPopupTextSize + 1] = {};
  GetWindowText(edit, text, sizeof text);
  const int length = static_cast<int>(std::strlen(text));
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The text was cut at 700 characters, so a position beyond it falls back to 0 and the measuring
  // stays inside the buffer.
  int first = static_cast<int>(start) > length ? 0 : static_cast<int>(start);
  int last = static_cast<int>(end) > length ? 0 : static_cast<int>(end);
  int w1 = 0, w2 = 0;
  if (length > 0) {
    HDC dc = GetDC(edit);
    if (dc != nullptr) {
      WindowInfo* active = FindWindowByHandle(gActiveChild);
      HFONT oldFont = active != nullptr && active->font != nullptr ? SelectObject(dc, active->font) : nullptr;
      std::string measured(text, static_cast<std::size_t>(length));
      if (first < length) measured[static_cast<std::size_t>(first)] = ' ';
      SIZE size{};
      if (GetTextExtentPoint32(dc, measured.c_str(), first, &size)) w1 = size.cx;
      // The measured span includes one character past the selection end. With the caret at the end
      // of the text there is none, and the span has no width.
      const int through = last < length ? last + 1 : length;
      w2 = first >= length ? w1 : (GetTextExtentPoint32(dc, measured.c_str(), through, &size) ? size.cx : w1);
      if (oldFont != nullptr) SelectObject(dc, oldFont);
      ReleaseDC(edit, dc);
    }
  }
  RECT editRect{}, popupRect{};
  GetWindowRect(edit, &editRect);
  GetWindowRect(popup, &popupRect);
  const int width = popupRect.right - popupRect.left, height = popupRect.bottom - popupRect.top;
  w1 += editRect.left;
  w2 += editRect.left;
  // Example: the edit starts at 20, the caret is 100 pixels in, its character is 8 wide and the
  // popup 60 wide. Then w1 is 120, w2 is 128 and left is 120 - 52 / 2 = 94. The right-edge check
  // comes last, so it wins if the popup is wider than the edit.
  int left = w1 - (width - (w2 - w1)) / 2;
  if (left < editRect.left) left = editRect.left + kPopupGap;
  if (left + width > editRect.right) left = editRect.right - width - kPopupGap;
  POINT topLeft{left, editRect.top - kPopupGap - height};
  // MoveWindow takes parent client coordinates for a child window but screen coordinates for a
  // top-level one, so only a child needs the conversion.
  if (HWND parent = GetParent(popup); parent != nullptr && (GetWindowLong(popup, GWL_STYLE) & WS_CHILD)) ScreenToClient(parent, &topLeft);
  MoveWindow(popup, topLeft.x, topLeft.y, width, height, FALSE);
}

namespace {

void DrawPopupSwatch(const DRAWITEMSTRUCT* item, int number) {
  // Uses the live palette, unlike the colours dialog, whose swatches show the working one.
  Fill(item->hDC, item->rcItem, ColourOf(number));
  HFONT font = MakeDialogFont(FW_NORMAL);
  HFONT oldFont = font != nullptr ? SelectObject(item->hDC, font) : nullptr;
  char label[4];
  std::snprintf(label, sizeof label, "%d", number);
  // Without transparent mode the text would get a background box over the swatch colour.
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, RGB(0, 0, 0));
  RECT rect = item->rcItem;
  DrawText(item->hDC, label, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (oldFont != nullptr) SelectObject(item->hDC, oldFont);
  if (font != nullptr) DeleteObject(font);
}

void TypeSwatchNumber(HWND popup, POINT point) {
  // The edit's handle outlives the popup in its global, so the window may be gone by the time it
  // is used.
  if (gColourPopupEdit == nullptr || !IsWindow(gColourPopupEdit)) return;
  for (int n = 0; n <= IDC_COLOUR_SWATCH_LAST - IDC_COLOUR_SWATCH_FIRST; ++n) {
    const RECT swatch = ItemRect(popup, IDC_COLOUR_SWATCH_FIRST + n);
    if (!PtInRect(&swatch, point)) continue;
    DWORD start = 0, end = 0;
    SendMessage(gColourPopupEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    char number[4];
    std::snprintf(number, sizeof number, "%d", n);
    // Collapsing the selection first makes the number go in before the selected text instead of
    // replacing it. With start 5 and swatch 12 the digits take positions 5 and 6, and the caret
    // ends at 7.
    SendMessage(gColourPopupEdit, EM_SETSEL, start, start);
    SendMessage(gColourPopupEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(number));
    const WPARAM caret = start + std::strlen(number);
    SendMessage(gColourPopupEdit, EM_SETSEL, caret, caret);
    SendMessage(gColourPopupEdit, EM_SCROLLCARET, 0, 0);
    return;
  }
}

}  // namespace

INT_PTR ColourPopupDlgProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      for (int id = IDC_COLOUR_SWATCH_FIRST; id <= IDC_COLOUR_SWATCH_LAST; ++id)
        SendDlgItemMessage(popup, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("."));
      // FALSE stops the dialog manager from giving a control the focus, which belongs in the input
      // line.
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const int number = static_cast<int>(item->CtlID) - IDC_COLOUR_SWATCH_FIRST;
      if (number < 0 || number > IDC_COLOUR_SWATCH_LAST - IDC_COLOUR_SWATCH_FIRST) return FALSE;
      DrawPopupSwatch(item, number);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      TypeSwatchNumber(popup, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return TRUE;
    case WM_ACTIVATE:
      // Posted rather than called, so the popup is not destroyed while it is still handling its
      // own activation.
      if (LOWORD(wParam) != WA_INACTIVE) PostMessage(gMainWnd, WMU_CLOSE_COLOUR_POPUP, 0, 0);
      return FALSE;
    default: return FALSE;
  }
}
