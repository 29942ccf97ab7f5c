// Text selection: a left-button drag over the visible rows, shown inverted, copied on release with
// wrapped rows joined and control codes removed.
#include "core/input.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/fonts.h"
#include "core/paint.h"
#include "core/textutil.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/gdi.h"

#include <algorithm>
#include <string>

HWND gSelectionWnd = nullptr;
HWND gSelectionCapture = nullptr;

namespace {

constexpr int kTextLeft = 2;  // where every row's text starts

struct Selection {
  LPARAM pressPoint = 0;
  int dragCount = 0;
  int dragThreshold = 2;
  int pressOffset = 0;        // rows between the view and the bottom at the press
  POINT anchor = {-1, -1};    // its y snapped to the top of its row
  POINT pointer = {-1, -1};
  POINT previous = {-1, -1};  // the pointer of the last repaint
  int startChar = -1, startRow = -1;  // byte index in the row's text; row 0 is the lowest visible row
  int endChar = -1, endRow = -1;
};
Selection gSel;

// Rows are laid out from the bottom of the text area upwards.
struct RowLayout {
  int top0;  // top of the lowest visible row
  int lineHeight;
  int rowTop(int index) const { return top0 - index * lineHeight; }
  int rowAt(int y) const { return (top0 + lineHeight - 1 - y) / lineHeight; }
};

RowLayout LayoutOf(const WindowInfo* record, const RECT& area) {
  return RowLayout{area.bottom - record->lineHeight - 1, record->lineHeight};
}

// The row shown `index` rows above the lowest visible one; null above the oldest row.
ListNode* VisibleRow(const WindowInfo* record, int index) {
  if (record->rows == nullptr) return nullptr;
  ListNode* row = record->rows->prev;
  for (int d = record->scrollMax - record->scrollPos; d > 0 && row != record->rows; --d) row = row->prev;
  for (; index > 0; --index) {
    if (row == record->rows) return nullptr;
    row = row->prev;
  }
  return row;
}

bool IsCode(char c) {
  return c == kCodeBold || c == kCodeColour || c == kCodePlain || c == kCodeReverse || c == kCodeUnderline;
}

bool ValidUtf8(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
    int n = *p < 0x80 ? 1 : (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : (*p & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0) return false;
    for (int i = 1; i < n; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += n;
  }
  return true;
}

struct Attributes {
  bool bold = false, underline = false, reverse = false;
};

// Follows the codes at text[i] (a code character); returns how many characters the code takes.
int ApplyCode(const char* text, int i, Attributes& a) {
  switch (text[i]) {
    case kCodeBold: a.bold = !a.bold; return 1;
    case kCodeUnderline: a.underline = !a.underline; return 1;
    case kCodeReverse: a.reverse = !a.reverse; return 1;
    case kCodePlain: a = Attributes{}; return 1;
    default: {
      int fg = 0, bg = 0;
      return 1 + ParseColourCode(text + i, &fg, &bg, 0, 0);
    }
  }
}

// The attributes in force where the row begins, from the earlier rows of its line.
Attributes AttributesAtRow(const WindowInfo* record, const ListNode* row) {
  const ListNode* first = row;
  while (first != record->rows && first->prev->aux1 == row->aux1) first = first->prev;
  Attributes a;
  for (const ListNode* r = first; r != row; r = r->next)
    for (int i = 0; r->text[i] != '\0';) i += IsCode(r->text[i]) ? ApplyCode(r->text, i, a) : 1;
  return a;
}

// Selects the window font with the attributes into dc, keeping one styled font at a time.
struct FontKeeper {
  HDC dc;
  const WindowInfo* record;
  HFONT styled = nullptr;
  bool bold = false, underline = false;
  int overhang = 0;
  void use(const Attributes& a, bool force) {
    if (!force && a.bold == bold && a.underline == underline) return;
    if (record->font != nullptr) SelectObject(dc, record->font);
    if (styled != nullptr) DeleteObject(styled);
    styled = nullptr;
    if (a.bold || a.underline) {
      styled = CreateStyledFont(record, a.bold, a.underline);
      if (styled != nullptr) SelectObject(dc, styled);
    }
    bold = a.bold;
    underline = a.underline;
    overhang = GetFontOverhang(dc);
  }
  ~FontKeeper() {
    if (record->font != nullptr) SelectObject(dc, record->font);
    if (styled != nullptr) DeleteObject(styled);
  }
};

// One visible character of a row: its bytes and its span.
struct Character {
  int index, length, left, right;
  bool reverse;
};

// Calls visit for every visible character of the row up to the area's right edge.
template <typename Visit>
void WalkRow(FontKeeper& fonts, const WindowInfo* record, const ListNode* row, int right, Visit visit) {
  Attributes a = AttributesAtRow(record, row);
  fonts.use(a, true);
  const char* text = row->text;
  const bool utf8 = ValidUtf8(text);
  int x = kTextLeft;
  for (int i = 0; text[i] != '\0' && x < right;) {
    if (IsCode(text[i])) {
      i += ApplyCode(text, i, a);
      fonts.use(a, false);
      continue;
    }
    int n = 1;
    if (utf8)
      while (text[i + n] != '\0' && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    int width = GetTextWidth(fonts.dc, text + i, n) - fonts.overhang;
    visit(Character{i, n, x, x + width, a.reverse});
    x += width;
    i += n;
  }
}

int AnchorRow(const RowLayout& layout) { return layout.rowAt(gSel.anchor.y); }
int PointerRow(const RowLayout& layout) { return layout.rowAt(gSel.pointer.y); }

// Whether a character of row `index` is selected; records the start and end characters on the way.
bool Classify(const Character& c, int index, int anchorRow, int pointerRow, bool record) {
  const int ax = gSel.anchor.x, px = gSel.pointer.x;
  bool selected;
  if (index == anchorRow) {
    if (c.right <= ax) return false;
    selected = pointerRow == anchorRow ? c.left < px : true;
    if (record && c.left <= ax && ax < c.right) {
      gSel.startChar = c.index;
      gSel.startRow = index;
    }
    if (record && selected && pointerRow == anchorRow) {
      gSel.endChar = c.index;
      gSel.endRow = index;
    }
    return selected;
  }
  if (index > pointerRow) return true;
  if (index < pointerRow) return false;
  selected = c.left <= px;
  if (record && selected) {
    gSel.endChar = c.index;
    gSel.endRow = index;
  }
  return selected;
}

// Finds the start and end characters of the selection between anchor and pointer.
void FindEnds(WindowInfo* record, HDC dc, const RECT& area) {
  gSel.startChar = gSel.startRow = gSel.endChar = gSel.endRow = -1;
  RowLayout layout = LayoutOf(record, area);
  const int anchorRow = AnchorRow(layout), pointerRow = PointerRow(layout);
  FontKeeper fonts{dc, record};
  for (int index = anchorRow; index >= pointerRow && index >= 0; --index) {
    ListNode* row = VisibleRow(record, index);
    if (row == nullptr) continue;
    WalkRow(fonts, record, row, area.right,
            [&](const Character& c) { Classify(c, index, anchorRow, pointerRow, true); });
  }
}

// Repaints the band of rows from row `high` down to row `low` through the window's paint handler.
void RepaintRows(HWND window, const RECT& area, const RowLayout& layout, int high, int low) {
  RECT band = {area.left, std::max<int>(area.top, layout.rowTop(high)), area.right,
               std::min<int>(area.bottom, layout.rowTop(low) + layout.lineHeight)};
  if (band.bottom > band.top) InvalidateRect(window, &band, FALSE);
  UpdateWindow(window);
}

bool OverOurWindows(POINT screen) {
  HWND under = WindowFromPoint(screen);
  if (under == nullptr) return false;
  if (under == gMainWnd || IsChild(gMainWnd, under)) return true;
  return FindWindowByHandle(under) != nullptr || FindWindowByHandle(GetParent(under)) != nullptr;
}

// Text of a row from byte `from` through the character at `through` (-1: to its end), codes removed.
std::string RowPiece(const ListNode* row, int from, int through) {
  std::string text = row->text;
  size_t begin = std::min<size_t>(static_cast<size_t>(std::max(from, 0)), text.size());
  size_t end = text.size();
  if (through >= 0 && static_cast<size_t>(through) < text.size()) {
    end = static_cast<size_t>(through) + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  std::string piece = end > begin ? text.substr(begin, end - begin) : std::string();
  StripCodes(piece, 15);
  return piece;
}

}  // namespace

void PrepareSelection(WindowInfo* record, LPARAM point) {
  gSelectionWnd = record->hwnd;
  gSel = Selection{};
  gSel.pressOffset = record->scrollMax - record->scrollPos;
  gSel.pressPoint = point;
  gSel.dragThreshold = std::max(2, record->charWidth / 3);
}

void DragSelection(WindowInfo* record, LPARAM point) {
  if (gSelectionWnd == nullptr || record->hwnd != gSelectionWnd) return;
  if (gSel.dragCount < gSel.dragThreshold) {
    if (++gSel.dragCount < gSel.dragThreshold) return;
    POINT press = {static_cast<short>(LOWORD(gSel.pressPoint)), static_cast<short>(HIWORD(gSel.pressPoint))};
    ExtendSelection(record->hwnd, press);
    return;
  }
  ExtendSelection(record->hwnd, POINT{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))});
}

void ExtendSelection(HWND window, POINT point) {
  RECT area;
  WindowInfo* record = GetTextArea(window, &area, 0);
  if (record == nullptr || record->rows == nullptr || record->lineHeight <= 0) return;
  POINT screen = point;
  ClientToScreen(window, &screen);
  if (!OverOurWindows(screen)) return;
  const RowLayout layout = LayoutOf(record, area);
  point.x = std::max<LONG>(point.x, kTextLeft);
  point.y = std::max<LONG>(std::min<LONG>(point.y, layout.top0), 0);
  const bool first = gSel.anchor.x < 0;
  if (first) {
    gSel.anchor = gSel.pointer = point;
    gSel.anchor.y = layout.rowTop(layout.rowAt(point.y));
  } else {
    gSel.pointer = point;
    if (gSel.pointer.y < gSel.anchor.y) gSel.pointer = POINT{gSel.anchor.x, gSel.anchor.y + 1};
  }
  HDC dc = GetDC(window);  // measuring only: the selection is drawn by the paint handler
  if (dc != nullptr) {
    FindEnds(record, dc, area);
    ReleaseDC(window, dc);
  }
  if (gSel.startRow < 0) {
    EndSelection(window);
    return;
  }
  if (first) {
    SetCapture(window);
    gSelectionCapture = window;
    InvalidateRect(window, &area, FALSE);
    UpdateWindow(window);
  } else {
    const int anchorRow = AnchorRow(layout);
    const int oldRow = layout.rowAt(gSel.previous.y), newRow = PointerRow(layout);
    RepaintRows(window, area, layout, std::min(anchorRow, std::max(oldRow, newRow)), std::min(oldRow, newRow));
  }
  gSel.previous = gSel.pointer;
}

void PaintSelection(WindowInfo* record, HDC dc, const RECT& area) {
  if (record == nullptr || dc == nullptr || gSelectionWnd == nullptr || record->hwnd != gSelectionWnd ||
      gSelectionCapture == nullptr || gSel.anchor.x < 0 || record->lineHeight <= 0)
    return;
  const RowLayout layout = LayoutOf(record, area);
  const int anchorRow = AnchorRow(layout), pointerRow = PointerRow(layout);
  FontKeeper fonts{dc, record};
  const COLORREF ink = ColourOf(gColourBackground), paper = ColourOf(gColourNormal);
  COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
  for (int index = anchorRow; index >= pointerRow && index >= 0; --index) {
    ListNode* row = VisibleRow(record, index);
    if (row == nullptr) continue;
    const int top = layout.rowTop(index);
    if (top + layout.lineHeight <= area.top || top >= area.bottom) continue;
    WalkRow(fonts, record, row, area.right, [&](const Character& c) {
      if (!Classify(c, index, anchorRow, pointerRow, false)) return;
      SetTextColor(dc, c.reverse ? paper : ink);
      SetBkColor(dc, c.reverse ? ink : paper);
      RECT box = {c.left, top, std::min<int>(c.right, area.right), top + layout.lineHeight};
      ExtTextOut(dc, c.left, top, ETO_OPAQUE | ETO_CLIPPED, &box, row->text + c.index, static_cast<UINT>(c.length), nullptr);
    });
  }
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
}

void CopySelection(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr || record->rows == nullptr || gSelectionCapture == nullptr) return;
  const bool keepRows = GetKeyState(VK_SHIFT) < 0;
  if (gSel.startRow < 0 || gSel.endRow < 0 || gSel.startChar < 0 || gSel.endChar < 0) return;
  if (gSel.startRow < gSel.endRow) return;  // the start lies below the end
  if (gSel.startRow == gSel.endRow && gSel.endChar <= gSel.startChar) return;
  std::string copied;
  const ListNode* previous = nullptr;
  for (int index = gSel.startRow; index >= gSel.endRow; --index) {
    const ListNode* row = VisibleRow(record, index);
    if (row == nullptr) continue;
    const int from = index == gSel.startRow ? gSel.startChar : 0;
    const int through = index == gSel.endRow ? gSel.endChar : -1;
    std::string piece = RowPiece(row, from, through);
    if (previous != nullptr) {
      if (!keepRows && row->aux1 == previous->aux1) {
        size_t blanks = 0;
        while (blanks < static_cast<size_t>(row->aux3) && blanks < piece.size() && piece[blanks] == ' ') ++blanks;
        if (row->aux3 > 0 && blanks < piece.size()) piece.erase(0, blanks);
      } else {
        copied += "\r\n";
      }
    }
    copied += piece;
    previous = row;
  }
  if (copied.size() >= 2) CopyToClipboard(copied.c_str());
}

void EndSelection(HWND window) {
  const bool shown = gSelectionCapture != nullptr;
  const bool pending = gSelectionWnd != nullptr;
  gSelectionWnd = nullptr;
  const int pressOffset = gSel.pressOffset;
  gSel.anchor = gSel.pointer = gSel.previous = POINT{-1, -1};
  gSel.startChar = gSel.startRow = gSel.endChar = gSel.endRow = -1;
  if (window != nullptr && (pending || shown)) {
    RECT area;
    WindowInfo* record = GetTextArea(window, &area, 0);
    if (record != nullptr) {
      if (pressOffset > 0) {
        if (shown) {
          InvalidateRect(window, &area, FALSE);
          UpdateWindow(window);
        }
      } else if (shown || record->scrollPos < record->scrollMax) {
        // Lines that arrived meanwhile scroll in row by row; a shown selection is painted away at least once.
        bool painted = false;
        while (record->scrollPos < record->scrollMax || (shown && !painted)) {
          if (record->scrollPos < record->scrollMax) ++record->scrollPos;
          if (record->scrollWnd != nullptr) SetScrollPos(record->scrollWnd, SB_CTL, record->scrollPos, TRUE);
          InvalidateRect(window, &area, FALSE);
          UpdateWindow(window);
          painted = true;
        }
      }
    } else if (IsWindow(window) && shown) {
      InvalidateRect(window, nullptr, TRUE);
      UpdateWindow(window);
    }
  }
  if (gSelectionCapture != nullptr) {
    gSelectionCapture = nullptr;
    ReleaseCapture();
  }
}
