// Connecting to the server, registration, retries and the common close.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/lookup.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "script/script.h"
#include "ui/ui.h"

// Drives a server connection from name look-up to close as a state machine kept in globals.
// ConnectToServer resets the session, then starts the local or server look-up; socket and look-up
// answers come back as window messages to the On... functions, and OnServerConnect sends the
// registration lines. MarkConnected turns an attempt into a live connection. On failure
// ScheduleReconnect has to run before CloseServerConnection: it reads gConnecting and gConnected,
// which the close clears, and it sets gRetryScheduled, which tells the close to keep what the next
// attempt needs.
char gNick[IRC_FIELD_SIZE];
char gAltNick[IRC_FIELD_SIZE];
int gAltNickInUse = 0;
char gFullName[IRC_FIELD_SIZE];
char gEmail[IRC_FIELD_SIZE];

char gServerDescription[IRC_FIELD_SIZE];
char gServerGroupName[IRC_FIELD_SIZE];
char gServerHost[IRC_FIELD_SIZE];
std::uint16_t gServerPort = 0;
char gServerPassword[IRC_FIELD_SIZE];
char gServerName[IRC_FIELD_SIZE];

int gDefaultPort = 6667;
int gAlwaysGetHost = 1;
int gAlwaysGetIp = 1;
int gLocalIpByServer = 1;
int gRetryOn = 0;
int gRetryCount = 99;
int gRetryDelay = 60;
int gTryNextInGroup = 1;
int gReconnectOn = 0;
int gRejoinOnConnect = 0;
int gDisconnectSoundMode = 1;
int gInvisible = 0;

SOCKET gServerSocket = INVALID_SOCKET;
HANDLE gLocalLookup = nullptr;
HANDLE gServerLookup = nullptr;
int gLocalLookupPending = 0;
int gConnecting = 0;
// gConnecting and gConnected swap roles: ConnectToServer sets them to 1 and 0, MarkConnected to 0
// and 1, and CloseServerConnection clears both.
int gConnected = 0;
int gRegistered = 0;
int gMotdPending = 0;
// Set while a reconnect timer is armed. The close then keeps the remaining addresses and the
// cancel menu text, and ConnectToServer keeps the failure count.
int gRetryScheduled = 0;
int gConnectAttempt = 0;
// Ticks used by the current attempt. Zero stops the time-out clock, so an attempt starts at 1 and
// a pending retry or a live connection holds 0.
int gConnectSeconds = 0;
int gQuitSent = 0;
// Makes a second close do nothing. Whatever wants a full close later has to clear it first, as
// ConnectToServer, SetReconnectTimer and Disconnect do.
int gConnectionClosed = 0;
int gInDisconnectEvent = 0;
// The reason a close passes to ShowConnectProblemHelp. Arming a retry clears it, so the help
// appears when the attempts are over and not between them.
int gConnectFailure = CF_NONE;
// Addresses of the current host that are still untried, as dotted text. OnServerResolved fills the
// list and TakeNextAddress uses it up from the front.
ListNode* gOtherAddresses = nullptr;
// In network byte order. INADDR_NONE means that gServerName was not a dotted address and the
// look-up buffer holds the answer.
std::uint32_t gServerAddress = INADDR_NONE;
char gLocalHost[IRC_FIELD_SIZE];
char gLocalIpText[IRC_FIELD_SIZE];
// In host byte order, unlike gLocalAddress below, which keeps the network order that getsockname
// returns.
std::uint32_t gLocalIp = 0;
std::uint32_t gLocalAddress = 0;
int gNickUnconfirmed = 0;
int gRegistering = 0;
int gNickRefused = 0;
int gServerKind = 0;
char gUserModes[IRC_FIELD_SIZE] = "[+]";
// Goes up when a socket is created and again when a connection is closed, so a number remembered
// from one session no longer matches in the next.
unsigned gServerSession = 0;

// Winsock writes the look-up answer here after the call has returned, so both buffers have to
// outlive the function that starts the look-up. They are read as hostent, hence the alignment.
alignas(hostent) static char sLocalLookupBuf[MAXGETHOSTSTRUCT];
alignas(hostent) static char sServerLookupBuf[MAXGETHOSTSTRUCT];
// Scratch text shared by most functions here. A pointer into it, such as the result of
// FormatConnectError, is good until the next function writes its own text.
static char sWork[SERVER_TEXT_SIZE];

// The address being tried in place of the host's name, when a retry takes the host's next address;
// gServerHost keeps the name the user gave, so that the saved settings never get the address.
static char sTargetAddress[IRC_FIELD_SIZE];

// Reconnects that followed each other without a session that lasted; they space out after a few.
static int sFailedReconnects = 0;
static DWORD sRegisteredAt = 0;
static constexpr int kReconnectsAtFullSpeed = 3;
static constexpr int kLongestReconnectDelay = 300000;  // ms
static constexpr DWORD kLastingSession = 60000;        // ms

static constexpr int kPlayEndClear = 5;  // the /play mode that empties the queue

static constexpr int kRetrySameHostDelay = 3000;
static constexpr int kRetryOtherHostDelay = 1500;
static constexpr int kReconnectDelay = 1500;
static constexpr int kReconnectUnregisteredDelay = 3000;

// Cuts the text to IRC_FIELD_SIZE - 1 characters and treats null as empty. The target must be a
// full IRC_FIELD_SIZE array, since its real size is not passed.
void CopyField(char* field, const char* text) {
  std::snprintf(field, IRC_FIELD_SIZE, "%s", text ? text : "");
}

static void StatusInfo(const char* text) { PrintSeparated(gStatusWnd, text, gColourInfo); }
static void StatusInfo2(const char* text) { PrintSeparated(gStatusWnd, text, gColourInfo2); }

// An address picked by a retry wins over the configured host until ForgetServerTarget empties it.
static const char* ConnectHost() { return sTargetAddress[0] ? sTargetAddress : gServerHost; }

void ForgetServerTarget() { sTargetAddress[0] = '\0'; }

const char* ServerTarget() { return sTargetAddress; }

void NoteRegistered() { sRegisteredAt = GetTickCount(); }

static int WindowHasRows(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  return record && record->rows ? 1 : 0;
}

// Doubles the delay once for each failure beyond the third and caps it at five minutes. With 3000
// ms and 5 failures the loop runs for i = 3 and 4, giving 12000 ms; with 3 or fewer the delay is
// unchanged. Stopping at the cap also keeps the multiplication from overflowing however high the
// count gets.
int SpacedReconnectDelay(int delay, int failures) {
  for (int i = kReconnectsAtFullSpeed; i < failures && delay < kLongestReconnectDelay; ++i) delay *= 2;
  return delay < kLongestReconnectDelay ? delay : kLongestReconnectDelay;
}

// Socket error texts, by error number.
struct SocketErrorText {
  int code;
  const char* text;
};
// Each text starts with a bracketed number and a blank; FormatConnectError relies on that blank to
// cut the number off.
static constexpr SocketErrorText kSocketErrors[] = {
    {10000, "[0] No Error"},
    {10004, "[10004] Interrupted system call"},
    {10009, "[10009] Bad file number"},
    {10013, "[10013] Permission denied"},
    {10014, "[10014] Bad address"},
    {10022, "[10022] Invalid argument"},
    {10024, "[10024] Too many open files"},
    {10035, "[10035] Operation would block"},
    {10036, "[10036] Operation now in progress"},
    {10037, "[10037] Operation already in progress"},
    {10038, "[10038] Socket operation on non-socket"},
    {10039, "[10039] Destination address required"},
    {10040, "[10040] Message too long"},
    {10041, "[10041] Protocol wrong type for socket"},
    {10042, "[10042] Bad protocol option"},
    {10043, "[10043] Protocol not supported"},
    {10044, "[10044] Socket type not supported"},
    {10045, "[10045] Operation not supported on socket"},
    {10046, "[10046] Protocol family not supported"},
    {10047, "[10047] Address family not supported by protocol family"},
    {10048, "[10048] Address already in use"},
    {10049, "[10049] Can't assign requested address"},
    {10050, "[10050] Network is down"},
    {10051, "[10051] Network is unreachable"},
    {10052, "[10052] Net dropped connection or reset"},
    {10053, "[10053] Software caused connection abort"},
    {10054, "[10054] Connection reset by peer"},
    {10055, "[10055] No buffer space available"},
    {10056, "[10056] Socket is already connected"},
    {10057, "[10057] Socket is not connected"},
    {10058, "[10058] Can't send after socket shutdown"},
    {10059, "[10059] Too many references, can't splice"},
    {10060, "[10060] Connection timed out"},
    {10061, "[10061] Connection refused"},
    {10062, "[10062] Too many levels of symbolic links"},
    {10063, "[10063] File name too long"},
    {10064, "[10064] Host is down"},
    {10065, "[10065] No Route to Host"},
    {10066, "[10066] Directory not empty"},
    {10067, "[10067] Too many processes"},
    {10068, "[10068] Too many users"},
    {10069, "[10069] Disc Quota Exceeded"},
    {10070, "[10070] Stale NFS file handle"},
    {10071, "[10071] Too many levels of remote in path"},
    {10091, "[10091] Network SubSystem is unavailable"},
    {10092, "[10092] WINSOCK DLL Version out of range"},
    {10093, "[10093] Successful WSASTARTUP not yet performed"},
    {11001, "[11001] Host not found"},
    {11002, "[11002] Non-Authoritative Host not found"},
    {11003, "[11003] Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
    {11004, "[11004] Valid name, no data record of requested type"},
};

// A code missing from the table is written into a static buffer, so that result is overwritten by
// the next unknown code.
const char* GetSocketErrorText(int code) {
  static char text[SERVER_TEXT_SIZE];
  for (const SocketErrorText& row : kSocketErrors)
    if (row.code == code) return row.text;
  std::snprintf(text, sizeof text, "[%d] Unknown Error", code);
  return text;
}

int StartWinsock() {
  WSADATA data;
  int error = WSAStartup(MAKEWORD(1, 1), &data);
  gWinsockReady = 1;
  if (error != 0) {
    MessageBox(gMainWnd, GetSocketErrorText(error), "Wyst", MB_OK | MB_ICONERROR);
    return 0;
  }
  return 1;
}

// Drops the bracketed number: 10061 gives "*** Unable to connect (Connection refused)". Code 0
// gives the general text without a reason.
const char* FormatConnectError(int code) {
  const char* text = code ? GetSocketErrorText(code) : "";
  const char* blank = std::strchr(text, ' ');
  if (code && blank && blank[1])
    std::snprintf(sWork, sizeof sWork, "*** Unable to connect (%s)", blank + 1);
  else
    std::snprintf(sWork, sizeof sWork, "*** Unable to connect to IRC Server");
  return sWork;
}

void PrintLocalHost() {
  std::snprintf(sWork, sizeof sWork, "Local host: %s (%s)", gLocalHost[0] ? gLocalHost : "unknown",
                gLocalIpText[0] ? gLocalIpText : "unknown");
  StatusInfo2(sWork);
  SaveLocalHost();
}

static void PlayDisconnectSound() {
  if (!gEventBeeps) return;
  if (gDisconnectSoundMode == 1) {
    StartBeeps(gBeepCount);
  } else if (gDisconnectSoundMode == 2) {
    char file[SERVER_TEXT_SIZE];
    char scratch[SERVER_TEXT_SIZE];
    if (GetEventSound(3, file)) PlaySoundFile(file, scratch, 1);
  }
}

// The setup command is posted, not sent, so the caller returns and its attempt is abandoned before
// the command is handled.
static void NeedSetup(int page) {
  SetConnectMenuText("&Connect");
  MessageBeep(0);
  gSetupPage = page;
  PostMessage(gMainWnd, WM_COMMAND, IDM_SETUP, 0);
}

// Starts again from the head after each close, because the saved record and its next pointer may
// be gone. The loop ends because WM_CLOSE takes the record off the list; a channel window that
// refused to close would keep it running.
static void CloseChannelWindows() {
  for (WindowInfo* record = gWindowList; record;) {
    if (record->type == WT_CHANNEL && record->hwnd) {
      SendMessage(record->hwnd, WM_CLOSE, 0, 0);
      record = gWindowList;  // the close changed the list
      continue;
    }
    record = record->next;
  }
}

// A server text given on the command line: a host with an optional port, or a group's name.
static int TakeStartServer() {
  if (!gServerName[0]) CopyField(gServerName, gServerHost);
  // A dot marks a host; a text without one is looked up as a group name. "a.b:7000" gives host a.b
  // and port 7000, while "a.b" and "a.b:99999" both get gDefaultPort.
  if (std::strchr(gServerName, '.')) {
    char text[IRC_FIELD_SIZE];
    CopyField(text, gServerName);
    char* colon = std::strchr(text, ':');
    int port = 0;
    if (colon) {
      *colon = '\0';
      port = ToInt(colon + 1);
    }
    if (port <= 0 || port > 65535) port = gDefaultPort;
    // With nothing before the colon the configured host and port stay as they are.
    if (text[0]) {
      CopyField(gServerHost, text);
      gServerPort = static_cast<std::uint16_t>(port);
    }
    return 1;
  }
  if (!LoadServerGroup(gServerName)) {
    StatusInfo("*** No such server group");
    return 0;
  }
  char entry[SERVER_ENTRY_SIZE];
  // Called for the server it selects; the entry text is not used here.
  NextServerInGroup(entry, sizeof entry);
  return 1;
}

// Checks the settings, clears what the last session left and starts the first look-up. A nonzero
// first begins a new series of attempts; zero continues one and announces a retry number. The
// early returns for missing settings come before the reset, so they leave channel windows and
// session state untouched.
void ConnectToServer(int first) {
  if (!gRetryScheduled) sFailedReconnects = 0;  // the user's own connect, not a reconnect
  KillTimer(gMainWnd, TIMER_CONNECT);
  KillTimer(gMainWnd, TIMER_RETRY);
  // Cleared after the test at the top has read it, as that flag is what tells a timed reconnect
  // from the user's own connect.
  gRetryScheduled = 0;
  gConnectionClosed = 0;

  if (!gWinsockReady) {
    if (WindowHasRows(gStatusWnd)) PrintSeparator(gStatusWnd, gColourInfo);
    PrintToWindow(gStatusWnd, "*** Still trying to initialize Winsock...", gColourInfo);
    return;
  }
  if (!gFullName[0] || !gEmail[0] || !gNick[0] || !HasServerToConnect()) {
    NeedSetup(0);
    return;
  }
  if (gIdentOn) {
    char userId[IRC_FIELD_SIZE];
    // The check gets a copy, so the stored user id stays as entered.
    CopyField(userId, gIdentUserId);
    if (!CheckIdentUserId(userId)) {
      NeedSetup(3);
      return;
    }
    CloseIdentSockets(1);
  }
  // With rejoin on, the channel windows stay open across the reconnect.
  if (!gRejoinOnConnect) CloseChannelWindows();

  // The session's state starts afresh.
  SetToolbarConnectImage(1);
  EnableToolbarOnlineButtons(0);
  EndPlayRequest(kPlayEndClear, sWork);
  ListFree(gDelayedOps);
  gDelayedOps = nullptr;
  ListFree(gTimedUnbans);
  gTimedUnbans = nullptr;
  gAway = 0;
  gChannelCentralCountdown = 0;
  CopyField(gUserModes, "[+]");
  ResetReplyBursts();
  ResetServerFeatures();
  ClearIal();
  gLastInvite.clear();
  ListFree(gJoinWindowModes);
  gJoinWindowModes = nullptr;
  gChannelsListState = 0;
  FreeLinksList();
  ListFree(gIsonPending);
  gIsonPending = nullptr;
  ResetNotifyState();
  gLocalLookupPending = 0;
  gConnected = 0;
  gNickRefused = 0;
  gNickUnconfirmed = 0;
  gQuitSent = 0;
  gRegistered = 0;
  gConnecting = 1;
  SetConnectMenuText("&Cancel Connect");
  gMotdPending = 1;

  if (gStartConnect) {
    // Cleared before use, so later reconnects go by gServerHost and not by the command line again.
    gStartConnect = 0;
    if (!TakeStartServer()) return;
  }

  ResetFloodControl();
  ListFree(gSendQueue);
  gSendQueue = nullptr;
  DropTimers(0);
  FreeUserhostActions();

  // Renewing the host also drops the IP, because the two come from one look-up. Renewing the IP
  // alone keeps the host name, which ResolveLocalHost can then reuse without asking the system.
  if (gAlwaysGetHost) {
    gLocalIp = 0;
    gLocalIpText[0] = '\0';
    gLocalHost[0] = '\0';
  } else if (gAlwaysGetIp) {
    gLocalIp = 0;
    gLocalIpText[0] = '\0';
  }
  // From here on gServerName is the actual target. On a retry it may be a dotted address, which
  // ResolveServer recognises and uses without a look-up.
  CopyField(gServerName, ConnectHost());

  if (first) {
    gConnectAttempt = 1;
    gConnectSeconds = 1;
    std::snprintf(sWork, sizeof sWork, "*** Connecting to %s (%d)", ConnectHost(), gServerPort);
    if (gTryNextInGroup && gRetryOn) LocateServerInGroup();
  } else {
    gConnectSeconds = 1;
    // CountedRetry has already raised the count, so the first retry runs as attempt 2 and is
    // announced as #1.
    std::snprintf(sWork, sizeof sWork, "*** Connect retry #%d %s (%d)", gConnectAttempt - 1, ConnectHost(),
                  gServerPort);
  }
  StatusInfo(sWork);
  if (gIdentOn) StartIdentServer();

  // The local host is looked up first just when its IP is unknown and is not to be taken from the
  // server; otherwise the server look-up starts at once.
  if (gLocalIp == 0 && gLocalIpByServer == 0)
    ResolveLocalHost();
  else
    ResolveServer();
}

// Finds the local name and starts the look-up of its address. A stored name is reused unless
// gAlwaysGetHost is set or the name is empty or "unknown". A failure during an attempt goes to
// ScheduleReconnect(1), which disconnects when no retry applies.
void ResolveLocalHost() {
  gLocalLookupPending = 1;
  if (gAlwaysGetHost || !gLocalHost[0] || CompareNoCase(gLocalHost, "unknown") == 0) {
    if (gethostname(gLocalHost, IRC_FIELD_SIZE) != 0) CopyField(gLocalHost, "unknown");
    gLocalHost[IRC_FIELD_SIZE - 1] = '\0';
    if (!gLocalLookupPending) return;
  }
  if (CompareNoCase(gLocalHost, "unknown") == 0) {
    CopyField(gLocalIpText, "unknown");
    gLocalIp = 0;
    if (gConnecting) {
      StatusInfo2("*** Unable to get local host");
      gConnectFailure = CF_NO_LOCAL_HOST;
      ScheduleReconnect(1);
    }
    return;
  }
  gLocalLookup = WSAAsyncGetHostByName(gMainWnd, WMU_LOCALHOST_RESOLVED, gLocalHost, sLocalLookupBuf,
                                       sizeof sLocalLookupBuf);
  // Once connected, a failed look-up is ignored, so the IP already known is kept.
  if (!gLocalLookup && !gConnected) {
    gLocalIp = 0;
    if (gConnecting) {
      StatusInfo2("*** Unable to resolve local host");
      gConnectFailure = CF_LOCAL_UNRESOLVED;
      ScheduleReconnect(1);
    }
  }
}

// The server text of the command line ("-s") stands for the server until the attempt takes it.
int HasServerToConnect() { return (gServerHost[0] && gServerPort != 0) || (gStartConnect && gServerName[0]); }

// A look-up answer counts only for the attempt that asked for it: one that arrives after the attempt
// was cancelled or replaced is dropped, and opens no socket.
int IsCurrentLookupAnswer(WPARAM handle, HANDLE current) {
  // A close sets both handles to null and clears gConnecting, so an answer that was already
  // waiting in the message queue fails this test.
  return gConnecting && current != nullptr && handle == reinterpret_cast<WPARAM>(current);
}

// Stores the local name and address, and starts no server look-up itself. A failure matters while
// connecting; on a live connection it leaves the known address alone.
void OnLocalHostResolved(LPARAM notice) {
  if (WSAGETASYNCERROR(notice) != 0) {
    gLocalLookup = nullptr;
    if (gConnected) return;
    gLocalIp = 0;
    if (gConnecting) {
      StatusInfo2("*** Unable to resolve local host");
      gConnectFailure = CF_LOCAL_UNRESOLVED;
      ScheduleReconnect(1);
    }
    return;
  }
  const hostent* entry = reinterpret_cast<const hostent*>(sLocalLookupBuf);
  if (entry->h_name) CopyField(gLocalHost, entry->h_name);
  if (entry->h_addr_list && entry->h_addr_list[0]) {
    in_addr address;
    std::memcpy(&address.s_addr, entry->h_addr_list[0], sizeof address.s_addr);
    gLocalIp = ntohl(address.s_addr);
    CopyField(gLocalIpText, inet_ntoa(address));
  }
  gLocalLookupPending = 0;
  gLocalLookup = nullptr;
}

// The reason is set first, because a retry armed by ScheduleReconnect clears it again. Passing 0
// keeps ScheduleReconnect from disconnecting on its own, so the close below can print its message.
static void ServerNotResolved() {
  if (gConnecting) gConnectFailure = CF_SERVER_UNRESOLVED;
  ScheduleReconnect(0);
  CloseServerConnection("*** Unable to resolve IRC server");
}

// Turns gServerName into an address. A dotted address goes straight to OnServerResolved as if a
// look-up had succeeded, a SOCKS5 firewall gets the name unresolved, and anything else starts a
// look-up that answers by message.
void ResolveServer() {
  SaveIdentitySettings(4);
  if (gLocalIp) PrintLocalHost();
  // Without this an answer with no addresses could be read as the previous attempt's; zeroed, its
  // address list is null and the attempt fails cleanly.
  std::memset(sServerLookupBuf, 0, sizeof sServerLookupBuf);
  gServerAddress = inet_addr(gServerName);
  if (gServerAddress != INADDR_NONE) {
    OnServerResolved(0);
    return;
  }
  if (gSocksEnabled && gSocks5) {
    // The firewall resolves the name itself.
    DropFirewallRequests(0);
    ConnectThroughFirewall(gServerName, gServerPort, 0, 0);
    return;
  }
  gServerLookup = WSAAsyncGetHostByName(gMainWnd, WMU_SERVER_RESOLVED, gServerName, sServerLookupBuf,
                                        sizeof sServerLookupBuf);
  if (!gServerLookup && !gConnected) ServerNotResolved();
}

// The text is printed before the retry is scheduled, so it comes ahead of what follows; the close
// then gets an empty message and does not repeat it.
static void ConnectFailed(int error) {
  if (gConnected) return;
  StatusInfo2(FormatConnectError(error));
  if (gConnecting) gConnectFailure = CF_CONNECT_FAILED;
  ScheduleReconnect(0);
  CloseServerConnection("");
}

// Picks the target address, then opens the socket or hands over to the firewall. It is reached
// with 0 for a dotted address and with the look-up's notice for a name.
void OnServerResolved(LPARAM notice) {
  if (WSAGETASYNCERROR(notice) != 0) {
    gServerLookup = nullptr;
    if (!gConnected) ServerNotResolved();
    return;
  }
  gServerLookup = nullptr;
  in_addr target;
  target.s_addr = gServerAddress;
  if (gServerAddress == INADDR_NONE) {
    const hostent* entry = reinterpret_cast<const hostent*>(sServerLookupBuf);
    if (!entry->h_addr_list || !entry->h_addr_list[0]) {
      if (!gConnected) ServerNotResolved();
      return;
    }
    std::memcpy(&target.s_addr, entry->h_addr_list[0], sizeof target.s_addr);
    // For a host with addresses A, B and C this attempt takes A and stores B and C for retries. A
    // list still in use is not refilled, so addresses already tried do not come back.
    if (!gOtherAddresses) {
      for (int i = 1; entry->h_addr_list[i]; ++i) {
        in_addr other;
        std::memcpy(&other.s_addr, entry->h_addr_list[i], sizeof other.s_addr);
        gOtherAddresses = ListAdd(gOtherAddresses, inet_ntoa(other), LIST_APPEND, 0);
      }
    }
  }

  if (gSocksEnabled) {
    // The firewall client hands the tunnel over through OnServerConnect.
    DropFirewallRequests(0);
    ConnectThroughFirewall(inet_ntoa(target), gServerPort, 0, 0);
    return;
  }
  gServerSocket = socket(AF_INET, SOCK_STREAM, 0);
  if (gServerSocket == INVALID_SOCKET) {
    StatusInfo("*** Unable to create socket");
    Disconnect();
    return;
  }
  ++gServerSession;
  ClearServerLineBuffer();
  // Has to come before connect: it makes the socket non-blocking and asks for FD_CONNECT, which
  // brings the outcome to OnServerConnect.
  WSAAsyncSelect(gServerSocket, gMainWnd, WMU_SERVER_CONNECT, FD_CONNECT);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(gServerPort);
  address.sin_addr = target;
  if (connect(gServerSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
    int error = WSAGetLastError();
    // WSAEWOULDBLOCK is the normal answer of a non-blocking connect in progress. Any other error
    // is final, and no notice is awaited.
    if (error != WSAEWOULDBLOCK) ConnectFailed(error);
  }
}

// The user word and host word of USER.
static void RegistrationWords(std::string& user, std::string& host) {
  const char* at = std::strchr(gEmail, '@');
  if (at) {
    user.assign(gEmail, at - gEmail);
    if (user.empty()) user = "user";
  } else {
    user = gIdentUserId[0] ? gIdentUserId : "user";
  }
  // The local host name comes first, then the part after the @. With neither, the host word is
  // empty, and the quotes in the USER line still hold its place.
  if (gLocalHost[0])
    host = gLocalHost;
  else if (at)
    host = at + 1;
  else
    host.clear();
}

// Takes the outcome of the connect and registers with PASS, NICK and USER. gConnecting stays 1
// afterwards, so the time-out keeps running until MarkConnected.
void OnServerConnect(LPARAM notice) {
  // Drops a notice for an attempt that was cancelled, or for a connection already marked
  // connected.
  if (!gConnecting || gConnected) return;
  int error = WSAGETSELECTERROR(notice);
  if (error != 0) {
    gConnectFailure = CF_CONNECT_FAILED;
    ScheduleReconnect(0);
    // Copied out of sWork, because the close passes that same buffer to EndPlayRequest.
    std::string text = FormatConnectError(error);
    CloseServerConnection(text.c_str());
    return;
  }
  RearmServerSocket();
  gNickUnconfirmed = 1;
  gNickRefused = 0;
  gAltNickInUse = 0;
  gRegistering = 1;
  std::snprintf(sWork, sizeof sWork, "Status: %s", gNick);
  SetWindowText(gStatusWnd, sWork);

  char line[kEvaluateBufferSize + 4 * IRC_FIELD_SIZE];
  // The IRC protocol wants PASS before NICK and USER, so the password goes first.
  if (gServerPassword[0]) {
    std::snprintf(line, sizeof line, "PASS %s\r\n", gServerPassword);
    SendToServer(line, 0);
  }
  std::snprintf(line, sizeof line, "NICK %s\r\n", gNick);
  SendToServer(line, 0);

  std::string user, host;
  RegistrationWords(user, host);
  char fullName[kEvaluateBufferSize];
  // Evaluation runs on a copy, so gFullName keeps the text as the user entered it.
  std::snprintf(fullName, sizeof fullName, "%s", gFullName);
  EvaluateText(gStatusWnd, fullName, 0);
  // The full name goes last behind a colon, which lets it contain blanks.
  std::snprintf(line, sizeof line, "USER %s \"%s\" \"%s\" :%s\r\n", user.c_str(), host.c_str(), gServerName,
                fullName);
  SendToServer(line, 0);
}

// Ends the attempt and starts a live session with fresh counters. Clearing gConnectSeconds stops
// the time-out that would otherwise close the new connection.
void MarkConnected() {
  sockaddr_in local = {};
  int length = sizeof local;
  // Gives the local address this connection really uses; if the call fails, the earlier value
  // stays.
  if (getsockname(gServerSocket, reinterpret_cast<sockaddr*>(&local), &length) == 0)
    gLocalAddress = local.sin_addr.s_addr;
  gConnecting = 0;
  gConnected = 1;
  SetConnectMenuText("Dis&connect");
  gConnectSeconds = 0;
  gRetryScheduled = 0;
  gServerReadDeferred = 0;
  gServerLinesPrinted = 0;
  gInServerLine = 0;
  gFloodBytes = 0;
  gFloodHold = 0;
  gFloodAverage = 0;
  ClearServerLineBuffer();
  gServerKind = 0;
  ListFree(gWhoisTargets);
  gWhoisTargets = nullptr;
  ListFree(gWhoMasks);
  gWhoMasks = nullptr;
  gRawUserhostCount = 0;
  if (gOnlineTimerOn) {
    if (gOnlineTimerResetOnConnect) {
      gOnlineHours = 0;
      gOnlineMinutes = 0;
      gOnlineSeconds = 0;
    }
    SetStatusCaption(1);
  } else {
    std::snprintf(sWork, sizeof sWork, "Status: %s on %s", gNick, gServerName);
    SetWindowText(gStatusWnd, sWork);
  }
  gQuitSent = 0;
  EnableToolbarOnlineButtons(1);
}

// Takes the host's next address for the coming attempt.
static void TakeNextAddress() {
  // The list must not be empty, which the callers test. The text is copied before its node is
  // taken off the list.
  CopyField(sTargetAddress, gOtherAddresses->text);
  gOtherAddresses = ListPopFront(gOtherAddresses);
}

// Counts the reconnect first, so the fourth in a row is the first to be doubled: 1500 ms becomes
// 3000. Clearing gConnectionClosed lets the close that follows do its full work.
static void SetReconnectTimer(UINT id, int delay) {
  SetTimer(gMainWnd, id, static_cast<UINT>(SpacedReconnectDelay(delay, ++sFailedReconnects)), nullptr);
  gConnectFailure = CF_NONE;
  gRetryScheduled = 1;
  gConnectionClosed = 0;
}

// Arms the next attempt until gRetryCount retries are used. With a count of 2, attempts 1 and 2
// each arm a retry and attempt 3 does not. The host's other addresses are used up before the
// group's next server is asked for.
static void CountedRetry() {
  if (gConnectAttempt > gRetryCount) {
    gConnectAttempt = 0;
    return;
  }
  ++gConnectAttempt;
  gConnectSeconds = 0;
  char before[IRC_FIELD_SIZE];
  CopyField(before, ConnectHost());
  if (gOtherAddresses) {
    TakeNextAddress();
  } else {
    char entry[SERVER_ENTRY_SIZE];
    NextServerInGroup(entry, sizeof entry);
  }
  // Compares the target before and after the choice: going back to the same one waits 3000 ms, a
  // different one 1500 ms, before any spacing.
  int same = CompareNoCase(before, ConnectHost()) == 0;
  SetReconnectTimer(TIMER_RETRY, same ? kRetrySameHostDelay : kRetryOtherHostDelay);
}

// Decides whether another attempt follows and arms its timer. Without one, a nonzero flag
// disconnects at once, except when a connection is lost before registration; callers that close
// the connection themselves pass 0. A quit already sent rules out a reconnect.
void ScheduleReconnect(int flag) {
  gRetryScheduled = 0;
  if (gQuitSent) return;
  if (gConnected && gRegistered) {
    // A session of at least a minute ends the run of failures, so its reconnect is quick again.
    // The unsigned subtraction stays right when the tick count wraps.
    if (sRegisteredAt && GetTickCount() - sRegisteredAt >= kLastingSession) sFailedReconnects = 0;
    PlayDisconnectSound();
    if (gReconnectOn) {
      SetReconnectTimer(TIMER_CONNECT, kReconnectDelay);
      return;
    }
    gConnectFailure = CF_NONE;
    if (flag) Disconnect();
    return;
  }
  // Lost before registration finished. Counted retries come first, then a plain reconnect, then
  // the host's next address; with none of these the sound plays and the failure reason is kept for
  // the close.
  if (gConnected) {
    if (gRetryOn) {
      CountedRetry();
    } else if (gReconnectOn) {
      SetReconnectTimer(TIMER_CONNECT, kReconnectUnregisteredDelay);
    } else if (gOtherAddresses) {
      TakeNextAddress();
      SetReconnectTimer(TIMER_CONNECT, kReconnectDelay);
    } else {
      PlayDisconnectSound();
      gConnectFailure = CF_LOST_BEFORE_WELCOME;
    }
    return;
  }
  // An attempt that did not connect goes on through counted retries or the host's other addresses.
  // gReconnectOn has no say here, as it concerns connections that were made.
  if (gConnecting) {
    if (gRetryOn) {
      CountedRetry();
    } else if (gOtherAddresses) {
      TakeNextAddress();
      SetReconnectTimer(TIMER_CONNECT, kReconnectDelay);
    } else if (flag) {
      Disconnect();
    }
    return;
  }
  if (flag) Disconnect();
}

// Every attempt ends at the time-out, retries or not: a server that accepts and never answers would
// otherwise keep an attempt without retries waiting for ever.
void TickConnectAttempt() {
  if (!gConnecting || gConnectSeconds == 0) return;
  // With a delay of 60 the count starts at 1 and passes the limit on the sixtieth tick, when it
  // becomes 61.
  if (++gConnectSeconds <= gRetryDelay) return;
  StatusInfo("*** Connection attempt timed out...");
  ScheduleReconnect(0);
  CloseServerConnection("");
}

// Ends the connection or attempt and the whole series of retries. The retry state is cleared
// first, so the close also frees the remaining addresses and restores the connect menu. The quit
// goes out while the socket is still open.
void Disconnect() {
  KillTimer(gMainWnd, TIMER_CONNECT);
  KillTimer(gMainWnd, TIMER_RETRY);
  gRetryScheduled = 0;
  gConnectAttempt = 0;
  gConnectSeconds = 0;
  sFailedReconnects = 0;
  if (gConnected) {
    SendQuit();
    if (WindowHasRows(gStatusWnd)) PrintSeparator(gStatusWnd, gColourInfo);
    PrintToWindow(gStatusWnd, "*** Disconnected from server", gColourInfo);
  } else if (gConnecting) {
    PrintToWindow(gStatusWnd, "*** Connect cancelled", gColourInfo);
  }
  gConnectionClosed = 0;
  CloseServerConnection("");
}

// Tears down look-ups, socket, queues and per-channel state. Returns nonzero when an attempt or
// connection was in progress, and 0 when called from within the disconnect event. The message is
// printed just when something was in progress.
int CloseServerConnection(const char* message) {
  if (gInDisconnectEvent) return 0;
  int wasConnecting = gConnecting;
  int wasConnected = gConnected;
  int inProgress = wasConnecting || wasConnected;
  if (gConnectionClosed) return inProgress;

  EnableToolbarOnlineButtons(0);
  if (inProgress && message && message[0]) StatusInfo(message);

  if (gLocalLookup) WSACancelAsyncRequest(gLocalLookup);
  if (gServerLookup) WSACancelAsyncRequest(gServerLookup);
  gLocalLookup = nullptr;
  gServerLookup = nullptr;
  if (gServerSocket != INVALID_SOCKET) {
    // Stops further notices for the socket before it is closed.
    WSAAsyncSelect(gServerSocket, gMainWnd, 0, 0);
    shutdown(gServerSocket, SD_BOTH);
    closesocket(gServerSocket);
    gServerSocket = INVALID_SOCKET;
  }
  ++gServerSession;

  SetWindowText(gStatusWnd, "Status");
  DropFirewallRequests(0);
  if (gPlayQueue) EndPlayRequest(kPlayEndClear, sWork);
  gAway = 0;
  gStartChannels.clear();
  CopyField(gUserModes, "[+]");
  gOwnUserhostPending = 0;
  gNotifyFirstCheck = 0;
  DropTimers(0);

  if (gNotifyWnd) SendMessage(gNotifyWnd, WM_CLOSE, 0, 0);
  if (gChannelsFolderDlg) SendMessage(gChannelsFolderDlg, WM_CLOSE, 0, 0);

  if (gConnectFailure != CF_NONE) {
    int code = gConnectFailure;
    // Cleared before the help is shown, so a close that happens meanwhile does not show it twice.
    gConnectFailure = CF_NONE;
    ShowConnectProblemHelp(code);
  }
  if (gIdentOn && gIdentOnlyConnecting) CloseIdentSockets(0);
  // With no retry coming the interface returns to its idle state and the next connect starts from
  // the configured host.
  if (!gRetryScheduled) {
    SetConnectMenuText("&Connect");
    SetToolbarConnectImage(0);
    ListFree(gOtherAddresses);
    gOtherAddresses = nullptr;
    ForgetServerTarget();
  }
  ResetFloodControl();
  ListFree(gSendQueue);
  gSendQueue = nullptr;

  // Channel windows stay open; what is reset is the state that depended on the server.
  for (WindowInfo* record = gWindowList; record; record = record->next) {
    if (record->type != WT_CHANNEL) continue;
    record->joinState = 0;
    record->pendingModes = 0;
    record->pendingCreation = 0;
    record->pendingWho = 0;
    record->ialComplete = 0;
    if (record->hwnd && UpdateNickList(CurrentNick(), record, 0, 0))
      PrintToWindow(record->hwnd, "*** Disconnected", gColourInfo);
  }

  // The event runs while gConnected is still set, and the guard makes a close started by a script
  // return at once.
  if (gEventsOn && wasConnected) {
    gInDisconnectEvent = 1;
    gHalted = 0;
    FireEvent("DISCONNECT", EP_ON);
    gInDisconnectEvent = 0;
  }
  gLocalLookupPending = 0;
  gConnected = 0;
  gConnecting = 0;
  gRegistering = 0;
  gConnectionClosed = 1;
  return inProgress;
}
