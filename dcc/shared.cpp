// Helpers that the DCC services share: the clock, text cuts, dotted addresses, words and lines of the
// DCC-server dialogue, closing sockets and files, a transfer's time and rate, and its switchbar button.
#include "dcc/dcc.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

#include "core/colours.h"
#include "core/core.h"
#include "core/options.h"
#include "core/print.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "ui/ui.h"

// Gives the send, get and chat code its common small steps, which keep no state of their own
// between calls. TakeDccConnection trades a listener for the peer's socket, ReadDccLine gathers a
// dialogue line over as many calls as its bytes need, and NextDccWord walks through a text word by
// word. The closing helpers leave -1 in the caller's handle, the mark by which other code knows
// that it is closed. Times are whole seconds, so durations and rates are no finer than that.
long long DccNow() { return static_cast<long long>(std::time(nullptr)); }

std::string CutDccText(std::string text, std::size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

// The bytes are printed in memory order, which is already network order, so no swap is needed on
// any host.
std::string DottedSocketAddress(std::uint32_t networkOrder) {
  const auto* b = reinterpret_cast<const unsigned char*>(&networkOrder);
  char text[20];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}


unsigned long DottedAddressNumber(const char* dotted) {
  ULONG network = inet_addr(dotted);
  return network == INADDR_NONE ? 0 : static_cast<unsigned long>(ntohl(network));
}

// Leaves *at just past the word, ready for the next call; an empty word means that only blanks
// were left. With "GET  5" from 0, the calls give "GET" (at 3), then "5" (at 6).
std::string NextDccWord(const std::string& text, std::size_t* at) {
  while (*at < text.size() && text[*at] == ' ') ++*at;
  std::size_t end = text.find(' ', *at);
  if (end == std::string::npos) end = text.size();
  std::string word = text.substr(*at, end - *at);
  *at = end;
  return word;
}

void CloseDccSocket(int& socket) {
  if (socket == -1) return;
  closesocket(static_cast<SOCKET>(socket));
  socket = -1;
}

void CloseDccFile(int& file) {
  if (file == -1) return;
  ::close(file);
  file = -1;
}

// One listener serves one connection: it is closed even when accept fails, and *peerIp is then
// left unchanged.
int TakeDccConnection(int& listener, std::string* peerIp) {
  sockaddr_in peer{};
  int length = sizeof peer;
  SOCKET accepted = accept(static_cast<SOCKET>(listener), reinterpret_cast<sockaddr*>(&peer), &length);
  shutdown(static_cast<SOCKET>(listener), SD_BOTH);
  CloseDccSocket(listener);
  if (accepted == INVALID_SOCKET) return -1;
  *peerIp = DottedSocketAddress(peer.sin_addr.s_addr);
  return static_cast<int>(accepted);
}

// Returns 1 when the line is complete or has reached max, 0 when more must come, -1 on an error or
// a closed connection. With "ab\nXY" waiting, 3 bytes are taken, the line end included, and "XY"
// stays in the socket.
int ReadDccLine(int socket, std::string& line, std::size_t max) {
  char buffer[kDccLineReadMax];
  std::size_t room = max > line.size() ? max - line.size() : 0;
  if (room > sizeof buffer) room = sizeof buffer;
  // A full line ends here, since a recv of zero bytes would look like a closed connection.
  if (room == 0) return 1;
  // A look first, so that nothing past the line end is taken: what follows belongs to the session.
  int seen = recv(static_cast<SOCKET>(socket), buffer, static_cast<int>(room), MSG_PEEK);
  if (seen == SOCKET_ERROR && (WSAGetLastError() == WSAEWOULDBLOCK || WSAGetLastError() == WSAEINPROGRESS)) return 0;
  if (seen <= 0) return -1;
  const void* end = std::memchr(buffer, '\n', static_cast<std::size_t>(seen));
  int take = end != nullptr ? static_cast<int>(static_cast<const char*>(end) - buffer) + 1 : seen;
  int got = recv(static_cast<SOCKET>(socket), buffer, take, 0);
  if (got <= 0) return -1;
  line.append(buffer, static_cast<std::size_t>(got));
  return end != nullptr || line.size() >= max ? 1 : 0;
}

void ReportListenFailure(const char* service, int port, int error) {
  std::string line = std::string("* ") + service + ": port " + std::to_string(port);
  if (error == WSAEADDRINUSE) {
    line += " is in use";
  } else {
    const char* text = GetSocketErrorText(error);
    const char* blank = std::strchr(text, ' ');  // the text after its "[number] "
    line += std::string(" cannot be opened (") + (blank != nullptr ? blank + 1 : text) + ")";
  }
  PrintToWindow(gStatusWnd, line, gColourInfo);
}

void SendDccLine(int socket, const std::string& line) {
  if (socket != -1) send(static_cast<SOCKET>(socket), line.data(), static_cast<int>(line.size()), 0);
}

std::string DccTransferDuration(long long start, long long end) {
  if (start <= 0) return "n/a";
  if (end == start) return "00:00:00";
  return FormatDuration(nullptr, static_cast<long>(end - start), 1);
}

// The average in whole bytes per second: 10000 bytes in 3 seconds give "3333cps". A transfer
// within one second gives "n/a", which also avoids dividing by zero.
std::string DccTransferRate(long long start, long long end, std::uint32_t moved) {
  long long elapsed = end - start;
  if (start <= 0 || elapsed <= 0) return "n/a";
  char text[40];
  std::snprintf(text, sizeof text, "%llucps", static_cast<unsigned long long>(moved) / static_cast<unsigned long long>(elapsed));
  return text;
}

void RepaintDccSwitchbarButton(HWND window) {
  if (!gSwitchbarOn || gSwitchbarWnd == nullptr || window == nullptr) return;
  if (WindowInfo* record = FindWindowByHandle(window)) PaintSwitchbar(record);
}
