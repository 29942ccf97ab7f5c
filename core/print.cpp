// Printing lines into text windows: timestamps, row breaking, scrollback, logging, activity and beeps.
#include "core/input.h"
#include "core/print.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/fonts.h"
#include "core/linelist.h"
#include "core/log.h"
#include "core/options.h"
#include "core/paint.h"
#include "core/textutil.h"
#include "core/config.h"
#include "core/rowbreak.h"
#include "core/window.h"
#include "commands/commands.h"
#include "irc/irc.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/script.h"
#include "ui/ui.h"

#include <array>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

int gPrintWrap = kDefaultPrintWrap;
int gPrintIndent = 0;
int gPrintBeep = 0;
int gPrintHighlight = 0;
int gPrintTimestamp = 0;
int gNextLineId = 0;

namespace {

constexpr size_t kEvalBufferSize = kEvaluateBufferSize;
constexpr int kFastUpdateEvery = 3;

void ResetPrintSettings() {
  gPrintWrap = kDefaultPrintWrap;
  gPrintIndent = 0;
  gPrintBeep = 0;
  gPrintHighlight = 0;
  gPrintTimestamp = 0;
}

ListNode* LastRow(const WindowInfo* record) { return record->rows ? record->rows->prev : nullptr; }

bool IsSeparatorRow(const ListNode* row) {
  return row != nullptr && !gLineSeparator.empty() && CompareNoCase(row->text, gLineSeparator.c_str()) == 0;
}

// The next line id for a row added after `neighbour` (and before `following`). Ids wrap after
// kMaxLineId; an id that equals a neighbour's is skipped so that two lines never merge.
int NextLineId(const ListNode* neighbour, const ListNode* following) {
  for (int tries = 0; tries < 3; ++tries) {
    gNextLineId = gNextLineId >= kMaxLineId ? 1 : gNextLineId + 1;
    bool clash = (neighbour && neighbour->aux1 == gNextLineId) || (following && following->aux1 == gNextLineId);
    if (!clash) break;
  }
  return gNextLineId;
}

bool SelectionPendingIn(const WindowInfo* record) { return gSelectionWnd != nullptr && gSelectionWnd == record->hwnd; }

bool ViewAtBottom(const WindowInfo* record) { return record->scrollMax == record->scrollPos; }

// Rows a text window shows at once; at least one, so that a window not laid out yet still counts.
int VisibleRowCount(const WindowInfo* record) {
  if (record->lineHeight <= 0 || record->textArea.bottom <= 0) return 1;
  int rows = record->textArea.bottom / record->lineHeight;
  return rows > 0 ? rows : 1;
}

// Drops the oldest rows above the scrollback limit. A scrolled-back view keeps showing the same rows:
// its position moves up with the rows taken away. When the rows on screen themselves are taken, the view
// shows the oldest rows kept, still scrolled back, and is repainted. While a selection is pending the
// rows stay put up to twice the limit, so that a flood still cannot grow the buffer without bound.
void TrimScrollback(WindowInfo* record) {
  if (gScrollbackLines < kMinScrollback) gScrollbackLines = kMinScrollback;
  int limit = SelectionPendingIn(record) ? 2 * gScrollbackLines : gScrollbackLines;
  if (record->rowCount <= limit) return;
  const bool steady = !ViewAtBottom(record);
  const int visible = VisibleRowCount(record);
  bool shownRowTrimmed = false;
  while (record->rowCount > limit && record->rows != nullptr) {
    record->rows = ListPopFront(record->rows);
    --record->rowCount;
    if (!steady) continue;
    if (record->scrollPos >= visible) {
      --record->scrollPos;
      --record->scrollMax;
    } else {
      shownRowTrimmed = true;
    }
  }
  if (!shownRowTrimmed) return;
  const int oldestFull = visible - 1, newest = record->rowCount - 1;
  record->scrollPos = oldestFull < newest ? oldestFull : newest;
  if (record->hwnd != nullptr) InvalidateRect(record->hwnd, nullptr, FALSE);
}

// Character widths of one font, measured once per byte or multi-byte character on first use (measuring a
// character the font lacks goes through font fallback and shaping, which a flood must not do per line).
struct WidthCache {
  std::array<int, 256> width;
  std::unordered_map<std::string, int> wide;  // at most kWideWidthsMax characters
  int overhang = -1;                          // of the font itself, -1 until measured
};
constexpr size_t kWideWidthsMax = 4096;
std::map<std::string, WidthCache> gWidthCaches;

// A window's DC with its font selected, got on first use: most prints neither measure a character met for
// the first time nor paint, and getting a DC costs a look-up of the window's surface each time.
struct LazyDc {
  HWND window;
  HFONT font;
  HDC dc = nullptr;
  HFONT previous = nullptr;
  LazyDc(HWND w, HFONT f) : window(w), font(f) {}
  ~LazyDc() { release(); }
  LazyDc(const LazyDc&) = delete;
  LazyDc& operator=(const LazyDc&) = delete;
  HDC get() {
    if (dc == nullptr && (dc = GetDC(window)) != nullptr && font != nullptr)
      previous = static_cast<HFONT>(SelectObject(dc, font));
    return dc;
  }
  void release() {
    if (dc == nullptr) return;
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(window, dc);
    dc = nullptr;
  }
};

struct PrintMeasure {
  LazyDc* lazy;  // when dc is null
  HDC dc;
  HFONT normal;
  HFONT bold;  // made on first use
  HFONT selected;
  const WindowInfo* record;
  WidthCache* normalWidths;
  WidthCache* boldWidths;
};

WidthCache* CacheFor(const WindowInfo* record, int bold) {
  // Every print asks for the same font again and again: the last one found is kept.
  struct Found {
    std::string face;
    int size = 0;
    WidthCache* cache = nullptr;
  };
  static Found sLast[2];
  Found& last = sLast[bold ? 1 : 0];
  if (last.cache != nullptr && last.size == record->fontSize && last.face == record->fontFace) return last.cache;
  std::string key = record->fontFace + "," + std::to_string(record->fontSize) + (bold ? ",b" : "");
  auto [it, made] = gWidthCaches.try_emplace(key);
  if (made) it->second.width.fill(-1);
  last = Found{record->fontFace, record->fontSize, &it->second};
  return &it->second;
}

int MeasureCharacter(void* context, const char* text, int length, int bold) {
  auto* m = static_cast<PrintMeasure*>(context);
  HFONT want = m->normal;
  if (bold) {
    if (m->bold == nullptr) m->bold = CreateBoldFont(m->record);
    if (m->bold != nullptr) want = m->bold;
  }
  WidthCache* cache = bold ? m->boldWidths : m->normalWidths;
  unsigned char first = static_cast<unsigned char>(text[0]);
  if (length == 1 && cache->width[first] >= 0) return cache->width[first];
  std::string character;
  if (length > 1) {
    character.assign(text, static_cast<size_t>(length));
    auto known = cache->wide.find(character);
    if (known != cache->wide.end()) return known->second;
  }
  HDC dc = m->dc != nullptr ? m->dc : m->lazy->get();
  if (want != m->selected) {
    SelectObject(dc, want);
    m->selected = want;
  }
  int width = GetTextWidth(dc, text, length);
  if (length == 1) cache->width[first] = width;
  else if (length > 1 && cache->wide.size() < kWideWidthsMax) cache->wide.emplace(std::move(character), width);
  return width;
}

std::string TimestampText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "[%02d:%02d] ", local.tm_hour, local.tm_min);
  return stamp;
}

// Cuts text to at most limit bytes without leaving half a UTF-8 sequence at the end.
std::string_view CutText(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  for (int k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++k) --end;
  if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end = limit;
  return text.substr(0, end);
}

void StartMessageFlash() {
  if (gAppActive != nullptr || gFlashPending != nullptr) return;
  char title[64];
  std::snprintf(title, sizeof title, "%s [message waiting]", "Wyst");
  gFlashPending = ListAdd(nullptr, title, LIST_APPEND, gFlashSoundMode);
  if (gFlashPending != nullptr) SetTimer(gMainWnd, TIMER_FLASH, 500, nullptr);
}

// Tests the line against the highlight words; 1 at the first word that matches. Words that name an
// identifier or variable are evaluated here, before any row of the print exists, with dialogs refused.
int MatchHighlightWords(HWND window, const char* text) {
  std::string compared = text;
  if (!gHighlightNicks && gPrintUserText && gServerTokens[0] != nullptr) {
    size_t skip = std::strlen(gServerTokens[0]);
    compared.erase(0, skip < compared.size() ? skip : compared.size());
  }
  std::vector<char> stripped(compared.begin(), compared.end());
  stripped.push_back('\0');
  StripCodes(stripped.data(), 15);
  compared = stripped.data();
  for (char& c : compared) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (ListNode* word = gHighlightWords; word != nullptr; word = word->next) {
    word->aux2 = 0;
    std::string needle;
    if (word->value != 0) {
      std::array<char, kEvalBufferSize> buffer{};
      std::snprintf(buffer.data(), buffer.size(), "%s", word->text);
      if (!EvaluateText(window, buffer.data(), 1) || buffer[0] == '\0') continue;
      needle = buffer.data();
      for (char& c : needle) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      needle = word->text;
    }
    if (needle.empty() || compared.find(needle) == std::string::npos) continue;
    word->aux2 = 1;
    return 1;
  }
  return 0;
}

void OnHighlight() {
  if (gHighlightFlash) StartMessageFlash();
  if (gHighlightSoundMode == 1) {
    MessageBeep(0);
  } else if (gHighlightSoundMode == 2) {
    const char* sound = GetEventSound(5, nullptr);
    if (sound != nullptr) {
      char scratch[kEvalBufferSize];
      PlaySoundFile(sound, scratch, 1);
    }
  }
}

void WriteLineToLog(WindowInfo* record, const std::string& line) {
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  if (gLogStripCodes) StripCodes(buffer.data(), 15);
  StripCtrlFSpans(buffer.data());
  if (buffer[0] != '\0') WriteLogLine(record, buffer.data());
}

void MarkPrintedActivity(WindowInfo* record, int highlighted) {
  HWND window = record->hwnd;
  if (record->type == WT_DCC) return;
  if (record->activity == 2 || (record->activity == 1 && !highlighted)) return;
  BYTE state = highlighted ? 2 : 1;
  bool visible = IsWindowVisible(window);
  if (IsIconic(window) || !visible) {
    record->activity = state;
    if (visible) {
      HDC dc = GetWindowDC(window);
      if (dc != nullptr) {
        DrawIconActivity(record, dc, window);
        ReleaseDC(window, dc);
      }
    }
    if (gSwitchbarOn) PaintSwitchbar(record);
  } else if (gSwitchbarOn && gSwitchbarHighlight && window != gActiveChild) {
    record->activity = state;
    PaintSwitchbar(record);
  }
}

// The rows of the print in progress, kept from print to print; a print made while another one runs (from
// a failure box's loop) breaks its line into rows of its own.
BrokenRows gPrintRows;
bool gPrintRowsBusy = false;

struct PrintRows {
  BrokenRows own;
  BrokenRows* rows;
  PrintRows() : rows(gPrintRowsBusy ? &own : &gPrintRows) { gPrintRowsBusy = true; }
  ~PrintRows() {
    if (rows == &gPrintRows) gPrintRowsBusy = false;
  }
  PrintRows(const PrintRows&) = delete;
  PrintRows& operator=(const PrintRows&) = delete;
};

void BeepAndFlash(WindowInfo* record, int beep) {
  if (beep == 0 || record->quiet) return;
  HWND window = record->hwnd;
  if (gBeepTimer == 0) {
    if (beep == 2 && gBeepInBuffer && IsWindowVisible(window) && !IsIconic(window))
      MessageBeep(0);
    else if (record->beeping && (window != gActiveChild || gAppActive == nullptr))
      MessageBeep(0);
  }
  if (record->flashing) StartMessageFlash();
}

}  // namespace

static int sRowAppendFailures = 0;  // the box of a failed append runs a loop that may close any window

void AppendScrollbackRow(WindowInfo* record, const char* text, int width, int colour) {
  ListNode* rows = ListAppendPooled(record->rows, &record->rowPool, text, colour);
  if (rows == nullptr) {
    ++sRowAppendFailures;
    ReportCommandError(nullptr, nullptr, "Line", CE_NO_MEMORY_BOX);
    return;
  }
  record->rows = rows;
  ListNode* row = rows->prev;
  row->aux1 = gNextLineId;
  row->aux2 = gPrintWrap < 0 ? 0 : gPrintWrap;
  row->aux3 = gPrintIndent < 0 ? 0 : gPrintIndent > kMaxIndent ? kMaxIndent : gPrintIndent;
  row->aux4 = width;
  row->aux5 = record->charWidth;
  row->aux6 = 0;
  ++record->rowCount;
  TrimScrollback(record);
}

void PrintToWindow(HWND window, const char* text, int colour) {
  RECT area;
  WindowInfo* record = nullptr;
  if (text == nullptr || text[0] == '\0' || (record = GetTextArea(window, &area, 0)) == nullptr ||
      (!gLineSeparator.empty() && CompareNoCase(text, gLineSeparator.c_str()) == 0 && IsSeparatorRow(LastRow(record)))) {
    ResetPrintSettings();
    return;
  }
  // Anything below may end up printing again (URL catching, evaluated highlight words); the settings of
  // this print are taken first so that such a print cannot change them.
  const int wrap = gPrintWrap, indent = gPrintIndent, highlightWanted = gPrintHighlight;
  const int timestampWanted = gPrintTimestamp;
  int beep = gPrintBeep;
  ResetPrintSettings();
  std::string line(text);

  if (gCatchUrls || (gCatchEmails && gPrintUserText)) CatchUrls(line.c_str());
  int highlighted = 0;
  if (gHighlightOn && highlightWanted && MatchHighlightWords(window, line.c_str())) {
    OnHighlight();
    beep = 0;
    highlighted = 1;
    colour = gColourHighlight;
  }
  record = FindWindowByHandle(window);  // an evaluation may have closed it
  if (record == nullptr) return;

  std::string stamp;
  if (timestampWanted && (gTimestampAll || record->timestamp)) stamp = TimestampText();
  std::string_view body = CutText(line, kPrintTextMax - stamp.size());

  LazyDc dc(window, record->font);
  PrintMeasure measure{&dc, nullptr, record->font, nullptr, record->font, record, CacheFor(record, 0), CacheFor(record, 1)};
  if (wrap <= 0 && measure.normalWidths->overhang < 0 && dc.get() != nullptr)
    measure.normalWidths->overhang = GetFontOverhang(dc.get());
  const int overhang = wrap <= 0 && measure.normalWidths->overhang > 0 ? measure.normalWidths->overhang : 0;
  RowMeasurer measurer{MeasureCharacter, &measure, overhang, area.right,
                      {measure.normalWidths->width.data(), measure.boldWidths->width.data()}};
  const bool atBottom = ViewAtBottom(record);
  const bool selecting = SelectionPendingIn(record);

  PrintRows broken;
  const BrokenRows& rows = *broken.rows;
  BreakLineInto(stamp, body, indent, wrap, &measurer, broken.rows);
  // Rows are appended with this print's settings.
  gPrintWrap = wrap;
  gPrintIndent = indent;
  NextLineId(LastRow(record), nullptr);
  for (size_t i = 0; i < rows.count(); ++i) {
    if (i > 0 && wrap < 0) NextLineId(LastRow(record), nullptr);
    const int failures = sRowAppendFailures;
    AppendScrollbackRow(record, rows.row(i), area.right, colour);
    if (sRowAppendFailures != failures && FindWindowByHandle(window) != record) {
      if (measure.bold != nullptr) DeleteObject(measure.bold);
      ResetPrintSettings();
      return;
    }
    if (i == 0 && !record->logPath.empty()) WriteLineToLog(record, stamp + std::string(body));
    if (gInServerLine) ++gServerLinesPrinted;
  }
  ResetPrintSettings();

  if (atBottom && !gFastUpdate && !selecting)
    PaintAtFramePace(record, dc.dc, area.right, area.bottom, static_cast<int>(rows.count()));
  if (measure.bold != nullptr) DeleteObject(measure.bold);
  dc.release();

  if (!atBottom || selecting) {
    UpdateScrollRange(record, 0);
    beep = 2;
  } else {
    if (gFastUpdate) {
      InvalidateRect(window, &area, FALSE);
      if (++gFastUpdate > kFastUpdateEvery) {
        gFastUpdate = 1;
        UpdateWindow(window);
      }
    }
    UpdateScrollRange(record, 1);
  }
  MarkPrintedActivity(record, highlighted);
  BeepAndFlash(record, beep);
  ReportPendingLogFailure();
}

void PrintSeparator(HWND window, int colour) {
  RECT area;
  WindowInfo* record = gLineSeparator.empty() ? nullptr : GetTextArea(window, &area, 0);
  if (record == nullptr || IsSeparatorRow(LastRow(record))) return;
  NextLineId(LastRow(record), nullptr);
  std::string separator(CutText(gLineSeparator, kBufferLineMax));
  AppendScrollbackRow(record, separator.c_str(), area.right, colour);
  if (ViewAtBottom(record) && !SelectionPendingIn(record)) {
    if (gFastUpdate) gFastUpdate = 1;
    if (IsWindowVisible(window) && !IsIconic(window)) {
      HDC dc = GetDC(window);
      if (dc != nullptr) {
        PaintAtFramePace(record, dc, area.right, area.bottom, 1);
        ReleaseDC(window, dc);
      }
    }
    UpdateScrollRange(record, 1);
  } else {
    UpdateScrollRange(record, 0);
  }
  if (!record->logPath.empty()) WriteLineToLog(record, gLineSeparator);
  ReportPendingLogFailure();
}

void PrintSeparated(HWND window, const char* text, int colour) {
  bool framed = window != nullptr && window == gStatusWnd;
  if (framed) PrintSeparator(window, gColourInfo);
  PrintToWindow(window, text, colour);
  if (framed) PrintSeparator(window, gColourInfo);
}

ListNode* AddBufferLine(WindowInfo* record, char* text, int sorted, int colour, int wrapLater) {
  if (std::strlen(text) > kBufferLineMax) text[kBufferLineMax] = '\0';
  ListNode* rows = sorted ? ListAdd(record->rows, text, LIST_SORTED, colour)
                          : ListAppendPooled(record->rows, &record->rowPool, text, colour);
  if (rows == nullptr) return nullptr;  // ListAdd has reported it in the status window
  // The new row is the only one without a line id yet.
  ListNode* row = rows->prev;
  if (sorted)
    for (row = rows; row != nullptr && row->aux1 != 0; row = row->next) {
    }
  record->rows = rows;
  ++record->rowCount;
  if (row == nullptr) return rows;
  row->aux1 = NextLineId(row == rows ? nullptr : row->prev, row->next);
  row->aux3 = 0;
  row->aux6 = 0;
  if (wrapLater) {
    row->aux2 = 0;
    row->aux4 = 0;
    row->aux5 = 0;
  } else {
    RECT area = {0, 0, 0, 0};
    GetTextArea(record->hwnd, &area, 0);
    row->aux2 = kWrapUnbroken;
    row->aux4 = area.right;
    row->aux5 = record->charWidth;
  }
  return rows;
}

ListNode* RewrapLine(HDC dc, WindowInfo* record, ListNode* row, int width) {
  const int id = row->aux1;
  ListNode* first = row;
  while (first != record->rows && first->prev->aux1 == id) first = first->prev;
  const int mode = first->aux2, indent = first->aux3 > kMaxIndent ? kMaxIndent : first->aux3;
  const int colour = first->value;
  std::string text = first->text;
  ListNode* last = first;
  for (ListNode* r = first->next; r != nullptr && r->aux1 == id; r = r->next) {
    const char* p = r->text;
    int skipped = 0;
    while (skipped < indent && *p == ' ') ++p, ++skipped;
    text += *p == '\0' && skipped > 0 ? " " : p;
    last = r;
  }
  if (text.empty()) {
    // Every row of the line takes the width, or the painter would find this line stale forever.
    for (ListNode* r = first;; r = r->next) {
      r->aux4 = width;
      r->aux5 = record->charWidth;
      if (r == last) break;
    }
    return last;
  }
  while (first->next != nullptr && first->next->aux1 == id) {
    record->rows = ListRemove(record->rows, first->next);
    --record->rowCount;
  }
  HFONT previous = record->font ? static_cast<HFONT>(SelectObject(dc, record->font)) : nullptr;
  PrintMeasure measure{nullptr, dc, record->font, nullptr, record->font, record, CacheFor(record, 0), CacheFor(record, 1)};
  RowMeasurer measurer{MeasureCharacter, &measure, mode == 0 ? GetFontOverhang(dc) : 0, width,
                      {measure.normalWidths->width.data(), measure.boldWidths->width.data()}};
  std::vector<std::string> rows = BreakLine("", text, indent, mode, &measurer);
  if (previous != nullptr) SelectObject(dc, previous);
  if (measure.bold != nullptr) DeleteObject(measure.bold);

  ListNode* fresh = nullptr;
  for (const std::string& r : rows) {
    ListNode* added = ListAppendPooled(fresh, &record->rowPool, r.c_str(), colour);
    if (added == nullptr) break;
    fresh = added;
    ListNode* node = fresh->prev;
    node->aux1 = id;
    node->aux2 = mode;
    node->aux3 = indent;
    node->aux4 = width;
    node->aux5 = record->charWidth;
  }
  if (fresh == nullptr) {
    first->aux4 = width;
    first->aux5 = record->charWidth;
    return first;
  }
  ListNode* newLast = fresh->prev;
  int added = ListCount(fresh);
  record->rows = ListSplice(record->rows, first, fresh);
  record->rows = ListRemove(record->rows, first);
  record->rowCount += added - 1;
  return newLast;
}
