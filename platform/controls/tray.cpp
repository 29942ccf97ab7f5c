// Notification area icons on the toolkit's system tray icon; clicks come back as the callback message.
#include "platform/tray.h"

#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include <cstring>
#include <map>
#include <utility>

namespace {

// Keeps a table of notification icons keyed by window and id, and turns clicks on them into
// messages posted to the owning window. Shell_NotifyIcon adds, changes and removes entries; Apply
// copies the flagged fields into the entry and on to its toolkit widget, if it has one. Clicks,
// real or simulated, meet in Post, which reads the callback number from the table. With a forced
// area no widgets are made, but the table works the same.
struct TrayIcon {
  UINT callback = 0;
  NotifyIconShown shown{};
  QSystemTrayIcon* widget = nullptr;  // null while the area is only simulated
};

// Negative asks the toolkit; 0 or more is itself the answer and makes NIM_ADD create no widget.
int gForcedArea = -1;
std::map<std::pair<HWND, UINT>, TrayIcon> gIcons;

// The length is bounded by the array, so a tip that fills szTip without a NUL is taken whole.
std::string TipOf(const NOTIFYICONDATA* data) {
  return std::string(data->szTip, strnlen(data->szTip, sizeof data->szTip));
}

// Fields whose flag is clear keep their earlier value. The entry is updated before the widget
// test, so GetNotifyIcon also sees changes to simulated icons.
void Apply(TrayIcon& icon, const NOTIFYICONDATA* data) {
  if (data->uFlags & NIF_MESSAGE) icon.callback = data->uCallbackMessage;
  if (data->uFlags & NIF_ICON) icon.shown.icon = data->hIcon;
  if (data->uFlags & NIF_TIP) icon.shown.tip = TipOf(data);
  if (icon.widget == nullptr) return;
  if (data->uFlags & NIF_ICON) icon.widget->setIcon(IconOfHandle(data->hIcon));
  if (data->uFlags & NIF_TIP) icon.widget->setToolTip(DecodeText(icon.shown.tip.c_str(), static_cast<int>(icon.shown.tip.size())));
}

// Looks the icon up at click time, so a click on a removed icon, or one with no callback number,
// posts nothing.
void Post(HWND window, UINT id, UINT mouseMessage) {
  auto found = gIcons.find({window, id});
  if (found == gIcons.end() || found->second.callback == 0) return;
  PostMessage(window, found->second.callback, id, mouseMessage);
}

}  // namespace

BOOL IsNotifyAreaAvailable() {
  if (gForcedArea >= 0) return gForcedArea;
  return QSystemTrayIcon::isSystemTrayAvailable();
}

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data) {
  if (data == nullptr || !IsNotifyAreaAvailable()) return FALSE;
  auto key = std::make_pair(data->hWnd, data->uID);
  auto found = gIcons.find(key);
  switch (message) {
    case NIM_ADD: {
      if (found != gIcons.end() || !IsWindow(data->hWnd)) return FALSE;
      TrayIcon& icon = gIcons[key];
      if (gForcedArea < 0) {
        icon.widget = new QSystemTrayIcon();
        // Copied because the click comes after this call, when the caller's data may be gone.
        HWND window = data->hWnd;
        UINT id = data->uID;
        QObject::connect(icon.widget, &QSystemTrayIcon::activated, [window, id](QSystemTrayIcon::ActivationReason why) {
          if (why == QSystemTrayIcon::Trigger) Post(window, id, WM_LBUTTONUP);
          else if (why == QSystemTrayIcon::Context) Post(window, id, WM_RBUTTONUP);
        });
      }
      Apply(icon, data);
      if (icon.widget != nullptr) icon.widget->show();
      return TRUE;
    }
    case NIM_MODIFY:
      if (found == gIcons.end()) return FALSE;
      Apply(found->second, data);
      return TRUE;
    case NIM_DELETE:
      if (found == gIcons.end()) return FALSE;
      if (found->second.widget != nullptr) {
        found->second.widget->hide();
        // Deletion waits for the event loop; hide has already taken the icon away.
        found->second.widget->deleteLater();
      }
      gIcons.erase(found);
      return TRUE;
    default: return FALSE;
  }
}

void SetNotifyAreaForTests(int available) { gForcedArea = available; }

bool GetNotifyIcon(HWND window, UINT id, NotifyIconShown* out) {
  auto found = gIcons.find({window, id});
  if (found == gIcons.end()) return false;
  if (out != nullptr) *out = found->second.shown;
  return true;
}

// TRUE means the icon exists, even if it has no callback and nothing was posted.
BOOL SimulateNotifyIconClick(HWND window, UINT id, UINT mouseMessage) {
  if (gIcons.find({window, id}) == gIcons.end()) return FALSE;
  Post(window, id, mouseMessage);
  return TRUE;
}
