// DefWindowProc: what a window does with a message its procedure leaves alone.
#include "platform/internal.h"

#include <QWidget>

#include <algorithm>
#include <cstring>

// Gives each message a window procedure passes on its default effect, working on the window's
// record: text, font, invalid region and image. DefWindowProc finds the record first and returns 0
// without one. Closing runs in steps, from Alt+F4 to WM_SYSCOMMAND to WM_CLOSE to DestroyWindow,
// and each step goes back through the window procedure, which can stop it. New text is stored
// first, then shown as the toolkit title, except for plain child windows and classes with a
// factory.
static void SetToolkitTitle(WindowRecord* record) {
  if (record->outer == nullptr || record->cls == nullptr || record->cls->factory != nullptr) return;
  if ((record->style & WS_CHILD) == 0 || record->mdiChild) record->outer->setWindowTitle(QString::fromUtf8(record->text.c_str()));
}

// The low four bits of the command are reserved for the system, so they are masked off before
// comparing: 0xF063 counts as 0xF060, SC_CLOSE. Unknown commands do nothing.
static LRESULT SystemCommand(HWND window, WPARAM wParam) {
  switch (wParam & 0xFFF0) {
    case SC_CLOSE: SendMessage(window, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(window, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
    default: break;
  }
  return 0;
}

// Returns 1 only when the image was filled. Without a class brush, an image or a plain colour for
// the brush it returns 0, which tells the sender the background is still not erased.
static LRESULT EraseBackground(WindowRecord* record) {
  COLORREF colour = 0;
  if (record->cls == nullptr || record->cls->background == nullptr || record->image.isNull() ||
      !GetBrushColour(record->cls->background, &colour))
    return 0;
  record->image.fill(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  if (record->client != nullptr) record->client->update();
  return 1;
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
      // wParam counts the NUL too: with 5 and the text "Window", 4 bytes are copied and 4 is
      // returned. The test for 0 above keeps wParam - 1 from wrapping round.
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
      // A non-zero high word means the window is minimized, and then it takes no focus.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) SetFocus(window);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_SYSKEYUP:
      RedeliverKey(record, message, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN) != 0) {
        WindowRecord* top = TopLevelOf(record);
        // Posted to the top-level window, since the key may arrive at a child; the close runs
        // after this key message is finished.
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
    case WM_MOUSEWHEEL:
      // Each child hands the wheel to its parent until a procedure handles it or a window without
      // WS_CHILD ends the climb.
      if ((record->style & WS_CHILD) != 0) return SendMessage(record->parent, message, wParam, lParam);
      return 0;
    default: return 0;
  }
}
