// Finger client and server: one query at a time shown in the Finger window, and the answers to other
// hosts from the sections of the finger file.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/config.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "platform/lookup.h"
#include "platform/profile.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "script/script.h"

// Runs a finger client and a small finger server, both driven by socket notices posted to the main
// window. A client query goes from StartFinger to BeginFingerRequest, then through look-up,
// connect and read notices, and EndFinger releases its socket, look-up and buffer. The server
// takes one client at a time: accept, read the query, find its section in the finger file, then
// send lines as fast as the socket allows. CloseFingerServerClient resets the per-client state and
// lets the next connection in. Each half keeps its progress in globals, so handlers first check
// that their socket or file is still open.
int gFingerActive = 0;
char gFingerHost[100] = {};
char gFingerUser[kFingerUserMax + 1] = {};
ListNode* gFingerHistory = nullptr;
int gFingerSocket = -1;
int gFingerServerSocket = -1;
int gFingerServerClient = -1;
int gFingerPort = 79;
int gFingerServerPort = 79;
// Set to 30 at accept and again after each successful send of section text, and cleared when the
// client is closed.
int gFingerServerCountdown = 0;

namespace {

constexpr int kFingerHistoryMax = 20;
constexpr int kFingerPort = 79;
constexpr int kReplyLineMax = 246;    // a longer reply line is shown in pieces
constexpr int kReplyReadMax = 255;
constexpr int kQueryReadMax = 127;
constexpr int kQueryMax = 120;
constexpr int kServerLineMax = 700;
constexpr int kServerBacklog = 5;
constexpr int kServerClientSeconds = 30;  // a client that sends or reads nothing is closed after this

// Client.
ULONG gFingerAddress = INADDR_NONE;
HANDLE gFingerLookup = nullptr;
char* gFingerLookupBuffer = nullptr;
std::string gReplyLine;

// Server.
std::string gServerClientIp;
std::string gServerQuery;  // the section header once the query is read
std::FILE* gServerFile = nullptr;
std::string gServerLine;   // the line being sent; empty when the next is to be read
std::string gServerSingleReply;  // "No such user!" or the file error, sent once

// Notices are switched off before the close, and the variable is reset so that a second call does
// nothing. Messages already queued can still arrive, which is why the handlers test for
// INVALID_SOCKET.
void CloseSocket(int& socket) {
  if (socket == INVALID_SOCKET) return;
  WSAAsyncSelect(socket, gMainWnd, 0, 0);
  closesocket(socket);
  socket = INVALID_SOCKET;
}

void PrintInFinger(const char* text, int colour) {
  if (gFingerWnd != nullptr) PrintToWindow(gFingerWnd, text, colour);
}

}  // namespace

// Returns 1 when a query was begun or queued, 0 for an empty target or when a nick cannot be
// looked up. A target with a dot is used as a host directly; any other is taken as a nick, first
// through the address list and then by a USERHOST request.
int StartFinger(const char* target, int fromEvent) {
  if (target == nullptr) return 0;
  while (*target == ' ') ++target;
  if (*target == '\0') return 0;
  const bool hostOnly = *target == '@';
  if (hostOnly) ++target;
  std::snprintf(gFingerHost, sizeof gFingerHost, "%.*s", kFingerHostMax, target);
  if (std::strchr(gFingerHost, '.') != nullptr) {
    BeginFingerRequest();
    return 1;
  }
  char address[IRC_FIELD_SIZE * 3] = {};
  if (gIalOn && FindIalAddress(gFingerHost, address, sizeof address) &&
      MakeAddressMask(address, sizeof address, 6)) {
    const char* rest = std::strstr(address, "!*");
    const char* at = std::strchr(address, '@');
    if (rest != nullptr && at != nullptr) {
      // From a mask with "!*joe@box", the user form takes "joe@box" and the host-only form "@box".
      // SplitFingerTarget then finds an empty user in the second.
      std::string found = hostOnly ? std::string(at) : std::string(rest + 2);
      std::snprintf(gFingerHost, sizeof gFingerHost, "%.*s", kFingerHostMax, found.c_str());
      BeginFingerRequest();
      return 1;
    }
  }
  // The USERHOST request needs a server connection, so without one the target is cleared and the
  // call fails.
  if (!IsConnected(1)) {
    gFingerHost[0] = '\0';
    return 0;
  }
  const std::string nick = gFingerHost;
  return QueueUserhostAction(nick.c_str(), "", nullptr, 0, 0, 0, nullptr, 0,
                             hostOnly ? UH_FINGERHOST : UH_FINGERUSER, fromEvent) != 0 ? 1 : 0;
}

// Takes gFingerHost apart in place: "joe@box rest" leaves user "joe", host "box" and the history
// entry "joe@box". It works on a copy because gFingerHost is overwritten on the way.
void SplitFingerTarget() {
  std::string target = gFingerHost;
  const std::size_t blank = target.find(' ');
  if (blank != std::string::npos) target.resize(blank);
  const std::size_t at = target.find('@');
  if (at != std::string::npos) {
    std::snprintf(gFingerUser, sizeof gFingerUser, "%.*s", kFingerUserMax, target.substr(0, at).c_str());
    std::snprintf(gFingerHost, sizeof gFingerHost, "%.*s", kFingerHostMax, target.c_str() + at + 1);
  } else {
    gFingerUser[0] = '\0';
    std::snprintf(gFingerHost, sizeof gFingerHost, "%s", target.c_str());
  }
  std::string entry = target;
  StripCodes(entry, kStripAll);
  // A target made only of control codes leaves no text and is not put in the history.
  if (entry.empty()) return;
  gFingerHistory = ListPushFront(gFingerHistory, entry.c_str(), 1, 0);
  while (ListCount(gFingerHistory) > kFingerHistoryMax) gFingerHistory = ListPopBack(gFingerHistory);
  SaveSettingList(gFingerHistory, "Finger", "n", kFingerHistoryMax);
}

void BeginFingerRequest() {
  // A USERHOST reply may begin a query while another runs: the older one's socket and look-up go.
  if (gFingerLookup != nullptr) WSACancelAsyncRequest(gFingerLookup);
  gFingerLookup = nullptr;
  CloseSocket(gFingerSocket);
  delete[] gFingerLookupBuffer;
  gFingerLookupBuffer = nullptr;
  gReplyLine.clear();
  SplitFingerTarget();
  SetFingerMenuItem(1);
  if (gFingerWnd != nullptr) {
    PrintSeparator(gFingerWnd, gColourInfo);
  } else if (CreateWindowOfType("Finger Window", WT_FINGER, 0) == nullptr || gFingerWnd == nullptr) {
    EndFinger("");
    return;
  }
  char text[200];
  std::snprintf(text, sizeof text, "Trying %s", gFingerHost);
  PrintToWindow(gFingerWnd, text, gColourInfo2);
  // inet_addr gives INADDR_NONE for anything but a numeric address, so the value also tells
  // OnFingerResolved whether to use it or the look-up buffer. A numeric host skips the look-up and
  // goes straight on with a notice of 0, meaning no error.
  gFingerAddress = inet_addr(gFingerHost);
  if (gFingerAddress != INADDR_NONE) {
    OnFingerResolved(0);
    return;
  }
  // The look-up fills this buffer in the background, so it has to stay allocated until the result
  // arrives or the look-up is cancelled.
  gFingerLookupBuffer = new (std::nothrow) char[MAXGETHOSTSTRUCT];
  if (gFingerLookupBuffer == nullptr) {
    EndFinger("Error allocating finger memory");
    return;
  }
  gFingerLookup = WSAAsyncGetHostByName(gMainWnd, WMU_FINGER_RESOLVED, gFingerHost, gFingerLookupBuffer,
                                        MAXGETHOSTSTRUCT);
  if (gFingerLookup == nullptr) EndFinger("Unable to resolve finger address");
}

// Can be called at any stage and more than once, as each resource is released only if held. A null
// or empty message ends the query without a line in the window.
void EndFinger(const char* message) {
  if (gFingerActive && message != nullptr && message[0] != '\0') PrintInFinger(message, gColourInfo);
  if (gFingerLookup != nullptr) {
    // The look-up is cancelled before its buffer is deleted, or it could still write into freed
    // memory.
    WSACancelAsyncRequest(gFingerLookup);
    gFingerLookup = nullptr;
  }
  CloseSocket(gFingerSocket);
  if (gFingerActive) SetFingerMenuItem(0);
  delete[] gFingerLookupBuffer;
  gFingerLookupBuffer = nullptr;
  gReplyLine.clear();
}

void OnFingerResolved(LPARAM notice) {
  // The look-up is finished, so its handle is dropped first; otherwise EndFinger would try to
  // cancel it.
  gFingerLookup = nullptr;
  if (!gFingerActive) return;
  if (WSAGETASYNCERROR(notice) != 0) {
    EndFinger("Unable to resolve finger address");
    return;
  }
  in_addr address{};
  if (gFingerAddress != INADDR_NONE) {
    address.s_addr = gFingerAddress;
  } else {
    const hostent* host = reinterpret_cast<const hostent*>(gFingerLookupBuffer);
    if (host == nullptr || host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr) {
      EndFinger("Unable to resolve finger address");
      return;
    }
    std::memcpy(&address.s_addr, host->h_addr_list[0], sizeof address.s_addr);
  }
  gFingerSocket = socket(AF_INET, SOCK_STREAM, 0);
  if (gFingerSocket == INVALID_SOCKET) {
    EndFinger("Unable to create finger socket");
    return;
  }
  // Selecting the event also makes the socket non-blocking, so connect returns at once with
  // WSAEWOULDBLOCK and the outcome comes to OnFingerConnect. That error is therefore no failure.
  WSAAsyncSelect(gFingerSocket, gMainWnd, WMU_FINGER_CONNECT, FD_CONNECT);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<u_short>(gFingerPort));
  peer.sin_addr = address;
  if (connect(gFingerSocket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == SOCKET_ERROR &&
      WSAGetLastError() != WSAEWOULDBLOCK) {
    EndFinger("Unable to connect to finger address");
  }
}

void OnFingerConnect(LPARAM notice) {
  if (gFingerSocket == INVALID_SOCKET) return;
  if (WSAGETSELECTERROR(notice) != 0) {
    EndFinger("Unable to connect to finger address");
    return;
  }
  char text[300];
  std::string query;
  // With a user the query line is "joe"; without one it is "@" and the host. Both end in a
  // carriage return and line feed.
  if (gFingerUser[0] != '\0') {
    std::snprintf(text, sizeof text, "Attempting to finger %s@%s", gFingerUser, gFingerHost);
    query = std::string(gFingerUser) + "\r\n";
    gFingerUser[0] = '\0';
  } else {
    std::snprintf(text, sizeof text, "Attempting to finger @%s", gFingerHost);
    query = "@" + std::string(gFingerHost) + "\r\n";
  }
  PrintInFinger(text, gColourInfo2);
  if (gFingerWnd != nullptr) PrintSeparator(gFingerWnd, gColourInfo);
  gReplyLine.clear();
  // Replaces the FD_CONNECT request, since a socket has one event selection at a time.
  WSAAsyncSelect(gFingerSocket, gMainWnd, WMU_FINGER_READ, FD_READ | FD_CLOSE);
  // The query is one short line, so a partial send is treated as a failure and not continued.
  if (send(gFingerSocket, query.data(), static_cast<int>(query.size()), 0) != static_cast<int>(query.size())) {
    EndFinger("Unable to send finger request");
  }
}

void OnFingerRead() {
  if (!gFingerActive) {
    EndFinger("");
    return;
  }
  if (gFingerSocket == INVALID_SOCKET) return;
  char bytes[kReplyReadMax + 1];
  const int count = recv(gFingerSocket, bytes, kReplyReadMax, 0);
  // Reads one piece per notice; Winsock posts another FD_READ while data remains.
  if (count > 0) {
    ShowFingerReply(bytes, count);
    return;
  }
  if (count < 0) {
    const int error = WSAGetLastError();
    // No data yet is not an error: the events are requested again and the query stays open.
    if (error == WSAEWOULDBLOCK || error == WSAEINPROGRESS) {
      WSAAsyncSelect(gFingerSocket, gMainWnd, WMU_FINGER_READ, FD_READ | FD_CLOSE);
      return;
    }
  }
  // The text after the last line feed is shown too: a reply without a final line feed loses nothing.
  if (!gReplyLine.empty()) ShowFingerReply("\n", 1);
  EndFinger(count < 0 ? "Error receiving Finger information" : "");
  if (gFingerWnd != nullptr) {
    PrintSeparator(gFingerWnd, gColourInfo);
    PrintToWindow(gFingerWnd, "End of finger session", gColourInfo2);
  }
}

// gReplyLine lives between calls, so a line split over two reads is shown whole.
void ShowFingerReply(const char* bytes, int count) {
  auto show = [] {
    // An empty line is printed as one blank so that it still takes up a line in the window.
    PrintInFinger(gReplyLine.empty() ? " " : gReplyLine.c_str(), gColourNormal);
    gReplyLine.clear();
  };
  for (int i = 0; i < count; ++i) {
    const char c = bytes[i];
    if (static_cast<int>(gReplyLine.size()) >= kReplyLineMax) show();
    if (c == '\r') continue;
    if (c == '\t') {
      // Moves to the next multiple of 8: after 5 characters a tab adds 3 blanks, after 8 it adds
      // 8. Near the limit, a step from 244 to 248 is cut back to 246.
      const std::size_t next = (gReplyLine.size() / 8 + 1) * 8;
      gReplyLine.append(next - gReplyLine.size(), ' ');
      if (static_cast<int>(gReplyLine.size()) > kReplyLineMax) gReplyLine.resize(kReplyLineMax);
      continue;
    }
    if (c == '\n') {
      show();
      continue;
    }
    gReplyLine.push_back(c);
  }
}

// ---- Server ----

void CloseFingerServerClient(int keepListener) {
  // The socket closes first, then everything belonging to that client is reset.
  CloseSocket(gFingerServerClient);
  gFingerServerCountdown = 0;
  if (gServerFile != nullptr) {
    std::fclose(gServerFile);
    gServerFile = nullptr;
  }
  // Leftovers would reach the next client: OnFingerServerRead sends gServerSingleReply whenever it
  // is not empty, and SendSectionLines starts with whatever is in gServerLine.
  gServerClientIp.clear();
  gServerLine.clear();
  gServerSingleReply.clear();
  if (keepListener == 0) {
    CloseSocket(gFingerServerSocket);
  } else if (gFingerServerSocket != INVALID_SOCKET) {
    // OnFingerServerAccept leaves a connection waiting while another client is served. No new
    // notice follows until the event is selected again, so without this call that client could
    // wait unanswered.
    WSAAsyncSelect(gFingerServerSocket, gMainWnd, WMU_FINGERD_ACCEPT, FD_ACCEPT);  // a waiting client comes in now
  }
}

void StartFingerServer() {
  // Drops the old listener and client first, so calling this again restarts the server, with the
  // port read afresh from the settings.
  CloseFingerServerClient(0);
  gFingerServerPort = static_cast<int>(GetPrivateProfileInt("finger", "port", kFingerPort, gSettingsFile.c_str()));
  gFingerServerSocket = socket(AF_INET, SOCK_STREAM, 0);
  if (gFingerServerSocket == INVALID_SOCKET)
    return ReportListenFailure("Finger server", gFingerServerPort, WSAGetLastError());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(gFingerServerPort));
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(gFingerServerSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
      listen(gFingerServerSocket, kServerBacklog) == SOCKET_ERROR ||
      WSAAsyncSelect(gFingerServerSocket, gMainWnd, WMU_FINGERD_ACCEPT, FD_ACCEPT) == SOCKET_ERROR) {
    // A user who turned the server on learns why it does not listen (a normal user cannot bind port 79).
    ReportListenFailure("Finger server", gFingerServerPort, WSAGetLastError());
    // Closed only after the error code has been read, because the closing calls may replace it.
    CloseFingerServerClient(0);
  }
}

void OnFingerServerAccept() {
  if (gFingerServerClient != INVALID_SOCKET || gFingerServerSocket == INVALID_SOCKET) return;
  sockaddr_in peer{};
  int length = sizeof peer;
  gFingerServerClient = accept(gFingerServerSocket, reinterpret_cast<sockaddr*>(&peer), &length);
  if (gFingerServerClient == INVALID_SOCKET) return;
  if (length < static_cast<int>(sizeof peer) || peer.sin_family != AF_INET) {
    CloseFingerServerClient(1);
    return;
  }
  // inet_ntoa returns a shared buffer that a later call overwrites, so the text is copied into a
  // string.
  gServerClientIp = inet_ntoa(peer.sin_addr);
  gFingerServerCountdown = kServerClientSeconds;
  // An accepted socket starts with the listener's event selection; this replaces it with the
  // client's own message and events.
  WSAAsyncSelect(gFingerServerClient, gMainWnd, WMU_FINGERD_READ, FD_READ | FD_CLOSE);
}

void EvaluateFingerLine(std::string& line) {
  // Lines without a leading "$" go out as written.
  if (line.empty() || line[0] != '$') return;
  const std::size_t feed = line.find('\n');
  if (feed != std::string::npos) line.resize(feed);
  // The "$" becomes a blank that stays before the evaluated text.
  char text[kEvaluateBufferSize] = {};
  std::snprintf(text, sizeof text, "%s", line.c_str() + 1);
  EvaluateText(gStatusWnd, text, 0);
  line = std::string(" ") + text + "\n";
}

namespace {

// A closing bracket is needed too, so a text line such as "[note" does not end the section.
bool StartsSection(const std::string& line) { return line[0] == '[' && line.find(']') != std::string::npos; }

// The next line of the open section; false at the end of the file or of the section.
bool ReadSectionLine() {
  char buffer[kServerLineMax];
  // fgets takes at most 699 characters, so a longer line arrives in pieces and each piece is ended
  // with its own line feed below.
  if (std::fgets(buffer, sizeof buffer, gServerFile) == nullptr) return false;
  gServerLine = buffer;
  if (StartsSection(gServerLine)) {
    // The header of the next section must not stay in gServerLine, or it would be sent as text.
    gServerLine.clear();
    return false;
  }
  EvaluateFingerLine(gServerLine);
  if (gServerLine.empty() || gServerLine.back() != '\n') gServerLine += '\n';
  return true;
}

// Sends lines of the section until it ends (1) or the socket would block (0).
int SendSectionLines() {
  for (;;) {
    if (gServerLine.empty() && !ReadSectionLine()) return 1;
    const int sent = send(gFingerServerClient, gServerLine.data(), static_cast<int>(gServerLine.size()), 0);
    if (sent == SOCKET_ERROR) {
      // Any other error returns 1 like a finished section, because in both cases the callers close
      // the client.
      if (WSAGetLastError() != WSAEWOULDBLOCK) return 1;
      WSAAsyncSelect(gFingerServerClient, gMainWnd, WMU_FINGERD_WRITE, FD_WRITE | FD_CLOSE);
      return 0;
    }
    // Only the bytes that went are removed: if 40 of 100 go, the other 60 are sent on the next
    // round before a new line is read.
    gServerLine.erase(0, static_cast<std::size_t>(sent));
    gFingerServerCountdown = kServerClientSeconds;  // a client that reads is not idle
  }
}

// On success the file stands just after the header line, where ReadSectionLine goes on. The
// comparison ignores case and covers the closing bracket, so "[jo]" does not match "[joe]".
bool FindSection(const std::string& header) {
  // The search for "[default]" follows a failed one that ran to the end of the file, so each
  // search starts from the top.
  std::rewind(gServerFile);
  char buffer[kServerLineMax];
  while (std::fgets(buffer, sizeof buffer, gServerFile) != nullptr) {
    if (strncasecmp(buffer, header.c_str(), header.size()) == 0) return true;
  }
  return false;
}

void ReportServerQuery(const std::string& text) {
  PrintSeparator(gStatusWnd, gColourInfo);
  PrintToWindow(gStatusWnd, text, gColourOther);
  PrintSeparator(gStatusWnd, gColourInfo);
}

}  // namespace

void OnFingerServerRead(LPARAM notice) {
  if (gFingerServerClient == INVALID_SOCKET) return;
  if (WSAGETSELECTERROR(notice) != 0 || WSAGETSELECTEVENT(notice) == FD_CLOSE) {
    if (gFingerShowRequests && !gServerClientIp.empty()) ReportServerQuery("* Finger server query by " + gServerClientIp);
    CloseFingerServerClient(1);
    return;
  }
  char bytes[kQueryReadMax + 1] = {};
  const int count = recv(gFingerServerClient, bytes, kQueryReadMax, 0);
  // An empty query sent as carriage return and line feed has two bytes and goes on to "[default]";
  // a single byte, a closed connection or an error ends here without an answer.
  if (count <= 1) {
    CloseFingerServerClient(1);
    return;
  }
  bytes[count] = '\0';
  std::string query(bytes, static_cast<std::size_t>(count));
  if (query.size() > kQueryMax) query.resize(kQueryMax);
  // A query ends at its carriage return or, from clients that send a bare line feed, at that.
  const std::size_t end = query.find_first_of("\r\n");
  if (end != std::string::npos) query.resize(end);
  // Cuts the query at an embedded zero byte, which the count-based string would otherwise keep.
  query.resize(std::strlen(query.c_str()));
  gServerQuery = query.empty() ? "[default]" : "[" + query + "]";
  // The query has been read, so read notices stop while the answer is prepared.
  WSAAsyncSelect(gFingerServerClient, gMainWnd, 0, 0);
  std::string status = "* Finger server query " + gServerQuery;
  // The \x0f code ends text formatting, so colour codes inside the query do not run on into the
  // address.
  if (!gServerClientIp.empty()) status += "\x0f by " + gServerClientIp;
  gServerFile = OpenFileNoWait(gFingerFile.c_str(), "r");
  if (gServerFile == nullptr) {
    // This is reported even when gFingerShowRequests is off, unlike an ordinary query.
    ReportServerQuery(status + " (unable to open " + gFingerFile + ")");
    gServerSingleReply = "[error accessing finger file]\r\n";
  } else {
    if (gFingerShowRequests) ReportServerQuery(status);
    // The queried section is tried first and "[default]" second; a query that is already
    // "[default]" is not searched for twice.
    if (!FindSection(gServerQuery) && (gServerQuery == "[default]" || !FindSection("[default]"))) {
      gServerSingleReply = "No such user!\r\n";
    }
  }
  if (!gServerSingleReply.empty()) {
    send(gFingerServerClient, gServerSingleReply.data(), static_cast<int>(gServerSingleReply.size()), 0);
    CloseFingerServerClient(1);
    return;
  }
  WSAAsyncSelect(gFingerServerClient, gMainWnd, WMU_FINGERD_WRITE, FD_WRITE | FD_CLOSE);
  // If the whole section goes out now, the client is closed at once. Otherwise OnFingerServerWrite
  // carries on from gServerLine and the open file.
  if (SendSectionLines()) CloseFingerServerClient(1);
}

void OnFingerServerWrite(LPARAM notice) {
  if (gFingerServerClient == INVALID_SOCKET || gFingerServerSocket == INVALID_SOCKET || gServerFile == nullptr) {
    if (gFingerServerClient != INVALID_SOCKET) CloseFingerServerClient(1);
    return;
  }
  // The order matters: sending is tried only when the notice is neither an error nor a close. A
  // result of 0 keeps the client open for the next write notice.
  if (WSAGETSELECTERROR(notice) != 0 || WSAGETSELECTEVENT(notice) == FD_CLOSE || SendSectionLines()) {
    CloseFingerServerClient(1);
  }
}
