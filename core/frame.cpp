// The main frame window: its procedure, the dispatch of private messages and timers, its layout, the
// toolbar's commands and the close sequence.
#include "core/frame.h"

#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/background.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/startup.h"
#include "core/tick.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "script/script.h"
#include "ui/ui.h"

namespace {

// Runs the main window: it routes messages, lays out the bars and the MDI client, and shuts the
// program down in order. Private messages are looked up in a table and handed to the server, DCC,
// ident, finger and script socket code, while ordinary ones go through a switch and mostly end in
// DefFrameProc. Timers arrive at one dispatcher, which passes unknown ids to the script timers.
// Layout is computed apart from the windows and then applied. Closing asks its questions first,
// then stops timers, ends the connection, closes the text windows and destroys the frame.
constexpr UINT kMciNotifySuccessful = 1;

// Socket events in the low word of a notice's lParam.
constexpr LPARAM FD_READ_EVENT = 1;
// These are the Winsock event bits. A notice holds one of them in the low word and an error code
// in the high word, so comparing the whole value also tests that there was no error.
constexpr LPARAM FD_WRITE_EVENT = 2;
constexpr LPARAM FD_ACCEPT_EVENT = 8;
constexpr LPARAM FD_CONNECT_EVENT = 16;
constexpr LPARAM FD_CLOSE_EVENT = 32;
// The flashing title is compared with the window title read into a buffer of this size, so a flash
// text has to fit in it to be recognised.
constexpr int kFlashTitleMax = 100;

// ---------------------------------------------------------------------------------------------------
// Private messages. Socket notices compare the whole lParam with the event, so a notice that carries an
// error in its high word takes the close or finish path.

using AppHandler = void (*)(WPARAM wParam, LPARAM lParam);
// The window procedure takes the first row whose message matches, so each message should have one
// row only.
struct AppMessageRow {
  UINT message;
  AppHandler handler;
};

void OnServerSocket(WPARAM, LPARAM lParam) {
  if (lParam == FD_READ_EVENT) {
    // A plain read passes 0. The last branch passes the whole lParam, so that OnServerRead can see
    // the close event or the error: a read notice with error 10053 is 0x27450001 and ends up
    // there, not here.
    OnServerRead(0);
  } else if (lParam == FD_WRITE_EVENT) {
    // The socket can take data again. The send queue goes first, and the flood queue is flushed
    // only when nothing waits there.
    if (gSendQueue != nullptr)
      SendToServer(nullptr, 0);
    else if (gFloodQueue != nullptr)
      FlushFloodQueue();
  } else {
    OnServerRead(lParam);
  }
}

const AppMessageRow kAppMessages[] = {
    {WMU_LOCALHOST_RESOLVED,
     [](WPARAM w, LPARAM l) {
       // An answer whose handle is not that of the current lookup belongs to an earlier one and is
       // dropped.
       if (!IsCurrentLookupAnswer(w, gLocalLookup)) return;
       OnLocalHostResolved(l);
       // A connection attempt may have been waiting for the local address; it goes on to the
       // server's name once the address is known.
       if (gLocalIp != 0 && gConnecting) ResolveServer();
     }},
    {WMU_DNS_RESOLVED, [](WPARAM w, LPARAM l) { OnDnsLookupDone(l, w); }},
    {WMU_SERVER_RESOLVED,
     [](WPARAM w, LPARAM l) {
       // As with the local lookup, an answer to a superseded request must not steer the current
       // connection.
       if (IsCurrentLookupAnswer(w, gServerLookup)) OnServerResolved(l);
     }},
    {WMU_SERVER_CONNECT, [](WPARAM, LPARAM l) { OnServerConnect(l); }},
    {WMU_SERVER_SOCKET, OnServerSocket},
    {WMU_DCCGET_CONNECT,
     [](WPARAM w, LPARAM l) {
       DccGetSession* get = FindDccGetBySocket(w);
       // An accept or a read notice also shows that the connection stands, so the three events are
       // handled alike; anything else ends the transfer.
       if (l == FD_CONNECT_EVENT || l == FD_ACCEPT_EVENT || l == FD_READ_EVENT)
         OnDccGetConnect(get);
       else
         FinishDccGet(get);
     }},
    {WMU_DCCGET_READ,
     [](WPARAM w, LPARAM l) {
       DccGetSession* get = FindDccGetBySocket(w);
       // The close event and a read that carries an error both end the transfer here.
       if (l == FD_READ_EVENT)
         OnDccGetRead(get);
       else
         FinishDccGet(get);
     }},
    {WMU_DCCGET_WRITE,
     [](WPARAM w, LPARAM l) {
       DccGetSession* get = FindDccGetBySocket(w);
       // The socket can be written again, so the acknowledgement is sent from here.
       if (l == FD_WRITE_EVENT)
         SendDccGetAck(get);
       else
         FinishDccGet(get);
     }},
    {WMU_DCCGET_QUEUE, [](WPARAM, LPARAM) { ProcessDccGetQueue(); }},
    {WMU_DCCSEND_SERVER,
     [](WPARAM w, LPARAM l) {
       DccSendSession* send = FindDccSendBySocket(w);
       if (l == FD_CONNECT_EVENT || l == FD_READ_EVENT)
         OnDccSendServerReply(send);
       else
         FinishDccSend(send);
     }},
    {WMU_DCCSEND_ACCEPT,
     [](WPARAM w, LPARAM l) {
       DccSendSession* send = FindDccSendBySocket(w);
       if (l == FD_ACCEPT_EVENT)
         OnDccSendAccept(send);
       else
         FinishDccSend(send);
     }},
    {WMU_DCCSEND_DATA,
     [](WPARAM w, LPARAM l) {
       DccSendSession* send = FindDccSendBySocket(w);
       // A sending session reads only acknowledgements and writes file blocks, so each direction
       // has its own event.
       if (l == FD_READ_EVENT)
         OnDccSendAck(send);
       else if (l == FD_WRITE_EVENT)
         SendDccSendBlock(send);
       else
         FinishDccSend(send);
     }},
    {WMU_DCCCHAT_CONNECT,
     [](WPARAM w, LPARAM l) {
       DccChatSession* chat = FindDccChatBySocket(w);
       if (l == FD_CONNECT_EVENT)
         OnDccChatConnect(chat);
       else
         CloseDccChat(chat);
     }},
    {WMU_DCCCHAT_DATA,
     [](WPARAM w, LPARAM l) {
       DccChatSession* chat = FindDccChatBySocket(w);
       if (l == FD_READ_EVENT)
         OnDccChatRead(chat);
       else if (l == FD_WRITE_EVENT)
         PumpFileserverOutput(chat);
       else
         CloseDccChat(chat);
     }},
    {WMU_DCCCHAT_ACCEPT,
     [](WPARAM w, LPARAM l) {
       DccChatSession* chat = FindDccChatBySocket(w);
       if (l == FD_ACCEPT_EVENT)
         OnDccChatAccept(chat);
       else
         CloseDccChat(chat);
     }},
    {WMU_DCCCHAT_QUEUE, [](WPARAM, LPARAM) { ProcessDccChatQueue(); }},
    {WMU_FINGER_RESOLVED, [](WPARAM, LPARAM l) { OnFingerResolved(l); }},
    {WMU_FINGER_CONNECT, [](WPARAM, LPARAM l) { OnFingerConnect(l); }},
    {WMU_FINGER_READ, [](WPARAM, LPARAM) { OnFingerRead(); }},
    {WMU_IDENTD_START,
     [](WPARAM, LPARAM) {
       // The ident server starts during a connection attempt, or at any time when
       // gIdentOnlyConnecting is off.
       if (gConnecting || gIdentOnlyConnecting == 0) StartIdentServer();
     }},
    {WMU_IDENTD_ACCEPT, [](WPARAM, LPARAM) { OnIdentAccept(); }},
    {WMU_IDENTD_READ, [](WPARAM, LPARAM l) { OnIdentRead(l); }},
    {WMU_IDENTD_WRITE, [](WPARAM, LPARAM l) { OnIdentWrite(l); }},
    {WMU_FINGERD_START, [](WPARAM, LPARAM) { StartFingerServer(); }},
    {WMU_FINGERD_ACCEPT, [](WPARAM, LPARAM) { OnFingerServerAccept(); }},
    {WMU_FINGERD_READ, [](WPARAM, LPARAM l) { OnFingerServerRead(l); }},
    {WMU_FINGERD_WRITE, [](WPARAM, LPARAM l) { OnFingerServerWrite(l); }},
    {WMU_FIREWALL_CONNECT, [](WPARAM w, LPARAM l) { OnFirewallConnect(w, l); }},
    {WMU_FIREWALL_READ, [](WPARAM w, LPARAM l) { OnFirewallRead(w, l); }},
    {WMU_BANLIST_END, [](WPARAM, LPARAM) { ShowChannelCentral(); }},
    {WMU_MOTD_END, [](WPARAM, LPARAM) { RunPerformOnConnect(); }},
    {WMU_CLOSE_COLOUR_POPUP, [](WPARAM, LPARAM) { CloseColourPopup(); }},
    {WMU_DCCSERVER_START, [](WPARAM, LPARAM) { StartDccServer(); }},
    {WMU_DCCSERVER_ACCEPT, [](WPARAM, LPARAM) { OnDccServerAccept(); }},
    {WMU_DCCSERVER_READ, [](WPARAM, LPARAM l) { OnDccServerRead(l); }},
    {WMU_SOCK_ACCEPT, [](WPARAM w, LPARAM l) { OnSockAccept(w, l); }},
    {WMU_SOCK_DATA,
     [](WPARAM w, LPARAM l) {
       // An error in the high word therefore does not change the branch; the full lParam is passed
       // on so that the callee can see it.
       WORD event = LOWORD(l);  // only the event word counts here
       if (event == FD_READ_EVENT || event == FD_CLOSE_EVENT)
         OnSockRead(w, l);
       else if (event == FD_WRITE_EVENT)
         OnSockWrite(w, l);
     }},
    {WMU_SOCK_CONNECT, [](WPARAM w, LPARAM l) { OnSockConnect(w, l); }},
    {WMU_SOCK_WRITTEN,
     [](WPARAM, LPARAM l) {
       auto* record = reinterpret_cast<ScriptSocket*>(l);
       // The message carries a raw pointer, and the socket may have been closed while it was
       // queued. The pointer is checked against the known sockets before the event uses it.
       if (gEventsOn && IsScriptSocket(record)) FireSocketEvent("SOCKWRITE", record, 0);
     }},
    {WMU_TRAY_NOTIFY, [](WPARAM, LPARAM l) { HandleTrayNotify(l); }},
    {WMU_REPAINT_BACKGROUND,
     [](WPARAM, LPARAM) {
       if (gMdiClientInfo != nullptr) {
         // Pending painting of the client is finished first, so that it cannot land on top of the
         // picture drawn after it.
         UpdateWindow(gMdiClient);
         RenderBackground(gMdiClientInfo, 0);
         PaintPictureWindow(gMdiClientInfo);
       }
       // This releases the guard set by the window procedure. It is done without a picture too, or
       // background repaints would stay blocked.
       gRepaintGuard = 0;
     }},
};

// ---------------------------------------------------------------------------------------------------
// Timers

char gTimerScratch[700];

void OnBeepTimer() {
  gPrintBeep = 0;
  // One beep per tick: with gBeepsLeft at 3, three ticks beep and the fourth stops the timer.
  if (gBeepsLeft > 0) {
    MessageBeep(0);
    --gBeepsLeft;
    return;
  }
  if (gBeepTimer != 0) {
    KillTimer(gMainWnd, TIMER_BEEP);
    gBeepTimer = 0;
  }
}

void OnFlashTimer() {
  // The flash ends by itself once the program is active or nothing is pending any more.
  if (gAppActive != nullptr || gFlashPending == nullptr) {
    KillTimer(gMainWnd, TIMER_FLASH);
    return;
  }
  char title[kFlashTitleMax + 1] = {};
  GetWindowText(gMainWnd, title, sizeof title);
  // The title on screen is itself the state: when it shows the flash text the normal title comes
  // back, otherwise the flash text is set. The tray icon changes with it.
  if (std::strcmp(title, gFlashPending->text) == 0) {
    if (gTraySupported) UpdateTrayIcon(TRAY_ALERT);
    SetMainTitle();
  } else {
    if (gTraySupported) UpdateTrayIcon(TRAY_NORMAL);
    SetWindowText(gMainWnd, gFlashPending->text);
  }
  // Sound comes on every second tick only, as the counter goes to 1, then to 2 and back to 0. Mode
  // 1 beeps, mode 2 plays the event sound, and other values stay silent.
  if (++gFlashPending->aux1 >= 2) {
    gFlashPending->aux1 = 0;
    if (gFlashPending->value == 1)
      MessageBeep(0);
    else if (gFlashPending->value == 2)
      PlaySoundFile(GetEventSound(6, nullptr), gTimerScratch, 1);
  }
  FlashWindow(gMainWnd, TRUE);
}

void OnDccPumpTimer() {
  for (DccSendSession* send = gDccSends; send != nullptr;) {
    // The next session is read before the call, so the walk does not depend on this one still
    // existing afterwards.
    DccSendSession* next = send->next;
    if (send->pumpCounter >= 20) {
      send->pumpCounter = 0;
      SendDccSendBlock(send);
    }
    send = next;
  }
  // The timer makes one pass and stops; the cleared variable shows that it is no longer running.
  KillTimer(gMainWnd, TIMER_DCCSEND_PUMP);
  gDccSendPumpTimer = 0;
}

void OnFrameTimer(UINT id) {
  switch (id) {
    case TIMER_TICK: OnSecondTick(); break;
    case TIMER_BEEP: OnBeepTimer(); break;
    case TIMER_PLAY: PlayNextLine(gTimerScratch); break;
    case TIMER_DDE_QUEUE: ProcessDdeQueue(); break;
    case TIMER_CONNECT: ConnectToServer(1); break;
    case TIMER_RETRY: ConnectToServer(0); break;
    case TIMER_MENU_CLEANUP: ClosePopupMenus(); break;
    case TIMER_FLASH: OnFlashTimer(); break;
    case TIMER_DCCSEND_PUMP: OnDccPumpTimer(); break;
    case TIMER_DCC_PROGRESS: OnDccProgressTimer(); break;
    case TIMER_CLOSE_SIGNAL:
      // A signal asked to close: the ordinary close path, without its questions.
      if (TakeCloseSignal()) {
        // The flag is set before the message is posted, because OnClose reads it to skip its
        // questions. Posting lets this timer message finish before the shutdown begins.
        gQuietClose = 1;
        PostMessage(gMainWnd, WM_CLOSE, 0, 0);
      }
      break;
    default:
      // Ids not listed above belong to script timers. A late tick that arrives when none is left
      // is ignored.
      if (gScriptTimers != nullptr) TickTimers(id, gTimerScratch);
      break;
  }
}

// ---------------------------------------------------------------------------------------------------
// Creation, activation, menus

LRESULT OnCreate(HWND frame) {
  // No window menu is given to the MDI client, so the system does not add the list of children to
  // one; OnInitMenuPopup has the Window menu updated instead. Child windows are numbered from
  // kMdiFirstChildId.
  CLIENTCREATESTRUCT client = {nullptr, kMdiFirstChildId};
  // The size is provisional, as LayoutFrame fits the client to the frame.
  gMdiClient = CreateWindow("mdiclient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES,
                            0, 0, 5000, 5000, frame, nullptr, gInstance, &client);
  // Returning -1 from WM_CREATE makes the creation of the frame fail.
  if (gMdiClient == nullptr) return -1;
  ShowWindow(gMdiClient, SW_SHOW);
  UpdateWindow(gMdiClient);
  CreateToolbar(frame);
  CreateSwitchbar(frame);
  SetTimer(frame, TIMER_TICK, 1000, nullptr);
  return 0;
}

void OnActivateApp(BOOL active) {
  // A selection being made ends on both activation and deactivation.
  if (gSelectionWnd != nullptr) EndSelection(gSelectionWnd);
  if (active) {
    if (gFlashPending != nullptr) {
      // The timer is stopped before the list it reads is freed, then the tray icon, the caption
      // and the title are put back to normal.
      KillTimer(gMainWnd, TIMER_FLASH);
      ListFree(gFlashPending);
      gFlashPending = nullptr;
      if (gTraySupported) UpdateTrayIcon(TRAY_NORMAL);
      FlashWindow(gMainWnd, FALSE);
      SetMainTitle();
    }
    gAppActive = gMainWnd;
    // With no active child known, the topmost child that is visible and not minimised gets the
    // focus; GetWindow walks the children from the top of the Z-order down.
    if (gActiveChild == nullptr && gMdiClient != nullptr) {
      HWND child = GetWindow(gMdiClient, GW_CHILD);
      while (child != nullptr && (IsIconic(child) || !IsWindowVisible(child))) child = GetWindow(child, GW_HWNDNEXT);
      if (child != nullptr) {
        gActiveChild = child;
        SetFocus(child);
      }
    }
    RealizeTopPalette(nullptr, nullptr);
  } else {
    gAppActive = nullptr;
    if (gToolbarWnd != nullptr) SendMessage(gToolbarWnd, WM_MOUSEMOVE, 0, 0);
  }
}

void OnInitMenuPopup(HMENU popup) {
  if (popup == nullptr) return;
  // Menus that depend on current state are refreshed just before they appear. The menu bar popup
  // is rebuilt after older popups are closed, and gPopupKind records which kind is now open.
  if (popup == gMenubarPopup) {
    ClosePopupMenus();
    RebuildMenubarPopup(1, 0);
    gPopupKind = PK_MENUBAR;
  } else if (popup == gMainSubMenus[3]) {
    UpdateWindowMenu();
  } else if (popup == gMainSubMenus[4]) {
    UpdateHelpMenu();
  }
}

void OnParentNotify(HWND frame, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != WM_RBUTTONDOWN) return;
  // The click position is in the frame's client coordinates, while WindowFromPoint needs screen
  // coordinates.
  POINT point = {static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
  ClientToScreen(frame, &point);
  // The message also comes for clicks in child windows and bars; only a click on the bare MDI
  // client opens the background popup.
  if (WindowFromPoint(point) == gMdiClient) ShowBackgroundPopup(lParam);
}

// One sound device has played to its end: close it, tell the scripts, start the next waiting sound.
void OnSoundEnded(const char* closeCommand, const char* event, int playingValue) {
  SendSoundCommand(closeCommand);
  if (gEventsOn) {
    gHalted = 0;
    FireEvent(event, EP_ON);
  }
  // A head entry with value 3 (wave) or 4 (MIDI) is the sound now playing, while values up to 2
  // are waiting. If a wave ends while the head is a playing MIDI file, nothing is removed and
  // nothing new starts.
  if (gSoundQueue != nullptr && gSoundQueue->value == playingValue) gSoundQueue = ListPopFront(gSoundQueue);
  if (gSoundQueue != nullptr && gSoundQueue->value <= 2) PlaySoundFile(gSoundQueue->text, gTimerScratch, 3);
}

void OnMciNotify(WPARAM wParam, LPARAM lParam) {
  // Notices of aborted, superseded or failed playback are ignored, so the queue moves on only
  // after a sound that played to its end.
  if (wParam != kMciNotifySuccessful) return;
  UINT device = LOWORD(lParam);
  // Testing for 0 keeps an unset device variable from matching a notice without a device.
  if (device != 0 && device == gWaveDeviceId)
    OnSoundEnded("close wystwav", "WAVEEND", 3);
  else if (device != 0 && device == gMidiDeviceId)
    OnSoundEnded("close wystmid", "MIDIEND", 4);
}

// ---------------------------------------------------------------------------------------------------
// Closing

bool TransfersInProgress() {
  // Only sessions in these states raise the question at closing; those that wait or are finished
  // do not count.
  for (DccSendSession* send = gDccSends; send != nullptr; send = send->next)
    if (send->state == DSEND_STARTING || send->state == DSEND_SENDING) return true;
  for (DccGetSession* get = gDccGets; get != nullptr; get = get->next)
    if (get->state == DGET_RESUME_ASKED || get->state == DGET_RECEIVING) return true;
  return false;
}

// Closes every text window, the status window last. A record whose window does not close (it has none,
// or its window is already gone) is freed here, so that the walk always ends.
void CloseAllTextWindows() {
  // The second record is removed again and again, which leaves the head for last: with S, A and B
  // in the list, A goes first, then B, then S.
  while (gWindowList != nullptr && gWindowList->next != nullptr) {
    WindowInfo* second = gWindowList->next;
    if (second->hwnd != nullptr && IsWindow(second->hwnd))
      SendMessage(second->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Closing may already have freed the record, so its address is only compared, not read. If it
    // is still linked behind the head, the window did not remove it and it is freed here.
    if (gWindowList != nullptr && gWindowList->next == second) FreeWindowRecord(second);
  }
  if (gWindowList != nullptr) {
    WindowInfo* first = gWindowList;
    if (first->hwnd != nullptr && IsWindow(first->hwnd)) SendMessage(first->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    while (gWindowList != nullptr) FreeWindowRecord(gWindowList);
  }
}

LRESULT OnClose(HWND frame) {
  // A close requested by a signal sets gQuietClose and skips both questions. In the other cases a
  // No returns 0 and leaves everything running, since nothing has been changed yet.
  if (!gQuietClose) {
    if (!gWinsockReady &&
        MessageBox(frame,
                   "Wyst is still trying to initialize Winsock...\rif you quit now this WILL cause problems!\r\r"
                   "     Are you sure you want to quit?",
                   "Wyst Warning!", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return 0;
    if (TransfersInProgress() &&
        MessageBox(frame, "There are DCC transfers in progress!\r\r      Are you sure you want to quit?",
                   "Wyst DCC Warning!", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return 0;
  }
  // The flag is raised before anything is torn down, so code that runs during the steps below can
  // tell that the program is ending.
  gExiting = 1;
  // The quit message needs the open connection, so it goes out before CloseServerConnection.
  if (gServerSocket != -1 && gConnected) SendQuit();
  static const UINT kFrameTimers[] = {TIMER_DCCSEND_PUMP, TIMER_DCC_PROGRESS, TIMER_RETRY, TIMER_CONNECT,
                                      TIMER_DDE_QUEUE,    TIMER_PLAY,         TIMER_BEEP,  TIMER_TICK};
  // The timers stop before the windows and records go, so that their handlers do not run on freed
  // data.
  for (UINT id : kFrameTimers) KillTimer(frame, id);
  gBeepTimer = 0;
  gBeepsLeft = 0;
  gDccSendPumpTimer = 0;
  gDccProgressTimer = 0;
  gConnectAttempt = 0;
  gConnectSeconds = 0;
  CloseServerConnection("");
  // The frame is hidden first, so the text windows do not disappear one by one in view.
  ShowWindow(frame, SW_HIDE);
  CloseAllTextWindows();
  ShutdownCleanup();
  // DestroyWindow leads to WM_DESTROY, which ends the message loop; it comes last because the
  // steps before it still use the frame and its children.
  DestroyWindow(frame);
  return 0;
}

// These are the messages after which the window procedure checks whether the picture behind the
// children has to be drawn again.
bool IsBackgroundRepaintMessage(UINT message) {
  return message == WM_MOVE || message == WM_ERASEBKGND || message == WM_CHILDACTIVATE ||
         message == WM_WINDOWPOSCHANGED || message == WM_NCPAINT;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Layout

FrameLayout ComputeFrameLayout(const FrameLayoutInput& in) {
  // The bar rectangles hold left, top, width and height, not right and bottom. With 800 by 600, a
  // toolbar of 30 and a bottom switchbar of size 24, the switchbar is {0, 575, 802, 25}, mdiTop is
  // 30 and barsHeight 55, so the client is 545 high and ends at 575.
  FrameLayout out = {};
  int left = 0;
  int top = 0;
  if (in.toolbarExists && in.toolbarShown) {
    out.toolbar = RECT{0, 0, in.width + 2, in.toolbarHeight};
    // The toolbar is placed first, so a switchbar at the top or at a side starts below it.
    top = in.toolbarHeight;
    out.barsHeight = in.toolbarHeight;
  }
  if (in.switchbarExists && in.switchbarShown) {
    const int gap = 1;
    const int size = in.switchbarSize + gap;
    switch (in.switchbarSide) {
      case 3:
        // On the right only the client's width shrinks; on the left its origin moves as well.
        out.switchbar = RECT{in.width - kSwitchbarSideWidth, top, kSwitchbarSideWidth, in.height - top};
        out.sideWidth = kSwitchbarSideWidth;
        break;
      case 2:
        out.switchbar = RECT{0, top, kSwitchbarSideWidth, in.height - top};
        left = kSwitchbarSideWidth;
        out.sideWidth = kSwitchbarSideWidth;
        break;
      case 1:
        out.switchbar = RECT{0, top, in.width + 2, size};
        // A top switchbar moves the client down and adds to barsHeight; a bottom one only adds to
        // barsHeight.
        top += size;
        out.barsHeight += size;
        break;
      default:
        out.switchbar = RECT{0, in.height - size, in.width + 2, size};
        out.barsHeight += size;
        break;
    }
  }
  out.mdiLeft = left;
  out.mdiTop = top;
  return out;
}

void LayoutFrame() {
  // The values of the last layout are kept to see whether the bars changed. They start at -1, so
  // the first run counts as a change.
  static int lastToolbarShown = -1, lastSwitchbarShown = -1, lastSide = -1, lastSize = -1, lastToolbarHeight = -1;
  // WM_SIZE can arrive before the MDI client exists, and there is nothing to lay out then.
  if (gMainWnd == nullptr || gMdiClient == nullptr) return;
  FrameLayoutInput in = {};
  // A minimised frame has no useful client area, so the size it will have when restored is worked
  // out from its normal position less borders, caption and menu: 808 wide with borders of 4 gives
  // 800.
  if (IsIconic(gMainWnd)) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(gMainWnd, &placement);
    // It will come back maximised, so the normal rectangle would give the wrong size; the WM_SIZE
    // on restoring does the layout.
    if (placement.flags & WPF_RESTORETOMAXIMIZED) return;
    const RECT& r = placement.rcNormalPosition;
    in.width = r.right - r.left - 2 * GetSystemMetrics(SM_CXFRAME);
    in.height = r.bottom - r.top -
                (2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
  } else {
    RECT client = {};
    GetClientRect(gMainWnd, &client);
    in.width = client.right;
    in.height = client.bottom;
  }
  in.toolbarExists = gToolbarWnd != nullptr;
  in.toolbarShown = gToolbarOn;
  in.toolbarHeight = gToolbarHeight;
  in.switchbarExists = gSwitchbarWnd != nullptr;
  in.switchbarShown = gSwitchbarOn;
  in.switchbarSide = gSwitchbarSide;
  in.switchbarSize = gSwitchbarSize;
  FrameLayout layout = ComputeFrameLayout(in);

  bool changed = lastToolbarShown != in.toolbarShown || lastSwitchbarShown != in.switchbarShown ||
                 lastSide != in.switchbarSide || lastSize != in.switchbarSize ||
                 lastToolbarHeight != in.toolbarHeight;
  // When the bars themselves change, they are hidden and moved without redrawing, then shown again
  // once the client has its new place. On a plain resize they stay visible.
  UINT moveFlags = SWP_NOACTIVATE | SWP_NOZORDER | (changed ? SWP_HIDEWINDOW | SWP_NOREDRAW : 0);
  struct Bar {
    HWND window;
    int shown;
    RECT place;
  };
  const Bar bars[] = {{gToolbarWnd, in.toolbarShown, layout.toolbar},
                      {gSwitchbarWnd, in.switchbarShown, layout.switchbar}};
  for (const Bar& bar : bars) {
    if (bar.window == nullptr) continue;
    if (bar.shown)
      SetWindowPos(bar.window, nullptr, bar.place.left, bar.place.top, bar.place.right, bar.place.bottom, moveFlags);
    else
      ShowWindow(bar.window, SW_HIDE);
  }
  lastToolbarShown = in.toolbarShown;
  lastSwitchbarShown = in.switchbarShown;
  lastSide = in.switchbarSide;
  lastSize = in.switchbarSize;
  lastToolbarHeight = in.toolbarHeight;

  // The client gets what the bars leave over and goes to the bottom of the Z-order, so the bars
  // stay above it.
  SetWindowPos(gMdiClient, HWND_BOTTOM, layout.mdiLeft, layout.mdiTop, in.width - layout.sideWidth,
               in.height - layout.barsHeight, SWP_NOACTIVATE);
  for (const Bar& bar : bars) {
    if (bar.window == nullptr || !bar.shown) continue;
    // Position, size and order are kept; this call only makes the bar visible again after the move
    // above may have hidden it.
    SetWindowPos(bar.window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    InvalidateRect(bar.window, nullptr, TRUE);
    UpdateWindow(bar.window);
  }
  bool maximisedPicture = false;
  HWND top = GetWindow(gMdiClient, GW_CHILD);
  if (top != nullptr && IsZoomed(top)) {
    WindowInfo* child = FindWindowByHandle(top);
    // A maximised child covers the client. If it has its own picture, that one is rendered, and
    // the client's picture is prepared below but not painted.
    if (child != nullptr && child->bgPicture != nullptr) {
      RenderBackground(child, 0);
      maximisedPicture = true;
    }
  }
  if (gMdiClientInfo != nullptr && gMdiClientInfo->bgPicture != nullptr) {
    RenderBackground(gMdiClientInfo, 1);
    if (!maximisedPicture) PaintPictureWindow(gMdiClientInfo);
  }
  UpdateWindow(gMdiClient);
  UpdateWindow(gMainWnd);
  SendMessage(gMdiClient, WM_MDIICONARRANGE, 0, 0);
  // The arranging commands are posted, so they run after this layout has finished. Tiling wins
  // when both automatic modes are on.
  if (gAutoArrange) PostMessage(gMainWnd, WM_COMMAND, IDM_ARRANGE_ICONS, 0);
  if (gAutoTile)
    PostMessage(gMainWnd, WM_COMMAND, IDM_TILE, 0);
  else if (gAutoCascade)
    PostMessage(gMainWnd, WM_COMMAND, IDM_CASCADE, 0);
}

// ---------------------------------------------------------------------------------------------------
// Toolbar buttons

int MapToolbarCommand(int id) {
  // The result tells whether the id lies in the toolbar's range, not whether a command was found:
  // a button without a row returns 1 and does nothing more.
  if (id < kToolbarFirstId || id > kToolbarLastId) return 0;
  struct ToolbarRow {
    int button;
    UINT command;
    // The value is stored before the command is posted, so the dialog it opens can read it. Button
    // 1132 sets 1 and posts IDM_LIST_CHANNELS.
    int placement;  // -1 leaves gDialogPlacement alone
  };
  static const ToolbarRow kButtons[] = {
      {1125, IDM_CONNECT, -1},         {1126, IDM_CONNECT, -1},       {1128, IDM_SETUP, -1},
      {1129, IDM_OPTIONS, -1},         {1131, IDM_CHANNELS_FOLDER, -1}, {1132, IDM_LIST_CHANNELS, 1},
      {1134, IDM_ALIASES, -1},         {1135, IDM_POPUPS, -1},        {1136, IDM_REMOTE, -1},
      {1141, IDM_FINGER, 2},           {1143, IDM_ONLINE_TIMER, 1},   {1144, IDM_COLOURS, 1},
      {1145, IDM_ADDRESS_BOOK, 1},     {1147, IDM_DCC_SEND, 2},       {1148, IDM_DCC_CHAT, 2},
      {1149, IDM_DCC_OPTIONS, 1},      {1151, IDM_NOTIFY_LIST, -1},   {1153, IDM_URL_LIST, -1},
      {1156, IDM_TILE, -1},            {1157, IDM_CASCADE, -1},       {1158, IDM_ARRANGE_ICONS, -1},
      {1160, IDM_HELP_CONTENTS, -1},
  };
  for (const ToolbarRow& row : kButtons) {
    if (row.button != id) continue;
    if (row.placement >= 0) gDialogPlacement = row.placement;
    // The command comes back to the window procedure as WM_COMMAND, so the IDM_ ids have to lie
    // outside the toolbar's range or they would be caught here again.
    PostMessage(gMainWnd, WM_COMMAND, row.command, 0);
    break;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// The procedure

LRESULT CALLBACK VazovUdediZedEded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // MM_MCINOTIFY lies below WM_USER and so still reaches the switch. A private message without a
  // row falls through to the default processing.
  if (message >= WM_USER) {
    for (const AppMessageRow& row : kAppMessages) {
      if (row.message == message) {
        row.handler(wParam, lParam);
        return 0;
      }
    }
  }
  switch (message) {
    case WM_CREATE:
      // CreateWindow has not returned yet, so the handle is stored here for code that needs
      // gMainWnd while the children are being made.
      gMainWnd = window;
      return OnCreate(window);
    case WM_SIZE:
      LayoutFrame();
      // DefFrameProc must not see WM_SIZE, as it would stretch the MDI client over the whole
      // frame, bars included.
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (info != nullptr) info->ptMinTrackSize = POINT{100, 98};
      return 0;
    }
    case WM_TIMECHANGE:
      ReadTimeZone();
      return 0;
    case WM_SYSCOLORCHANGE:
      InitColourPalette();
      // The icons were loaded for the old system colours, so they are thrown away here.
      if (gSwitchbarIcons != nullptr) DeleteObject(gSwitchbarIcons);
      gSwitchbarIcons = nullptr;  // the switchbar loads its icons again on first use
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATEAPP:
      OnActivateApp(static_cast<BOOL>(wParam));
      break;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // A command is offered to the toolbar mapping, then to the active child's window menu, then
      // to the frame's menu. What none of them takes goes to DefFrameProc, which handles the MDI
      // commands.
      if (MapToolbarCommand(id)) return 0;
      if (gActiveChild != nullptr && HandleWindowMenuCommand(gActiveChild, id)) return 0;
      if (HandleMenuCommand(window, wParam)) return 0;
      break;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of an SC_ command itself, so they are masked off before
      // comparing. If MinimizeToTray declines, the frame is minimised in the usual way.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && MinimizeToTray()) return 0;
      break;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
      break;
    case WM_EXITMENULOOP:
      // The delay leaves time for the chosen item's WM_COMMAND to be handled before the popup
      // menus are closed.
      SetTimer(window, TIMER_MENU_CLEANUP, 300, nullptr);
      break;
    case WM_PARENTNOTIFY:
      OnParentNotify(window, wParam, lParam);
      break;
    case MM_MCINOTIFY:
      OnMciNotify(wParam, lParam);
      return 0;
    case WM_CLOSE:
      return OnClose(window);
    case WM_TIMER:
      OnFrameTimer(static_cast<UINT>(wParam));
      return 0;
    default:
      // A repaint is made only when no other is running, a cached background exists and part of
      // the client is waiting to be painted.
      if (gRepaintGuard == 0 && gMdiClientInfo != nullptr && gMdiClientInfo->bgCache != nullptr &&
          IsBackgroundRepaintMessage(message) && GetUpdateRect(gMdiClient, nullptr, FALSE)) {
        LRESULT result = DefFrameProc(window, gMdiClient, message, wParam, lParam);
        // The repaint causes the same kinds of messages again; the guard keeps them from starting
        // another one. The message is sent, not posted, and its handler clears the guard before
        // this call returns.
        gRepaintGuard = 1;
        SendMessage(window, WMU_REPAINT_BACKGROUND, 0, 0);
        return result;
      }
      break;
  }
  // An MDI frame has to use DefFrameProc in place of DefWindowProc, with the client's handle; the
  // handle is still null for messages that come before the client exists.
  return DefFrameProc(window, gMdiClient, message, wParam, lParam);
}
