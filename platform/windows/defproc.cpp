// DefWindowProc: what a window does with a message its procedure leaves alone.
#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Gives the default answer to a message that a window procedure passes on, working on the
// WindowRecord found from the handle. DefWindowProc switches on the message: texts, font and paint
// state are read or changed in the record, while system commands, erasing and the wheel go to
// helpers. Some answers send further messages, so one call may run other window procedures. Keys
// left over here go back to the toolkit through RedeliverKey. An unknown window or message gives
// 0.
static void SetToolkitTitle(WindowRecord* record) {
  if (record->outer == nullptr || record->cls == nullptr || record->cls->factory != nullptr) return;
  if ((record->style & WS_CHILD) == 0 || record->mdiChild)
    record->outer->setWindowTitle(DecodeText(record->text.data(), static_cast<int>(record->text.size())));
}

static LRESULT SystemCommand(HWND window, WPARAM wParam) {
  // The low four bits of a system command belong to the system, so they are masked off: 0xF063
  // still counts as SC_CLOSE, 0xF060.
  switch (wParam & 0xFFF0) {
    // Closing goes through WM_CLOSE, so the window's own procedure can refuse before DefWindowProc
    // destroys it.
    case SC_CLOSE: SendMessage(window, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(window, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
    default: break;
  }
  return 0;
}

static LRESULT EraseBackground(WindowRecord* record) {
  COLORREF colour = 0;
  // Without a brush, an image or a plain colour nothing is filled, and 0 tells the sender that the
  // background is not erased.
  if (record->cls == nullptr || record->cls->background == nullptr || record->image.isNull() ||
      !GetBrushColour(record->cls->background, &colour))
    return 0;
  record->image.fill(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  if (record->client != nullptr) record->client->update();
  return 1;
}

// The wheel turns a window's own vertical scroll bar control, three lines a notch; a window without
// one passes the wheel to its parent.
static LRESULT Wheel(WindowRecord* record, WPARAM wParam, LPARAM lParam) {
  constexpr WPARAM kLineUp = 0;
  constexpr WPARAM kLineDown = 1;
  constexpr DWORD kVerticalBar = 0x0001;
  HWND window = record->handle;
  for (HWND child : ChildrenInZOrder(window)) {
    WindowRecord* bar = FindWindowRecord(child);
    if (bar == nullptr || bar->cls == nullptr || strcasecmp(bar->cls->name.c_str(), "scrollbar") != 0 ||
        (bar->style & kVerticalBar) == 0 || !bar->visible)
      continue;
    // The high word is a signed distance, 120 a notch: 240 gives 2 notches and so six line
    // messages.
    int notches = static_cast<short>(HIWORD(wParam)) / 120;
    // A finer wheel step would divide to 0, so it counts as a whole notch: 40 gives 1, -40 gives
    // -1.
    if (notches == 0) notches = static_cast<short>(HIWORD(wParam)) > 0 ? 1 : -1;
    // The scroll handler may destroy the bar, hence the test before each message.
    for (int i = 0; i < 3 * std::abs(notches) && IsWindow(child); ++i)
      SendMessage(window, WM_VSCROLL, notches > 0 ? kLineUp : kLineDown, reinterpret_cast<LPARAM>(child));
    return 0;
  }
  // The position is in screen coordinates, so it goes up to the parent unchanged.
  if ((record->style & WS_CHILD) != 0) return SendMessage(record->parent, WM_MOUSEWHEEL, wParam, lParam);
  return 0;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return 0;
  switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND: return SystemCommand(window, wParam);
    case WM_SETTEXT:
      record->text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      SetToolkitTitle(record);
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (buffer == nullptr || wParam == 0) return 0;
      // wParam counts the terminator too: a buffer of 5 takes 4 characters of "Hello!", then the
      // zero, and the answer is 4.
      size_t n = std::min<size_t>(wParam - 1, record->text.size());
      std::memcpy(buffer, record->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(record->text.size());
    case WM_PAINT:
      // Nobody painted: the region counts as done, or WM_PAINT would come back for ever.
      record->invalid = QRegion();
      record->erase = false;
      return 0;
    case WM_ERASEBKGND: return EraseBackground(record);
    case WM_ACTIVATE:
      // A nonzero high word means that the window is minimized, and then it takes no focus.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) SetFocus(window);
      return 0;
    case WM_SYSCHAR:
      if (WindowRecord* top = TopLevelOf(record))
        if (OpenMenuByMnemonic(top, static_cast<char>(wParam))) return 0;
      RedeliverKey(record, message, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYUP:
      RedeliverKey(record, message, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN) != 0) {
        WindowRecord* top = TopLevelOf(record);
        // Posted, not sent, so that this key message ends before the closing starts.
        if (top != nullptr) PostMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
      }
      RedeliverKey(record, message, wParam, lParam);
      return 0;
    case WM_SETFONT: record->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(record->font);
    case WM_SETREDRAW:
      if (record->client != nullptr) record->client->setUpdatesEnabled(wParam != 0);
      return 0;
    case WM_MOUSEWHEEL: return Wheel(record, wParam, lParam);
    default: return 0;
  }
}
