// Script sockets: the list of records, connecting, listening and accepting, the names and marks the
// scripts give them, $sock, and the SOCK events that report each change.
#include "commands/sockets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "commands/echo.h"
#include "commands/events.h"
#include "core/core.h"
#include "core/appmsg.h"
#include "core/options.h"
#include "core/textutil.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/ident_common.h"
#include "script/script.h"

// Head of the list that owns the records, oldest first. NewScriptSocket appends, FreeScriptSocket
// unlinks and deletes, and the window notices find their record here by socket handle. An event
// runs script commands that may free a record, so code that goes on after FireSocketEvent must ask
// IsScriptSocket before it touches the record again.
ScriptSocket* gScriptSockets = nullptr;

namespace {

// The connection that the SOCKLISTEN event now running may name with /sockaccept.
ScriptSocket* gAcceptedSocket = nullptr;

// How many connections may wait for accept on a port the script named; a port picked by
// ListenOnFreePort does not use it.
constexpr int kListenBacklog = 5;

bool HasWildcard(const char* word) { return std::strpbrk(word, "*?") != nullptr; }

// Four decimal parts of 0 to 255 and nothing else.
bool IsDottedAddress(const std::string& text) {
  int parts = 0;
  std::size_t at = 0;
  while (parts < 4) {
    std::size_t digits = 0;
    int value = 0;
    // The limit of three digits keeps value small and refuses longer parts: in "1234.1.1.1" the
    // scan stops after 123, and the 4 is not the dot that must follow.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
      value = value * 10 + (text[at++] - '0');
      ++digits;
    }
    if (digits == 0 || value > 255) return false;
    ++parts;
    if (parts < 4) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
  }
  return at == text.size();
}

// The port word's low 16 bits.
int PortOfWord(const char* word) { return static_cast<int>(std::strtoul(word, nullptr, 10) & 0xffffu); }

std::string DottedText(ULONG networkAddress) {
  ULONG host = ntohl(networkAddress);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned((host >> 24) & 255), unsigned((host >> 16) & 255), unsigned((host >> 8) & 255),
                unsigned(host & 255));
  return text;
}

CommandResult ReportSocketText(const char* format, const char* name) {
  char line[SCRIPT_ERROR_SIZE];
  std::snprintf(line, sizeof line, format, name);
  return ReportText(line);
}

// Reports under the name the command was called by, and returns CR_ERROR for the caller to pass
// on.
CommandResult ReportKind(const CommandCall& call, int kind) {
  ReportCommandError(nullptr, call.words[0], nullptr, kind);
  return CR_ERROR;
}

// The first record whose /sockopen failed before it had a connection to report on.
ScriptSocket* FindFailedOpen() {
  for (ScriptSocket* s = gScriptSockets; s != nullptr; s = s->next)
    if (s->connectFailed) return s;
  return nullptr;
}

// Queues the SOCKOPEN failure of a record for after the command: the notice names no socket handle, and
// the record is found by its own mark.
void PostOpenFailure(ScriptSocket* record) {
  // ConnectScriptSocket may have stored a socket before it failed. It is closed and forgotten
  // here, so no later notice can find the record by that handle.
  if (record->socket != INVALID_SOCKET) closesocket(record->socket);
  record->socket = INVALID_SOCKET;
  record->readState = READ_NONE;
  // Each failure sets one mark and posts one message, so two failed opens give two messages, and
  // each message takes the first record still marked.
  record->connectFailed = 1;
  PostMessage(gMainWnd, WMU_SOCK_CONNECT, static_cast<WPARAM>(static_cast<unsigned int>(INVALID_SOCKET)),
              MAKELPARAM(FD_CONNECT, WSAECONNREFUSED));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The list

ScriptSocket* NewScriptSocket() {
  // Running out of memory gives null instead of an exception, and the callers test for it.
  auto* record = new (std::nothrow) ScriptSocket;
  if (record == nullptr) return nullptr;
  // link points at the pointer to be filled, so an empty list needs no case of its own: the head
  // is simply the first link.
  ScriptSocket** link = &gScriptSockets;
  while (*link != nullptr) link = &(*link)->next;
  *link = record;
  return record;
}

// Compares addresses and does not read through the argument, so it can be asked about a record
// that has already been deleted.
int IsScriptSocket(const ScriptSocket* record) {
  if (record == nullptr) return 0;
  for (const ScriptSocket* s = gScriptSockets; s != nullptr; s = s->next)
    if (s == record) return 1;
  return 0;
}

void FreeScriptSocket(ScriptSocket* record) {
  // A pointer that is not in the list is ignored. Walking the links lets the head and a middle
  // record be removed in the same way.
  for (ScriptSocket** link = &gScriptSockets; *link != nullptr; link = &(*link)->next) {
    if (*link != record) continue;
    *link = record->next;
    if (record->socket != INVALID_SOCKET) closesocket(record->socket);
    // Both pointers into the list are cleared with the record, so /sockread and /sockaccept later
    // in the same event find nothing instead of freed memory.
    if (gEventSocket == record) gEventSocket = nullptr;
    if (gAcceptedSocket == record) gAcceptedSocket = nullptr;
    delete record;
    return;
  }
}

// Each call moves the head on to the next record, which is what ends the loop.
void CloseAllScriptSockets() {
  while (gScriptSockets != nullptr) FreeScriptSocket(gScriptSockets);
}

// Ignores case. A record without a name, such as a connection still waiting for /sockaccept,
// cannot be found this way.
ScriptSocket* FindSocketByName(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  for (ScriptSocket* s = gScriptSockets; s != nullptr; s = s->next)
    if (!s->name.empty() && CompareNoCase(s->name.c_str(), name) == 0) return s;
  return nullptr;
}

ScriptSocket* FindSocketByHandle(int handle) {
  // A record whose open failed holds INVALID_SOCKET, so a search for that value would return a
  // record the notice does not mean.
  if (handle == INVALID_SOCKET) return nullptr;
  for (ScriptSocket* s = gScriptSockets; s != nullptr; s = s->next)
    if (s->socket == handle) return s;
  return nullptr;
}

// The search includes the starting record itself, so a caller that wants the following match
// passes its next pointer, and must stop by itself when that is null.
ScriptSocket* FindSocketByMask(const char* mask, ScriptSocket* from) {
  for (ScriptSocket* s = from != nullptr ? from : gScriptSockets; s != nullptr; s = s->next)
    if (!s->name.empty() && MatchWildcard(mask, s->name.c_str())) return s;
  return nullptr;
}

// A new selection replaces the earlier one for the socket, so this also ends the wait for
// FD_CONNECT. It is called again whenever the queues need a fresh notice.
void SelectSocketData(ScriptSocket* record) {
  WSAAsyncSelect(record->socket, gMainWnd, WMU_SOCK_DATA, FD_READ | FD_WRITE | FD_CLOSE);
}

// ---------------------------------------------------------------------------------------------------
// Connecting

int ConnectScriptSocket(ScriptSocket* record) {
  // Returns 0 when the connection is under way, 1 without a socket, 2 when connect fails at once
  // and 3 for an address that is not dotted. After 2 the record still holds the socket, and the
  // caller must close it.
  if (!IsDottedAddress(record->address)) return 3;
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return 1;
  record->socket = s;
  // Selecting before connect makes the socket non-blocking: connect then normally fails with
  // WSAEWOULDBLOCK, which counts as success here, and the outcome arrives in OnSockConnect.
  WSAAsyncSelect(s, gMainWnd, WMU_SOCK_CONNECT, FD_CONNECT);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<u_short>(record->port));
  peer.sin_addr.s_addr = inet_addr(record->address.c_str());
  if (connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == SOCKET_ERROR &&
      WSAGetLastError() != WSAEWOULDBLOCK)
    return 2;
  return 0;
}

void OnSockConnect(WPARAM socketHandle, LPARAM notice) {
  auto handle = static_cast<SOCKET>(socketHandle);
  ScriptSocket* record = handle == INVALID_SOCKET ? FindFailedOpen() : FindSocketByHandle(handle);
  if (record == nullptr || record->state != SOCK_CONNECTING) return;
  if (WSAGETSELECTERROR(notice) == 0 && !record->connectFailed) {
    // The state and the selection are set before the event, so a script can already use /sockwrite
    // inside SOCKOPEN. Nothing touches the record after the event, since the script may close it
    // there.
    record->state = SOCK_ACTIVE;
    record->lastSend = record->lastReceive = GetTimeNow();
    SelectSocketData(record);
    if (gEventsOn) FireSocketEvent("SOCKOPEN", record, 0);
    return;
  }
  // The mark is cleared before the event, so another failure notice cannot pick this record a
  // second time.
  record->connectFailed = 0;
  if (gEventsOn) FireSocketEvent("SOCKOPEN", record, 3);
  if (IsScriptSocket(record)) FreeScriptSocket(record);
}

CommandResult CmdSockopen(const CommandCall& call) {
  if (!HasWord(call, 1) || !HasWord(call, 2) || !HasWord(call, 3)) return ReportInsufficient(call);
  const char* name = WordAt(call, 1);
  if (FindSocketByName(name) != nullptr) return ReportSocketText("* /sockopen: '%s' socket in use", name);
  if (std::strlen(name) > kSocketNameMax) return ReportSocketText("* /sockopen: '%s' name too long", name);
  int port = PortOfWord(WordAt(call, 3));
  // Only the low 16 bits count, so 65536 gives 0 and is refused, as is a word that does not start
  // with a number.
  if (port == 0) return ReportInvalid(call);
  ScriptSocket* record = NewScriptSocket();
  if (record == nullptr) return ReportKind(call, CE_NO_MEMORY);
  record->name = name;
  record->address = std::string(WordAt(call, 2)).substr(0, kSocketNameMax);
  record->port = port;
  record->state = SOCK_CONNECTING;
  record->readState = READ_NONE;
  record->lastSend = record->lastReceive = GetTimeNow();
  if (!IsDottedAddress(record->address)) {
    // The name has to be resolved first. When the lookup cannot be queued, control falls through
    // to PostOpenFailure, just as for a connection that fails at once.
    record->readState = READ_LOOKUP;
    if (QueueDnsLookup(nullptr, record->name.c_str(), record->address.c_str(), 0, DNS_SOCKET) != 0)
      return CR_CONTINUE;
  } else if (ConnectScriptSocket(record) == 0) {
    return CR_CONTINUE;
  }
  // From here on a failure is told by the SOCKOPEN event and not by the command, which still
  // returns CR_CONTINUE, so a script handles early and late failures in one place.
  PostOpenFailure(record);
  return CR_CONTINUE;
}

// ---------------------------------------------------------------------------------------------------
// Listening and accepting

CommandResult CmdSocklisten(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  const char* name = WordAt(call, 1);
  if (std::strlen(name) > kSocketNameMax) return ReportSocketText("* /socklisten: '%s' name too long", name);
  if (FindSocketByName(name) != nullptr) return ReportSocketText("* /socklisten: '%s' socket in use", name);
  // The port is optional: no word means a free one is chosen below, while a word that gives 0 is
  // an error.
  int port = HasWord(call, 2) ? PortOfWord(WordAt(call, 2)) : 0;
  if (HasWord(call, 2) && port == 0) return ReportInvalid(call);
  ScriptSocket* record = NewScriptSocket();
  if (record == nullptr) return ReportKind(call, CE_NO_MEMORY);
  record->name = name;
  record->address = gLocalIpText;
  record->port = port;
  record->state = SOCK_LISTENING;
  record->lastSend = record->lastReceive = GetTimeNow();
  SOCKET s = INVALID_SOCKET;
  if (port != 0) {
    s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    local.sin_addr.s_addr = INADDR_ANY;
    // listen runs only when bind succeeded. Either failure closes the socket and resets s, so both
    // ways of getting a socket share the one error test below.
    if (s != INVALID_SOCKET && (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
                                listen(s, kListenBacklog) == SOCKET_ERROR)) {
      closesocket(s);
      s = INVALID_SOCKET;
    }
  } else {
    std::uint16_t chosen = 0;
    // The search covers the port range set for DCC. The port found is stored in the record, where
    // $sock().port can read it.
    s = ListenOnFreePort(static_cast<std::uint16_t>(gDccFirstPort), static_cast<std::uint16_t>(gDccLastPort),
                         &chosen);
    record->port = chosen;
  }
  if (s == INVALID_SOCKET) {
    // The record has not been given a socket yet, so this only takes it off the list and makes the
    // name free again.
    FreeScriptSocket(record);
    return ReportText("* /socklisten: socket error");
  }
  record->socket = s;
  WSAAsyncSelect(s, gMainWnd, WMU_SOCK_ACCEPT, FD_ACCEPT);
  return CR_CONTINUE;
}

void OnSockAccept(WPARAM socketHandle, LPARAM notice) {
  ScriptSocket* listener = FindSocketByHandle(static_cast<SOCKET>(socketHandle));
  if (listener == nullptr || listener->state != SOCK_LISTENING) return;
  if (WSAGETSELECTERROR(notice) != 0) {
    // The listener stays open after a failed notice. The codes tell the cases apart: 1 for an
    // error in the notice, 2 when accept fails, 4 when there is no memory for a record.
    if (gEventsOn) FireSocketEvent("SOCKLISTEN", listener, 1);
    return;
  }
  listener->lastReceive = GetTimeNow();
  ScriptSocket* connection = NewScriptSocket();
  if (connection == nullptr) {
    if (gEventsOn) FireSocketEvent("SOCKLISTEN", listener, 4);
    return;
  }
  connection->state = SOCK_ACTIVE;
  connection->lastSend = connection->lastReceive = GetTimeNow();
  sockaddr_in peer{};
  int length = sizeof peer;
  SOCKET s = accept(listener->socket, reinterpret_cast<sockaddr*>(&peer), &length);
  if (s == INVALID_SOCKET) {
    if (gEventsOn) FireSocketEvent("SOCKLISTEN", listener, 2);
    // The script of the failure event could have freed this record too, so it is checked before
    // the clean-up.
    if (IsScriptSocket(connection)) FreeScriptSocket(connection);
    return;
  }
  connection->socket = s;
  connection->address = DottedText(peer.sin_addr.s_addr);
  connection->port = ntohs(peer.sin_port);
  // With events off no script can run /sockaccept to name the connection, so it is closed at once.
  if (!gEventsOn) {
    FreeScriptSocket(connection);
    return;
  }
  // SOCKLISTEN events can nest, so the outer connection is put back afterwards, unless it was
  // freed in the meantime.
  ScriptSocket* saved = gAcceptedSocket;
  gAcceptedSocket = connection;
  FireSocketEvent("SOCKLISTEN", listener, 0);
  gAcceptedSocket = IsScriptSocket(saved) ? saved : nullptr;
  if (!IsScriptSocket(connection)) return;
  // A name is the sign that the script accepted. A connection left without one is closed, and only
  // a named one is selected for data.
  if (connection->name.empty()) {
    FreeScriptSocket(connection);
    return;
  }
  SelectSocketData(connection);
}

CommandResult CmdSockaccept(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  const char* name = WordAt(call, 1);
  if (std::strlen(name) > kSocketNameMax) return ReportSocketText("* /sockaccept: '%s' name too long", name);
  if (FindSocketByName(name) != nullptr) return ReportSocketText("* /sockaccept: '%s' socket in use", name);
  // Only the connection of the running SOCKLISTEN event, and only while it has no name.
  if (gEventSocket == nullptr || gAcceptedSocket == nullptr || !gAcceptedSocket->name.empty())
    return ReportText("* /sockaccept: socket unavailable");
  // Giving the name is all that accepting takes; OnSockAccept looks for it once the event is over.
  gAcceptedSocket->name = name;
  return CR_CONTINUE;
}

// ---------------------------------------------------------------------------------------------------
// Names and marks

CommandResult CmdSockclose(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  const char* word = WordAt(call, 1);
  if (!HasWildcard(word)) {
    // An unknown name is passed over without a message, and a close asked for by a script fires no
    // SOCKCLOSE event.
    if (ScriptSocket* record = FindSocketByName(word)) FreeScriptSocket(record);
    return CR_CONTINUE;
  }
  for (ScriptSocket* record = FindSocketByMask(word, nullptr); record != nullptr;) {
    // The next record is read before the free, which deletes the one that holds the pointer.
    ScriptSocket* next = record->next;
    FreeScriptSocket(record);
    record = next != nullptr ? FindSocketByMask(word, next) : nullptr;
  }
  return CR_CONTINUE;
}

CommandResult CmdSockrename(const CommandCall& call) {
  if (!HasWord(call, 1) || !HasWord(call, 2)) return ReportInsufficient(call);
  ScriptSocket* record = FindSocketByName(WordAt(call, 1));
  if (record == nullptr) return ReportSocketText("* /sockrename: '%s' socket unavailable", WordAt(call, 1));
  const char* name = WordAt(call, 2);
  // The search ignores case and can find the record itself, so changing "Chat" to "chat" is
  // refused as in use.
  if (FindSocketByName(name) != nullptr) return ReportSocketText("* /sockrename: '%s' socket in use", name);
  if (std::strlen(name) > kSocketNameMax) return ReportSocketText("* /sockrename: '%s' name too long", name);
  record->name = name;
  return CR_CONTINUE;
}

CommandResult CmdSockmark(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  const char* word = WordAt(call, 1);
  // A longer mark is cut to kSocketMarkMax characters without a message, and every socket that a
  // mask matches gets the same text.
  std::string mark = JoinWordsFrom(call, 2).substr(0, kSocketMarkMax);
  if (!HasWildcard(word)) {
    if (ScriptSocket* record = FindSocketByName(word)) record->mark = mark;
    return CR_CONTINUE;
  }
  for (ScriptSocket* record = FindSocketByMask(word, nullptr); record != nullptr;
       record = record->next != nullptr ? FindSocketByMask(word, record->next) : nullptr)
    record->mark = mark;
  return CR_CONTINUE;
}

// ---------------------------------------------------------------------------------------------------
// Identifiers

namespace {

// The tests go from widest to narrowest: "*" takes any record, and after that a record without a
// name cannot match, even when the selector is empty.
bool SelectedBy(const ScriptSocket* s, const std::string& selector, bool all, bool mask) {
  if (all) return true;
  if (s->name.empty()) return false;
  if (mask) return MatchWildcard(selector.c_str(), s->name.c_str()) != 0;
  return CompareNoCase(selector.c_str(), s->name.c_str()) == 0;
}

const char* StateText(int state) {
  switch (state) {
    case SOCK_LISTENING: return "listening";
    case SOCK_ACTIVE: return "active";
    case SOCK_CONNECTING: return "connecting";
    default: return "";
  }
}

// The property is expected with its leading dot. An empty or unknown one falls through to the
// socket's name.
std::string SocketProperty(const ScriptSocket* s, const std::string& property) {
  long long now = GetTimeNow();
  if (EqualNoCase(property, ".port")) return std::to_string(static_cast<unsigned>(s->port));
  if (EqualNoCase(property, ".ip")) return s->address;
  if (EqualNoCase(property, ".status")) return StateText(s->state);
  if (EqualNoCase(property, ".sent")) return std::to_string(s->sent);
  if (EqualNoCase(property, ".rcvd")) return std::to_string(s->received);
  if (EqualNoCase(property, ".sq")) return std::to_string(s->sendQueue.size());
  if (EqualNoCase(property, ".rq")) return std::to_string(s->receiveQueue.size());
  if (EqualNoCase(property, ".ls")) return std::to_string(static_cast<int>(now - s->lastSend));
  if (EqualNoCase(property, ".lr")) return std::to_string(static_cast<int>(now - s->lastReceive));
  if (EqualNoCase(property, ".mark")) return s->mark;
  return s->name;
}

int ComputeSock(IdentWork& work) {
  const std::string selector = work.args[0].isNull ? std::string() : work.args[0].text;
  // N defaults to 1. -1 means the socket of the running event whatever the selector says, 0 or
  // another negative number asks for the count, and a positive number picks the Nth match. The
  // test for -1 must come first, or the count would take it.
  int n = work.args.size() > 1 ? ReadLeadingInt(work.args[1].text) : 1;
  bool all = selector == "*";
  bool mask = !all && selector.find_first_of("*?") != std::string::npos;
  const ScriptSocket* found = nullptr;
  if (n == -1) {
    found = IsScriptSocket(gEventSocket) ? gEventSocket : nullptr;
  } else if (n <= 0) {
    int count = 0;
    for (const ScriptSocket* s = gScriptSockets; s != nullptr; s = s->next)
      if (!s->name.empty() && SelectedBy(s, selector, all, mask)) ++count;
    work.value = std::to_string(count);
    return 1;
  } else {
    int seen = 0;
    // seen rises only for a selected record: with N at 2 the first match is passed over and the
    // second ends the loop.
    for (const ScriptSocket* s = gScriptSockets; s != nullptr && found == nullptr; s = s->next)
      if (SelectedBy(s, selector, all, mask) && ++seen == n) found = s;
  }
  if (found == nullptr) {
    work.value.clear();
    return 1;
  }
  std::string property;
  if (work.hasProperty) {
    // Cuts from the last dot and keeps it, which is the form SocketProperty compares with.
    std::size_t dot = work.word.rfind('.');
    if (dot != std::string_view::npos) property = work.word.substr(dot);
  }
  work.value = SocketProperty(found, property);
  return 1;
}

}  // namespace

IdentResult IdentSock(IdentCall& call) { return RunIdentSpec(call, {1, 2, kIdentSeesNull, ComputeSock}); }
