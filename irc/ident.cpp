// Ident server: answers the ident queries (RFC 1413) of servers with the configured system and user id.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/appmsg.h"
#include "core/colours.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "platform/window.h"

// Listens on the ident port, takes one connection at a time and answers its query with the two
// ports, the system name and a user id. StartIdentServer opens the listener; socket notices then
// lead to OnIdentAccept and OnIdentRead, which calls OnIdentWrite itself once the reply is built.
// However a query ends, it passes through CloseIdentSockets, which clears the countdown and either
// keeps the listener or closes it. The handlers share the two sockets and sReply, and return at
// once when their socket is INVALID_SOCKET.
int gIdentOn = 0;
char gIdentUserId[IRC_FIELD_SIZE] = {};
char gIdentSystem[50] = "UNIX";
int gIdentPort = 113;
int gIdentCountdown = 0;

static constexpr int kIdentBacklog = 5;
static constexpr int kIdentQueryMax = 50;     // bytes received of a query
static constexpr int kIdentQueryShortest = 2;
static constexpr int kIdentQueryLongest = 25;
static constexpr int kIdentQuerySeconds = 30;

static SOCKET sListener = INVALID_SOCKET;
static SOCKET sQuery = INVALID_SOCKET;
static char sPeer[32];
// Comes to 330 bytes: 50 for the query, 200 for two text fields and 80 for the fixed parts. The
// ports must be parsed before the reply is written, because it overwrites the query.
static char sReply[kIdentQueryMax + 2 * IRC_FIELD_SIZE + 80];  // also the receive buffer
static int sReportedPort = 0;  // the port whose failed listen was reported; 0 after a listen that worked

int IdentListening() { return sListener != INVALID_SOCKET ? 1 : 0; }

static void CloseSocket(SOCKET& s) {
  if (s == INVALID_SOCKET) return;
  // Stops further notices, but one already posted can still arrive after the close, hence the
  // INVALID_SOCKET tests in the handlers.
  WSAAsyncSelect(s, gMainWnd, 0, 0);
  closesocket(s);
  s = INVALID_SOCKET;
}

void CloseIdentSockets(int keepListener) {
  CloseSocket(sQuery);
  gIdentCountdown = 0;
  if (!keepListener)
    CloseSocket(sListener);
  else if (sListener != INVALID_SOCKET)
    WSAAsyncSelect(sListener, gMainWnd, WMU_IDENTD_ACCEPT, FD_ACCEPT);  // a waiting query comes in now
}

// Port 113 needs privileges here; a listener that cannot be had says so once, not at every attempt.
static void ReportListenFailure(int error) {
  // Another port is reported afresh, and a listen that works resets the mark to 0, so a later
  // failure on the same port shows again.
  if (sReportedPort == gIdentPort) return;
  sReportedPort = gIdentPort;
  char text[SERVER_TEXT_SIZE];
  std::snprintf(text, sizeof text, "*** Identd: unable to listen on port %d (%s)", gIdentPort,
                GetSocketErrorText(error));
  PrintSeparated(gStatusWnd, text, gColourInfo2);
}

void StartIdentServer() {
  if (sListener != INVALID_SOCKET) return;
  sListener = socket(AF_INET, SOCK_STREAM, 0);
  if (sListener == INVALID_SOCKET) {
    ReportListenFailure(WSAGetLastError());
    CloseIdentSockets(0);
    return;
  }
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(gIdentPort));
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(sListener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
      listen(sListener, kIdentBacklog) == SOCKET_ERROR ||
      WSAAsyncSelect(sListener, gMainWnd, WMU_IDENTD_ACCEPT, FD_ACCEPT) == SOCKET_ERROR) {
    // The error is read before the close, whose own socket calls could replace it.
    ReportListenFailure(WSAGetLastError());
    CloseIdentSockets(0);
    return;
  }
  sReportedPort = 0;
}

// The query is over: the listener goes too when it only runs while connecting and an attempt runs.
static void EndIdentQuery() { CloseIdentSockets(gConnecting && gIdentOnlyConnecting ? 0 : 1); }

void OnIdentAccept() {
  // A connection that comes during a query waits in the backlog and its notice is dropped here;
  // registering FD_ACCEPT again at the query's end announces it once more.
  if (sQuery != INVALID_SOCKET || sListener == INVALID_SOCKET) return;
  sockaddr_in peer = {};
  int length = sizeof peer;
  sQuery = accept(sListener, reinterpret_cast<sockaddr*>(&peer), &length);
  if (sQuery == INVALID_SOCKET) {
    CloseIdentSockets(1);
    return;
  }
  sPeer[0] = '\0';
  if (peer.sin_family == AF_INET) std::snprintf(sPeer, sizeof sPeer, "%s", inet_ntoa(peer.sin_addr));
  if (gIdentShowRequests && sPeer[0]) {
    PrintSeparator(gStatusWnd, gColourInfo);
    char text[80];
    std::snprintf(text, sizeof text, "*** Identd request from %s", sPeer);
    PrintToWindow(gStatusWnd, text, gColourOther);
  }
  gIdentCountdown = kIdentQuerySeconds;
  // An accepted socket inherits the listener's message and events, so it needs a registration of
  // its own for reading and closing.
  WSAAsyncSelect(sQuery, gMainWnd, WMU_IDENTD_READ, FD_READ | FD_CLOSE);
}

// The user id the replies give: the setting, else the user part of the e-mail address.
static std::string IdentUser() {
  // Without an "@" the whole e-mail text serves as the user id.
  if (gIdentUserId[0]) return gIdentUserId;
  const char* at = std::strchr(gEmail, '@');
  return at ? std::string(gEmail, static_cast<std::size_t>(at - gEmail)) : std::string(gEmail);
}

void OnIdentRead(LPARAM notice) {
  if (sQuery == INVALID_SOCKET) return;
  if (WSAGETSELECTERROR(notice) != 0 || WSAGETSELECTEVENT(notice) == FD_CLOSE) {
    EndIdentQuery();
    return;
  }
  int length = recv(sQuery, sReply, kIdentQueryMax, 0);
  // A socket error (-1) and a closed connection (0) also fall below the shortest length. At most
  // 25 bytes pass, so the terminator fits well inside sReply.
  if (length < kIdentQueryShortest || length > kIdentQueryLongest) {
    EndIdentQuery();
    return;
  }
  sReply[length] = '\0';
  char* comma = std::strchr(sReply, ',');
  if (!comma || !comma[1]) {
    EndIdentQuery();
    return;
  }
  *comma = '\0';
  // For "6193, 23" the comma has become the end of "6193", the blank before "23" is skipped, and
  // the reply starts "6193, 23 : USERID : ".
  int serverPort = ToInt(sReply + std::strspn(sReply, " "));
  int clientPort = ToInt(comma + 1 + std::strspn(comma + 1, " "));
  std::string user = IdentUser();
  if (gIdentShowRequests) {
    char text[sizeof sReply];
    std::snprintf(text, sizeof text, "*** Identd replied: %d, %d : USERID : %s : %s", serverPort, clientPort,
                  gIdentSystem, user.c_str());
    PrintToWindow(gStatusWnd, text, gColourOther);
    PrintSeparator(gStatusWnd, gColourInfo);
  }
  std::snprintf(sReply, sizeof sReply, "%d, %d : USERID : %s : %s\r\n", serverPort, clientPort, gIdentSystem,
                user.c_str());
  WSAAsyncSelect(sQuery, gMainWnd, WMU_IDENTD_WRITE, FD_WRITE | FD_CLOSE);
  // A notice of 0 holds neither an error nor FD_CLOSE, so the reply is sent at once and the query
  // is over on return.
  OnIdentWrite(0);
}

void OnIdentWrite(LPARAM notice) {
  if (sQuery == INVALID_SOCKET) return;
  if (WSAGETSELECTERROR(notice) == 0 && WSAGETSELECTEVENT(notice) != FD_CLOSE)
    send(sQuery, sReply, static_cast<int>(std::strlen(sReply)), 0);
  EndIdentQuery();
}
