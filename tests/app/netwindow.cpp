// A window of a test class that records the notices posted to it, and a loop pump with a time-out.
#include "netwindow.h"

#include <chrono>

// Socket notices dispatched to the window reach NetWindowProc, which logs those within the notice
// range and, where a flag asks for it, also runs waiting messages, reads or accepts on the socket
// in wParam. MakeNetWindow comes first because it resets the flags and records; then the flags are
// set, and PumpUntil or PumpFor gets the notices dispatched. The results stay in globals shared by
// the procedure and its callers. DestroyNetWindow closes the accepted sockets.
std::vector<NetNotice> gNetNotices;
std::string gNetReceived;
bool gNetReadOnNotice = false;
bool gNetPumpBeforeRead = false;
bool gNetAcceptOnNotice = false;
std::vector<SOCKET> gNetAccepted;
std::vector<std::string> gNetAcceptedFrom;
int gNetLastRecvError = 0;

namespace {

constexpr char kClassName[] = "WystNetTest";
constexpr UINT_PTR kWakeTimer = 7;

LRESULT NetWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message < kNetNotice || message > kNetNoticeLast) return DefWindowProc(window, message, wParam, lParam);
  // Logged before the read below, so receivedBefore leaves out the bytes this notice brings: two
  // full reads log 0, then 699.
  gNetNotices.push_back({message, wParam, lParam, gNetReceived.size()});
  SOCKET s = static_cast<SOCKET>(wParam);
  WORD event = WSAGETSELECTEVENT(lParam);
  if (event == FD_READ && gNetPumpBeforeRead) {
    // Leaves the notices themselves queued, so that reads never nest.
    MSG other;
    while (PeekMessage(&other, nullptr, 0, kNetNotice - 1, PM_REMOVE) != 0) {
      TranslateMessage(&other);
      DispatchMessage(&other);
    }
  }
  if (event == FD_READ && gNetReadOnNotice) {
    char buffer[699];
    int n = recv(s, buffer, sizeof buffer, 0);
    // A result of 0, the peer's orderly close, changes neither the text nor the error.
    if (n > 0)
      gNetReceived.append(buffer, static_cast<std::size_t>(n));
    else if (n < 0)
      gNetLastRecvError = WSAGetLastError();
  }
  if (event == FD_ACCEPT && gNetAcceptOnNotice) {
    sockaddr_in peer{};
    int length = sizeof peer;
    SOCKET client = accept(s, reinterpret_cast<sockaddr*>(&peer), &length);
    if (client != INVALID_SOCKET) {
      gNetAccepted.push_back(client);
      gNetAcceptedFrom.push_back(inet_ntoa(peer.sin_addr));
    }
  }
  return 0;
}

}  // namespace

HWND MakeNetWindow() {
  static bool registered = false;
  // A failed registration leaves the flag false, so the next call tries again.
  if (!registered) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = NetWindowProc;
    windowClass.lpszClassName = kClassName;
    registered = RegisterClass(&windowClass) != 0;
  }
  gNetNotices.clear();
  gNetReceived.clear();
  gNetReadOnNotice = false;
  gNetPumpBeforeRead = false;
  gNetAcceptOnNotice = false;
  gNetAccepted.clear();
  gNetAcceptedFrom.clear();
  gNetLastRecvError = 0;
  HWND window = CreateWindow(kClassName, "net test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
  // GetMessage blocks on an empty queue; a tick every 20 ms lets PumpUntil look at its deadline.
  if (window != nullptr) SetTimer(window, kWakeTimer, 20, nullptr);
  return window;
}

void DestroyNetWindow(HWND window) {
  // Comes before the null test, so sockets get closed even without a window.
  for (SOCKET s : gNetAccepted) closesocket(s);
  gNetAccepted.clear();
  if (window == nullptr) return;
  KillTimer(window, kWakeTimer);
  DestroyWindow(window);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MSG message;
    // WM_QUIT gives 0 and an error -1; both end the wait early.
    if (GetMessage(&message, nullptr, 0, 0) <= 0) return done();
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  return true;
}

void PumpFor(int milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

int CountNotices(SOCKET s, long event) {
  int count = 0;
  for (const NetNotice& notice : gNetNotices)
    if (notice.wParam == static_cast<WPARAM>(s) && WSAGETSELECTEVENT(notice.lParam) == event) ++count;
  return count;
}
