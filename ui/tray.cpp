// The tray icon: minimising the frame into the desktop's notification area, its tip, its alert image,
// its clicks and its menu of windows.
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/appmsg.h"
#include "core/core.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/tray.h"
#include "ui/ui.h"

// Hides the main window behind an icon in the notification area and brings it back. UpdateTrayIcon
// adds, changes and removes the icon, and gFrameInTray, which no other function here writes,
// records whether it is there. MinimizeToTray adds the icon and then hides the window;
// HandleTrayNotify takes the icon's mouse messages, restoring the window on a left click and
// showing a menu of windows on a right click. RestoreFromTray can also bring the window back
// without a click.
int gFrameInTray = 0;

namespace {

constexpr UINT kTrayIconId = 5;
constexpr int kProgramIcon = 1;
constexpr int kAlertIcon = 17;
constexpr size_t kTipTextKept = 55;  // a longer tip keeps this much and gets "..."
constexpr int kTrayExitItem = 1224;
constexpr int kTrayFirstWindowItem = 1226;
constexpr int kStripAllCodes = 15;

std::string CutTip(std::string text) {
  if (text.size() > kTipTextKept) text = text.substr(0, kTipTextKept) + "...";
  return text;
}

void CopyTip(NOTIFYICONDATA& data, const std::string& tip) {
  // strncpy writes no terminator when the tip fills the limit, so the last byte is set by hand.
  std::strncpy(data.szTip, tip.c_str(), sizeof data.szTip - 1);
  data.szTip[sizeof data.szTip - 1] = '\0';
}

bool IsQueryLike(const WindowInfo* w) { return w->type == WT_QUERY; }

void AppendWindowItem(HMENU menu, WindowInfo* w, int id) {
  AppendMenu(menu, MF_STRING | (w->activity ? MF_CHECKED : MF_UNCHECKED), static_cast<UINT_PTR>(id), w->name.c_str());
}

// Focus for the top MDI child: a text window's input line, else its list box, else the window.
void FocusTopChild() {
  HWND top = gMdiClient != nullptr ? GetWindow(gMdiClient, GW_CHILD) : nullptr;
  if (top == nullptr) return;
  WindowInfo* record = FindWindowByHandle(top);
  if (record == nullptr)
    SetFocus(top);
  else if (record->inputWnd != nullptr)
    SetFocus(record->inputWnd);
  else if (record->listWnd != nullptr)
    SetFocus(record->listWnd);
  else
    SetFocus(top);
}

void ShowTrayMenu() {
  if (gWindowList == nullptr) return;
  ClosePopupMenus();
  gPopupMenu = CreatePopupMenu();
  if (gPopupMenu == nullptr) return;
  int id = kTrayFirstWindowItem;
  // The head of the window list comes first whatever its type. Ids rise by one per item, so with
  // two channels and a query after it they run from 1226 to 1229.
  AppendWindowItem(gPopupMenu, gWindowList, id++);
  for (int pass = 0; pass < 2; ++pass) {
    bool separated = false;
    for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) {
      if (w->hwnd == nullptr || (pass == 0 ? w->type != WT_CHANNEL : !IsQueryLike(w))) continue;
      // Added only before a group's first window, so an empty group leaves no stray line.
      if (!separated) AppendMenu(gPopupMenu, MF_SEPARATOR, 0, nullptr);
      separated = true;
      AppendWindowItem(gPopupMenu, w, id++);
    }
  }
  InsertMenu(gPopupMenu, 0, MF_BYPOSITION | MF_STRING, kTrayExitItem, "E&xit Wyst");
  InsertMenu(gPopupMenu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  BringWindowToTop(gMainWnd);
  ShowPopupMenu(gMainWnd, PK_TRAY, 0);
}

}  // namespace

std::string TrayTipText() {
  if (gAppTitle.empty()) return "Wyst";
  std::string tip = "Wyst " + gAppTitle;
  // Codes are stripped before the cut, so they use up none of the 55 characters.
  StripCodes(tip, kStripAllCodes);
  StripCtrlFSpans(tip);
  return CutTip(tip);
}

int UpdateTrayIcon(int operation) {
  if (!gFrameInTray && (operation == TRAY_DELETE || operation == TRAY_ALERT || operation == TRAY_NORMAL)) return 1;
  if (gFrameInTray && operation == TRAY_ADD) return 1;
  if (!IsNotifyAreaAvailable()) return 0;
  if (operation == TRAY_PROBE) return 1;
  NOTIFYICONDATA data = {};
  data.cbSize = sizeof data;
  data.hWnd = gMainWnd;
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WMU_TRAY_NOTIFY;
  std::string tip = TrayTipText();
  int result = 0;
  switch (operation) {
    case TRAY_ADD:
      data.hIcon = LoadIcon(gInstance, MAKEINTRESOURCE(kProgramIcon));
      CopyTip(data, tip);
      result = Shell_NotifyIcon(NIM_ADD, &data);
      if (result) gFrameInTray = 1;
      break;
    case TRAY_DELETE:
      result = Shell_NotifyIcon(NIM_DELETE, &data);
      gFrameInTray = 0;
      break;
    case TRAY_ALERT:
    case TRAY_NORMAL:
      data.hIcon = LoadIcon(gInstance, MAKEINTRESOURCE(operation == TRAY_ALERT ? kAlertIcon : kProgramIcon));
      // A pending flash's text replaces the title in the tip, whichever of the two images is
      // shown.
      if (gFlashPending != nullptr) tip = CutTip(gFlashPending->text);
      CopyTip(data, tip);
      result = Shell_NotifyIcon(NIM_MODIFY, &data);
      break;
    default: break;
  }
  return result;
}

int MinimizeToTray() {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  // Shift reverses the option: at 1 the frame goes to the tray unless Shift is down, at 0 only
  // when it is.
  if (!gTraySupported || gMinimiseToTray == (shift ? 1 : 0)) return 0;
  // The icon must be in place before the window is hidden, or there would be nothing to click to
  // get it back.
  if (!UpdateTrayIcon(TRAY_ADD) || !gFrameInTray) return 0;
  ShowWindow(gMainWnd, SW_HIDE);
  return 1;
}

void HandleTrayNotify(LPARAM mouseMessage) {
  // Only the low byte is compared: WM_LBUTTONUP, 0x202, becomes 0x02 and WM_RBUTTONUP, 0x205,
  // becomes 0x05.
  switch (mouseMessage & 0xFF) {
    case WM_LBUTTONUP & 0xFF:
      UpdateTrayIcon(TRAY_DELETE);
      ShowWindow(gMainWnd, SW_SHOW);
      RestoreFromTray();
      break;
    case WM_RBUTTONUP & 0xFF: ShowTrayMenu(); break;
    default: break;
  }
}

void RestoreFromTray() {
  if (gMainWnd == nullptr) return;
  if (gFrameInTray) {
    UpdateTrayIcon(TRAY_DELETE);
    ShowWindow(gMainWnd, SW_SHOW);
  }
  // SW_SHOW leaves a minimised window minimised, so that state is checked even after the block
  // above.
  if (IsIconic(gMainWnd))
    ShowWindow(gMainWnd, SW_RESTORE);
  else if (!IsWindowVisible(gMainWnd))
    ShowWindow(gMainWnd, SW_SHOW);
  BringWindowToTop(gMainWnd);
  SetActiveWindow(gMainWnd);
  SetForegroundWindow(gMainWnd);
  FocusTopChild();
}
