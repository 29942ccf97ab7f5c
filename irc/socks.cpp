// SOCKS firewall client: connections of the server session and of DCC made through SOCKS 4 or SOCKS 5.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/appmsg.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "dcc/dcc.h"
#include "irc/handlers.h"
#include "core/util.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/protect.h"
#include "platform/socket.h"
#include "platform/window.h"

// Opens connections through a SOCKS firewall without blocking, driven by socket notices sent to
// the main window. ConnectThroughFirewall queues a request, ConnectToFirewall opens its socket,
// and OnFirewallConnect sends the first packet. OnFirewallRead then gathers each reply and
// TakeReply either sends the next packet, offers a bound address to a peer or hands the socket to
// its owner. The owner is known by a key: 0 for the server session, otherwise the token of a DCC
// session. A failure or a handover frees the request, so it must not be touched after such a call
// returns.
int gSocksEnabled = 0;
char gSocksHost[IRC_FIELD_SIZE] = {};
int gSocksPort = kSocksDefaultPort;
char gSocksUser[IRC_FIELD_SIZE] = {};
char gSocksPassword[IRC_FIELD_SIZE] = {};
int gSocks5 = 0;
int gSocksDcc = 0;
FirewallRequest* gFirewallRequests = nullptr;

static constexpr int kPacketSize = 256;
// Given anew to a request at every step, not once for the whole exchange.
static constexpr int kStepSeconds = 60;

// States of a request.
enum FirewallState : int {
  FS_RESOLVING = 0,      // waiting for the firewall host's address
  FS_CONNECTING = 1,     // TCP connect to the firewall under way
  FS_GREETED = 2,        // SOCKS 4 request or SOCKS 5 greeting sent
  FS_AUTHENTICATING = 3, // SOCKS 5 user and password sent
  FS_REQUESTED = 4,      // SOCKS 5 request sent
  FS_BOUND = 5,          // BIND: offer sent, waiting for the peer
};

// The texts of ReportFirewallError, by code.
struct FirewallErrorText {
  int code;
  // Must begin with "*** ", because ReportFirewallError skips four characters for the DCC texts.
  const char* text;
};
static constexpr FirewallErrorText kFirewallErrors[] = {
    {1, "*** Firewall: Unable to find firewall address"},
    {2, "*** Firewall: Error allocating socket"},
    {3, "*** Firewall: Unable to connect to firewall"},
    {4, "*** Firewall: Must use IP address with SOCKS4"},
    {5, "*** Firewall: Error allocating memory"},
    {6, "*** Firewall: Unable to resolve firewall address"},
    {7, "*** Firewall: Error while talking to firewall"},
    {8, "*** Firewall: Closed connection"},
    {9, "*** Firewall: Connection timed out"},
    {10, "*** Firewall: Must be using SOCKS5"},
    {91, "*** Firewall: Connection rejected/failed"},
    {92, "*** Firewall: No identd"},
    {93, "*** Firewall: Invalid userId"},
    {94, "*** Firewall: Unknown reply"},
    {95, "*** Firewall: Unknown method"},
    {96, "*** Firewall: Network unreachable"},
    {97, "*** Firewall: Address unreachable"},
    {98, "*** Firewall: Connection refused"},
};


// A host text cut to its first word and to the field.
static void CopyHostWord(char* field, const char* text) {
  // Null gives an empty field, and "  proxy main" gives "proxy".
  text = text ? text + std::strspn(text, " \t") : "";
  std::size_t length = std::strcspn(text, " \t\r\n");
  if (length >= IRC_FIELD_SIZE) length = IRC_FIELD_SIZE - 1;
  std::memcpy(field, text, length);
  field[length] = '\0';
}

static std::string ReadSocks(const char* key, const char* def) {
  char value[kSettingsTextSize];
  GetPrivateProfileString("Socks", key, def, value, sizeof value, gSettingsFile.c_str());
  return value;
}

void LoadFirewallSettings() {
  std::string enabled = ReadSocks("Enabled", "no");
  // Only the first letter counts, in either case.
  gSocksEnabled = !enabled.empty() && (enabled[0] == 'y' || enabled[0] == 'Y');
  CopyHostWord(gSocksHost, ReadSocks("HostName", "").c_str());
  gSocksPort = ToInt(ReadSocks("Port", "1080").c_str());
  if (gSocksPort <= 0 || gSocksPort > 65535) gSocksPort = kSocksDefaultPort;
  CopyField(gSocksUser, ReadSocks("UserID", "").c_str());
  std::string stored = ReadSocks("Password", "");
  std::string plain;
  Unprotect(stored, plain);
  CopyField(gSocksPassword, plain.c_str());
  // Anything other than exactly "5" selects SOCKS 4.
  gSocks5 = ReadSocks("Method", "4") == "5";
  std::string dcc = ReadSocks("DCCS", "no");
  gSocksDcc = !dcc.empty() && (dcc[0] == 'y' || dcc[0] == 'Y');
  // A plain password of an older file is written back sealed at once.
  if (!stored.empty() && !IsProtected(stored)) {
    std::string sealed;
    // When sealing fails nothing is written and the stored entry stays as it is.
    if (Protect(gSocksPassword, sealed)) WriteSetting("Socks", "Password", sealed.c_str(), nullptr);
  }
}

void SaveFirewallSettings() {
  WriteSetting("Socks", nullptr, nullptr, nullptr);
  WriteSetting("Socks", "Enabled", gSocksEnabled ? "yes" : "no", nullptr);
  WriteSetting("Socks", "HostName", gSocksHost, nullptr);
  WriteSetting("Socks", "Port", std::to_string(gSocksPort).c_str(), nullptr);
  WriteSetting("Socks", "UserID", gSocksUser, nullptr);
  std::string sealed;
  // An empty password, or one that cannot be sealed, gets no entry; the plain text is not written.
  if (gSocksPassword[0] && Protect(gSocksPassword, sealed)) WriteSetting("Socks", "Password", sealed.c_str(), nullptr);
  WriteSetting("Socks", "Method", gSocks5 ? "5" : "4", nullptr);
  // LoadFirewallSettings asks for "DCCS"; profile keys are matched without regard to case.
  WriteSetting("Socks", "dccs", gSocksDcc ? "yes" : "no", nullptr);
}

// Appends at the end, so ConnectToFirewall finds the oldest waiting request first. The list owns
// the request until FreeFirewallRequest; null means no memory.
FirewallRequest* NewFirewallRequest() {
  FirewallRequest* request = new (std::nothrow) FirewallRequest;
  if (!request) return nullptr;
  FirewallRequest** link = &gFirewallRequests;
  while (*link) link = &(*link)->next;
  *link = request;
  return request;
}

// Compares pointers without reading through request, so it may be asked about one already freed.
int IsFirewallRequest(const FirewallRequest* request) {
  for (FirewallRequest* r = gFirewallRequests; r; r = r->next)
    if (r == request) return 1;
  return 0;
}

static void CloseRequestSocket(FirewallRequest* request) {
  if (request->socket == INVALID_SOCKET) return;
  // Notices are switched off before the close, and the field is reset so that a late message no
  // longer finds this request.
  WSAAsyncSelect(request->socket, gMainWnd, 0, 0);
  closesocket(request->socket);
  request->socket = INVALID_SOCKET;
}

// A pointer that is not in the list is ignored, which makes a second call harmless. The socket is
// closed too, unless HandOver has taken it out first.
void FreeFirewallRequest(FirewallRequest* request) {
  for (FirewallRequest** link = &gFirewallRequests; *link; link = &(*link)->next) {
    if (*link != request) continue;
    *link = request->next;
    CloseRequestSocket(request);
    delete request;
    return;
  }
}

FirewallRequest* FindFirewallRequest(WPARAM socket) {
  // INVALID_SOCKET stands for no socket and must not match a request that has none open.
  if (static_cast<SOCKET>(socket) == INVALID_SOCKET) return nullptr;
  for (FirewallRequest* r = gFirewallRequests; r; r = r->next)
    if (r->socket == static_cast<SOCKET>(socket)) return r;
  return nullptr;
}

void DropFirewallRequests(int ownerKey) {
  for (FirewallRequest* r = gFirewallRequests; r;) {
    // Read before the request may be freed.
    FirewallRequest* next = r->next;
    if (r->ownerKey == ownerKey) FreeFirewallRequest(r);
    r = next;
  }
}

// Owners are looked up by key at each step and no session pointer is kept in between, so a session
// that has closed meanwhile simply gives null.
static DccChatSession* ChatOfKey(int key) {
  for (DccChatSession* s = gDccChats; s; s = s->next)
    if (s->ownToken == key) return s;
  return nullptr;
}

static DccSendSession* SendOfKey(int key) {
  for (DccSendSession* s = gDccSends; s; s = s->next)
    if (s->token == key) return s;
  return nullptr;
}

static DccGetSession* GetOfKey(int key) {
  for (DccGetSession* s = gDccGets; s; s = s->next)
    if (s->token == key) return s;
  return nullptr;
}

const char* FirewallErrorMessage(int code) {
  for (const FirewallErrorText& row : kFirewallErrors)
    if (row.code == code) return row.text;
  return "";
}

// request may be null for a failure that comes before one exists; a pointer no longer in the list
// is ignored.
void ReportFirewallError(FirewallRequest* request, int key, int code) {
  if (request && !IsFirewallRequest(request)) return;
  const char* text = FirewallErrorMessage(code);
  const char* bare = text[0] ? text + 4 : text;  // without its "*** "
  if (key != 0) {
    if (DccChatSession* chat = ChatOfKey(key)) {
      // Cleared before the failure is passed on, so this key no longer leads to the session.
      chat->ownToken = 0;
      if (text[0]) FailDccChat(bare, chat);
    } else if (DccSendSession* send = SendOfKey(key)) {
      send->token = 0;
      if (text[0]) FailDccSend(bare, send);
    } else if (DccGetSession* get = GetOfKey(key)) {
      get->token = 0;
      if (text[0]) FailDccGet(bare, get, 1);
    }
  } else if (gConnecting && !gConnected) {
    // For key 0 the failure counts only while the server connection is still being made.
    ScheduleReconnect(0);
    CloseServerConnection(text);
  }
  // The owner's handlers have run since the first check and may have dropped the request, so it is
  // looked up again.
  if (request && IsFirewallRequest(request)) FreeFirewallRequest(request);
}

// Reports code to the request's owner; always 0, for the callers' returns.
static int Fail(FirewallRequest* request, int code) {
  // Reads ownerKey, so the request must still be alive here; it is gone afterwards.
  ReportFirewallError(request, request->ownerKey, code);
  return 0;
}

// mode 0 connects to host, 1 asks the firewall to listen for a peer, and -1 only checks that a
// firewall host is known. A return of 1 means under way, not connected; on 0 the failure has
// already been reported.
int ConnectThroughFirewall(const char* host, std::uint16_t port, int mode, int key) {
  // The environment is consulted only when the setting is empty; the host found there is then kept
  // in gSocksHost.
  if (!gSocksHost[0]) CopyHostWord(gSocksHost, std::getenv("SOCKS_HOST"));
  if (!gSocksHost[0]) {
    ReportFirewallError(nullptr, key, 1);
    return 0;
  }
  if (mode == -1) return 1;
  if (!gSocks5) {
    // The SOCKS 4 packet built here has room for four address bytes only, not for a name.
    if (!IsDottedIp(host)) {
      ReportFirewallError(nullptr, key, 4);
      return 0;
    }
    if (mode == 1) {
      ReportFirewallError(nullptr, key, 10);
      return 0;
    }
  }
  FirewallRequest* request = NewFirewallRequest();
  if (!request) {
    ReportFirewallError(nullptr, key, 5);
    return 0;
  }
  CopyHostWord(request->host, host);
  request->port = port;
  request->mode = mode;
  request->ownerKey = key;
  request->state = FS_RESOLVING;
  request->seconds = kStepSeconds;
  // Copied into the request, so a change of the setting halfway does not alter how its replies are
  // read.
  request->socks5 = gSocks5;
  if (IsDottedIp(gSocksHost)) return ConnectToFirewall(gSocksHost, request);
  // The request stays in FS_RESOLVING until ConnectToFirewall picks it up with an address.
  if (QueueDnsLookup(nullptr, "firewall", gSocksHost, 0, DNS_FIREWALL) == 0) return Fail(request, 6);
  return 1;
}

int ConnectToFirewall(const char* address, FirewallRequest* request) {
  if (!request) {
    // Without a request the oldest one still waiting for an address is taken, one for each call.
    for (FirewallRequest* r = gFirewallRequests; r && !request; r = r->next)
      if (r->state == FS_RESOLVING) request = r;
    if (!request) return 0;
  }
  if (!IsDottedIp(address)) return Fail(request, 1);
  request->state = FS_CONNECTING;
  request->seconds = kStepSeconds;
  request->socket = socket(AF_INET, SOCK_STREAM, 0);
  if (request->socket == INVALID_SOCKET) return Fail(request, 2);
  // Set before connect: it makes the socket non-blocking, so connect normally reports
  // WSAEWOULDBLOCK and the outcome arrives as FD_CONNECT.
  WSAAsyncSelect(request->socket, gMainWnd, WMU_FIREWALL_CONNECT, FD_CONNECT);
  sockaddr_in target = {};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<u_short>(gSocksPort));
  target.sin_addr.s_addr = inet_addr(address);
  if (connect(request->socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) == SOCKET_ERROR &&
      WSAGetLastError() != WSAEWOULDBLOCK)
    return Fail(request, 3);
  return 1;
}

void OnFirewallConnect(WPARAM socket, LPARAM notice) {
  FirewallRequest* request = FindFirewallRequest(socket);
  // A notice for an unknown socket or for a request in another state is ignored.
  if (!request || request->state != FS_CONNECTING) return;
  request->state = FS_GREETED;
  request->seconds = kStepSeconds;
  if (WSAGETSELECTERROR(notice) != 0) {
    Fail(request, 3);
    return;
  }
  SendFirewallPacket(request, request->socks5 ? 1 : 0);
}

// High byte first, as SOCKS wants it: 6667 becomes 26, 11.
static int PutPort(unsigned char* at, std::uint16_t port) {
  at[0] = static_cast<unsigned char>(port >> 8);
  at[1] = static_cast<unsigned char>(port & 0xff);
  return 2;
}

// Appends a length byte and the text.
static int PutCounted(unsigned char* at, const char* text) {
  std::size_t length = std::strlen(text);
  // The length has one byte, so text may be at most 255 characters. "abc" becomes 3, a, b, c and
  // returns 4.
  at[0] = static_cast<unsigned char>(length);
  std::memcpy(at + 1, text, length);
  return static_cast<int>(length) + 1;
}

// Stage 0 is the SOCKS 4 request, 1 the SOCKS 5 greeting, 2 the user and password, 3 the SOCKS 5
// request. Returns the packet's length, or 0 when there is nothing to send. packet must have
// kPacketSize bytes, since all of them are cleared first.
int BuildFirewallPacket(const FirewallRequest* request, int stage, unsigned char* packet) {
  std::memset(packet, 0, kPacketSize);
  int length = 0;
  switch (stage) {
    case 0: {
      packet[length++] = 4;
      packet[length++] = 1;
      length += PutPort(packet + length, request->port);
      // inet_addr already gives network byte order, so the bytes are copied as they stand.
      ULONG address = inet_addr(request->host);
      std::memcpy(packet + length, &address, 4);
      length += 4;
      std::size_t user = std::strlen(gSocksUser);
      std::memcpy(packet + length, gSocksUser, user);
      length += static_cast<int>(user);
      packet[length++] = 0;
      return length;
    }
    case 1:
      packet[length++] = 5;
      // Password authentication (2) is offered beside none (0) only when both user and password
      // are set: 5, 2, 0, 2 against 5, 1, 0.
      if (gSocksUser[0] && gSocksPassword[0]) {
        packet[length++] = 2;
        packet[length++] = 0;
        packet[length++] = 2;
      } else {
        packet[length++] = 1;
        packet[length++] = 0;
      }
      return length;
    case 2:
      // The version of the password exchange, which is 1 and not the 5 of the other packets.
      packet[length++] = 1;
      length += PutCounted(packet + length, gSocksUser);
      length += PutCounted(packet + length, gSocksPassword);
      return length;
    case 3:
      if (request->mode != 0 && request->mode != 1) return 0;
      packet[length++] = 5;
      packet[length++] = request->mode == 0 ? 1 : 2;
      packet[length++] = 0;
      if (IsDottedIp(request->host)) {
        packet[length++] = 1;
        ULONG address = inet_addr(request->host);
        std::memcpy(packet + length, &address, 4);
        length += 4;
      } else {
        // A name is left for the firewall to resolve. Host "abc" with port 6667 and mode 0 gives
        // 5, 1, 0, 3, 3, a, b, c, 26, 11.
        packet[length++] = 3;
        length += PutCounted(packet + length, request->host);
      }
      length += PutPort(packet + length, request->port);
      return length;
    default:
      return 0;
  }
}

int SendFirewallPacket(FirewallRequest* request, int stage) {
  unsigned char packet[kPacketSize];
  int length = BuildFirewallPacket(request, stage, packet);
  // Freed without a report to the owner.
  if (length == 0) {
    FreeFirewallRequest(request);
    return 0;
  }
  int sent = send(request->socket, reinterpret_cast<const char*>(packet), length, 0);
  std::memset(packet, 0, sizeof packet);  // the authentication packet holds the password
  // A packet sent only in part counts as a failure; the remainder is not retried.
  if (sent != length) return Fail(request, 7);
  // The next reply must start at the front of the buffer, and reading notices, switched off by
  // OnFirewallRead, are needed again.
  request->replyLength = 0;
  WSAAsyncSelect(request->socket, gMainWnd, WMU_FIREWALL_READ, FD_READ | FD_CLOSE);
  return 1;
}

// Returns how many bytes the reply must have in total, judged by those already there. The answer
// can grow as bytes arrive, so the caller asks again after each read; a result equal to
// replyLength means complete.
int FirewallReplyLength(const FirewallRequest* request) {
  const unsigned char* reply = request->reply;
  int have = request->replyLength;
  // A SOCKS 4 success (90) is read to its full 8 bytes; any other code ends the reply as soon as
  // it is in.
  if (!request->socks5) return have >= 2 && reply[1] != 90 ? have : 8;
  if (request->state == FS_GREETED || request->state == FS_AUTHENTICATING) return 2;
  // A request or bind reply: an error ends the request once its code is in; a success is read whole.
  if (have >= 2 && reply[1] != 0) return have;
  // The fourth byte holds the address type, on which the rest of the length depends.
  if (have < 4) return 4;
  switch (reply[3]) {
    case 1:
      // 4 leading bytes, 4 of address and 2 of port.
      return 10;
    case 4:
      // 4 leading bytes, 16 of address and 2 of port.
      return 22;
    case 3:
      // The fifth byte counts the name: 4 + 1 + 11 + 2 = 18 for a name of 11. The longest reply is
      // 7 + 255 = 262 bytes, which reply must be able to hold.
      return have < 5 ? 5 : 7 + reply[4];
    default:
      return have;
  }
}

// The socket leaves the request, which is freed, and goes to its owner; 0 when no owner takes it.
static int HandOver(FirewallRequest* request, int accepted) {
  // Socket and key are copied out because the request is freed before the owner's handler runs.
  SOCKET socket = request->socket;
  int key = request->ownerKey;
  if (key == 0 && !accepted) {
    // Detached first, or FreeFirewallRequest would close the socket being handed over.
    request->socket = INVALID_SOCKET;
    FreeFirewallRequest(request);
    gServerSocket = socket;
    ++gServerSession;
    ClearServerLineBuffer();
    OnServerConnect(0);
    return 1;
  }
  // The server session takes outgoing connections only.
  if (key == 0) return 0;
  if (DccChatSession* chat = ChatOfKey(key)) {
    request->socket = INVALID_SOCKET;
    FreeFirewallRequest(request);
    chat->socket = socket;
    if (accepted)
      OnDccChatAccept(chat);
    else
      OnDccChatConnect(chat);
    return 1;
  }
  // A peer accepted by the firewall belongs to a get session, an outgoing connection to a send
  // session. Where the session is gone, 0 leaves request and socket to the caller.
  if (accepted) {
    DccGetSession* get = GetOfKey(key);
    if (!get) return 0;
    request->socket = INVALID_SOCKET;
    FreeFirewallRequest(request);
    get->socket = socket;
    OnDccGetConnect(get);
    return 1;
  }
  DccSendSession* send = SendOfKey(key);
  if (!send) return 0;
  request->socket = INVALID_SOCKET;
  FreeFirewallRequest(request);
  send->socket = socket;
  if (send->dccServerMode)
    OnDccSendServerReply(send);
  else
    OnDccSendAccept(send);
  return 1;
}

// The firewall listens for the peer: the owner's offer names the firewall's bound address and port.
static int OfferBoundAddress(FirewallRequest* request) {
  const unsigned char* reply = request->reply;
  // The offer carries the address as one 32-bit number, so only an IPv4 reply can be used.
  if (reply[3] != 1) return 0;
  // First byte highest: 1, 2, 3, 4 becomes 16909060.
  std::uint32_t address = (std::uint32_t{reply[4]} << 24) | (std::uint32_t{reply[5]} << 16) |
                          (std::uint32_t{reply[6]} << 8) | reply[7];
  int port = (reply[8] << 8) | reply[9];
  long long now = static_cast<long long>(GetTimeNow());
  if (DccChatSession* chat = ChatOfKey(request->ownerKey)) {
    chat->lastActivity = now;
    // The same socket now waits for a second reply, sent when the peer connects, so the buffer is
    // emptied and reading notices are switched on again.
    request->state = FS_BOUND;
    chat->port = static_cast<std::uint16_t>(port);
    request->replyLength = 0;
    WSAAsyncSelect(request->socket, gMainWnd, WMU_FIREWALL_READ, FD_READ | FD_CLOSE);
    char line[SERVER_TEXT_SIZE];
    // The literal is split after \x01 because the letters D, C, C are hex digits and would be read
    // as part of the escape.
    std::snprintf(line, sizeof line, "PRIVMSG %s :\x01" "DCC CHAT chat %lu %d %d\x01\n", chat->nick.c_str(),
                  static_cast<unsigned long>(address), port, chat->peerToken);
    SendToServer(line, 0);
    return 1;
  }
  if (DccGetSession* get = GetOfKey(request->ownerKey)) {
    get->lastActivity = now;
    request->state = FS_BOUND;
    get->port = static_cast<std::uint16_t>(port);
    request->replyLength = 0;
    WSAAsyncSelect(request->socket, gMainWnd, WMU_FIREWALL_READ, FD_READ | FD_CLOSE);
    SendDccSendOffer(get->nick.c_str(), get->fileName.c_str(), address, port, get->size, get->token);
    return 1;
  }
  return 0;
}

// Acts on one whole reply.
static void TakeReply(FirewallRequest* request) {
  // The second byte carries the verdict in each kind of reply: result code, chosen method or
  // authentication status.
  int code = request->reply[1];
  if (!request->socks5) {
    if (request->state != FS_GREETED) {
      FreeFirewallRequest(request);
    } else if (code == 90) {
      if (!HandOver(request, 0)) Fail(request, 91);
    } else {
      Fail(request, code >= 91 && code <= 93 ? code : 94);
    }
    return;
  }
  switch (request->state) {
    case FS_GREETED:
      if (code == 0) {
        // Set before sending, since FirewallReplyLength judges the next reply by the state.
        request->state = FS_REQUESTED;
        SendFirewallPacket(request, 3);
      } else if (code == 2) {
        request->state = FS_AUTHENTICATING;
        SendFirewallPacket(request, 2);
      } else {
        // Reached when the firewall picks neither method 0 nor 2, for instance 255 for none
        // acceptable.
        Fail(request, 95);
      }
      return;
    case FS_AUTHENTICATING:
      if (code == 0) {
        request->state = FS_REQUESTED;
        SendFirewallPacket(request, 3);
      } else {
        Fail(request, 91);
      }
      return;
    case FS_REQUESTED:
    case FS_BOUND:
      if (code != 0) {
        // Codes 3, 4 and 5 map to the texts 96, 97 and 98; other errors become 91.
        Fail(request, code >= 3 && code <= 5 ? 93 + code : 91);
      } else if (request->state == FS_BOUND) {
        // The second reply to a bind: the peer is connected and the socket can go to its owner.
        if (request->reply[3] != 1 || !HandOver(request, 1)) FreeFirewallRequest(request);
      } else if (request->mode == 1) {
        if (!OfferBoundAddress(request)) FreeFirewallRequest(request);
      } else if (!HandOver(request, 0)) {
        FreeFirewallRequest(request);
      }
      return;
    default:
      FreeFirewallRequest(request);
      return;
  }
}

void OnFirewallRead(WPARAM socket, LPARAM notice) {
  FirewallRequest* request = FindFirewallRequest(socket);
  if (!request) return;
  request->seconds = kStepSeconds;
  if (WSAGETSELECTEVENT(notice) == FD_CLOSE) {
    Fail(request, 8);
    return;
  }
  if (WSAGETSELECTERROR(notice) != 0) {
    Fail(request, 7);
    return;
  }
  // Only the reply's own bytes are taken: what follows it stays in the socket for the next step or the
  // owner, and a reply cut across reads is put together.
  for (int wanted = FirewallReplyLength(request); request->replyLength < wanted;
       wanted = FirewallReplyLength(request)) {
    // Asks for no more than is missing. A SOCKS 5 reply with a name is thus read in steps: 4
    // bytes, then 5, then the full length.
    int got = recv(request->socket, reinterpret_cast<char*>(request->reply) + request->replyLength,
                   wanted - request->replyLength, 0);
    if (got == 0) {
      Fail(request, 8);
      return;
    }
    if (got < 0) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) return;  // the rest comes with the next notice
      Fail(request, 7);
      return;
    }
    request->replyLength += got;
  }
  // Notices stop before the reply is acted on, so the owner receives a socket that no longer
  // reports here; a further SOCKS step switches them on again.
  WSAAsyncSelect(request->socket, gMainWnd, 0, 0);
  TakeReply(request);
}
