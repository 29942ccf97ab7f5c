// Start-up and shut-down: the program's entry, its early and late start-up, the loop and the clean-up.
#include "core/startup.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "commands/commands.h"
#include "core/background.h"
#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/keptfiles.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/tick.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/protect.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "resources/accelerators.h"
#include "resources/dialogs.h"
#include "resources/menus.h"
#include "script/script.h"
#include "ui/ui.h"

// Carries the program from its command line to its last settings flush. WinMain calls StartWyst,
// which resets the globals, reads the command line and then the settings, creates the frame and
// status window and, once sockets are up, runs FinishStartup; RunMessageLoop then dispatches until
// WM_QUIT and FinishWyst releases what is left. Much of the late work is posted to the frame, so
// it happens only when the loop runs. A close signal merely sets a flag, which TakeCloseSignal
// turns into a close that FinishWyst must finish without a message box.
HINSTANCE gInstance = nullptr;
std::string gVersion;
int gNewShell = 1;
int gStartConnect = 0;
std::string gStartChannels;
int gExiting = 0;
int gInputExtraHeight = 2;
int gTraySupported = 0;
int gWinsockReady = 0;
HMENU gMainMenu = nullptr;
HMENU gMainSubMenus[kMainSubMenuCount] = {};
HACCEL gAccelTable = nullptr;
HHOOK gKeyboardHook = nullptr;
HWND gMainWnd = nullptr;
HWND gMdiClient = nullptr;
HWND gAppActive = nullptr;
ListNode* gFlashPending = nullptr;
int gRepaintGuard = 0;
int gCommandLineNick = 0;
int gCommandLineAltNick = 0;
int gQuietClose = 0;

namespace {

constexpr const char* kVersion = "v0.1";
constexpr int kMessageQueueSize = 100;

// Written by the signal handler and polled by TakeCloseSignal; volatile sig_atomic_t is the type
// that a handler may portably write.
volatile sig_atomic_t gCloseSignalled = 0;

// N is deduced from the array, so a pointer will not compile here. A text that is too long is cut
// to N - 1 characters and still terminated.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Command line

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Setting bit 0x20 folds capitals, so "-N" equals "-n". For a lone "-" the second character is the
// terminator or a blank, which gives a blank and matches no switch letter.
static bool HasPrefix(const char* word, char second) {
  return word[0] == '-' && (word[1] | 0x20) == second;
}

void ParseCommandLineText(const char* commandLine, CommandLineRequest* request) {
  if (commandLine == nullptr || request == nullptr) return;
  const char* p = commandLine;
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (*p == '\0') break;
    const char* word = p;
    const char* end = word;
    while (*end != '\0' && !IsBlank(*end)) ++end;
    std::string text(word, end);
    p = end;
    // Only the bare two-character switch is dropped; a longer word such as "-data" goes on and
    // ends up as the settings file name.
    if (text.size() == 2 && HasPrefix(word, 'd')) continue;
    // A later channel word or -j replaces the earlier channels instead of adding to them.
    if (word[0] == '#' || word[0] == '&' || word[0] == '+') {
      request->channels = text;
      request->connect = 1;
      continue;
    }
    std::string value = text.size() >= 2 ? text.substr(2) : std::string();
    if (HasPrefix(word, 'n')) {
      if (value.empty()) continue;
      // "-nann,ann2" sets both nicks, "-n,ann2" only the alternate and "-nann," only the nick.
      // Without a comma, substr(0, npos) takes the whole value.
      size_t comma = value.find(',');
      std::string nick = value.substr(0, comma);
      if (!nick.empty()) request->nick = nick;
      if (comma != std::string::npos && comma + 1 < value.size()) request->altNick = value.substr(comma + 1);
      continue;
    }
    if (HasPrefix(word, 's')) {
      if (value.empty()) continue;
      request->server = value;
      request->connect = 1;
      continue;
    }
    if (HasPrefix(word, 'j')) {
      if (value.empty()) continue;
      request->channels = value;
      request->connect = 1;
      continue;
    }
    if (HasPrefix(word, 'p')) {
      // The key is attached to channels already read, so order matters: "#room -pkey" gives "#room
      // key", but in "-pkey #room" the key is ignored.
      if (value.empty() || request->channels.empty()) continue;
      request->channels += ' ';
      request->channels += value;
      request->connect = 1;
      continue;
    }
    // The settings file: "-i" and its value, or any other word. A value that opens a double quote runs
    // to the closing one, blanks included, and the next word begins after it.
    const char* start = HasPrefix(word, 'i') ? word + 2 : word;
    // The word was split at the first blank, which may lie inside the quotes, so the closing quote
    // is searched in the whole remaining line. For -i"my set.ini" the word ends after "my", yet
    // the file becomes "my set.ini".
    if (*start == '"') {
      const char* close = std::strchr(start + 1, '"');
      // Without a closing quote the rest of the line is the file name and there are no further
      // words to read.
      if (close == nullptr) {
        request->settingsFile = start + 1;
        break;
      }
      request->settingsFile.assign(start + 1, close);
      p = close + 1;
      continue;
    }
    // A bare "-i" leaves start equal to end and keeps a file name given earlier.
    if (start < end) request->settingsFile.assign(start, end);
  }
}


void ParseCommandLine(const char* commandLine) {
  CommandLineRequest request;
  ParseCommandLineText(commandLine, &request);
  // Only non-empty fields are copied, so whatever the line does not mention keeps its previous
  // value. The flag goes up with the nick because loading the settings must then leave it alone.
  if (!request.nick.empty()) {
    CopyField(gNick, request.nick);
    gCommandLineNick = 1;
  }
  if (!request.altNick.empty()) {
    CopyField(gAltNick, request.altNick);
    gCommandLineAltNick = 1;
  }
  if (!request.server.empty()) CopyField(gServerName, request.server);
  if (!request.channels.empty()) gStartChannels = request.channels;
  if (!request.settingsFile.empty()) gSettingsFile = request.settingsFile;
  // The flag is only ever raised here; InitApplication clears it before the parse.
  if (request.connect) gStartConnect = 1;
}

// ---------------------------------------------------------------------------------------------------
// Start-up

void InitApplication(const char* commandLine) {
  gExiting = 0;
  gQuietClose = 0;
  ReadTimeZone();
  ClearMathError();
  std::srand(static_cast<unsigned>(GetTimeNow()));
  gNewShell = 1;
  gStartChannels.clear();
  // These are emptied before the parse, so that after a second start in the same process nothing
  // of the previous run's command line remains.
  gNick[0] = gAltNick[0] = gServerName[0] = '\0';
  gCommandLineNick = gCommandLineAltNick = 0;
  gFileBuf[0] = gFileBuf2[0] = '\0';
  gFingerHost[0] = '\0';
  // Comes before everything that needs gProgramDir: the default file name below and
  // ResolveSettingsFileName.
  GetProgramDirectory();
  // The default goes in first, so the command line can replace it; the result becomes a full path
  // only after the parse.
  gSettingsFile = gProgramDir + "wyst.ini";
  gStartConnect = 0;
  ParseCommandLine(commandLine);
  gInputExtraHeight = 2;
  ResolveSettingsFileName();
  ClearAliasIndex();
  ClearVariableIndex();
  ClearIal();
  gLastInputTime = static_cast<std::time_t>(GetTimeNow());
  gOnlineTimeMark = static_cast<long long>(GetTimeNow());
}

int RegisterWindowClasses() {
  struct ClassRow {
    const char* name;
    int icon;
    UINT extraStyle;
  };
  // Each row gives the class name, the icon resource and extra styles. Only "send" and "get" ask
  // for a full repaint whenever their width or height changes.
  static const ClassRow kTextClasses[] = {
      {"status", 4, 0},  {"channel", 5, 0},  {"query", 6, 0},  {"list", 7, 0},
      {"chat", 10, 0},   {"fserv", 11, 0},   {"finger", 12, 0}, {"url", 13, 0},
      {"notify", 14, 0}, {"links", 15, 0},   {"send", 8, CS_HREDRAW | CS_VREDRAW},
      {"get", 9, CS_HREDRAW | CS_VREDRAW},
  };
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  WNDCLASS frame = {};
  frame.style = CS_OWNDC | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;
  frame.lpfnWndProc = VazovUdediZedEded;
  frame.hInstance = gInstance;
  frame.hIcon = LoadIcon(gInstance, MAKEINTRESOURCE(1));
  frame.hCursor = arrow;
  // A system colour used as a class brush is passed as its index plus one, which keeps colour 0
  // distinct from a null brush.
  frame.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_APPWORKSPACE + 1));
  frame.lpszMenuName = MAKEINTRESOURCE(IDR_MAIN_MENU);
  frame.lpszClassName = "Wyst";
  // The caller treats one failed class as fatal, so registration stops at the first refusal.
  if (RegisterClass(&frame) == 0) return 0;
  for (const ClassRow& row : kTextClasses) {
    WNDCLASS text = {};
    text.style = CS_DBLCLKS | CS_OWNDC | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW | row.extraStyle;
    text.lpfnWndProc = ChildWndProc;
    text.hInstance = gInstance;
    text.hIcon = LoadIcon(gInstance, MAKEINTRESOURCE(row.icon));
    text.hCursor = arrow;
    text.lpszClassName = row.name;
    if (RegisterClass(&text) == 0) return 0;
  }
  return 1;
}

int CreateMainWindow(int showCommand) {
  InitColourPalette();
  WindowPosition saved;
  ReadWindowPosition("main", &saved);
  int x = saved.left, width = saved.width, y = saved.top, height = saved.height;
  // Four zeros mean that no position is stored. The frame then takes three quarters of the
  // desktop, centred: on 1920 by 1080 it is 1440 by 810, at x 240 and y 135.
  if (x == 0 && width == 0 && y == 0 && height == 0) {
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    width = desktop.right / 2 + desktop.right / 4;
    x = (desktop.right - width) / 2;
    height = desktop.bottom / 2 + desktop.bottom / 4;
    y = (desktop.bottom - height) / 2;
  }
  HWND frame = CreateWindow("Wyst", "Wyst", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, width, height, nullptr,
                            nullptr, gInstance, nullptr);
  // gMdiClient is not set in this function; it has to be filled in while CreateWindow runs, before
  // this test.
  if (frame == nullptr || gMdiClient == nullptr) return 0;
  gMainWnd = frame;
  gMainMenu = GetMenu(frame);
  // The submenus are kept by position, and GetSubMenu gives null for a missing one, which is why
  // users of the array test the entry first.
  for (int i = 0; i < kMainSubMenuCount; ++i) gMainSubMenus[i] = GetSubMenu(gMainMenu, i);
  SetToolbarConnectImage(0);
  RebuildMenubarPopup(0, 1);
  if (gMainSubMenus[3] != nullptr) {
    // Tile and cascade exclude each other in the menu, with tile winning when both are set;
    // arrange is checked independently.
    if (gAutoTile)
      CheckMenuItem(gMainSubMenus[3], IDM_AUTO_TILE, MF_BYCOMMAND | MF_CHECKED);
    else if (gAutoCascade)
      CheckMenuItem(gMainSubMenus[3], IDM_AUTO_CASCADE, MF_BYCOMMAND | MF_CHECKED);
    if (gAutoArrange) CheckMenuItem(gMainSubMenus[3], IDM_AUTO_ARRANGE, MF_BYCOMMAND | MF_CHECKED);
  }
  DrawMenuBar(frame);
  // State 2 restores a maximised frame, 1 a minimised one and 3 one that was in the tray. Any
  // other state follows the show command of the launch.
  if (saved.state == 2) {
    ShowWindow(frame, SW_SHOWMAXIMIZED);
  } else if (saved.state == 1 || saved.state == 3) {
    // State 1 goes to the tray only when minimising to it is switched on, state 3 whenever a tray
    // exists. Without tray support both start minimised in the ordinary way.
    if (gTraySupported && (gMinimiseToTray || saved.state == 3)) {
      UpdateTrayIcon(TRAY_ADD);
      // ShowWindow is not called on this path, so the frame stays hidden and the tray icon stands
      // for it.
      gFrameInTray = 1;
    } else {
      ShowWindow(frame, SW_SHOWMINNOACTIVE);
    }
  } else {
    ShowWindow(frame, showCommand);
  }
  LayoutFrame();
  InitMdiBackground();
  UpdateControlBrushes();
  gStatusWnd = CreateWindowOfType("Status Window", WT_STATUS, 0);
  // The status window is as necessary as the frame: without it the start fails and StartWyst
  // destroys the frame.
  if (gStatusWnd == nullptr) return 0;
  if (gSwitchbarOn) {
    LayoutSwitchbar();
    PaintSwitchbar(nullptr);
  }
  return 1;
}

// A dotted IPv4 text in host byte order; 0 when it is none.
static std::uint32_t ParseDottedAddress(const char* text) {
  unsigned parts[4] = {};
  char tail = '\0';
  if (std::sscanf(text, "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) return 0;
  std::uint32_t address = 0;
  for (unsigned part : parts) {
    if (part > 255) return 0;
    address = (address << 8) | part;
  }
  return address;
}

void FinishStartup() {
  // An address that is already known is kept; the text is parsed only when the number is still 0.
  if (gLocalIpText[0] != '\0' && gLocalIp == 0) {
    gLocalIp = ParseDottedAddress(gLocalIpText);
    // A text that gives no address is dropped, so text and number do not contradict each other.
    if (gLocalIp == 0) gLocalIpText[0] = '\0';
  }
  SetMainTitle();
  if (gCreateFoldersMode != 0) {
    OfferLogsFolder();
    OfferSoundsFolder();
    SaveOptions();
  }
  AddSoundExtensionRules();
  InitDde();
  gAccelTable = LoadAccelerators(gInstance, MAKEINTRESOURCE(IDR_ACCELERATORS));
  // The hook covers this thread alone, and FinishWyst must remove it.
  gKeyboardHook = SetWindowsHookEx(WH_KEYBOARD, KeyboardHookProc, nullptr, GetCurrentThreadId());
  // The three servers are started by posted messages, so they begin only when the message loop
  // runs, after the start-up has returned.
  if (gIdentOn) PostMessage(gMainWnd, WMU_IDENTD_START, 0, 0);
  if (gFingerServerOn) PostMessage(gMainWnd, WMU_FINGERD_START, 0, 0);
  if (gDccServerOn) PostMessage(gMainWnd, WMU_DCCSERVER_START, 0, 0);
  LoadScriptsAtStart();
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  // A start that connects asks the desktop for the mail program on the frame's first tick, a second in,
  // when its registration has gone out; any other start asks now.
  if (!ConnectsAtStart()) SettleMailProgram();
  RunAutoConnect();
}

static bool HasIdentityAndServer() {
  return gFullName[0] != '\0' && gEmail[0] != '\0' && gNick[0] != '\0' && HasServerToConnect();
}

// Must stay the same test as the connecting branch of RunAutoConnect. FinishStartup relies on it
// to decide whether the mail program is settled now or left to the first tick.
bool ConnectsAtStart() { return (gConnectOnStart || gStartConnect) && HasIdentityAndServer(); }

void RunAutoConnect() {
  if (gConnectOnStart || gStartConnect) {
    if (HasIdentityAndServer()) {
      PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    } else {
      // With details missing, a beep and the first setup page replace the connection. The return
      // keeps gSetupOnStart from posting a second setup command.
      MessageBeep(0);
      gSetupPage = 0;
      PostMessage(gMainWnd, WM_COMMAND, IDM_SETUP, 0);
      return;
    }
  }
  // Also reached after a connect was posted; setup then queues behind it.
  if (gSetupOnStart) PostMessage(gMainWnd, WM_COMMAND, IDM_SETUP, 0);
}

// ---------------------------------------------------------------------------------------------------
// Shut-down

template <typename Session>
static void FreeSessions(Session*& head, void (*freeSession)(Session*, int)) {
  // The head is taken by reference and read again on each round, because freeSession is expected
  // to unlink the session from the same global list.
  while (head != nullptr) {
    Session* first = head;
    freeSession(first, 0);
    if (head == first) head = first->next;  // a session its own free left linked is dropped from the walk
  }
}

// -1 means no socket. Storing it back makes a repeated call harmless and keeps a reused descriptor
// number from being closed by mistake.
static void CloseSocket(int& socket) {
  if (socket != -1) closesocket(socket);
  socket = -1;
}

void ShutdownCleanup() {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // All saving comes before the freeing further down, since the savers need the lists and files
  // still loaded.
  SaveMainWindowPosition();
  SaveOptions();
  SaveTextAndFiles();
  SaveIdentitySettings(0);
  SaveDirectories();
  SaveDdeSettings();
  SaveNotifyList();
  SaveColourAssignments();
  SaveUrlList(gUrlDropUnmarked);
  // Timed ignores are ticked before the ignore list is written, so the file gets the list as the
  // tick leaves it.
  TickTimedIgnores(1);
  SaveIgnoreList();
  SaveAutoOpList();
  SaveProtectList();
  SaveAliasFileList(1);
  SavePopupFileList(1);
  TickTimedVariables(1);
  SaveRemoteFileList(1);

  for (HMENU* menu : {&gPopupMenu, &gMenubarPopup}) {
    // IsMenu passes over a handle that no longer names a menu, as happens when a menu was
    // destroyed together with the one that held it.
    if (*menu != nullptr && IsMenu(*menu)) DestroyMenu(*menu);
    *menu = nullptr;
  }
  char scratch[700] = {};
  if (gPlayQueue != nullptr) EndPlayRequest(5, scratch);
  while (gWindowList != nullptr) FreeWindowRecord(gWindowList);
  FreeBackgrounds();
  std::free(gLastInputLine);
  gLastInputLine = nullptr;

  FreeAliasFiles();
  FreePopupFiles();
  FreeRemoteFiles();
  DropTimers(1);
  for (ListNode** list : {&gServerGroup, &gAutoOpList, &gIgnoreList, &gTimedIgnores, &gProtectList, &gUrlList,
                          &gExtensionRules, &gDelayedOps, &gMsgNicks, &gBanListRows, &gTimedUnbans, &gIsonPending, &gPerformList,
                          &gFingerHistory, &gDdeQueue, &gCollectedMenuLines, &gReplyThrottle, &gWhoisThrottle, &gInviteThrottle, &gFlashPending,
                          &gEventSounds, &gJoinWindowModes, &gFloodQueue, &gSendQueue,
                          &gDropRules, &gShiftDropRules}) {
    // The loop goes over the addresses of the globals, not copies of them, so each can be set to
    // null and a later start finds empty lists.
    ListFree(*list);
    *list = nullptr;
  }
  FreeSessionLists();
  ClearAliasIndex();
  ClearVariableIndex();
  ClearIal();
  CloseAllScriptSockets();
  FreeBitmapCache(1);
  FreeSessions(gDccSends, FreeDccSendSession);
  FreeSessions(gDccGets, FreeDccGetSession);
  FreeSessions(gDccChats, FreeDccChatSession);
  while (gFirewallRequests != nullptr) FreeFirewallRequest(gFirewallRequests);
  FreeDnsQueue();
  FreeUserhostActions();
  FreeNotifyList();
  FreeLinksList();
  for (int* socket : {&gFingerSocket, &gFingerServerSocket, &gFingerServerClient}) CloseSocket(*socket);
  CloseDccServerRequest(0);  // the listener and a request connection still open
  CloseIdentSockets(0);
  CloseChannelsListFile();
  ListFree(gSoundQueue);
  gSoundQueue = nullptr;
  SendSoundCommand("close wystwav");
  SendSoundCommand("close wystmid");
  // Puts back the cursor that was showing before the wait cursor.
  SetCursor(previous);
}

// ---------------------------------------------------------------------------------------------------
// Close signals: the handler only marks the request; the frame's timer takes it to the close path. The
// handler is reset by the first signal, so a second one ends the program at once even when the loop is
// too busy for the timer (a flood of server lines).

extern "C" void OnCloseSignal(int) { gCloseSignalled = 1; }

void InstallCloseSignals() {
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets restartable system calls continue after the handler instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  // The timer looks for the flag every 200 milliseconds. It needs the frame, so this call belongs
  // after CreateMainWindow.
  if (gMainWnd != nullptr) SetTimer(gMainWnd, TIMER_CLOSE_SIGNAL, 200, nullptr);
}

// With the default action back, a signal during the final shut-down ends the process directly,
// since no timer polls the flag any more.
void RemoveCloseSignals() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// The close under way was asked for by a signal: nobody may be there to answer a box.
static int sClosingForSignal = 0;

int TakeCloseSignal() {
  if (!gCloseSignalled) return 0;
  // Clearing the flag makes one request start one close. sClosingForSignal stays set for
  // FinishWyst and is reset by the next StartWyst.
  gCloseSignalled = 0;
  sClosingForSignal = 1;
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// The entry

// A save that fails while the program runs is told in the status window, once per failure.
static void ReportSettingsNotSaved(const char* failure) {
  // During the exit this stays silent, because FinishWyst reports the result of the last flush
  // itself.
  if (gStatusWnd == nullptr || !IsWindow(gStatusWnd) || gExiting) return;
  PrintSeparated(gStatusWnd, std::string("*** The settings could not be saved: ") + failure, gColourInfo2);
}

// A key that cannot seal passwords is told once; before the status window exists it waits for it.
static std::string sKeyProblem;

static void ShowKeyProblem() {
  // Returning here keeps the text, so a problem met before the status window exists is shown by
  // the later call in StartWyst. Clearing it after printing prevents a repeat.
  if (sKeyProblem.empty() || gStatusWnd == nullptr || !IsWindow(gStatusWnd)) return;
  PrintSeparated(gStatusWnd, "*** Passwords cannot be sealed: " + sKeyProblem, gColourInfo2);
  sKeyProblem.clear();
}

static void ReportKeyProblem(const char* problem) {
  sKeyProblem = problem;
  ShowKeyProblem();
}

// Other users who can write the Wyst folder can replace the files in it: the user is told once a run.
static void WarnAboutOpenProgramFolder() {
  if (gStatusWnd == nullptr || !WritableByOthers(gProgramDir.c_str())) return;
  PrintSeparated(gStatusWnd, "*** Warning: other users can write the Wyst folder " + gProgramDir, gColourInfo2);
}

BOOL StartWyst(HINSTANCE instance, const char* commandLine, int showCommand) {
  // The windows made now are painted at the toolkit's first turn, after what the start queued (the connect
  // and its registration); nothing of them is on the screen before that turn anyway.
  HoldPaintsUntilIdle();
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  gInstance = instance;
  gVersion = kVersion;
  // Static, because classes, menus and dialogs last for the whole process and a second start must
  // not register them again. The flag is set only after success, so a failed start tries again.
  static bool classesRegistered = false;
  if (!classesRegistered) {
    RegisterMenus();
    RegisterAccelerators();
    RegisterDialogs();
    if (!RegisterWindowClasses()) return FALSE;
    classesRegistered = true;
  }
  // Asks for 100 messages, then 99 and so on until a size is accepted; reaching 0 means that even
  // a queue of one was refused.
  int queue = kMessageQueueSize;
  while (queue > 0 && !SetMessageQueue(queue)) --queue;
  if (queue == 0) return FALSE;
  sClosingForSignal = 0;
  InitApplication(commandLine != nullptr ? commandLine : "");
  // Installed before LoadSettings, so that a key problem found while loading is remembered until
  // it can be shown.
  SetProtectionFailureReporter(ReportKeyProblem);
  LoadSettings();
  // The probe must come before CreateMainWindow, which reads gTraySupported to decide whether the
  // frame may start in the tray.
  gTraySupported = UpdateTrayIcon(TRAY_PROBE);
  gFrameInTray = 0;
  if (!CreateMainWindow(showCommand)) {
    if (gMainWnd != nullptr && IsWindow(gMainWnd)) DestroyWindow(gMainWnd);
    gMainWnd = gMdiClient = nullptr;
    return FALSE;
  }
  // Waits until the status window exists, since the reporter prints there and drops the message
  // otherwise.
  SetProfileFailureReporter(ReportSettingsNotSaved);
  WarnAboutOpenProgramFolder();
  ShowKeyProblem();
  // The first menu stays grey until the sockets are ready.
  if (gMainSubMenus[0] != nullptr) EnableMenuItem(gMainSubMenus[0], 0, MF_BYPOSITION | MF_GRAYED);
  if (StartWinsock()) {
    if (gMainSubMenus[0] != nullptr) EnableMenuItem(gMainSubMenus[0], 0, MF_BYPOSITION | MF_ENABLED);
    FinishStartup();
  } else {
    // Without sockets the frame is told to close, but by a posted message: StartWyst still returns
    // TRUE and the loop carries out the normal close.
    PostMessage(gMainWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  RemoveStaleTemporaryFiles();
  InstallCloseSignals();
  return TRUE;
}

int RunMessageLoop() {
  MSG message = {};
  // GetMessage gives 0 for WM_QUIT and a negative value for an error; "> 0" ends the loop on both.
  while (GetMessage(&message, nullptr, 0, 0) > 0) {
    // The MDI keys get the first look, then the program's accelerators. A message that either has
    // used must not be translated or dispatched again.
    if (gMdiClient != nullptr && TranslateMDISysAccel(gMdiClient, &message)) continue;
    if (gAccelTable != nullptr && gMainWnd != nullptr && TranslateAccelerator(gMainWnd, gAccelTable, &message)) continue;
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  return static_cast<int>(message.wParam);
}

int FinishWyst() {
  RemoveCloseSignals();
  WSACleanup();
  if (gKeyboardHook != nullptr) UnhookWindowsHookEx(gKeyboardHook);
  gKeyboardHook = nullptr;
  ShutdownDde();
  if (gTraySupported) UpdateTrayIcon(TRAY_DELETE);
  if (gAccelTable != nullptr) DestroyAcceleratorTable(gAccelTable);
  gAccelTable = nullptr;
  // The reporter is taken out before the last flush, because the status window it prints to is
  // gone; the result is handled right here.
  SetProfileFailureReporter(nullptr);
  if (!FlushPrivateProfiles()) {
    if (sClosingForSignal) {
      // A box would keep the program from ending; the failure goes where it can be read afterwards.
      std::string text = std::string("The settings could not be saved: ") + PrivateProfileFailure();
      std::fprintf(stderr, "wyst: %s\n", text.c_str());
      WriteDebugLine(("*** " + text).c_str());
    } else {
      // The windows are gone: a box is the one place left to say that the settings were lost.
      std::string text = std::string("The settings could not be saved:\r") + PrivateProfileFailure();
      MessageBox(nullptr, text.c_str(), "Wyst", MB_OK | MB_ICONERROR);
    }
  }
  // Cleared so that a later StartWyst in the same process does not mistake old handles for live
  // windows.
  gMainWnd = gMdiClient = gStatusWnd = gActiveChild = gAppActive = nullptr;
  gMainMenu = nullptr;
  for (HMENU& menu : gMainSubMenus) menu = nullptr;
  gWinsockReady = 0;
  return 0;
}

int WinMain(HINSTANCE instance, HINSTANCE, char* commandLine, int showCommand) {
  // A failed start skips FinishWyst, because StartWyst has already taken down the frame it made.
  if (!StartWyst(instance, commandLine, showCommand)) return 0;
  // The loop's exit code is not used; the process returns the 0 of FinishWyst.
  RunMessageLoop();
  return FinishWyst();
}
