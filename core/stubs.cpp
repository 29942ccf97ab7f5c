// Temporary definitions of core names whose modules have not landed yet.
#include "core/colours.h"

// stand-in until the real one lands
void CloseColourPopup() {}

#include "core/core.h"
#include "core/window.h"
#include "platform/window.h"

// stand-in until the real one lands
int gRecreateTarget = -1;
// stand-in until the real one lands
RECT gRecreateRect = {0, 0, 0, 0};
// stand-in until the real one lands
DWORD gRecreateStyle = 0;
// stand-in until the real one lands
LRESULT CALLBACK ChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    if (WindowInfo* record = FindWindowByHandle(window)) {
      if (record->type == WT_STATUS && !gExiting) return 0;
      FreeWindowRecord(record);
    }
    if (window == gStatusWnd) gStatusWnd = nullptr;
    SendMessage(gMdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    return 0;
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}
// stand-in until the real one lands
HWND CreateWindowOfType(const char* title, int type, int) {
  static const char* const kClasses[] = {"status", "channel", "query", "send", "list", "finger",
                                         "url",    "notify",  "links", "status"};
  if (gMdiClient == nullptr || type < 0 || type > WT_CUSTOM) return nullptr;
  WindowInfo* record = NewWindowRecord(1);
  if (record == nullptr) return nullptr;
  record->name = title != nullptr ? title : "";
  record->type = static_cast<BYTE>(type);
  MDICREATESTRUCT create{kClasses[type], record->name.c_str(), gInstance, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  HWND window = reinterpret_cast<HWND>(SendMessage(gMdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  if (window == nullptr) {
    FreeWindowRecord(record);
    return nullptr;
  }
  record->hwnd = window;
  if (type == WT_STATUS) gStatusWnd = window;
  return window;
}
// stand-in until the real one lands
WindowInfo* GetTextArea(HWND window, RECT* out, int) {
  if (out != nullptr) GetClientRect(window, out);
  return FindWindowByHandle(window);
}
// stand-in until the real one lands
int IsMdiChild(HWND window) { return window != nullptr && gMdiClient != nullptr && GetParent(window) == gMdiClient; }
// stand-in until the real one lands
void LayoutWindowControls(HWND, int) {}
// stand-in until the real one lands
void ShowNewWindow(WindowInfo* record, int) {
  if (record != nullptr && record->hwnd != nullptr) ShowWindow(record->hwnd, SW_SHOW);
}
