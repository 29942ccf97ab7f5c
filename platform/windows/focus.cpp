// Activation of top-level windows, the keyboard focus, mouse capture and caption flashing.
#include "platform/internal.h"

#include <QApplication>
#include <QWidget>

// Keeps the active top-level window, the focus window and the capture window as three shared
// handles, and sends the matching messages when the activation or the focus changes.
// SetActiveWindow, SetForegroundWindow, SetFocus and ApplicationStateChanged all go through
// ActivateTopLevel, which raises the window before it moves the activation. A message handler may
// destroy or activate windows, so ActivateTopLevel and SetFocus look the record up again after
// sending, and the getters return null for a handle that is no longer a window. gApplyingState is
// set around activateWindow and setFocus and then put back to its earlier value, so nested calls
// do not clear it too soon.
HWND gFocusWnd = nullptr;
HWND gActiveWnd = nullptr;
HWND gCaptureWnd = nullptr;

namespace {
bool gAppActive = false;
HWND gLastActive = nullptr;  // active when the program lost the activation

bool CanActivate(const WindowRecord* record) {
  return record != nullptr && (record->style & WS_CHILD) == 0 && record->visible && record->enabled &&
         record->outer != nullptr;
}

// The flag changes before the messages go out, so a handler that gets here again with the same
// state returns at once. ChildrenInZOrder hands back a copy, which keeps the loop valid when a
// handler raises or destroys windows.
void SetAppActive(bool active) {
  if (gAppActive == active) return;
  gAppActive = active;
  for (HWND top : ChildrenInZOrder(nullptr))
    if (IsWindow(top)) SendMessage(top, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}
}  // namespace

void ActivateTopLevel(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || (record->style & WS_CHILD) != 0) return;
  RaiseTopLevel(window);
  // Tested after the raise: activating the window that is already active still lifts it, but sends
  // nothing.
  if (gActiveWnd == window) return;
  HWND old = gActiveWnd;
  SetAppActive(true);
  if (IsWindow(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(window));
  if ((record = FindWindowRecord(window)) == nullptr) return;
  gActiveWnd = window;
  if (record->visible && record->outer != nullptr) {
    bool saved = gApplyingState;
    gApplyingState = true;
    record->outer->activateWindow();
    gApplyingState = saved;
  }
  SendMessage(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(window)), reinterpret_cast<LPARAM>(old));
}

void ActivateAnotherTopLevel(HWND except) {
  WindowRecord* leaving = FindWindowRecord(except);
  HWND next = nullptr;
  // The owner is tried before the z-order, so a closing dialog hands the activation back to the
  // window it belongs to.
  if (leaving != nullptr && CanActivate(FindWindowRecord(leaving->owner))) next = leaving->owner;
  for (HWND top : ChildrenInZOrder(nullptr)) {
    if (next != nullptr) break;
    if (top != except && CanActivate(FindWindowRecord(top))) next = top;
  }
  if (next != nullptr) {
    ActivateTopLevel(next);
    return;
  }
  if (gActiveWnd == except) {
    // Cleared before the message, so GetActiveWindow returns null inside the handler.
    gActiveWnd = nullptr;
    if (IsWindow(except)) SendMessage(except, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(except)), 0);
  }
}

void ApplicationStateChanged(bool active) {
  if (!active) {
    if (!gAppActive) return;
    HWND old = gActiveWnd;
    gLastActive = old;
    gActiveWnd = nullptr;
    if (IsWindow(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), 0);
    SetAppActive(false);
    return;
  }
  if (gAppActive) return;
  WindowRecord* record = RecordOfWidget(QApplication::activeWindow());
  // When the toolkit's active window is not one of ours, the window that was active on leaving is
  // taken. If it can no longer be activated, just the application flag changes.
  HWND next = record != nullptr ? record->handle : gLastActive;
  if (CanActivate(FindWindowRecord(next)))
    ActivateTopLevel(next);
  else
    SetAppActive(true);
}

HWND SetActiveWindow(HWND window) {
  HWND old = gActiveWnd;
  WindowRecord* top = TopLevelOf(FindWindowRecord(window));
  if (top != nullptr && top != DesktopRecord()) ActivateTopLevel(top->handle);
  return old;
}

HWND GetActiveWindow() { return IsWindow(gActiveWnd) ? gActiveWnd : nullptr; }

BOOL SetForegroundWindow(HWND window) {
  WindowRecord* top = TopLevelOf(FindWindowRecord(window));
  if (top == nullptr || top == DesktopRecord()) return FALSE;
  ActivateTopLevel(top->handle);
  if (top->outer != nullptr && top->visible && ToolkitStacksWindows()) top->outer->raise();
  return TRUE;
}

HWND GetForegroundWindow() { return gAppActive ? GetActiveWindow() : nullptr; }

HWND SetFocus(HWND window) {
  HWND previous = gFocusWnd;
  if (window == nullptr) {
    gFocusWnd = nullptr;
    if (IsWindow(previous)) SendMessage(previous, WM_KILLFOCUS, 0, 0);
    return IsWindow(previous) ? previous : nullptr;
  }
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->destroying || record == DesktopRecord()) return nullptr;
  WindowRecord* top = TopLevelOf(record);
  // Keys cannot go to a disabled window, nor into a disabled top-level window (a modal dialog's owner).
  if (!record->enabled || (top != nullptr && !top->enabled)) return nullptr;
  if (top != nullptr && top->handle != gActiveWnd) ActivateTopLevel(top->handle);
  if (WindowRecord* mdi = MdiChildOf(FindWindowRecord(window))) {
    WindowRecord* client = FindWindowRecord(mdi->parent);
    if (client != nullptr && client->mdiActive != mdi->handle) MdiActivate(client->handle, mdi->handle, false);
  }
  if ((record = FindWindowRecord(window)) == nullptr) return nullptr;
  // Read again because the activation above may have run handlers that moved the focus. With the
  // focus on A, a handler that focuses B and a call for C, WM_KILLFOCUS goes to B while the caller
  // gets A.
  HWND old = gFocusWnd;
  if (old == window) return IsWindow(previous) ? previous : nullptr;
  gFocusWnd = window;
  if (IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // The WM_KILLFOCUS handler may have focused another window or destroyed this one; WM_SETFOCUS
  // must then not follow.
  if (gFocusWnd != window || (record = FindWindowRecord(window)) == nullptr) return IsWindow(previous) ? previous : nullptr;
  if (record->client != nullptr) {
    bool saved = gApplyingState;
    gApplyingState = true;
    record->client->setFocus(Qt::OtherFocusReason);
    gApplyingState = saved;
  }
  SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(old) ? old : nullptr), 0);
  return IsWindow(previous) ? previous : nullptr;
}

HWND GetFocus() { return IsWindow(gFocusWnd) ? gFocusWnd : nullptr; }

void DropFocusFrom(WindowRecord* window) {
  WindowRecord* focus = FindWindowRecord(gFocusWnd);
  // Climbs from the focus window to its top-level window, so the focus is also dropped when it
  // sits in a descendant of the given window.
  for (WindowRecord* r = focus; r != nullptr; r = (r->style & WS_CHILD) != 0 ? FindWindowRecord(r->parent) : nullptr) {
    if (r != window) continue;
    WindowRecord* parent = (window->style & WS_CHILD) != 0 ? FindWindowRecord(window->parent) : nullptr;
    SetFocus(parent != nullptr && parent->visible ? parent->handle : nullptr);
    return;
  }
}

HWND SetCapture(HWND window) {
  HWND old = gCaptureWnd;
  gCaptureWnd = IsWindow(window) ? window : nullptr;
  return IsWindow(old) ? old : nullptr;
}

BOOL ReleaseCapture() {
  gCaptureWnd = nullptr;
  return TRUE;
}

HWND GetCapture() { return IsWindow(gCaptureWnd) ? gCaptureWnd : nullptr; }

BOOL FlashWindow(HWND window, BOOL invert) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  BOOL was = record->flashed ? TRUE : FALSE;
  // A false invert resets the caption state instead of toggling it; the return value is the state
  // before the call.
  record->flashed = invert ? !record->flashed : false;
  if (invert && record->outer != nullptr) QApplication::alert(record->outer);
  return was;
}
