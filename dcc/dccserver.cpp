// DCC server: the listening port that takes one request line per connection and turns the connection into
// a chat, a fileserver session, an incoming or an outgoing file; and the client side toward a peer's one.
#include "dcc/dcc.h"

#include "commands/commands.h"
#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "platform/socket.h"
#include "script/script.h"
#include "ui/ui.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

// Runs a listener that holds at most one accepted connection waiting for its request line. The
// accept notice fills that slot, the read notice collects one line and picks a handler by its
// code, and the handler either refuses or moves the socket into a new chat, get or send session.
// Handlers end in CloseDccServerRequest, which empties the slot and arms the listener again. The
// client side queues a chat session toward a peer and later judges the peer's reply line.
// StartDccServer has to run before accept notices have any effect.
int gDccServerSocket = -1;        // the listener
int gDccServerRequestCount = 0;   // seconds left for the request connection

namespace {

constexpr int kRequestSeconds = 15;
constexpr size_t kServerNickMax = 30;
// The cut is made on the raw request text before the folder is stripped, so an overlong name loses
// its end, extension included.
constexpr size_t kRequestNameCut = 246;
constexpr int kChatsPerAddress = 4;

// -1 means that the slot is free; OnDccServerAccept tells a busy slot by this value.
int gRequestSocket = -1;  // the accepted request connection
std::string gRequestIp;   // its peer, dotted
// Grows over several read notices when the line arrives in pieces.
std::string gRequestLine; // what has come of its request line

// Sends a reply on the request connection once, without checking it, and ends the request.
void AnswerAndClose(const char* reply) {
  SendDccLine(gRequestSocket, reply);
  CloseDccServerRequest(1);
}

// Hands the request connection over; the request then holds none.
int TakeRequestSocket() {
  // Emptying the slot first matters: the CloseDccServerRequest(1) that ends each handler would
  // otherwise close the connection the session has just received.
  int s = gRequestSocket;
  gRequestSocket = -1;
  return s;
}

// The request line carries no user id, so a fixed "id" fills its place in the mask: nick Bob is
// looked up as "bob!id@" plus the peer's dotted address.
bool PeerIgnored(const std::string& nick) {
  if (!gIgnoreOn) return false;
  std::string address = nick + "!id@" + gRequestIp;
  for (char& c : address) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return FindIgnore(address.c_str(), "ctcp") != nullptr;
}

// Keeps the setting within 1 to 20: 0 gives 1 and 50 gives 20.
int ClampedGetsPerUser() { return gMaxGetsPerUser < 1 ? 1 : gMaxGetsPerUser > 20 ? 20 : gMaxGetsPerUser; }

// Splits "word rest": the word runs to the first blank, the rest starts after the blanks that follow.
bool TakeWord(const char** cursor, std::string* word) {
  const char* p = *cursor;
  while (*p == ' ') ++p;
  const char* end = p;
  while (*end != '\0' && *end != ' ') ++end;
  word->assign(p, end);
  while (*end == ' ') ++end;
  *cursor = end;
  // For " 512  a b.txt" the word is "512" and the cursor stops at "a b.txt", so a file name keeps
  // its inner blanks. False means that nothing but blanks was left.
  return !word->empty();
}

// 100 and 110: a chat or a fileserver session asked of the own server.
void ServeChatRequest(int code, const std::string& nick) {
  bool fserve = code == 110;
  // A fileserver session needs a home folder besides its switch, because that folder becomes its
  // starting directory.
  if (!(fserve ? gDccServerFserve : gDccServerChat) || (fserve && gFserveHome.empty()))
    return AnswerAndClose("150 unavailable\n");
  int live = 0;
  for (DccChatSession* s = gDccChats; s != nullptr; s = s->next) {
    // Idle sessions, other addresses and sessions of the other kind do not count toward the limit.
    if (s->state == DCHAT_IDLE || s->ipText != gRequestIp || (s->fileserver != 0) != fserve) continue;
    // One live fileserver session is enough to refuse another. For chats the fourth one found
    // refuses, so an address with three still gets its fourth.
    if (fserve || ++live >= kChatsPerAddress) return AnswerAndClose("150 unavailable\n");
  }
  if (PeerIgnored(nick)) return AnswerAndClose("151 rejected\n");
  DccChatSession* session = NewDccChatSession();
  if (session == nullptr) return AnswerAndClose("150 unavailable\n");
  session->nick = nick;
  session->ipText = gRequestIp;
  session->address = gRequestIp;
  session->port = static_cast<std::uint16_t>(gDccServerPort);
  session->state = DCHAT_REQUEST_QUEUED;
  session->dccServerRole = DSROLE_DONE;
  session->getsPerUser = ClampedGetsPerUser();
  session->homeDir = gFserveHome;
  session->currentDir = gFserveHome;
  session->nextOutput = gFserveWelcome;
  session->remote = fserve ? 1 : 0;
  session->fileserver = fserve ? 1 : 0;
  if (gEventsOn) {
    gHalted = 0;
    int goOn = FireDccChatEvent("DCCSERVER", session, EP_ON);
    // The event runs script code that may end the session, so the pointer is checked against the
    // live sessions before it is used again.
    if (!IsDccChatSession(session)) return AnswerAndClose("150 unavailable\n");
    if (goOn == 0) {
      // The socket is still in the request slot here, so the refusal can be sent after the session
      // is gone.
      FreeDccChatSession(session, 0);
      return AnswerAndClose("150 unavailable\n");
    }
  }
  // Taken only after the last refusal, since AnswerAndClose needs the socket in the slot.
  session->socket = TakeRequestSocket();
  if (fserve) {
    // This call frees the session when no window can be made, so nothing after it may use the
    // pointer.
    AcceptDccServerChat(session);
  } else {
    PlayEventSound(gMessageSoundMode, 0);
    // A plain chat is not answered here: it stays in DCHAT_REQUEST_QUEUED with its socket open
    // until the posted message is handled.
    PostMessage(gMainWnd, WMU_DCCCHAT_QUEUE, 0, 0);
  }
  CloseDccServerRequest(1);
}

// 120: "size name", a file offered to the own server.
void ServeFileOffer(const std::string& nick, const char* arguments) {
  const char* cursor = arguments;
  std::string sizeWord, name;
  // A size without a name is dropped without a reply.
  if (!TakeWord(&cursor, &sizeWord) || *cursor == '\0') return CloseDccServerRequest(1);
  name = cursor;
  if (!gDccServerSend) return AnswerAndClose("150 unavailable\n");
  if (PeerIgnored(nick)) return AnswerAndClose("151 rejected\n");
  std::string bare = BareFileName(name.substr(0, kRequestNameCut));
  if (bare.empty() || IsDosDeviceName(bare.c_str())) return AnswerAndClose("150 unavailable\n");
  DccGetSession* get = NewDccGetSession();
  if (get == nullptr) return AnswerAndClose("150 unavailable\n");
  get->nick = nick;
  get->senderAddress = gRequestIp;
  get->ipText = gRequestIp;
  get->port = static_cast<std::uint16_t>(gDccServerPort);
  get->state = DGET_OFFERED;
  get->dccServerMode = DGMODE_INCOMING_120;
  get->subState = 120;
  // Reading stops at the first character that is not a digit: "2048x" gives 2048, and a word
  // without leading digits gives 0.
  get->size = static_cast<std::uint32_t>(std::strtoul(sizeWord.c_str(), nullptr, 10));
  get->fileName = bare;
  // LookupExtensionRule writes up to kExtensionOutputSize bytes, so the buffer must not be
  // smaller. Mode 0 asks for the folder.
  char folder[kExtensionOutputSize] = {};
  LookupExtensionRule(bare.c_str(), folder, 0);
  get->folder = folder;
  if (gEventsOn) {
    // FireEvent has no session parameter, so the offer is passed through this global, which is set
    // only while the event runs.
    gEventDccGet = get;
    gHalted = 0;
    int goOn = FireEvent("DCCSERVER", EP_ON);
    gEventDccGet = nullptr;
    if (goOn == 0) {
      FreeDccGetSession(get, 0);
      return AnswerAndClose("150 unavailable\n");
    }
  }
  get->socket = TakeRequestSocket();
  PlayEventSound(gDccSoundMode, 4);
  PostMessage(gMainWnd, WMU_DCCGET_QUEUE, 0, 0);
  CloseDccServerRequest(1);
}

// 130: "folder\name", a file asked of a fileserver session that this side serves to the same address.
void ServeFileRequest(const std::string& nick, const char* arguments) {
  if (*arguments == '\0') return CloseDccServerRequest(1);
  if (!gDccServerChat) return AnswerAndClose("150 unavailable\n");
  if (PeerIgnored(nick)) return AnswerAndClose("151 rejected\n");
  std::string bare = BareFileName(std::string(arguments).substr(0, kRequestNameCut));
  if (bare.empty() || IsDosDeviceName(bare.c_str())) return AnswerAndClose("150 unavailable\n");
  DccChatSession* fileserver = nullptr;
  // The first connected fileserver session of this address decides what may be fetched; the nick
  // in the request plays no part in the choice.
  for (DccChatSession* s = gDccChats; s != nullptr && fileserver == nullptr; s = s->next)
    if (s->fileserver && s->state == DCHAT_CONNECTED && s->ipText == gRequestIp) fileserver = s;
  std::string path;
  if (fileserver == nullptr || !ResolveFileserverFile(fileserver, bare, &path)) return AnswerAndClose("150 unavailable\n");
  // Opened and closed again just to learn whether the file can be read, before a session exists
  // that would have to be undone.
  std::FILE* file = OpenFileNoWait(path.c_str(), "rb");
  if (file == nullptr) return AnswerAndClose("150 unavailable\n");
  std::fclose(file);
  long long size = GetFileSizeOf(path.c_str());
  if (size < 0) return AnswerAndClose("150 unavailable\n");
  DccSendSession* send = NewDccSendSession();
  if (send == nullptr) return AnswerAndClose("150 unavailable\n");
  // The identity comes from the running fileserver session, not from the nick typed in the
  // request.
  send->nick = fileserver->nick;
  send->targetHost = fileserver->address;
  send->ipText = fileserver->ipText;
  // The look-up found the file whatever the case the peer typed: the send opens the name on disk.
  const size_t slash = path.rfind('/');
  // "/files/A.txt" splits into "/files/" and "A.txt". Without a slash, npos + 1 wraps to 0, which
  // leaves the folder empty and the whole path as the name.
  send->folder = path.substr(0, slash + 1);
  send->fileName = path.substr(slash + 1);
  send->port = static_cast<std::uint16_t>(gDccServerPort);
  send->remote = 1;
  send->state = DSEND_STARTING;
  send->dccServerMode = DSMODE_ANSWER_130;
  send->serverReply = 130;  // until the peer's "132" replaces it
  send->fileSize = static_cast<std::uint32_t>(size);
  send->socket = TakeRequestSocket();
  char line[200];
  std::snprintf(line, sizeof line, "131 %s %lu\n", CurrentNick(), static_cast<unsigned long>(send->fileSize));
  SendDccLine(send->socket, line);
  // Notices were switched off when the request line was complete; from here they go to the send's
  // own message, where the peer's answer to the 131 line is awaited.
  WSAAsyncSelect(static_cast<SOCKET>(send->socket), gMainWnd, WMU_DCCSEND_SERVER, FD_READ | FD_CLOSE);
  CloseDccServerRequest(1);
}

}  // namespace

// Cuts the line in place at its first line end, whichever kind comes first: "100 bob\r\n" becomes
// "100 bob". Returns 0 when nothing is left.
int TrimDccServerLine(char* line) {
  if (char* cr = std::strchr(line, '\r')) *cr = '\0';
  if (line[0] == '\0') return 0;
  if (char* lf = std::strchr(line, '\n')) *lf = '\0';
  return line[0] != '\0';
}

// Follows the same rules as the character version, but shortens the string itself.
int TrimDccServerLine(std::string& line) {
  size_t cr = line.find('\r');
  if (cr != std::string::npos) line.resize(cr);
  if (line.empty()) return 0;
  size_t lf = line.find('\n');
  if (lf != std::string::npos) line.resize(lf);
  return !line.empty();
}

// The length is tested before the cut at the blank, so more than 30 characters fail even if the
// first word is short. Characters other than ASCII letters and digits become underscores: "[bob]"
// turns into "_bob_". The nick is changed in place, and 0 means it cannot be used.
int CheckDccServerNick(std::string& nick) {
  if (nick.size() > kServerNickMax) return 0;
  size_t blank = nick.find(' ');
  if (blank != std::string::npos) nick.resize(blank);
  if (nick.empty()) return 0;
  for (char& c : nick) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!plain) c = '_';
  }
  return 1;
}

void StartDccServer() {
  // Drops the old listener and any pending request first, so a second call restarts the server on
  // the current port.
  CloseDccServerRequest(0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return ReportListenFailure("DCC Server", gDccServerPort, WSAGetLastError());
  // Stored before bind so that the failure branch can close it through CloseDccServerRequest(0).
  gDccServerSocket = s;
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<u_short>(gDccServerPort));
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // The chain stops at the first call that fails, so the error reported belongs to that call. Up
  // to about five connections can queue while a request occupies the slot.
  if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR || listen(s, 5) == SOCKET_ERROR ||
      WSAAsyncSelect(s, gMainWnd, WMU_DCCSERVER_ACCEPT, FD_ACCEPT) == SOCKET_ERROR) {
    // A user who turned the server on learns why it does not listen (a normal user cannot bind port 59).
    ReportListenFailure("DCC Server", gDccServerPort, WSAGetLastError());
    // Must follow the report, because closing a socket can change the last error code.
    CloseDccServerRequest(0);
  }
}

// Resets the request state and is harmless to repeat with an empty slot. The tests for -1 here and
// in OnDccServerAccept count on CloseDccSocket leaving -1 in the variable it is given.
void CloseDccServerRequest(int keepListener) {
  if (!keepListener) CloseDccSocket(gDccServerSocket);
  CloseDccSocket(gRequestSocket);
  gRequestLine.clear();
  gDccServerRequestCount = 0;
  if (gDccServerSocket != -1)
    WSAAsyncSelect(static_cast<SOCKET>(gDccServerSocket), gMainWnd, WMU_DCCSERVER_ACCEPT, FD_ACCEPT);
}

void OnDccServerAccept() {
  if (gDccServerSocket == -1) return;
  if (gRequestSocket != -1) {  // the new connection waits in the queue and is noticed again
    // The pending request gives way to the newcomer; arming the listener again brings a further
    // notice, which then finds the slot free.
    CloseDccServerRequest(1);
    return;
  }
  sockaddr_in peer = {};
  int length = sizeof peer;
  SOCKET s = accept(static_cast<SOCKET>(gDccServerSocket), reinterpret_cast<sockaddr*>(&peer), &length);
  if (s == INVALID_SOCKET || length < static_cast<int>(sizeof peer)) {
    if (s != INVALID_SOCKET) closesocket(s);
    CloseDccServerRequest(1);
    return;
  }
  gRequestSocket = s;
  gRequestLine.clear();
  gRequestIp = DottedSocketAddress(peer.sin_addr.s_addr);
  gDccServerRequestCount = kRequestSeconds;
  // Replaces the accept notices with read and close notices for this connection.
  WSAAsyncSelect(s, gMainWnd, WMU_DCCSERVER_READ, FD_READ | FD_CLOSE);
}

void OnDccServerRead(LPARAM notice) {
  if (WSAGETSELECTERROR(notice) != 0 || WSAGETSELECTEVENT(notice) == FD_CLOSE || gRequestSocket == -1)
    return CloseDccServerRequest(1);
  // A negative result ends the request and 0 means that the line is still incomplete.
  int whole = ReadDccLine(gRequestSocket, gRequestLine, kDccServerLineMax);
  if (whole < 0) return CloseDccServerRequest(1);
  if (whole == 0) return;  // the rest of the line comes within the request's time-out
  std::string line;
  // The line moves into a local because the handlers get pointers into it while
  // CloseDccServerRequest clears gRequestLine.
  line.swap(gRequestLine);
  if (line.size() < 2) return CloseDccServerRequest(1);
  // Stops the notices before the socket changes hands; a late one would otherwise arrive here for
  // a connection that belongs to a session.
  WSAAsyncSelect(static_cast<SOCKET>(gRequestSocket), nullptr, 0, 0);
  gDccServerRequestCount = 0;
  // The parsing below works on C strings and would stop silently at an embedded zero byte, so such
  // a line is refused.
  if (line.find('\0') != std::string::npos || !TrimDccServerLine(line)) return CloseDccServerRequest(1);
  const char* cursor = line.c_str();
  while (*cursor == ' ') ++cursor;
  const char* blank = std::strchr(cursor, ' ');
  if (blank == nullptr) return CloseDccServerRequest(1);
  std::string codeWord(cursor, blank);
  cursor = blank;
  std::string nick;
  // "120 bob 2048 my song.mp3" gives code "120" and nick "bob", and leaves the cursor at "2048 my
  // song.mp3" for the handler.
  if (!TakeWord(&cursor, &nick) || !CheckDccServerNick(nick)) return CloseDccServerRequest(1);
  int code = ToInt(codeWord.c_str());
  switch (code) {
    case 100:
    case 110: return ServeChatRequest(code, nick);
    case 120: return ServeFileOffer(nick, cursor);
    case 130: return ServeFileRequest(nick, cursor);
    default: return CloseDccServerRequest(1);
  }
}

int AcceptDccServerChat(DccChatSession* session) {
  bool fserve = session->fileserver != 0;
  std::string title = (fserve ? "Serving " : "Chat with ") + session->nick;
  session->window = CreateWindowOfType(title.c_str(), WT_QUERY, fserve ? 1 : 5);
  if (session->window == nullptr) {
    FreeDccChatSession(session, 0);
    return 0;
  }
  std::string caption = title + " (" + session->ipText + ")";
  SetWindowText(session->window, caption.c_str());
  PrintToWindow(session->window, fserve ? "Fileserver session" : "DCC Chat session", gColourInfo2);
  PrintSeparator(session->window, gColourInfo);
  PrintToWindow(session->window, "Client: " + session->nick + " (" + session->ipText + ")", gColourNormal);
  PrintSeparator(session->window, gColourInfo);
  PrintToWindow(session->window, "Acknowledging chat request...", gColourCtcp);
  std::string reply = std::string(fserve ? "111 " : "101 ") + CurrentNick() + "\n";
  SendDccChatText(session, reply.c_str());
  OnDccChatConnect(session);
  // Connecting may end the session, hence the second check. For the same reason a return of 1 does
  // not promise that the session still exists.
  if (IsDccChatSession(session) && gDccServerDnsLookup)
    QueueDnsLookup(session->window, session->nick.c_str(), session->ipText.c_str(), 0, DNS_CHAT_TITLE);
  return 1;
}

// The word with a dot is the host, and the first word is tried before the second: "bob
// some.host:5000" gives nick "bob", host "some.host" and port 5000. Without any dot the request is
// refused with a message.
void ConnectDccServerChat(const char* target, int kind) {
  const char* cursor = target;
  std::string first, second;
  if (!TakeWord(&cursor, &first)) return;
  TakeWord(&cursor, &second);
  std::string host;
  if (first.find('.') != std::string::npos) {
    host = first;
  } else if (second.find('.') != std::string::npos) {
    host = second;
  } else {
    PrintSeparated(gStatusWnd, "/dcc: invalid format", gColourCtcp);
    return;
  }
  std::uint16_t port = static_cast<std::uint16_t>(gDccServerPort);
  size_t colon = host.find(':');
  if (colon != std::string::npos) {
    std::string number = host.substr(colon + 1);
    host.resize(colon);
    // A colon with nothing after it keeps the own server's port as the default.
    if (!number.empty()) port = static_cast<std::uint16_t>(ToInt(number.c_str()));
  }
  DccChatSession* session = NewDccChatSession();
  if (session == nullptr) return;
  // A host typed alone names the peer too, by its address without the port.
  session->nick = (first.find('.') != std::string::npos ? host : first).substr(0, 100);
  session->ipText = host;
  session->address = host;
  session->port = port;
  session->state = DCHAT_CONNECT_QUEUED;
  session->dccServerRole = DSROLE_GREET;
  // Remembered because ParseDccServerReply accepts 101 only for kind 0 and 111 only for kind 1.
  session->requestKind = kind == DCC_CHAT_KIND_FSERVE_ASK ? 1 : 0;
  session->getsPerUser = ClampedGetsPerUser();
  session->homeDir = gFserveHome;
  session->currentDir = gFserveHome;
  session->nextOutput = gFserveWelcome;
  OpenDccChatWindow(session);
}

int ParseDccServerReply(DccChatSession* session) {
  // Set before any check, so a bad reply also ends the greeting stage.
  session->dccServerRole = DSROLE_DONE;
  std::string line = session->line;
  if (!TrimDccServerLine(line)) return 0;
  const char* cursor = line.c_str();
  std::string code, nick;
  if (!TakeWord(&cursor, &code) || !TakeWord(&cursor, &nick) || !CheckDccServerNick(nick)) return 0;
  // Stored before the verdict, so a refusal such as 150 remains readable in the session after the
  // 0 return.
  session->dccServerCode = ToInt(code.c_str());
  bool accepted = (code == "101" && session->requestKind == 0) || (code == "111" && session->requestKind == 1);
  if (!accepted) return 0;
  session->nick = nick;
  std::string title = (session->fileserver ? "Serving " : "Chat with ") + nick;
  // The window may have no record; then only the renaming and logging are skipped.
  if (WindowInfo* record = FindWindowByHandle(session->window)) {
    record->name = title;
    StartAutoLog(record);
    PaintSwitchbar(record);
  }
  std::string caption = title + " (" + session->address + ")";
  SetWindowText(session->window, caption.c_str());
  OnDccChatConnect(session);
  return 1;
}

void NoteFileserverPrompt(DccChatSession* session, const std::string& line) {
  // Only the asking side of a fileserver session follows the prompts.
  if (session->fileserver || session->requestKind != 1) return;
  if (line.size() < 3 || line[0] != '[' || line[1] != '\\' || line.back() != ']') return;
  // "[\music]" has 8 characters, so 6 are taken from position 1, giving "\music". The shortest
  // prompt, "[\]", gives the root "\".
  std::string folder = line.substr(1, line.size() - 2);
  // A folder name with a blank is passed over too, and remoteDir then keeps its former value.
  if (folder.find_first_of("*? ") != std::string::npos) return;  // a listing header or a page prompt
  session->remoteDir = folder;
}
