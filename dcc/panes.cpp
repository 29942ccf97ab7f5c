// DCC transfer panes: the labelled fields, two status lines and percent bar of send and get windows,
// drawn straight into the window whenever a value changes.
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/colours.h"
#include "core/paint.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace {

// Far to the right of a usual window: GDI cuts drawing at the client area, so the opaque ground of
// a value cell also wipes what a longer, earlier value left behind it.
constexpr int kValueRight = 1500;
constexpr COLORREF kBarFill = RGB(0, 100, 200);
constexpr COLORREF kBarText = RGB(255, 0, 0);
constexpr COLORREF kBarGround = RGB(255, 255, 255);

// The metrics of a pane, measured at every draw in the window's font.
struct DccPaneLayout {
  // One fifth of the first label's width, so about one character of the five in "Time:" or
  // "From:"; the gaps between the columns are built from it.
  int unit = 0;
  int labelRight = 0;    // L
  int secondLabel = 0;   // X2
  // The second labels end here, aligned right, and their values start one pixel further on.
  int secondValue = 0;   // X3
  int rowHeight = 0;
};

// Measure refills the layout before a pane uses it, so windows with different fonts can share one
// record.
DccPaneLayout gDccSendPaneLayout;
DccPaneLayout gDccGetPaneLayout;

int Width(HDC dc, const char* text) {
  return GetTextWidth(dc, text, static_cast<int>(std::char_traits<char>::length(text)));
}

// The window's font must already be selected into dc, which Begin does. With a first label 30
// pixels wide, unit is 6 and labelRight 36; if the sample clock text takes 84 and the second label
// 30, the second column's labels start at 96 and end at 132.
void Measure(HDC dc, const WindowInfo* record, const char* firstLabel, const char* secondLabel, DccPaneLayout& layout) {
  const int first = Width(dc, firstLabel);
  layout.unit = first / 5;
  layout.labelRight = first + layout.unit;
  // The sample text reserves room for a label and an eight-character clock, so the second column
  // stays put while the clock counts.
  layout.secondLabel = Width(dc, "Time::00:00:00") + 2 * layout.unit;
  layout.secondValue = layout.secondLabel + Width(dc, secondLabel) + layout.unit;
  layout.rowHeight = record->lineHeight;
}

// One opaque text cell: the ground fills [left, right) of the row and the text is clipped to it.
void DrawCell(HDC dc, int left, int right, int y, int height, const std::string& text, int colour, bool alignRight) {
  // A cell with no width draws nothing, not even its ground.
  if (right <= left) return;
  RECT cell{left, y, right, y + height};
  SetTextColor(dc, gColourPalette[colour]);
  int x = left;
  // A text wider than its cell starts left of it here, and the clipping below then cuts its
  // beginning rather than its end.
  if (alignRight) x = right - GetTextWidth(dc, text.c_str(), static_cast<int>(text.size()));
  // Ground and text go out in one call, so the old value is replaced without a separate erase.
  ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &cell, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

std::string Number(std::uint32_t value) { return std::to_string(value); }

// Zero and negative times are answered here and do not reach FormatDuration.
std::string Clock(long long seconds) {
  if (seconds <= 0) return "00:00:00";
  return FormatDuration(nullptr, static_cast<long>(seconds), 1);
}

PaneTimes ComputeTimes(long long start, long long last, std::uint64_t moved, std::uint64_t remaining, bool sizeKnown) {
  PaneTimes times;
  FormatDccPaneTimes(start, last, moved, remaining, sizeKnown ? 1 : 0, &times);
  return times;
}

// The drawing context of one pane draw: the window's font and colours set, and put back by Finish.
struct PaneDc {
  HWND window = nullptr;
  HDC dc = nullptr;
  // Stays null when the record has no font; Finish then has no font to put back.
  HFONT oldFont = nullptr;
  COLORREF oldText = 0;
  COLORREF oldGround = 0;
  RECT client{};
};

// On true the caller holds a window DC and must end with Finish; on false nothing is held and
// Finish must not run. A minimised or hidden window gets false, as there is nothing to draw on.
bool Begin(HWND window, PaneDc& pane, WindowInfo*& record) {
  record = FindWindowByHandle(window);
  if (record == nullptr || window == nullptr || IsIconic(window) || !IsWindowVisible(window)) return false;
  pane.window = window;
  pane.dc = GetDC(window);
  if (pane.dc == nullptr) return false;
  GetClientRect(window, &pane.client);
  if (record->font != nullptr) pane.oldFont = SelectObject(pane.dc, record->font);
  pane.oldText = SetTextColor(pane.dc, gColourPalette[gColourNormal]);
  pane.oldGround = SetBkColor(pane.dc, gColourPalette[gColourBackground]);
  return true;
}

// The old font goes back before the DC is released, so the window's own font is no longer selected
// in it.
void Finish(PaneDc& pane) {
  SetTextColor(pane.dc, pane.oldText);
  SetBkColor(pane.dc, pane.oldGround);
  if (pane.oldFont != nullptr) SelectObject(pane.dc, pane.oldFont);
  ReleaseDC(pane.window, pane.dc);
}


// The bar keeps 4 pixels free on the left and 5 on the right; a client area 9 pixels wide or less
// gets no bar.
void DrawBar(HDC dc, HWND window, const RECT& client, int y, int height, int percent) {
  RECT bar{4, y, client.right - 5, y + height};
  if (bar.right > bar.left) DrawDccProgressBar(dc, window, &bar, percent);
}

}  // namespace

// A start of 0 or less means the transfer has not begun, and all three texts are "n/a". With start
// 1000, last 1010, 50000 bytes moved and 20000 remaining, the rate is 5000 and the time left 4
// seconds.
void FormatDccPaneTimes(long long start, long long last, std::uint64_t moved, std::uint64_t remaining, int sizeKnown,
                        PaneTimes* times) {
  const long long elapsed = start > 0 ? last - start : 0;
  times->time = start <= 0 ? "n/a" : elapsed <= 0 ? "00:00:00" : Clock(elapsed);
  // Within the first second there is no rate yet; leaving here also keeps the division below from
  // dividing by zero.
  if (elapsed <= 0) {
    times->rate = "n/a";
    times->left = "n/a";
    return;
  }
  const std::uint64_t rate = moved / static_cast<std::uint64_t>(elapsed);
  times->rate = std::to_string(rate);
  // The rate is a whole number, so fewer bytes than seconds give 0; the test for it must come
  // before the division by rate.
  times->left = rate == 0 || !sizeKnown ? "n/a" : Clock(static_cast<long long>(remaining / rate));
}

// A host typed without a nick is stored as both, so equal texts, compared without regard to case,
// are shown once.
std::string DccPanePeerText(const std::string& nick, const std::string& host, int dccServerMode) {
  if (dccServerMode != 0 && strcasecmp(nick.c_str(), host.c_str()) != 0) return nick + " (" + host + ")";
  return nick;
}

// The two texts work as a scroll of two lines: after "A", "B" and "C" they hold "B" and "C". An
// empty string counts as a free line, and null changes nothing.
void AddDccStatusText(std::string& text1, std::string& text2, const char* text) {
  if (text == nullptr) return;
  if (text1.empty()) {
    text1 = text;
  } else if (text2.empty()) {
    text2 = text;
  } else {
    text1 = text2;
    text2 = text;
  }
}

void DrawDccProgressBar(HDC dc, HWND, const RECT* rect, int percent) {
  // The limits come before the cast to unsigned, where a negative percentage would turn into a
  // huge width.
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  // The share is taken of the full width, frame included: 25 percent of 200 pixels is 50, so the
  // fill runs from left + 1 to left + 50.
  const unsigned filled = static_cast<unsigned>(percent) * static_cast<unsigned>(rect->right - rect->left) / 100u;
  FrameRect(dc, rect, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const int top = rect->top + 1;
  const int bottom = rect->bottom - 1;
  int fillEnd = rect->left + 1;
  if (filled > 0) {
    fillEnd = rect->left + static_cast<int>(filled);
    // The fill stops short of the frame's right edge, which FrameRect has already drawn.
    if (fillEnd >= rect->right - 1) fillEnd = rect->right - 1;
    RECT fill{rect->left + 1, top, fillEnd, bottom};
    HBRUSH brush = CreateSolidBrush(kBarFill);
    FillRect(dc, &fill, brush);
    DeleteObject(brush);
    // A full bar has no white part left, and so shows no percentage text.
    if (fillEnd >= rect->right - 1) return;
  }
  // Painting the rest white also removes the percentage text of the previous draw.
  RECT rest{fillEnd, top, rect->right - 1, bottom};
  HBRUSH white = CreateSolidBrush(kBarGround);
  FillRect(dc, &rest, white);
  DeleteObject(white);
  const COLORREF oldText = SetTextColor(dc, kBarText);
  const COLORREF oldGround = SetBkColor(dc, kBarGround);
  char text[8];
  std::snprintf(text, sizeof text, "%d%%", percent);
  // The text follows the end of the fill by 3 pixels; near the end of a transfer it has less room,
  // and DrawText clips it to this rectangle.
  RECT textRect{fillEnd + 3, top, rect->right - 1, bottom};
  DrawText(dc, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldGround);
}

namespace {

// The rows both panes open with: the title, then the peer, the file and its size.
void DrawPaneHead(HDC dc, const DccPaneLayout& layout, const char* title, const char* peerLabel,
                  const std::string& peer, const std::string& file, const std::string& size) {
  // Rows lie one pixel apart below the title: with h = 16 they start at 25, 42 and 59.
  const int h = layout.rowHeight;
  const int L = layout.labelRight;
  DrawCell(dc, 8, kValueRight, 6, h, title, gColourCtcp, false);
  DrawCell(dc, 1, L, h + 9, h, peerLabel, gColourNormal, true);
  DrawCell(dc, L + 1, kValueRight, h + 9, h, peer, gColourNormal, false);
  DrawCell(dc, 1, L, 2 * h + 10, h, "File:", gColourNormal, true);
  DrawCell(dc, L + 1, kValueRight, 2 * h + 10, h, file, gColourNormal, false);
  DrawCell(dc, 1, L, 3 * h + 11, h, "Size:", gColourNormal, true);
  DrawCell(dc, L + 1, kValueRight, 3 * h + 11, h, size, gColourNormal, false);
}

// The two status lines, the newer below, from the row at top.
void DrawStatusLines(HDC dc, int top, int h, const std::string& older, const std::string& newer) {
  DrawCell(dc, 8, kValueRight, top, h, older, gColourCtcp, false);
  DrawCell(dc, 8, kValueRight, top + h, h, newer, gColourCtcp, false);
}

}  // namespace

void DrawDccSendPane(DccSendSession* session, int parts, const char* text) {
  if (session == nullptr) return;
  // The text is stored before Begin can refuse, so a minimised window still has it for a later
  // draw.
  AddDccStatusText(session->statusText1, session->statusText2, text);
  if (text != nullptr) parts |= DCC_PANE_TEXT;
  PaneDc pane;
  WindowInfo* record = nullptr;
  if (!Begin(session->window, pane, record)) return;
  HDC dc = pane.dc;
  DccPaneLayout& layout = gDccSendPaneLayout;
  Measure(dc, record, "Time:", "Sent:", layout);
  const int h = layout.rowHeight;
  const int L = layout.labelRight;
  const int X2 = layout.secondLabel;
  const int X3 = layout.secondValue;
  // Labels are drawn only when every bit of DCC_PANE_ALL is set; an update of single parts relies
  // on the labels already on the window.
  if ((parts & DCC_PANE_ALL) == DCC_PANE_ALL) {
    DrawPaneHead(dc, layout, "DCC Send session", "To:",
                 DccPanePeerText(session->nick, session->targetHost, session->dccServerMode), session->fileName,
                 Number(session->fileSize) + " bytes");
    DrawCell(dc, 1, L, 4 * h + 16, h, "Time:", gColourInfo2, true);
    DrawCell(dc, X2, X3, 4 * h + 16, h, "Sent:", gColourInfo, true);
    DrawCell(dc, 1, L, 5 * h + 17, h, "Left:", gColourInfo2, true);
    DrawCell(dc, X2, X3, 5 * h + 17, h, "Ack:", gColourInfo, true);
    DrawCell(dc, 1, L, 6 * h + 18, h, "Cps:", gColourInfo2, true);
  }
  if (parts & DCC_PANE_TIMES) {
    const std::uint32_t offset = session->resumePosition;
    // Bytes the peer already had do not count towards the rate. For a file of 1000000 resumed at
    // 400000, with 700000 sent and 650000 acknowledged, moved is 300000 and remaining 350000: what
    // is left follows the acknowledgements, not the bytes sent.
    std::uint64_t moved = session->sent < offset ? 0 : session->sent - offset;
    if (moved > session->fileSize) moved = session->fileSize;
    const std::uint64_t remaining = session->acknowledged < session->fileSize ? session->fileSize - session->acknowledged : 0;
    const PaneTimes times = ComputeTimes(session->startTime, session->endTime, moved, remaining, true);
    // The cell ends one pixel before the second column, so a clock update leaves the labels there
    // untouched.
    DrawCell(dc, L + 1, X2 - 1, 4 * h + 16, h, times.time, gColourInfo2, false);
    DrawCell(dc, L + 1, X2 - 1, 5 * h + 17, h, times.left, gColourInfo2, false);
    DrawCell(dc, L + 1, kValueRight, 6 * h + 18, h, times.rate, gColourInfo2, false);
  }
  if (parts & DCC_PANE_COUNTS) {
    DrawCell(dc, X3 + 1, kValueRight, 4 * h + 16, h, Number(session->sent), gColourInfo, false);
    DrawCell(dc, X3 + 1, kValueRight, 5 * h + 17, h, Number(session->acknowledged), gColourInfo, false);
  }
  if (parts & DCC_PANE_TEXT) DrawStatusLines(dc, 7 * h + 22, h, session->statusText1, session->statusText2);
  if (parts & DCC_PANE_BAR) DrawBar(dc, pane.window, pane.client, 9 * h + 27, h + 6, session->percentage);
  Finish(pane);
}

void DrawDccGetPane(DccGetSession* session, int parts, const char* text) {
  if (session == nullptr) return;
  AddDccStatusText(session->statusText1, session->statusText2, text);
  if (text != nullptr) parts |= DCC_PANE_TEXT;
  PaneDc pane;
  WindowInfo* record = nullptr;
  if (!Begin(session->window, pane, record)) return;
  HDC dc = pane.dc;
  DccPaneLayout& layout = gDccGetPaneLayout;
  Measure(dc, record, "From:", "Rcvd:", layout);
  const int h = layout.rowHeight;
  const int L = layout.labelRight;
  const int X2 = layout.secondLabel;
  const int X3 = layout.secondValue;
  if ((parts & DCC_PANE_ALL) == DCC_PANE_ALL) {
    // A size of 0 stands for an unknown size here and is shown as "n/a".
    DrawPaneHead(dc, layout, "DCC Get session", "From:",
                 DccPanePeerText(session->nick, session->senderAddress, session->dccServerMode), session->fileName,
                 session->size == 0 ? "n/a" : Number(session->size) + " bytes");
    DrawCell(dc, 1, L, 4 * h + 16, h, "Time:", gColourInfo2, true);
    DrawCell(dc, X2, X3, 4 * h + 16, h, "Rcvd:", gColourInfo, true);
    DrawCell(dc, 1, L, 5 * h + 17, h, "Left:", gColourInfo2, true);
    DrawCell(dc, X2, X3, 5 * h + 17, h, "Cps:", gColourInfo, true);
  }
  if (parts & DCC_PANE_TIMES) {
    const std::uint64_t moved = session->received < session->resumePosition ? 0 : session->received - session->resumePosition;
    const std::uint64_t remaining = session->received < session->size ? session->size - session->received : 0;
    // Without a known size the time left stays "n/a", while elapsed time and rate are still worked
    // out.
    const PaneTimes times = ComputeTimes(session->startTime, session->lastUpdate, moved, remaining, session->size != 0);
    DrawCell(dc, L + 1, X2 - 1, 4 * h + 16, h, times.time, gColourInfo2, false);
    DrawCell(dc, L + 1, X2 - 1, 5 * h + 17, h, times.left, gColourInfo2, false);
    DrawCell(dc, X3 + 1, kValueRight, 5 * h + 17, h, times.rate, gColourInfo, false);
  }
  if (parts & DCC_PANE_COUNTS) {
    DrawCell(dc, X3 + 1, kValueRight, 4 * h + 16, h, Number(session->received), gColourInfo, false);
  }
  // The rate sits in the second column here, so this pane has one row fewer than the send pane and
  // its status lines and bar start higher.
  if (parts & DCC_PANE_TEXT) DrawStatusLines(dc, 6 * h + 21, h, session->statusText1, session->statusText2);
  if (parts & DCC_PANE_BAR) DrawBar(dc, pane.window, pane.client, 8 * h + 26, h + 6, session->percentage);
  Finish(pane);
}
