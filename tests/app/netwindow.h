// A window of a test class that records the notices posted to it, and a loop pump with a time-out.
#pragma once

#include "platform/socket.h"
#include "platform/window.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr UINT kNetNotice = WM_USER + 77;

inline constexpr UINT kNetNoticeLast = kNetNotice + 9;  // the window records messages in this range

struct NetNotice {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::size_t receivedBefore;  // bytes gNetReceived held when the notice was handled
};

extern std::vector<NetNotice> gNetNotices;
extern std::string gNetReceived;      // what the FD_READ handler read
extern bool gNetReadOnNotice;         // FD_READ: recv at most 699 bytes
extern bool gNetPumpBeforeRead;       // FD_READ: first run every other waiting message, as the server reader does
extern bool gNetAcceptOnNotice;       // FD_ACCEPT: accept, into gNetAccepted
extern std::vector<SOCKET> gNetAccepted;
extern std::vector<std::string> gNetAcceptedFrom;  // dotted peer addresses of the accepted ones
extern int gNetLastRecvError;         // WSAGetLastError after a failed recv in the handler

// Makes the window (with a short timer so that waiting never blocks for long) and clears the records.
HWND MakeNetWindow();
void DestroyNetWindow(HWND window);

// Runs the loop until done() holds or timeoutMs pass; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
void PumpFor(int milliseconds);

int CountNotices(SOCKET s, long event);
