// Closing text windows: refusals, the close work of each window type, and the CLOSE event.
#include "core/window.h"

#include "core/core.h"
#include "core/options.h"
#include "core/winsettings.h"
#include "commands/commands.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/window.h"
#include "script/script.h"
#include "ui/ui.h"

#include <cstdio>

namespace {

// Window kinds whose close work is only storing the position and forgetting the single-window handle.
struct SingleWindowClose {
  BYTE type;
  const char* key;
  // Pointers, so that closing stores the option as it stands then, and clears the handle itself.
  int* insideOption;
  HWND* handle;
};
const SingleWindowClose kSingleWindows[] = {
    {WT_FINGER, "wfinger", &gFingerInMdi, &gFingerWnd},
    {WT_URL_LIST, "wwwwlist", &gUrlListInMdi, &gUrlListWnd},
    {WT_NOTIFY_LIST, "wnotify", &gNotifyInMdi, &gNotifyWnd},
    {WT_LINKS, "wlinks", &gLinksInMdi, &gLinksWnd},
    {WT_CHANNEL_LIST, "wlist", &gChannelsListInMdi, &gChannelsListWnd},
};

// Shows the own PART in the channel at once and sends it; only once per window.
void LeaveChannel(WindowInfo* record) {
  // The flag is set before the PART is handled: if that closes this window again, the second pass
  // stops here and no second PART goes out.
  if (record->joinState == 2 || gExiting || gServerSocket == -1 || !gRegistered || record->closing) return;
  record->closing = 1;
  // Copied because handling the PART can free the record while the line to the server still needs
  // the name.
  std::string channel = record->name;
  char line[SERVER_LINE_MAX + 1];
  // Takes the form of a line from the server: nick "Bob", address "b@host" and channel "#x" give
  // ":Bob!b@host PART #x". Text beyond the buffer is cut off.
  std::snprintf(line, sizeof line, ":%s!%s PART %s", gAltNickInUse ? gAltNick : gNick, gOwnAddress.c_str(), channel.c_str());
  HandleServerLine(line);
  std::snprintf(line, sizeof line, "PART %s\n", channel.c_str());
  SendToServer(line, 0);
}

// Fires CLOSE once for a window. The script may close windows itself, this one included: the caller
// looks its record up again afterwards.
void FireCloseOnce(WindowInfo* record, DccChatSession* session, bool fire) {
  if (record->closing) return;
  // Set before the event runs, and also when fire is false, so a script that closes the same
  // window from its CLOSE event does not fire it again.
  record->closing = 1;
  if (fire) FireCloseEvent(record->hwnd, session);
}

}  // namespace

// Hands the window and session (null when there is none) to the event through globals. They are
// cleared afterwards, not put back to what they held before.
void FireCloseEvent(HWND window, DccChatSession* session) {
  gHalted = 0;
  gEventWindow = window;
  gEventDccChat = session;
  FireEvent("CLOSE", EP_ON);
  gEventWindow = nullptr;
  gEventDccChat = nullptr;
}

// Returns 0 when the close is refused, with a beep and the record kept. Returns 1 when the window
// may go, which includes a window that has no record.
int CloseTextWindow(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return 1;
  switch (record->type) {
    case WT_STATUS:
      if (!gExiting) {
        MessageBeep(0);
        return 0;
      }
      gStatusWnd = nullptr;
      break;
    case WT_CHANNEL: {
      if (!gExiting && (record->joinState == 1 || record->joinState == 3)) {
        MessageBeep(0);
        return 0;
      }
      // Copied before LeaveChannel, which may free the record.
      std::string name = record->name;
      LeaveChannel(record);
      WindowPosition stored;
      // The shared "wchannel" entry is written only if the window still has its record and the
      // channel has no stored position of its own.
      if (FindWindowByHandle(window) != nullptr && !ReadWindowPosition(name.c_str(), &stored))
        SaveWindowPosition(window, "wchannel", gChannelInMdi);
      break;
    }
    case WT_QUERY:
      if (record->subType == WST_MESSAGES) {
        SaveWindowPosition(window, "wmessage", gQueryInMdi);
        gMessageWnd = nullptr;
      } else if (record->subType == WST_CHAT || record->subType == WST_FSERV) {
        DccChatSession* session = FindDccChatByWindow(window);
        if (session == nullptr) break;
        // A session whose state is 0 ends without an event, yet the window is still marked as
        // closing.
        FireCloseOnce(record, session, gEventsOn && session->state != 0);
        session = FindDccChatByWindow(window);  // the event may have ended it
        if (session != nullptr) {
          // Cleared before the session is freed, so the global does not keep pointing at it.
          if (session == gEventDccChat) gEventDccChat = nullptr;
          FreeDccChatSession(session, 0);
        }
        // The record may be read again only if the window still leads to one.
        if (FindWindowByHandle(window) == nullptr) break;
        if (record->subType == WST_CHAT) SaveWindowPosition(window, "wchat", gChatInMdi);
        else SaveWindowPosition(window, "wserv", gFserveInMdi);
      } else {
        FireCloseOnce(record, nullptr, gEventsOn != 0);
        if (FindWindowByHandle(window) != nullptr) SaveWindowPosition(window, "wquery", gQueryInMdi);
      }
      break;
    case WT_DCC:
      if (record->subType == WST_SEND) {
        DccSendSession* session = FindDccSendByWindow(window);
        // Leaves the switch only; the record is still freed below.
        if (session == nullptr) break;
        FreeDccSendSession(session, 0);
        if (session == gEventDccSend) gEventDccSend = nullptr;
        SaveWindowPosition(window, "wdccs", gDccInMdi);
      } else {
        DccGetSession* session = FindDccGetByWindow(window);
        if (session == nullptr) break;
        FreeDccGetSession(session, 0);
        if (session == gEventDccGet) gEventDccGet = nullptr;
        SaveWindowPosition(window, "wdccg", gDccInMdi);
      }
      break;
    case WT_CUSTOM:
      FireCloseOnce(record, nullptr, gEventsOn != 0);
      break;
    default:
      for (const SingleWindowClose& single : kSingleWindows) {
        if (single.type != record->type) continue;
        // With the main window hidden, the list closes whatever its state.
        if (single.type == WT_CHANNEL_LIST && IsWindowVisible(gMainWnd) && gChannelsListState != 0) {
          MessageBeep(0);
          return 0;
        }
        SaveWindowPosition(window, single.key, *single.insideOption);
        if (single.type == WT_FINGER) EndFinger("");
        *single.handle = nullptr;
      }
      break;
  }
  // Whatever the close work ran (events, the own PART) may have freed the record already.
  if (WindowInfo* still = FindWindowByHandle(window)) FreeWindowRecord(still);
  if (window == gActiveChild) gActiveChild = nullptr;
  if (gSwitchbarOn) {
    LayoutSwitchbar();
    PaintSwitchbar(nullptr);
    ++gSwitchbarRefreshPending;
    PostMessage(gStatusWnd, WMU_SWITCHBAR_REFRESH, 0, 0);
  }
  return 1;
}
