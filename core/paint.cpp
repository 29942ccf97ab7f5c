// Painting text windows: scrollback rows with bold, underline, reverse and colour codes.
#include "core/input.h"
#include "core/paint.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/fonts.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/window.h"
#include "commands/commands.h"
#include "dcc/dcc.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <algorithm>
#include <chrono>

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One or two digits at text; returns how many were read.
static int ReadColourNumber(const char* text, int* number) {
  if (!IsDigit(text[0])) return 0;
  *number = text[0] - '0';
  if (!IsDigit(text[1])) return 1;
  *number = *number * 10 + (text[1] - '0');
  return 2;
}

int ParseColourCode(const char* text, int* fg, int* bg, int defFg, int defBg) {
  int count = gColourCount > 0 ? gColourCount : kColourNumbers;
  int number = 0;
  int used = ReadColourNumber(text + 1, &number);
  if (used == 0) {
    *fg = defFg;
    *bg = defBg;
    return 0;
  }
  *fg = number % count;
  if (text[1 + used] == ',' && IsDigit(text[2 + used])) {
    int digits = ReadColourNumber(text + 2 + used, &number);
    *bg = number == 99 ? defBg : number % count;
    used += 1 + digits;
  }
  return used;
}

namespace {

// Attributes of the text being drawn; reset at the first row of every line.
struct PaintState {
  HDC dc;
  const WindowInfo* record;
  int fg, bg;
  bool bold, underline, reverse;
  bool fontBold, fontUnderline;  // the special font in use
  HFONT special;
  bool picture;  // drawing over a background picture: transparent where the background shows
  int overhang;
};

void SelectAttributesFont(PaintState& s) {
  if (s.bold == s.fontBold && s.underline == s.fontUnderline) return;
  SelectObject(s.dc, s.record->font);
  if (s.special != nullptr) DeleteObject(s.special);
  s.special = nullptr;
  if (s.bold || s.underline) {
    s.special = CreateStyledFont(s.record, s.bold, s.underline);
    if (s.special != nullptr) SelectObject(s.dc, s.special);
  }
  s.fontBold = s.bold;
  s.fontUnderline = s.underline;
  s.overhang = GetFontOverhang(s.dc);
}

void ResetAttributes(PaintState& s, int rowColour) {
  s.bold = s.underline = s.reverse = false;
  SelectAttributesFont(s);
  s.fg = rowColour;
  s.bg = gColourBackground;
}

// Draws one run of equal attributes at x and returns its width; nothing lands right of the text area
// (the scroll bar stands there), whatever the run measures.
int DrawSegment(PaintState& s, const char* text, int count, int x, int y, int right, int lineHeight) {
  if (count <= 0) return 0;
  int width = GetTextWidth(s.dc, text, count) - s.overhang;
  RECT clip = {x, y, std::min(x + width, right), y + lineHeight};
  if (clip.right <= clip.left) return width;
  UINT options = ETO_CLIPPED;
  if (s.reverse) {
    SetTextColor(s.dc, ColourOf(gColourBackground));
    SetBkColor(s.dc, ColourOf(gColourNormal));
    options |= ETO_OPAQUE;
  } else {
    SetTextColor(s.dc, ColourOf(s.fg));
    SetBkColor(s.dc, ColourOf(s.bg));
    if (!s.picture || s.bg != gColourBackground) options |= ETO_OPAQUE;
  }
  ExtTextOut(s.dc, x, y, options, &clip, text, static_cast<UINT>(count), nullptr);
  return width;
}

void FillBackground(HDC dc, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  HBRUSH brush = CreateSolidBrush(ColourOf(gColourBackground));
  if (brush == nullptr) return;
  RECT r = {left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void DrawRow(PaintState& s, const ListNode* row, int y, int right, int lineHeight) {
  const char* text = row->text;
  int x = 2;
  int start = 0, i = 0;
  for (;;) {
    char c = text[i];
    bool code = c == kCodeBold || c == kCodeColour || c == kCodePlain || c == kCodeReverse || c == kCodeUnderline;
    if (!code && c != '\0') {
      ++i;
      continue;
    }
    x += DrawSegment(s, text + start, i - start, x, y, right, lineHeight);
    if (c == '\0') break;
    ++i;
    if (c == kCodeBold) {
      s.bold = !s.bold;
    } else if (c == kCodeUnderline) {
      s.underline = !s.underline;
    } else if (c == kCodeReverse) {
      s.reverse = !s.reverse;
    } else if (c == kCodePlain) {
      s.bold = s.underline = s.reverse = false;
      s.fg = row->value;
      s.bg = gColourBackground;
    } else {
      i += ParseColourCode(text + i - 1, &s.fg, &s.bg, row->value, gColourBackground);
    }
    SelectAttributesFont(s);
    start = i;
  }
  if (!s.picture) FillBackground(s.dc, x, y, right, y + lineHeight);
}

bool CanRewrap(const WindowInfo* record) {
  return record->type == WT_STATUS || record->type == WT_CHANNEL || record->type == WT_QUERY ||
         record->type == WT_CUSTOM;
}

// The row shown at the bottom: `distance` rows above the tail, not past the head.
ListNode* BottomRow(const WindowInfo* record, int distance) {
  ListNode* row = record->rows->prev;
  while (distance-- > 0 && row != record->rows) row = row->prev;
  return row;
}

// Re-breaks the visible lines whose rows were made for another width or font. Each RewrapLine stores
// the same width and character width that are compared here, so every round settles one line.
void RewrapVisibleLines(WindowInfo* record, HDC dc, int right, int bottom) {
  const int startDistance = record->scrollMax - record->scrollPos;
  int distance = startDistance;
  for (int rounds = record->rowCount + 16; rounds > 0 && record->rows != nullptr; --rounds) {
    ListNode* row = BottomRow(record, distance);
    int y = bottom - record->lineHeight - 1;
    ListNode* stale = nullptr;
    for (;;) {
      if (row->aux4 != right || row->aux5 != record->charWidth) {
        stale = row;
        break;
      }
      if (row == record->rows || y < -record->lineHeight) break;
      row = row->prev;
      y -= record->lineHeight;
    }
    if (stale == nullptr) return;
    RewrapLine(dc, record, stale, right);
    UpdateScrollRange(record, startDistance == 0 ? 1 : 0);
    distance = record->scrollMax - record->scrollPos;
  }
}

// Draws the rows from the bottom row up to the top of the area; with newRows only the band of that
// many rows at the bottom (the rows of their lines above it are drawn outside the clip, for attributes).
void DrawRows(WindowInfo* record, HDC target, int right, int bottom, bool picture, int newRows) {
  const int lh = record->lineHeight;
  ListNode* last = BottomRow(record, record->scrollMax - record->scrollPos);
  ListNode* row = last;
  int y = bottom - lh - 1;
  const int bandTop = bottom - 1 - newRows * lh;
  int saved = 0;
  if (newRows > 0) {
    saved = SaveDC(target);
    IntersectClipRect(target, 0, bandTop, right, bottom);
  }
  auto above = [&](const ListNode* r, int top) {
    if (r == record->rows) return false;
    if (newRows > 0) return top > bandTop || r->prev->aux1 == r->aux1;
    return !(top < -lh && r->prev->aux1 != r->aux1);
  };
  while (above(row, y)) {
    row = row->prev;
    y -= lh;
  }
  HFONT previousFont = record->font ? SelectObject(target, record->font) : nullptr;
  PaintState s{target, record, row->value, gColourBackground, false, false, false, false, false, nullptr, picture,
               GetFontOverhang(target)};
  SetBkMode(target, TRANSPARENT);
  if (!picture) {
    if (newRows == 0 && y >= 0) FillBackground(target, 0, 0, right, y);
    FillBackground(target, 0, bottom - 1, right, bottom);
  }
  const ListNode* previousRow = nullptr;
  for (;;) {
    if (previousRow == nullptr || previousRow->aux1 != row->aux1) ResetAttributes(s, row->value);
    DrawRow(s, row, y, right, lh);
    if (row == last || row->next == nullptr) break;
    previousRow = row;
    row = row->next;
    y += lh;
  }
  if (previousFont != nullptr) SelectObject(target, previousFont);
  if (s.special != nullptr) DeleteObject(s.special);
  if (newRows > 0) RestoreDC(target, saved);
}

// Milliseconds of the steady clock: the pace of the screen, which a clock fixed by tests does not hold.
long long FrameClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool FrameTimerRuns(const WindowInfo* record) {
  return record->frameTimerWnd != nullptr && record->frameTimerWnd == record->hwnd;
}

void StopFrameTimer(WindowInfo* record) {
  if (FrameTimerRuns(record)) KillTimer(record->hwnd, kFramePaintTimer);
  record->frameTimerWnd = nullptr;
}

// Brings the text area up to the rows: the waiting rows scroll in when that is cheaper than a full paint.
void PaintRowsNow(WindowInfo* record, HDC dc, int right, int bottom) {
  const int waiting = record->unpaintedRows;
  record->unpaintedRows = 0;
  record->paintedAtMs = FrameClockMs();
  if (PaintNewRows(record, dc, right, bottom, waiting)) return;
  PaintTextWindow(record, dc, 0, 0, right, bottom);
}

bool HiddenBehindMaximised(HWND window) {
  if (!IsMdiChild(window) || gMdiClient == nullptr) return false;
  BOOL maximised = FALSE;
  HWND active = reinterpret_cast<HWND>(SendMessage(gMdiClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)));
  return maximised && active != nullptr && active != window;
}

}  // namespace

int GetFontOverhang(HDC dc) {
  TEXTMETRIC metrics{};
  return GetTextMetrics(dc, &metrics) ? metrics.tmOverhang : 0;
}

int GetTextWidth(HDC dc, const char* text, int count) {
  SIZE size{0, 0};
  if (count <= 0 || !GetTextExtentPoint32(dc, text, count, &size)) return 0;
  return size.cx;
}

void PaintTextWindow(WindowInfo* record, HDC dc, int, int, int right, int bottom) {
  HWND window = record->hwnd;
  if (record->type == WT_DCC) {
    if (record->subType == WST_SEND) {
      if (DccSendSession* send = FindDccSendByWindow(window)) DrawDccSendPane(send, 0xFF);
    } else if (DccGetSession* get = FindDccGetByWindow(window)) {
      DrawDccGetPane(get, 0xFF);
    }
    return;
  }
  if ((record->type == WT_LINKS && gLinksAsList) || (record->type == WT_CUSTOM && record->subType == WST_CUSTOM_LIST))
    return;
  if (record->type == WT_CUSTOM && record->scrollWnd == nullptr) {
    PaintPictureWindow(record);
    return;
  }
  if (IsIconic(window) || !IsWindowVisible(window) || HiddenBehindMaximised(window)) return;
  if (record->lineHeight <= 0) return;

  // Over a background picture everything is drawn off-screen first and copied in one step.
  HDC target = dc;
  HDC offscreen = nullptr;
  HBITMAP offscreenBitmap = nullptr;
  HBITMAP offscreenOld = nullptr;
  if (record->bgCache != nullptr) {
    offscreen = CreateCompatibleDC(dc);
    offscreenBitmap = offscreen ? CreateCompatibleBitmap(dc, right, bottom) : nullptr;
    HDC picture = offscreenBitmap ? CreateCompatibleDC(dc) : nullptr;
    if (picture != nullptr) {
      offscreenOld = SelectObject(offscreen, offscreenBitmap);
      HBITMAP pictureOld = SelectObject(picture, record->bgCache);
      BitBlt(offscreen, 0, 0, right, bottom, picture, 0, 0, SRCCOPY);
      SelectObject(picture, pictureOld);
      DeleteDC(picture);
      target = offscreen;
    } else {
      if (offscreenBitmap) DeleteObject(offscreenBitmap);
      if (offscreen) DeleteDC(offscreen);
      offscreen = nullptr;
      offscreenBitmap = nullptr;
    }
  }
  const bool picture = target != dc;
  record->unpaintedRows = 0;
  record->paintedAtMs = FrameClockMs();

  if (record->rows != nullptr) {
    if (CanRewrap(record) && !(gSelectionWnd != nullptr && gSelectionWnd == window))
      RewrapVisibleLines(record, dc, right, bottom);
    DrawRows(record, target, right, bottom, picture, 0);
  }
  if (picture) {
    BitBlt(dc, 0, 0, right, bottom, offscreen, 0, 0, SRCCOPY);
    SelectObject(offscreen, offscreenOld);
    DeleteObject(offscreenBitmap);
    DeleteDC(offscreen);
  }
}

namespace {
void PaintRowsNowOn(WindowInfo* record, HDC dc, int right, int bottom) {
  if (dc != nullptr) {
    PaintRowsNow(record, dc, right, bottom);
    return;
  }
  HWND window = record->hwnd;
  HDC own = GetDC(window);
  if (own == nullptr) return;
  PaintRowsNow(record, own, right, bottom);
  ReleaseDC(window, own);
}
}  // namespace

void PaintAtFramePace(WindowInfo* record, HDC dc, int right, int bottom, int count) {
  record->unpaintedRows += count;
  if (PaintsHeld()) {
    BeforeTextAreaPaint(record);
    return;
  }
  const long long since = FrameClockMs() - record->paintedAtMs;
  if (since >= kFrameMs) {
    // Also when the timer is late: a queue that never empties (a flood) holds timers back.
    StopFrameTimer(record);
    PaintRowsNowOn(record, dc, right, bottom);
    return;
  }
  if (FrameTimerRuns(record)) return;
  if (SetTimer(record->hwnd, kFramePaintTimer, static_cast<UINT>(kFrameMs - since), nullptr) != 0)
    record->frameTimerWnd = record->hwnd;
  else
    PaintRowsNowOn(record, dc, right, bottom);
}

void PaintWaitingRows(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) {
    KillTimer(window, kFramePaintTimer);
    return;
  }
  StopFrameTimer(record);
  // A view scrolled back meanwhile was painted whole by then; a pending selection is painted by its own code.
  if (record->unpaintedRows == 0 || record->scrollMax != record->scrollPos ||
      (gSelectionWnd != nullptr && gSelectionWnd == window))
    return;
  RECT area;
  if (GetTextArea(window, &area, 0) == nullptr) return;
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  PaintRowsNow(record, dc, area.right, area.bottom);
  ReleaseDC(window, dc);
}

namespace {

void ShowListNow(WindowInfo* record) {
  record->listShownAtMs = FrameClockMs();
  if (record->listWnd == nullptr) return;
  SendMessage(record->listWnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(record->listWnd, nullptr, TRUE);
}

void StopListTimer(WindowInfo* record) {
  if (record->listTimerWnd != nullptr && record->listTimerWnd == record->hwnd)
    KillTimer(record->hwnd, kListFramePaintTimer);
  record->listTimerWnd = nullptr;
}

}  // namespace

void ShowListAtFramePace(WindowInfo* record) {
  const long long since = FrameClockMs() - record->listShownAtMs;
  if (since >= kFrameMs) {
    // Also when the timer is late: a queue that never empties (a flood) holds timers back.
    StopListTimer(record);
    ShowListNow(record);
    return;
  }
  if (record->listTimerWnd != nullptr && record->listTimerWnd == record->hwnd) return;
  if (SetTimer(record->hwnd, kListFramePaintTimer, static_cast<UINT>(kFrameMs - since), nullptr) != 0)
    record->listTimerWnd = record->hwnd;
  else
    ShowListNow(record);
}

void ShowWaitingList(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) {
    KillTimer(window, kListFramePaintTimer);
    return;
  }
  StopListTimer(record);
  ShowListNow(record);
}

void BeforeTextAreaPaint(WindowInfo* record) {
  if (record->unpaintedRows == 0) return;
  RECT area;
  if (GetTextArea(record->hwnd, &area, 0) != nullptr) InvalidateRect(record->hwnd, &area, FALSE);
}

int PaintNewRows(WindowInfo* record, HDC dc, int right, int bottom, int count) {
  HWND window = record->hwnd;
  const int lh = record->lineHeight;
  RECT pending;
  if (count <= 0 || lh <= 0 || record->bgCache != nullptr || !CanRewrap(record) || record->rows == nullptr ||
      count * lh >= bottom - 1 || record->scrollMax != record->scrollPos || IsIconic(window) ||
      !IsWindowVisible(window) || HiddenBehindMaximised(window) || GetUpdateRect(window, &pending, FALSE))
    return 0;
  RECT area = {0, 0, right, bottom - 1};
  ScrollWindowEx(window, 0, -count * lh, &area, &area, nullptr, nullptr, 0);
  DrawRows(record, dc, right, bottom, false, count);
  return 1;
}
