// Menu commands of the frame and the system-menu commands of text windows.
#include "core/menucmd.h"

#include <cstdio>

#include "commands/commands.h"
#include "core/background.h"
#include "core/colours.h"
#include "core/coloursdlg.h"
#include "core/core.h"
#include "core/fonts.h"
#include "core/fonts.h"
#include "core/frame.h"
#include "core/log.h"
#include "core/log.h"
#include "core/options.h"
#include "core/print.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/window.h"
#include "ui/ui.h"

// Turns command ids from the frame's menus and the text windows' system menus into actions.
// HandleMenuCommand looks an id up in a constant table and, when no row has it, offers it to the
// popup, window-list and help handlers in that order. HandleWindowMenuCommand switches on the id,
// and its result tells the caller whether default processing still has to follow. The handlers
// share gDialogPlacement, which goes back to 0 once a dialog is over, and busy flags that turn
// away a command arriving while its earlier run is still inside a dialog.
int gFingerCommandBusy = 0;
int gFontsCommandBusy = 0;
int gDccSendCommandBusy = 0;
int gDccChatCommandBusy = 0;

namespace {

// GetKeyState sets the high bit of its SHORT result while the key is down, so a held key reads as
// negative.
bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

void RunDialog(HWND owner, int resource, DLGPROC procedure) { RunModalDialog(owner, resource, procedure); }

void OnConnect() {
  // A scheduled retry or an attempt in progress counts like an open connection, so the same
  // command cancels it instead of starting a second one.
  if (gRetryScheduled || gServerSocket != -1 || gConnected || gConnecting) {
    Disconnect();
    return;
  }
  // Holding Shift skips the port refresh. The refresh works on a local copy, which snprintf cuts
  // to SERVER_ENTRY_SIZE - 1 characters.
  if (!ShiftHeld()) {
    char entry[SERVER_ENTRY_SIZE];
    std::snprintf(entry, sizeof entry, "%s", gServerDescription);
    RefreshServerPort(entry, sizeof entry);
  }
  ConnectToServer(1);
}

void OnScriptEditor(int page) {
  if (gScriptEditorDlg != nullptr) return;
  // Aliases and popups always select their page. The remote command does so only from a lower
  // page, so an editor last left on a page after SEP_REMOTE opens there again.
  if (page != SEP_REMOTE || gScriptEditorPage < SEP_REMOTE) gScriptEditorPage = page;
  RunDialog(gMainWnd, IDD_SCRIPT_EDITOR, ScriptEditorDlgProc);
}

void OnFinger() {
  if (gFingerCommandBusy) {
    // The refused call also resets the placement, so a value set for this request does not carry
    // over to the next dialog.
    gDialogPlacement = 0;
    return;
  }
  gFingerCommandBusy = 1;
  if (!gFingerActive) {
    RunDialog(gFingerWnd != nullptr ? gFingerWnd : gMainWnd, IDD_FINGER, FingerDlgProc);
  } else {
    EndFinger("");
    if (gFingerWnd != nullptr) PrintToWindow(gFingerWnd, "Finger Cancelled", gColourCtcp);
  }
  gFingerCommandBusy = 0;
  gDialogPlacement = 0;
}

// The caller passes the flag of its own command, so an open send dialog blocks a second send but
// not a chat.
void OnDccCommand(int* busy, bool send) {
  if (*busy) {
    gDialogPlacement = 0;
    return;
  }
  *busy = 1;
  // A placement chosen beforehand is kept; 0 becomes 1 for these dialogs.
  if (gDialogPlacement == 0) gDialogPlacement = 1;
  if (send)
    StartDccSend(nullptr, nullptr, 0);
  else
    StartDccChat(nullptr);
  *busy = 0;
  gDialogPlacement = 0;
}

void OnListChannels() {
  if (gChannelsListState != 0) {
    MessageBeep(0);
    return;
  }
  // The dialog belongs to the channels list window only when that window is the active one;
  // otherwise the frame owns it, with placement 1.
  if (gChannelsListWnd != nullptr && gActiveChild == gChannelsListWnd) {
    gDialogPlacement = 0;
    RunDialog(gChannelsListWnd, IDD_LIST_CHANNELS, ListChannelsDlgProc);
  } else {
    gDialogPlacement = 1;
    RunDialog(gMainWnd, IDD_LIST_CHANNELS, ListChannelsDlgProc);
  }
  gDialogPlacement = 0;
}

void OnAddressBook() {
  if (gAddressBookDlg != nullptr) return;
  HWND owner = gMainWnd;
  // Only a visible, unminimized window on the desktop may own the dialog. For MDI children and
  // hidden windows the frame stays the owner.
  if (gActiveChild != nullptr && IsWindowVisible(gActiveChild) && !IsIconic(gActiveChild) && !IsMdiChild(gActiveChild))
    owner = gActiveChild;
  RunDialog(owner, IDD_ADDRESS_BOOK, AddressBookDlgProc);
  gDialogPlacement = 0;
}

// Closes the window only when it is the active one; an open window behind others goes through open
// instead. The close is posted, so it happens after the menu command has returned.
void ToggleListWindow(HWND window, void (*open)()) {
  if (window != nullptr && gActiveChild == window)
    PostMessage(window, WM_CLOSE, 0, 0);
  else
    open();
}

void CheckWindowMenuItem(UINT id, int on) {
  if (gMainSubMenus[3] != nullptr) CheckMenuItem(gMainSubMenus[3], id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Auto tile and auto cascade exclude each other.
void ToggleAutoArrangement(int* own, UINT ownId, int* other, UINT otherId) {
  *own = !*own;
  CheckWindowMenuItem(ownId, *own);
  // Switching one mode off leaves the other alone, so both can be off. With tile 0 and cascade 1,
  // choosing tile gives 1 and 0, and choosing it again gives 0 and 0.
  if (*own) {
    *other = 0;
    CheckWindowMenuItem(otherId, 0);
  }
}

// Puts minimized and hidden windows at the bottom of the z-order, without moving or activating
// them, before the MDI client lines up the icons.
void OnArrangeIcons() {
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next)
    if (w->hwnd != nullptr && (IsIconic(w->hwnd) || !IsWindowVisible(w->hwnd)))
      SetWindowPos(w->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessage(gMdiClient, WM_MDIICONARRANGE, 0, 0);
}

// Plain function pointers suffice because the lambdas in the table capture nothing.
struct MenuRow {
  UINT id;
  void (*run)();
};

// The lookup stops at the first row with a matching id, so a second row for the same id would
// never run.
const MenuRow kMenuCommands[] = {
    {IDM_CONNECT, OnConnect},
    {IDM_SETUP, [] { if (gSetupDlg == nullptr) RunDialog(gMainWnd, IDD_SETUP, SetupDlgProc); }},
    {IDM_OPTIONS, [] { if (gOptionsDlg == nullptr) RunDialog(gMainWnd, IDD_OPTIONS, OptionsDlgProc); }},
    {IDM_EXIT, [] { PostMessage(gMainWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {IDM_CHANNELS_FOLDER,
     [] { if (gChannelsFolderDlg == nullptr) RunDialog(gMainWnd, IDD_CHANNELS_FOLDER, ChannelsFolderDlgProc); }},
    {IDM_LIST_CHANNELS, OnListChannels},
    {IDM_ALIASES, [] { OnScriptEditor(SEP_ALIASES); }},
    {IDM_POPUPS, [] { OnScriptEditor(SEP_POPUPS); }},
    {IDM_REMOTE, [] { OnScriptEditor(SEP_REMOTE); }},
    {IDM_FINGER, OnFinger},
    {IDM_ONLINE_TIMER, [] { RunDialog(gMainWnd, IDD_ONLINE_TIMER, OnlineTimerDlgProc); }},
    {IDM_FONTS,
     [] {
       if (gFontsCommandBusy) return;
       gFontsCommandBusy = 1;
       ChooseFontForWindow(gActiveChild);
       gFontsCommandBusy = 0;
     }},
    {IDM_COLOURS, [] { RunDialog(gMainWnd, IDD_COLOURS, ColoursDlgProc); }},
    {IDM_ADDRESS_BOOK, OnAddressBook},
    {IDM_DCC_SEND, [] { OnDccCommand(&gDccSendCommandBusy, true); }},
    {IDM_DCC_CHAT, [] { OnDccCommand(&gDccChatCommandBusy, false); }},
    {IDM_DCC_OPTIONS, [] { RunDialog(gMainWnd, IDD_DCC_OPTIONS, DccOptionsDlgProc); }},
    {IDM_URL_LIST, [] { ToggleListWindow(gUrlListWnd, OpenUrlWindow); }},
    {IDM_NOTIFY_LIST,
     [] {
       // Without a full connection the item just beeps, even if the list window is already open.
       if (gServerSocket == -1 || !gConnected)
         MessageBeep(0);
       else
         ToggleListWindow(gNotifyWnd, [] { OpenNotifyWindow(); });
     }},
    {IDM_TILE, [] { SendMessage(gMdiClient, WM_MDITILE, ShiftHeld() ? MDITILE_VERTICAL : MDITILE_HORIZONTAL, 0); }},
    {IDM_CASCADE, [] { SendMessage(gMdiClient, WM_MDICASCADE, 0, 0); }},
    {IDM_ARRANGE_ICONS, OnArrangeIcons},
    {IDM_CLOSE_WINDOW, [] { if (gActiveChild != nullptr) SendMessage(gActiveChild, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {IDM_AUTO_TILE, [] { ToggleAutoArrangement(&gAutoTile, IDM_AUTO_TILE, &gAutoCascade, IDM_AUTO_CASCADE); }},
    {IDM_AUTO_ARRANGE,
     [] {
       gAutoArrange = !gAutoArrange;
       CheckWindowMenuItem(IDM_AUTO_ARRANGE, gAutoArrange);
     }},
    {IDM_AUTO_CASCADE, [] { ToggleAutoArrangement(&gAutoCascade, IDM_AUTO_CASCADE, &gAutoTile, IDM_AUTO_TILE); }},
    {IDM_WINDOW_OPTIONS, [] { RunDialog(gMainWnd, IDD_DESKTOP_WINDOWS, DesktopWindowsDlgProc); }},
    {IDM_HELP_CONTENTS, [] { ShowHelp(1); }},
    {IDM_HELP_SEARCH, [] { ShowHelp(0); }},
};

// ---------------------------------------------------------------------------------------------------
// System-menu commands of text windows

int ResetWindowPosition(HWND window) {
  // Every path returns 1, so a window without a record or a stored position beeps and gets no
  // default processing.
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) {
    MessageBeep(0);
    return 1;
  }
  // The status window is stored under a fixed key, so its current name does not matter here.
  std::string key = record->type == WT_STATUS ? "status" : record->name;
  WindowPosition position;
  if (!ReadWindowPosition(key.c_str(), &position)) {
    MessageBeep(0);
    return 1;
  }
  RECT area = {};
  if (IsMdiChild(window))
    GetClientRect(gMdiClient, &area);
  else
    GetWindowRect(GetDesktopWindow(), &area);
  // Restoring comes first so that the move applies to the normal window rectangle, not to a
  // minimized or maximized one.
  if (IsIconic(window) || !IsWindowVisible(window) || IsZoomed(window)) ShowWindow(window, SW_RESTORE);
  // The position is shifted into the area before the size is cut. In an area 800 wide, left 700
  // with width 300 becomes left 500 and keeps its width; width 1000 gives left -200, which is
  // raised to 0, and the width is then cut to 800.
  int left = position.left, top = position.top, width = position.width, height = position.height;
  left = left < 0 ? 0 : left;
  top = top < 0 ? 0 : top;
  if (left + width >= area.right) left = area.right - width;
  if (top + height >= area.bottom) top = area.bottom - height;
  // Needed a second time, because the shift above makes left or top negative when the window is
  // larger than the area.
  left = left < 0 ? 0 : left;
  top = top < 0 ? 0 : top;
  if (left + width >= area.right) width = area.right - left;
  if (top + height >= area.bottom) height = area.bottom - top;
  // The minimum size is applied last and wins over the area, so in a very small area the window
  // may reach past the edge.
  if (width < 50) width = 50;
  if (height < 100) height = 100;
  MoveWindow(window, left, top, width, height, TRUE);
  return 1;
}

int RememberWindowPosition(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return 1;
  if (record->type == WT_STATUS)
    SaveWindowPosition(window, "", gStatusInMdi);
  else if (record->type == WT_CHANNEL)
    SaveWindowPosition(window, "", gChannelInMdi);
  return 1;
}

int MinimizeWithSwitchbar(HWND window) {
  if (!gSwitchbarOn) return 0;
  bool inside = IsMdiChild(window) != 0;
  // MinimizeToSwitchbar does the whole job here, so 1 keeps the default minimize from running as
  // well.
  if (inside && HasSwitchbarButton(window)) {
    MinimizeToSwitchbar(window, 1);
    return 1;
  }
  // Without a switchbar button these list windows would have nothing to be restored from there, so
  // they are closed instead.
  if (inside && window != nullptr && (window == gUrlListWnd || window == gNotifyWnd)) {
    PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 1;
  }
  // Cleared before the repaint, so the switchbar is painted with this window no longer the active
  // one.
  if (!inside && window == gActiveChild) gActiveChild = nullptr;
  PaintSwitchbar(FindWindowByHandle(window));
  return 0;
}

// Always returns 0: the window itself is restored by default processing, and this loop only brings
// the other MDI children with buttons up to date.
int RestoreWithSwitchbar(HWND window) {
  if (!gSwitchbarOn) return 0;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) {
    if (w->hwnd == nullptr || w->hwnd == window || !IsMdiChild(w->hwnd) || !HasSwitchbarButton(w->hwnd)) continue;
    if (IsIconic(w->hwnd) || !IsWindowVisible(w->hwnd)) {
      MinimizeToSwitchbar(w->hwnd, 0);
    } else if (w->bgCache != nullptr) {
      RECT area = {};
      GetTextArea(w->hwnd, &area, 1);
      // The cached picture is rendered again only when the text area no longer has the size it was
      // made for.
      if (area.right != w->bgCacheWidth || area.bottom != w->bgCacheHeight) RenderBackground(w, 0);
    }
  }
  return 0;
}

}  // namespace

int HandleMenuCommand(HWND frame, WPARAM wParam) {
  (void)frame;
  // The high word can carry a notification or accelerator code, so ids are compared by the low
  // word. The help handler below still gets the whole value.
  UINT id = LOWORD(wParam);
  for (const MenuRow& row : kMenuCommands) {
    if (row.id == id) {
      row.run();
      return 1;
    }
  }
  if (HandlePopupCommand(gActiveChild, static_cast<int>(id))) return 1;
  if (ActivateWindowMenuItem(static_cast<int>(id))) return 1;
  if (OpenHelpMenuItem(wParam)) return 1;
  return 0;
}

int HandleWindowMenuCommand(HWND window, WPARAM id) {
  // Windows uses the low four bits of a system command itself, so they are masked off for the SC_
  // values. The window's own ids need the unmasked value: 150 and 151 would both become 144.
  switch (id & 0xFFF0) {
    case SC_MINIMIZE: return MinimizeWithSwitchbar(window);
    case SC_RESTORE: return RestoreWithSwitchbar(window);
    default: break;
  }
  switch (id) {
    case IDM_WIN_FORGET: ForgetWindowPosition(window); return 1;
    case IDM_WIN_CLEAR: ClearBuffer(window, 0, 1); return 1;
    case IDM_WIN_SAVE_BUFFER: SaveBuffer(window); return 1;
    case IDM_WIN_LOGGING: ToggleLogging(window, 1, 1, nullptr); return 1;
    case IDM_WIN_RESET: return ResetWindowPosition(window);
    case IDM_WIN_REMEMBER: return RememberWindowPosition(window);
    case IDM_WIN_FONT: ChooseFontForWindow(window); return 1;
    case IDM_WIN_BEEPING: ToggleBeeping(window); return 1;
    case IDM_WIN_FLASHING: ToggleFlashing(window); return 1;
    case IDM_WIN_ON_TOP: ToggleOnTop(window); return 1;
    case IDM_WIN_TIMESTAMP: SetWindowTimestamp(window, -1); return 1;
    case IDM_WIN_DESKTOP: ToggleDesktopWindow(window, -1); return 1;
    case IDM_WIN_BG_SELECT: ChooseBackgroundPicture(window); return 1;
    case IDM_WIN_BG_NONE: RemoveBackgroundPicture(window); return 1;
    default: break;
  }
  // The offset from the first id is the style, so 167 gives 3. The ids must stay consecutive and
  // in style order.
  if (id >= IDM_WIN_BG_CENTER && id <= IDM_WIN_BG_PHOTO) {
    SetBackgroundStyle(window, static_cast<int>(id - IDM_WIN_BG_CENTER));
    return 1;
  }
  return 0;
}
