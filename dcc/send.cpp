// DCC send sessions: the list and its records, starting sends, offering (active and passive), connecting
// to a peer's DCC server or a passive reply, the start of the transfer and the end of a send.
#include "dcc/dcc.h"
#include "core/textutil.h"
#include "dcc/sessionlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/commands.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "platform/socket.h"
#include "script/errors.h"
#include "script/script.h"
#include "ui/ui.h"

namespace {

// OnDccSendAccept forces the configured packet size between these two: 100 becomes 512, and 8192
// becomes 4096.
constexpr int kMinBlock = 512;
constexpr int kMaxBlock = 4096;
constexpr int kTokenMax = 9000;
constexpr std::size_t kTextMax = 100;      // nick, host and address texts
constexpr std::size_t kPathTextMax = 256;  // folder and file name
constexpr int kReplyReadMax = 4096;
// What the socket reports during the transfer: acknowledgements to read, room to write, and the
// peer's close.
constexpr long kDataEvents = FD_READ | FD_WRITE | FD_CLOSE;
constexpr char kNoSocket[] = "Unable to create socket!";
constexpr char kNoFirewall[] = "Unable to find SOCKS address!";
constexpr char kUnofferableBytes[] = "\r\n\x01";  // a name with one cannot be put in an offer's line

// A new WSAAsyncSelect call replaces the socket's earlier selection, so each stage of a send names
// its full set of events; zero for message and events turns the reports off.
void Select(DccSendSession* session, UINT message, long events) {
  WSAAsyncSelect(static_cast<SOCKET>(session->socket), gMainWnd, message, events);
}

// Closes the send's window, which frees the session; a session without a window is freed here.
void CloseSendWindow(DccSendSession* session) {
  // The handle is copied first, because closing the window can free the session it is stored in.
  HWND window = session->window;
  if (window != nullptr && IsWindow(window)) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  // SendMessage returns after the window has handled the close, so the list tells whether the
  // session is still there. If the window stayed open, the record is kept for it and only its file
  // and socket are released.
  if (IsDccSendSession(session)) FreeDccSendSession(session, window != nullptr && IsWindow(window) ? 1 : 0);
}

// The folder a send of path reads from, ending in "/".
std::string SendFolder(const std::string& path, bool fromDialog) {
  std::string folder;
  // The dialog leaves its folder in gSendDir, so the directory part of path is not looked at in
  // that case.
  if (fromDialog) {
    folder = gSendDir;
  } else {
    // A path without a directory, or with a relative one, is taken from the program's folder and
    // not from the process's current directory.
    PathParts parts = SplitPath(NormalizePath(path));
    if (parts.dir.empty()) folder = gProgramDir;
    else if (IsAbsolutePath(parts.dir)) folder = parts.dir;
    else folder = JoinPath(gProgramDir, parts.dir);
  }
  // An empty gSendDir falls back to the program's folder; back() below needs at least one
  // character.
  if (folder.empty()) folder = gProgramDir;
  if (folder.back() != '/') folder += '/';
  return folder;
}

// The size of a readable regular file; false when it cannot be read or is too big for the protocol's
// 32-bit positions.
bool ReadableFileSize(const std::string& path, std::uint32_t* size) {
  // Opening the file tests the read permission itself, and fstat then describes that same open
  // file.
  int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file == -1) return false;
  struct stat info {};
  // A directory can be opened for reading too, so the type is checked. The largest size accepted
  // is 4294967295 bytes.
  bool ok = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
            static_cast<unsigned long long>(info.st_size) <= 0xffffffffULL;
  ::close(file);
  // On failure the caller's size is left as it was.
  if (ok) *size = static_cast<std::uint32_t>(info.st_size);
  return ok;
}

// Fills the target from a DCC-server target text ("nick host[:port]" or "host[:port]"); false when no host.
bool TakeServerTarget(DccSendSession* session, const std::string& target) {
  std::size_t at = 0;
  std::string first = NextDccWord(target, &at);
  if (first.empty()) return false;
  while (at < target.size() && target[at] == ' ') ++at;
  std::string rest = target.substr(at);
  std::string host;
  // The dot decides which part is the host. "bob a.b:4000" gives the nick bob, the host a.b and
  // port 4000; "a.b" alone is the host, and then serves as the nick too. Without a dot in either
  // part there is no host.
  if (first.find('.') != std::string::npos) host = first;
  else if (rest.find('.') != std::string::npos) host = rest;
  else return false;
  int port = gDccServerPort;
  std::size_t colon = host.find(':');
  if (colon != std::string::npos) {
    std::string digits = host.substr(colon + 1);
    host.resize(colon);
    // A colon not followed by a digit leaves the default port in force, though the host is still
    // cut at the colon.
    if (!digits.empty() && digits[0] >= '0' && digits[0] <= '9') port = ToInt(digits.c_str());
  }
  // The range is checked while port is still an int; cast to 16 bits, 65536 would become 0.
  if (host.empty() || port <= 0 || port > 65535) return false;
  // A host typed alone names the peer too, by its address without the port.
  session->nick = CutDccText(first.find('.') != std::string::npos ? host : first, kTextMax);
  session->targetHost = CutDccText(host, kTextMax);
  // ipText is what ConnectDccSend tests and connects to, while targetHost keeps the typed host for
  // the pane.
  session->ipText = CutDccText(host, kTextMax);
  session->port = static_cast<std::uint16_t>(port);
  session->dccServerMode = DSMODE_CONNECT;
  return true;
}

// Shows the DCC Send file dialog; false on Cancel. The nick and the tab-separated names come back.
bool AskForFiles(std::string* nick, std::string* files) {
  std::string start = *files;
  // An absolute name is used as it stands; otherwise the dialog starts from gSendDir.
  std::string path = !start.empty() && IsAbsolutePath(NormalizePath(start)) ? start : gSendDir + start;
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", path.c_str());
  // Nick and chosen files pass to and from the dialog through globals, so they are set before it
  // and read back after it.
  gDccSendNick = *nick;
  int chosen = RunFileDialog(gMainWnd, FDM_DCC_SEND, "Wyst DCC Send", 4);
  // The settings are saved before the result is tested, so they are written after Cancel as well.
  SaveTextAndFiles();
  SaveDirectories();
  if (chosen <= 0) return false;
  *nick = gDccSendNick;
  *files = gDccSendFiles;
  return true;
}

// Starts one send; false ends the list.
bool StartOneSend(const std::string& target, const std::string& path, bool fromDialog, int remote) {
  // Nothing has been allocated or sent at this point, so a refused name needs no cleanup.
  if (FileNameOf(NormalizePath(path)).find_first_of(kUnofferableBytes) != std::string::npos) {
    // The name would end or break the offer's line: nothing of it goes out.
    PrintSeparated(gStatusWnd, "*** Error: Unable to offer a file whose name holds a line break or a \\x01 byte",
                   gColourCtcp);
    return false;
  }
  // An IRC nick cannot contain a dot, so a dot marks a DCC server as the target. Such a send needs
  // no IRC connection, and the checks on the next line are skipped for it.
  bool toServer = target.find('.') != std::string::npos;
  if (!toServer && (!CheckLocalHost(1) || !IsConnected(1))) return false;
  // The new session is already in the list; every failure from here until the window exists must
  // free it with keep 0.
  DccSendSession* session = NewDccSendSession();
  if (session == nullptr) {
    ReportCommandError(gStatusWnd, "dcc", "DCC Send", CE_NO_MEMORY);
    return false;
  }
  session->state = DSEND_STARTING;
  // Set before CreateWindowOfType, so that it is in place when the window is made.
  gMinimiseNextDcc = gDccSendMinimised;
  if (toServer) {
    if (!TakeServerTarget(session, target)) {
      FreeDccSendSession(session, 0);
      return false;
    }
  } else {
    session->nick = CutDccText(target, kTextMax);
  }
  session->fileName = CutDccText(FileNameOf(NormalizePath(path)), kPathTextMax);
  session->folder = CutDccText(SendFolder(path, fromDialog), kPathTextMax);
  // The check uses the shortened folder and name, the same texts OnDccSendAccept opens later, so a
  // path too long for them is reported here.
  if (session->fileName.empty() || !ReadableFileSize(session->folder + session->fileName, &session->fileSize)) {
    PrintSeparated(gStatusWnd, "*** Error: Unable to access file [" + session->fileName + "]", gColourCtcp);
    FreeDccSendSession(session, 0);
    return false;
  }
  session->remote = remote;
  std::string title = "Send " + session->nick + " " + session->fileName;
  session->window = CreateWindowOfType(title.c_str(), WT_DCC, remote ? 1 : 0);
  if (session->window == nullptr) {
    FreeDccSendSession(session, 0);
    return false;
  }
  DrawDccSendPane(session, DCC_PANE_ALL, "Initiating DCC Send...");
  // The session may be gone when either call returns, since a failure can free it; nothing below
  // touches it. Such a failure is reported by FailDccSend and does not stop the remaining files,
  // as true is returned all the same.
  if (session->dccServerMode == DSMODE_CONNECT) ConnectDccSend(session);
  else ListenDccSend(session);
  return true;
}

std::string Duration(const DccSendSession* session) { return DccTransferDuration(session->startTime, session->endTime); }

// Counts what this session moved: of a file of 1000 bytes resumed at 400 and sent to the end, 600
// go into the rate.
std::string Rate(const DccSendSession* session) {
  std::uint32_t sent = session->sent > session->fileSize ? session->fileSize : session->sent;
  std::uint32_t moved = sent > session->resumePosition ? sent - session->resumePosition : 0;
  return DccTransferRate(session->startTime, session->endTime, moved);
}

// The status-window line of a send that ends with its window closing.
std::string EndLine(const DccSendSession* session, bool complete) {
  // The order of the tests matters: a server's refusal is named first, then a transfer that had
  // begun, and what is left counts as no connection. The state must still be the live one, so
  // FinishDccSend builds this text before FreeDccSendSession resets it.
  if (complete)
    return "DCC Send of " + session->fileName + " to " + session->nick + " completed (" + Duration(session) + " " +
           Rate(session) + ")";
  if (session->dccServerMode != DSMODE_NONE && session->serverReply == 150)
    return "DCC Send to " + session->nick + " failed (service unavailable)";
  if (session->dccServerMode != DSMODE_NONE && session->serverReply == 151)
    return "DCC Send to " + session->nick + " failed (connection rejected)";
  if (session->state == DSEND_SENDING) return "DCC Send of " + session->fileName + " to " + session->nick + " incomplete!";
  return "DCC Send to " + session->nick + " failed (unable to connect)";
}

// Follows the same order of cases as EndLine, in the short form for the pane's status line.
const char* EndText(const DccSendSession* session, bool complete) {
  if (complete) return "DCC Send completed";
  if (session->dccServerMode != DSMODE_NONE && session->serverReply == 150) return "Service unavailable!";
  if (session->dccServerMode != DSMODE_NONE && session->serverReply == 151) return "Connection rejected!";
  if (session->state == DSEND_SENDING) return "DCC Send incomplete!";
  return "Unable to connect!";
}

// Takes the connection waiting on the own listening socket; false when none came.
bool AcceptOnListener(DccSendSession* session) {
  // The listener's handle is replaced by that of the accepted connection, and ipText is handed
  // over to take the peer's address.
  session->socket = TakeDccConnection(session->socket, &session->ipText);
  return session->socket != -1;
}

// Fires a transfer event, its file closed, with the send as the event's current one and its window.
void FireTransferEvent(DccSendSession* session, const char* name) {
  CloseDccFile(session->file);
  // The script may end this very session; FreeDccSendSession then clears gEventDccSend, and
  // callers must ask IsDccSendSession before touching the session again.
  gEventDccSend = session;
  gEventWindow = session->window;
  // Reset so that a halt from an earlier event does not count for this one.
  gHalted = 0;
  FireEvent(name, EP_ON);
  gEventDccSend = nullptr;
  gEventWindow = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The list.

DccSendSession* NewDccSendSession() {
  auto* session = new (std::nothrow) DccSendSession;
  if (session == nullptr) return nullptr;
  session->ipText = "n/a";
  // -1 marks a file that is not open, since 0 is a valid descriptor.
  session->file = -1;
  session->lastActivity = DccNow();
  AppendDccSession(gDccSends, session);
  return session;
}

// Has two uses. With keep 1 it drops the firewall requests, file and socket but leaves the record
// listed, so a window can go on showing it; otherwise the record is unlinked and deleted too. A
// kept session needs a second call with another value to go away.
void FreeDccSendSession(DccSendSession* session, int keep) {
  if (session == nullptr) return;
  if (session->token != 0) DropFirewallRequests(session->token);
  CloseDccFile(session->file);
  CloseDccSocket(session->socket);
  session->state = DSEND_IDLE;
  if (keep == 1) return;
  UnlinkDccSession(gDccSends, session);
  // Cleared before the delete, so a running event does not hold a pointer to freed memory.
  if (gEventDccSend == session) gEventDccSend = nullptr;
  delete session;
}

int NewDccSendToken() { return NewDccTransferToken(gDccSends, kTokenMax); }

// Callers ask this after scripts or window closes, which can free a session while its pointer is
// still in use.
int IsDccSendSession(const DccSendSession* session) { return IsInDccList(gDccSends, session); }

// Counts only remote sends that are starting or running; finished ones still on show take no
// place. A limit of 0 is reached at once.
int IsDccSendLimitReached() {
  int live = 0;
  for (DccSendSession* s = gDccSends; s != nullptr; s = s->next)
    if (s->remote && (s->state == DSEND_STARTING || s->state == DSEND_SENDING)) ++live;
  return live >= gMaxDccSends ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Starting, offering and connecting.

int StartDccSend(const char* target, const char* file, int remote) {
  std::string nick = target != nullptr ? target : "";
  std::string files = file != nullptr ? file : "";
  bool fromDialog = false;
  // A missing nick or file, or a wildcard, brings up the file dialog; a remote request is refused
  // instead of opening one.
  if (nick.empty() || files.empty() || files.find('*') != std::string::npos) {
    if (remote) return 0;
    if (!AskForFiles(&nick, &files)) return 0;
    fromDialog = true;
  } else {
    // A single path gets the dialog's separator, so one loop serves both cases: "a.txt" plus the
    // tab yields one name, and at then equals the length and ends the loop.
    files += '\t';
  }
  int started = 0;
  std::size_t at = 0;
  while (at < files.size()) {
    std::size_t tab = files.find('\t', at);
    if (tab == std::string::npos) tab = files.size();
    std::string name = files.substr(at, tab - at);
    at = tab + 1;
    // An empty name, as between two tabs in a row, ends the whole list with 0, even if earlier
    // sends have started.
    if (nick.empty() || name.empty()) return 0;
    started = StartOneSend(nick, name, fromDialog, remote) ? 1 : 0;
    if (!started) return 0;
  }
  return started;
}

int ListenDccSend(DccSendSession* session) {
  session->state = DSEND_STARTING;
  session->lastActivity = DccNow();
  // Behind the firewall no local port is opened. The offer is passive: port 0 and a token, which
  // tells the peer to listen and answer with its own address.
  if (gSocksEnabled && gSocksDcc) {
    if (!ConnectThroughFirewall(nullptr, 0, -1, 0)) {
      FailDccSend(kNoFirewall, session);
      return 0;
    }
    session->ipText = CutDccText(gSocksHost, kTextMax);
    session->port = 0;
    if (session->token == 0) session->token = NewDccSendToken();
    // A dotted address can be offered at once. A host name goes to the resolver first, and this
    // call returns 1 with the offer still to be made.
    if (IsDottedIp(session->ipText.c_str())) {
      OfferDccSend(session, session->ipText.c_str(), 0);
      return 1;
    }
    if (QueueDnsLookup(nullptr, "firewall", session->ipText.c_str(), 0, DNS_SOCKS_TARGET) == 0) {
      FailDccSend(kNoFirewall, session);
      return 0;
    }
    return 1;
  }
  std::uint16_t port = 0;
  // The listener comes first because the offer must name the port it was given.
  int listener = ListenOnFreePort(static_cast<std::uint16_t>(gDccFirstPort), static_cast<std::uint16_t>(gDccLastPort),
                                  &port);
  if (listener == INVALID_SOCKET) {
    FailDccSend(kNoSocket, session);
    return 0;
  }
  session->socket = listener;
  // Kept in the record for the offer, and also for ListenOnFreePort, which steps past the ports of
  // live sends.
  session->port = port;
  // Selected before the offer goes out, so the listener is already reporting when the peer learns
  // of the port.
  Select(session, WMU_DCCSEND_ACCEPT, FD_ACCEPT);
  OfferDccSend(session, gLocalIpText, static_cast<int>(gLocalIp));
  return 1;
}

// A nonzero number makes an active offer with the session's port and no token. With 0 the number
// is worked out from the address text, and the offer carries port 0 and the token.
void OfferDccSend(DccSendSession* session, const char* address, int number) {
  if (!IsDccSendSession(session)) return;
  DrawDccSendPane(session, DCC_PANE_ALL, "Sending request...");
  std::string notice = "NOTICE " + session->nick + " :DCC Send " + session->fileName + " (" + address + ")\n";
  SendToServer(notice.c_str(), 0);
  if (number != 0)
    SendDccSendOffer(session->nick.c_str(), session->fileName.c_str(), static_cast<unsigned long>(static_cast<unsigned>(number)),
                     session->port, session->fileSize, 0);
  else
    SendDccSendOffer(session->nick.c_str(), session->fileName.c_str(), DottedAddressNumber(address), 0, session->fileSize,
                     session->token);
  // Asked again because the session is touched once more after the sending calls.
  if (IsDccSendSession(session)) DrawDccSendPane(session, DCC_PANE_ALL, "Waiting for acknowledgement...");
}

void SendDccSendOffer(const char* nick, const char* fileName, unsigned long address, int port, std::uint32_t size,
                      int token) {
  std::string name = fileName;
  // The literal is split after \x01 because D and C are hex digits and would otherwise be read as
  // part of the escape.
  std::string line = std::string("PRIVMSG ") + nick + " :\x01" "DCC SEND ";
  // Spaces separate the fields of the request, so a name containing them is either filled or
  // quoted: "my file.txt" goes out as my_file.txt or inside quotation marks.
  if (gDccFillSpaces) {
    for (char& c : name)
      if (c == ' ') c = '_';
    line += name;
  } else if (name.find(' ') != std::string::npos) {
    line += "\"" + name + "\"";
  } else {
    line += name;
  }
  char tail[80];
  // The token is a fourth number that only passive offers carry; an active one ends after the
  // size.
  if (token != 0)
    std::snprintf(tail, sizeof tail, " %lu %u %lu %d\x01\n", address, static_cast<unsigned>(port & 0xffff),
                  static_cast<unsigned long>(size), token);
  else
    std::snprintf(tail, sizeof tail, " %lu %u %lu\x01\n", address, static_cast<unsigned>(port & 0xffff),
                  static_cast<unsigned long>(size));
  line += tail;
  SendToServer(line.c_str(), 0);
}

void ConnectDccSend(DccSendSession* session) {
  if (!IsDccSendSession(session)) return;
  session->state = DSEND_STARTING;
  session->lastActivity = DccNow();
  bool firewall = gSocksEnabled && gSocksDcc;
  // SOCKS5 accepts host names, so the name can go to such a firewall as it is. Otherwise a DCC
  // server's name is looked up first and the connection waits, while a plain send must already
  // have a dotted address.
  if (!IsDottedIp(session->ipText.c_str()) && !(firewall && gSocks5)) {
    if (session->dccServerMode != DSMODE_NONE) {
      QueueDnsLookup(session->window, session->nick.c_str(), session->ipText.c_str(), 0, DNS_TRANSFER_CONNECT);
      return;
    }
    FailDccSend("Invalid IP address!", session);
    return;
  }
  if (firewall) {
    DrawDccSendPane(session, DCC_PANE_ALL, "Contacting firewall...");
    // The request is filed under the token, by which FreeDccSendSession can drop it.
    if (session->token == 0) session->token = NewDccSendToken();
    ConnectThroughFirewall(session->ipText.c_str(), session->port, 0, session->token);
    return;
  }
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) {
    FailDccSend(kNoSocket, session);
    return;
  }
  // The old socket is closed only once its replacement exists.
  CloseDccSocket(session->socket);
  session->socket = s;
  // WSAAsyncSelect also makes the socket non-blocking, so connect normally returns at once with
  // WSAEWOULDBLOCK; only another error means failure, and the outcome arrives as FD_CONNECT.
  Select(session, WMU_DCCSEND_SERVER, FD_CONNECT);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(session->port);
  peer.sin_addr.s_addr = inet_addr(session->ipText.c_str());
  if (connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == SOCKET_ERROR &&
      WSAGetLastError() != WSAEWOULDBLOCK)
    FailDccSend("Unable to connect to client!", session);
}

// ---------------------------------------------------------------------------------------------------
// The DCC-server dialogue and the start of the transfer.

void OnDccSendServerReply(DccSendSession* session) {
  // Runs once per socket event, and dccServerMode says which step is due: with DSMODE_CONNECT the
  // connection has just been made and the 120 line goes out; in the other server modes a reply
  // line is read. A late event for a send that has left DSEND_STARTING is ignored.
  if (!IsDccSendSession(session) || session->state != DSEND_STARTING) return;
  if (session->dccServerMode == DSMODE_NONE) {
    // A passive offer's reply connected without the firewall (it was turned off meanwhile).
    if (session->token != 0) OnDccSendAccept(session);
    return;
  }
  session->lastActivity = DccNow();
  if (session->dccServerMode == DSMODE_CONNECT) {
    session->dccServerMode = DSMODE_AWAIT_121;
    char line[kPathTextMax + 160];
    std::snprintf(line, sizeof line, "120 %s %lu %s\n", CurrentNick(), static_cast<unsigned long>(session->fileSize),
                  session->fileName.c_str());
    SendDccLine(session->socket, line);
    // From here the replies matter, so reading and closing replace the connect event.
    Select(session, WMU_DCCSEND_SERVER, FD_READ | FD_CLOSE);
    return;
  }
  int whole = ReadDccLine(session->socket, session->replyLine, kReplyReadMax);
  if (whole == 0) return;  // the rest of the line comes within the send's time-out
  // Reports stop once the line is complete or has failed; OnDccSendAccept selects the transfer's
  // events later.
  Select(session, 0, 0);
  std::string line;
  // The swap also empties the session's buffer.
  line.swap(session->replyLine);
  bool ok = whole > 0 && TrimDccServerLine(line);
  std::size_t at = 0;
  std::string code = ok ? NextDccWord(line, &at) : std::string();
  std::string nick = ok ? NextDccWord(line, &at) : std::string();
  std::string offset = ok ? NextDccWord(line, &at) : std::string();
  ok = ok && !code.empty() && CheckDccServerNick(nick);
  if (ok) {
    session->serverReply = ToInt(code.c_str());
    unsigned long long position = offset.empty() ? 0 : std::strtoull(offset.c_str(), nullptr, 10);
    // An offset past the end is cut to the file size: 1500 for a file of 1000 bytes becomes 1000,
    // which OnDccSendAccept treats as nothing left to send. A missing offset means the start.
    session->resumePosition = position > session->fileSize ? session->fileSize : static_cast<std::uint32_t>(position);
  }
  if (ok && session->dccServerMode == DSMODE_ANSWER_130 && session->serverReply == 132) {
    gMinimiseNextDcc = gDccSendMinimised;
    std::string title = "Send " + session->nick + " " + session->fileName;
    // The window is made only after the peer's 132, so a refused request in this mode opens none.
    // If it cannot be made, the session is freed below.
    session->window = CreateWindowOfType(title.c_str(), WT_DCC, 1);
    if (session->window != nullptr) {
      OnDccSendAccept(session);
      return;
    }
  } else if (ok && session->dccServerMode == DSMODE_AWAIT_121 && session->serverReply == 121) {
    // The nick from the server's reply replaces the typed one, so the record's name, the title and
    // the switchbar button must all follow.
    session->nick = nick;
    std::string title = "Send " + session->nick + " " + session->fileName;
    if (WindowInfo* record = FindWindowByHandle(session->window)) record->name = title;
    SetWindowText(session->window, title.c_str());
    RepaintDccSwitchbarButton(session->window);
    OnDccSendAccept(session);
    return;
  }
  if (session->dccServerMode == DSMODE_ANSWER_130) {
    FreeDccSendSession(session, 0);
    return;
  }
  // The state is still DSEND_STARTING, so the end text names reply 150 or 151, or else says that
  // no connection was made.
  FinishDccSend(session);
}

void OnDccSendAccept(DccSendSession* session) {
  // The state test lets a send start once; a second event finds DSEND_SENDING and returns.
  if (!IsDccSendSession(session) || session->state != DSEND_STARTING) return;
  session->lastActivity = DccNow();
  session->state = DSEND_SENDING;
  // Only an active offer has its own listener. With a token or a DCC server the socket is already
  // the connection itself, so nothing is accepted.
  if (session->token == 0 && session->dccServerMode == DSMODE_NONE && !AcceptOnListener(session)) {
    FailDccSend("Unable to allocate socket!", session);
    return;
  }
  session->acknowledged = 0;
  session->sent = 0;
  session->percentage = 0;
  session->pumpCounter = 0;
  session->ackCount = 0;
  // Equal times show as zero elapsed, which keeps the rate at "n/a" until endTime moves on.
  session->startTime = session->endTime = DccNow();
  int block = gDccPacketSize < kMinBlock ? kMinBlock : gDccPacketSize > kMaxBlock ? kMaxBlock : gDccPacketSize;
  session->blockSize = block;
  DrawDccSendPane(session, DCC_PANE_ALL, "Connection established");
  CloseDccFile(session->file);
  session->file = ::open((session->folder + session->fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (session->file == -1) {
    FailDccSend("Unable to open file!", session);
    return;
  }
  // An empty file has no block to send and no acknowledgement to wait for, so it is finished here.
  if (session->fileSize == 0) {
    FinishDccSend(session);
    return;
  }
  std::string status = "Sending file...";
  if (session->resumePosition != 0) {
    // The cut comes before the seek and the counters, so none of them can lie past the end of the
    // file.
    if (session->resumePosition > session->fileSize) session->resumePosition = session->fileSize;
    ::lseek(session->file, static_cast<off_t>(session->resumePosition), SEEK_SET);
    // Both counters are positions in the file, not amounts moved, so they begin at the resume
    // point; the pane and Rate subtract it again.
    session->sent = session->acknowledged = session->resumePosition;
    char text[60];
    std::snprintf(text, sizeof text, "Resuming at %lu bytes", static_cast<unsigned long>(session->resumePosition));
    // The peer already has the whole file; with acknowledged equal to the size, FinishDccSend
    // counts the send as complete.
    if (session->resumePosition == session->fileSize) {
      DrawDccSendPane(session, DCC_PANE_ALL, text);
      FinishDccSend(session);
      return;
    }
    status = text;
  }
  DrawDccSendPane(session, DCC_PANE_ALL, status.c_str());
  // Reports are on before the first block is sent, so acknowledgements and later room to write are
  // not missed.
  Select(session, WMU_DCCSEND_DATA, kDataEvents);
  SendDccSendBlock(session);
}

// ---------------------------------------------------------------------------------------------------
// The end of a send.

void FinishDccSend(DccSendSession* session) {
  // Ends both successful and broken transfers. Which one it was is settled by the acknowledged
  // bytes, after the last ones have been taken in.
  if (!IsDccSendSession(session)) return;
  if (gSwitchbarOn && gSwitchbarWnd != nullptr) {
    session->switchbarThreshold = -1;
    RepaintDccSwitchbarButton(session->window);
  }
  // Acknowledgements may still wait on the socket when the peer closes; without reading them
  // first, a finished send could be judged incomplete.
  if (session->state == DSEND_SENDING) TakeWaitingDccSendAcks(session);
  ShowDccSendProgress(session);
  PaintDccSendProgress(session);
  if (session->startTime > 0) session->endTime = DccNow();
  // Complete only once the peer has acknowledged every byte: a peer that closes before that has not
  // said it holds the file.
  bool complete = session->fileSize == 0 || session->acknowledged >= session->fileSize;
  if (complete) {
    // Set before the event and before FailDccSend, which ends successful sends too:
    // FireDccSendFailEvent skips this state, so no SENDFAIL follows FILESENT.
    session->state = DSEND_DONE;
    if (gEventsOn) {
      FireTransferEvent(session, "FILESENT");
      if (!IsDccSendSession(session)) return;
    }
  }
  if (gDccSendCloseOnEnd || session->remote) {
    BeepDccSendEnd(session);
    PrintSeparator(gStatusWnd, gColourInfo);
    if (!complete) {
      FireDccSendFailEvent(session);
      if (!IsDccSendSession(session)) return;
    }
    // Built while state and counters are intact; the release two lines down sets the state to
    // idle.
    PrintToWindow(gStatusWnd, EndLine(session, complete), gColourCtcp);
    PrintSeparator(gStatusWnd, gColourInfo);
    // File and socket are released first with the record kept, then CloseSendWindow closes the
    // window and removes the record.
    FreeDccSendSession(session, 1);
    CloseSendWindow(session);
    return;
  }
  // Despite its name this is also the ordinary ending for a window that stays open; EndText is
  // worked out before the call changes the state.
  FailDccSend(EndText(session, complete), session);
}

// The event runs before the release, so a script still sees the send's live state, and the list is
// asked again after it. What follows depends on the window: none frees the record, automatic
// closing reports in the status window, and otherwise the pane shows the text.
void FailDccSend(const char* text, DccSendSession* session) {
  if (!IsDccSendSession(session)) return;
  BeepDccSendEnd(session);
  FireDccSendFailEvent(session);
  if (!IsDccSendSession(session)) return;
  FreeDccSendSession(session, 1);
  if (session->window == nullptr) {  // nothing shows it: it goes
    FreeDccSendSession(session, 0);
    return;
  }
  if (gDccSendCloseOnEnd || session->remote) {
    ReportDccSendInStatus(session, text);
    return;
  }
  session->endTime = DccNow();
  // A transfer that began and ended within one second is counted as one second, so the pane can
  // show a rate: 3000 bytes give 3000 instead of "n/a".
  if (session->endTime == session->startTime) ++session->endTime;
  // An empty text is passed on as null, which leaves the status lines as they are.
  DrawDccSendPane(session, DCC_PANE_ALL, text != nullptr && text[0] != '\0' ? text : nullptr);
}

// The line is printed first, because closing the window frees the session whose names it uses.
// text must not be null, as it is appended to a string.
void ReportDccSendInStatus(DccSendSession* session, const char* text) {
  PrintSeparated(gStatusWnd, "DCC Send of " + session->fileName + " to " + session->nick + ": " + text, gColourCtcp);
  CloseSendWindow(session);
}

void FireDccSendFailEvent(DccSendSession* session) {
  if (!gEventsOn || session == nullptr || session->state == DSEND_DONE) return;
  FireTransferEvent(session, "SENDFAIL");
}

// Remote sends end silently, and a beep series already running is not started again.
void BeepDccSendEnd(DccSendSession* session) {
  if (!gDccSendDoneBeep || session == nullptr || session->remote || gBeepTimer != 0) return;
  StartBeeps(gBeepCount);
}
