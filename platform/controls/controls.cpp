// Built-in control classes: registration, notices to the parent, fonts, colours and byte texts.
#include "platform/controls/control_internal.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

// Gives the control classes their common ground: it registers them, passes notices to parents, and
// handles fonts, colours and byte texts. The helpers start from a control's window record. The
// call depth, raised by a control procedure while it handles a message, decides whether a notice
// is sent or posted. A font arrives through WM_SETFONT, or as the default one, which waits in a
// list while paints are held until GiveDueDefaultFonts empties it.
int gControlCallDepth = 0;

namespace {

std::unordered_map<HWND, unsigned long> gControlOrder;
// Only goes up, so destroying a control does not free its number. The increment comes before the
// use: the first control gets 1, and 0 is left to mean no control.
unsigned long gControlsMade = 0;

struct ControlClassRow {
  const char* name;
  WNDPROC proc;
  ControlWidgetFactory factory;
};

// Both edit classes share EditProc and differ only in their factory, so EditProc has to find out
// from the widget which kind it serves.
constexpr ControlClassRow kControlClasses[] = {
    {WC_EDIT, EditProc, MakeEditWidget},
    {WC_RICHEDIT, EditProc, MakeRichEditWidget},
    {WC_LISTBOX, ListBoxProc, MakeListBoxWidget},
    {WC_COMBOBOX, ComboBoxProc, MakeComboBoxWidget},
    {WC_BUTTON, ButtonProc, MakeButtonWidget},
    {WC_STATIC, StaticProc, MakeStaticWidget},
    {WC_SCROLLBAR, ScrollBarProc, MakeScrollBarWidget},
};

}  // namespace

void RegisterControlClasses() {
  for (const ControlClassRow& row : kControlClasses) RegisterControlClass(row.name, CS_DBLCLKS, row.proc, row.factory);
}

// A posted message is handled after the caller has returned, so lParam must not point at the
// caller's locals unless the depth is known to be above 0.
void DeliverToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr) return;
  if (gControlCallDepth > 0) SendMessage(window, message, wParam, lParam);
  else PostMessage(window, message, wParam, lParam);
}

void NotifyParent(HWND control, int code) {
  WindowRecord* record = FindWindowRecord(control);
  if (record == nullptr || record->parent == nullptr) return;
  // The id goes in the low word and the code in the high one: id 5 with EN_CHANGE (0x0300) gives
  // 0x03000005.
  DeliverToWindow(record->parent, WM_COMMAND, MAKEWPARAM(record->id, code), reinterpret_cast<LPARAM>(control));
}

HWND HandleOfWidget(const QWidget* widget) {
  WindowRecord* record = RecordAtOrAbove(widget);
  return record != nullptr ? record->handle : nullptr;
}

QWidget* WidgetOfControl(HWND control) {
  WindowRecord* record = FindWindowRecord(control);
  return record != nullptr ? record->outer : nullptr;
}

QString QtText(const char* text) { return text != nullptr ? DecodeText(text, static_cast<int>(std::strlen(text))) : QString(); }

// Scanning bytes is enough, because UTF-8 uses values of 0x80 and up inside longer characters.
// With crlf, "a\nb" gives 4 bytes instead of 3. A CR already in the text would be doubled, so
// callers pass line feeds alone.
std::string BytesOf(const QString& text, bool crlf) {
  QByteArray utf8 = text.toUtf8();
  std::string out;
  out.reserve(static_cast<std::size_t>(utf8.size()));
  for (char c : utf8) {
    if (c == '\n' && crlf) out += '\r';
    out += c;
  }
  return out;
}

// One byte is kept for the NUL, which the result does not count: "hello" into 4 bytes stores "hel"
// and returns 3.
int CopyText(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

GdiObject* ControlGdiFont(HWND control) {
  WindowRecord* record = FindWindowRecord(control);
  // A missing record or a handle that is no font falls back to the default font, so ControlFont
  // can use the result unchecked.
  GdiObject* font = record != nullptr ? GdiLookup(record->font, OBJ_FONT) : nullptr;
  return ReadyFont(font != nullptr ? font : GdiDefaultFont());
}

QFont ControlFont(HWND control) { return ControlGdiFont(control)->font; }

namespace {

// Controls made while paints are held (the start), still without a font of their own.
std::vector<std::pair<HWND, QPointer<QWidget>>> gDefaultFontsDue;

void GiveDefaultFont(HWND control, QWidget* widget) {
  WindowRecord* record = FindWindowRecord(control);
  // The font is tested again here because WM_SETFONT may have come during the wait; the QPointer
  // in the list turns null if the widget died meanwhile.
  if (record != nullptr && record->font == nullptr && widget != nullptr) widget->setFont(ControlFont(control));
}

}  // namespace

void ApplyDefaultFont(HWND control, QWidget* widget) {
  if (PaintsHeld()) gDefaultFontsDue.emplace_back(control, widget);
  else GiveDefaultFont(control, widget);
}

void GiveDueDefaultFonts() {
  std::vector<std::pair<HWND, QPointer<QWidget>>> due;
  // Swapping first leaves the shared list empty, so a control made while these fonts are set
  // cannot disturb the loop.
  due.swap(gDefaultFontsDue);
  for (auto& [control, widget] : due) GiveDefaultFont(control, widget);
}

void ApplyControlFont(HWND control, HFONT font, BOOL redraw) {
  WindowRecord* record = FindWindowRecord(control);
  if (record == nullptr) return;
  // Stored even without a widget, so that WM_GETFONT still answers with it.
  record->font = font;
  if (record->outer == nullptr) return;
  record->outer->setFont(ControlFont(control));
  if (redraw) record->outer->update();
}

bool AskControlColours(HWND control, UINT message, QPalette* palette) {
  WindowRecord* record = FindWindowRecord(control);
  if (record == nullptr || record->parent == nullptr) return false;
  // The DC only carries colours: the parent may change the text colour in it and returns a brush
  // for the background. It starts with the system colours, so a parent that returns just a brush
  // keeps normal text.
  HDC dc = CreateCompatibleDC(nullptr);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  LRESULT answer = SendMessage(record->parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  COLORREF brush;
  bool painted = answer != 0 && GetBrushColour(reinterpret_cast<HBRUSH>(answer), &brush);
  if (painted) {
    QColor text = ColourOf(GetTextColor(dc));
    QColor base = ColourOf(brush);
    palette->setColor(QPalette::Text, text);
    palette->setColor(QPalette::WindowText, text);
    palette->setColor(QPalette::Base, base);
    palette->setColor(QPalette::Window, base);
  }
  DeleteDC(dc);
  return painted;
}

void NoteControlCreated(HWND control) { gControlOrder[control] = ++gControlsMade; }

unsigned long ControlCreationOrder(HWND window) {
  auto found = gControlOrder.find(window);
  return found != gControlOrder.end() ? found->second : 0;
}

// The result is written only when true is returned; on false the caller must go on with its own
// handling.
bool HandleCommonControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  WindowRecord* record = FindWindowRecord(control);
  if (record == nullptr) return false;
  switch (message) {
    case WM_NCDESTROY:
      gControlOrder.erase(control);
      return false;  // the control's own procedure frees the rest
    case WM_SETFONT:
      ApplyControlFont(control, reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(LOWORD(lParam)));
      *result = 0;
      return true;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(record->font);
      return true;
    case WM_SETREDRAW:
      if (record->outer != nullptr) {
        record->outer->setUpdatesEnabled(wParam != 0);
        if (wParam != 0) record->outer->update();
      }
      *result = 0;
      return true;
    default: return false;
  }
}
