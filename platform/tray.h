// Icons in the desktop's notification area (the tray), behind the shell's notification-icon call.
#pragma once

#include "platform/types.h"

#include <string>

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

constexpr int kNotifyTipSize = 64;  // bytes of the tip, its terminator included

struct NOTIFYICONDATA {
  DWORD cbSize;
  HWND hWnd;               // receives the callback message
  UINT uID;
  UINT uFlags;             // NIF_* of the fields given
  UINT uCallbackMessage;   // posted with wParam uID and lParam the mouse message (WM_LBUTTONUP, WM_RBUTTONUP)
  HICON hIcon;
  char szTip[kNotifyTipSize];
};

// Whether the desktop has a notification area at all.
BOOL IsNotifyAreaAvailable();
// Adds, changes or removes the icon of (hWnd, uID). FALSE without a notification area, when adding an
// icon that is there, or changing or removing one that is not.
BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data);

// For tests: make the notification area present (1) or absent (0) whatever the desktop has; -1 goes back
// to the desktop's own answer. While it is forced present, icons are only recorded.
void SetNotifyAreaForTests(int available);
struct NotifyIconShown {
  HICON icon;
  std::string tip;
};
// The icon of (window, id) while it is in the notification area.
bool GetNotifyIcon(HWND window, UINT id, NotifyIconShown* out);
// A user's click on the icon: the callback message with WM_LBUTTONUP or WM_RBUTTONUP is posted.
BOOL SimulateNotifyIconClick(HWND window, UINT id, UINT mouseMessage);
