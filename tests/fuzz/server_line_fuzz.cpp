// The server line dispatcher with every handler, inside the running program: each input is a stream of
// server lines as the receive path cuts them, handled while the program is connected to a loopback peer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/app.h"
#include "platform/socket.h"
#include "platform/testing.h"
#include "platform/window.h"

// The font library keeps caches for the life of the process, which the leak checker reports at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

SOCKET gPeer = INVALID_SOCKET;  // the server's end of the connection; whatever the program sends is read here

// A connected pair on 127.0.0.1: the program's end becomes the server socket.
bool ConnectLoopback() {
  if (gPeer != INVALID_SOCKET) closesocket(gPeer);
  gPeer = INVALID_SOCKET;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  address.sin_port = 0;
  int length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
  for (int tries = 0; tries < 2000 && gPeer == INVALID_SOCKET; ++tries) {
    gPeer = accept(listener, nullptr, nullptr);
    if (gPeer == INVALID_SOCKET) {
      MSG message;
      while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    }
  }
  closesocket(listener);
  if (gPeer == INVALID_SOCKET) return false;
  u_long on = 1;
  ioctlsocket(gPeer, FIONBIO, &on);
  gServerSocket = client;
  gConnected = 1;
  gRegistered = 1;
  gMotdPending = 0;
  return true;
}

void DrainPeer() {
  char buffer[4096];
  while (recv(gPeer, buffer, sizeof buffer, 0) > 0) {
  }
}

// Every window but the status window is closed after each input, so inputs stay apart. Windows that
// refuse to close now (a listing in progress, a channel being rejoined) are let go first.
void CloseOtherWindows() {
  gChannelsListState = 0;
  std::vector<HWND> windows;
  for (WindowInfo* record = gWindowList; record; record = record->next) {
    if (record->type == WT_CHANNEL) record->joinState = 0;
    if (record->hwnd && record->hwnd != gStatusWnd && record->type != WT_DISCARDED) windows.push_back(record->hwnd);
  }
  for (HWND window : windows)
    if (IsWindow(window)) SendMessage(window, WM_CLOSE, 0, 0);
}

// No box or dialog may wait for a user: boxes take their first button, dialogs are cancelled.
int AnswerFirstButton(HWND, const char*, const char*, UINT type) {
  UINT kind = type & MB_TYPEMASK;
  return kind == MB_YESNO || kind == MB_YESNOCANCEL ? IDYES : kind == MB_RETRYCANCEL ? IDRETRY : IDOK;
}
void CancelDialog(HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); }

bool StartProgram() {
  static bool started = false;
  if (started) return true;
  started = true;
  SetMessageBoxResponder(AnswerFirstButton);
  SetModalDialogObserver(CancelDialog);
  char home[] = "/tmp/wyst-fuzz-XXXXXX";
  if (!mkdtemp(home)) return false;
  setenv("WYST_HOME", home, 1);
  setenv("XDG_DATA_HOME", home, 1);
  std::ofstream(std::string(home) + "/wyst.ini") << "[wyst]\nuser=Fuzz\nemail=f@example.org\nnick=wyst\nanick=wyst_\n";
  if (!StartWyst(reinterpret_cast<HINSTANCE>(1), "", SW_SHOWNORMAL)) return false;
  if (!ConnectLoopback()) return false;
  // Every handler's optional road is open.
  gIalOn = 1;
  gIgnoreOn = 1;
  gAutoOpOn = 1;
  gProtectOn = 1;
  gJoinOnInvite = 1;
  gAcceptSounds = 1;
  gWhoisOnQuery = 1;
  gWhoisInActive = 1;
  gNoticesInActive = 1;
  gQueriesInActive = 1;
  gListenFileRequests = 1;
  gDccWarning = 0;  // the DCC warning has no Cancel: it would wait for a user
  return true;
}

void RunInput(const std::uint8_t* data, std::size_t size) {
  char line[SERVER_LINE_MAX + 1];
  std::size_t length = 0;
  auto dispatch = [&] {
    line[length] = '\0';
    gInServerLine = 1;
    HandleServerLine(line);
    gInServerLine = 0;
    length = 0;
  };
  for (std::size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\r') continue;
    if (c == '\n') {
      dispatch();
      continue;
    }
    if (length < SERVER_LINE_MAX) line[length++] = c;
  }
  if (length) dispatch();
  if (gServerSocket == INVALID_SOCKET) ConnectLoopback();  // an ERROR or a failed send closed it
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
    if (message.message != WM_QUIT) DispatchMessage(&message);
  DrainPeer();
  CloseOtherWindows();
}

}  // namespace

// At the end of a replay the program closes the way a user closes it, so that what it leaves is a leak.
// Not from an exit handler: by then the toolkit's per-thread data is gone.
extern "C" void WystFuzzFinish() {
  gQuietClose = 1;
  PostMessage(gMainWnd, WM_CLOSE, 0, 0);
  RunMessageLoop();
  FinishWyst();
  if (gPeer != INVALID_SOCKET) closesocket(gPeer);
  gPeer = INVALID_SOCKET;
}

// A fuzzing run ends in exit(), with the program still running: its connection is closed first, while
// the socket table and the toolkit's notifiers still stand, so that its watch is not left as a leak.
static void CloseConnectionAtExit() {
  if (gServerSocket != INVALID_SOCKET) closesocket(gServerSocket);
  gServerSocket = INVALID_SOCKET;
  if (gPeer != INVALID_SOCKET) closesocket(gPeer);
  gPeer = INVALID_SOCKET;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(*argc, *argv);
  if (!StartProgram()) return 1;
  std::atexit(CloseConnectionAtExit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunInput(data, size);
  return 0;
}
