// DCC get sessions: the list and its records, the queue of offers (ask, accept, ignore), the choice of
// the target file, accepting and the resume request, connecting or listening, the "130" request to a
// peer's DCC server, the start of receiving and the end of a get.
#include "dcc/dcc.h"
#include "dcc/sessionlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include <spawn.h>
#include <unistd.h>

#include "commands/commands.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "platform/socket.h"
#include "resources/dccdialogs.h"
#include "script/script.h"
#include "ui/ui.h"

// The environment handed to a program started by OpenReceivedFile, so the child inherits this
// process's variables.
extern char** environ;

namespace {

constexpr int kTokenMax = 9000;
// RequestDccServerGet cuts the nick to this length, and the buffers for protocol lines are sized
// from it, so raising it enlarges both together.
constexpr std::size_t kTextMax = 100;
constexpr std::size_t kPathTextMax = 256;
constexpr int kReplyReadMax = 4096;
constexpr int kIgnoreSeconds = 30;
constexpr int kMaskType = 2;  // *!*@host
constexpr char kNoSocket[] = "Unable to create socket!";

// Counts calls to ProcessDccGetQueue that still owe a pass. Non-zero means a pass is running
// further up the stack.
int gDccGetQueueDepth = 0;

// Points the socket's notifications at the main window. A new call replaces the earlier choice of
// message and events, and a call with zero for both stops them.
void Select(DccGetSession* session, UINT message, long events) {
  WSAAsyncSelect(static_cast<SOCKET>(session->socket), gMainWnd, message, events);
}

// Closes the get's window, which frees the session; a session without a window is freed here.
void CloseGetWindow(DccGetSession* session) {
  HWND window = session->window;
  if (window != nullptr && IsWindow(window)) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  // The window's own closing may already have freed the record, so the list is asked before the
  // session is touched. If the window is still there, the record is kept for it.
  if (IsDccGetSession(session)) FreeDccGetSession(session, window != nullptr && IsWindow(window) ? 1 : 0);
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Asks the extension rules with 0 for the folder, where FinishDccGet asks with 1 for the rule's
// program. An empty string comes back when the lookup writes nothing.
std::string RuleFolder(const std::string& name) {
  char folder[kExtensionOutputSize + 1] = "";
  LookupExtensionRule(name.c_str(), folder, 0);
  return folder;
}

// Both sides are normalised and given a trailing slash first, so "/a/b" and "/a/b/" count as the
// same folder.
bool SameFolder(const std::string& a, const std::string& b) { return WithSlash(NormalizePath(a)) == WithSlash(NormalizePath(b)); }

bool EqualsNoCase(const std::string& a, const char* b) { return CompareNoCase(a.c_str(), b) == 0; }

// The reserved settings script of the program folder.
bool IsReservedTarget(const DccGetSession* session) {
  // The file name is compared without regard to case, so "SCRIPT.INI" is reserved too; the same
  // name in a different folder is not.
  return EqualsNoCase(session->fileName, "script.ini") && SameFolder(session->folder, gProgramDir);
}

bool IsLoadedFile(const ScriptFile* files, const std::string& path) {
  for (const ScriptFile* f = files; f != nullptr; f = f->next)
    if (NormalizePath(f->path) == path) return true;
  return false;
}

// A file the program has loaded or writes itself.
bool IsFileInUse(const std::string& path) {
  // Normalised once here because IsLoadedFile normalises only the list's side and then compares
  // exactly.
  std::string normal = NormalizePath(path);
  return IsLoadedFile(gAliasFiles, normal) || IsLoadedFile(gPopupFiles, normal) ||
         IsLoadedFile(gRemoteFiles, normal) || NormalizePath(gSettingsFile) == normal;
}

// The tail must begin with the quote that closes the file name, since the text opens it here.
void WarnBox(const DccGetSession* session, const char* tail, const char* title) {
  std::string text = "The file '" + session->folder + session->fileName + tail;
  MessageBox(gMainWnd, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

void ShowDccWarning() {
  if (gDccWarning) RunModalDialog(gMainWnd, IDD_DCC_WARNING, DccWarningDlgProc);
}

// The first get waiting for an answer.
DccGetSession* FirstOffered() {
  for (DccGetSession* s = gDccGets; s != nullptr; s = s->next)
    if (s->state == DGET_OFFERED) return s;
  return nullptr;
}

// One pass over the waiting offers; it stops early while an offer dialog is open.
void RunQueuePass() {
  while (DccGetSession* session = FirstOffered()) {
    // Read afresh for each offer, so a change of setting during a dialog applies to the next one.
    // 2 drops the offer, 1 accepts it unasked, and otherwise the user is asked.
    int mode = gDccSendRequestMode;
    if (mode == 2) {
      FreeDccGetSession(session, 0);
      continue;
    }
    // Only one offer dialog may be open, because gDccGetAsking holds a single session. The offers
    // left waiting need a later call to ProcessDccGetQueue.
    if (mode == 0 && gDccGetAsking != nullptr) return;
    ShowDccWarning();
    // The warning is modal and messages run while it is open, so the session may have gone or left
    // the offered state by now. The loop then looks for the first offer again.
    if (!IsDccGetSession(session) || session->state != DGET_OFFERED) continue;
    if (mode == 1) {
      gMinimiseNextDcc = gAutoGetMinimised;
      AcceptDccGet(session);
    } else if (AskDccGetOffer(session) == 1) {
      AcceptDccGet(session);
    }
    // A refused or failed offer never comes round again.
    if (IsDccGetSession(session) && session->state == DGET_OFFERED) FreeDccGetSession(session, 0);
  }
}

// Ignores the sender for kIgnoreSeconds and drops the other offers that the same mask covers. The
// given session is left alone, because AskDccGetOffer frees it afterwards.
void IgnoreSender(DccGetSession* session) {
  // A DCC server peer is held without a user part, so "user@" is put in to give the full form,
  // such as Ann!user@host. The loop below builds each sender the same way, or the mask would not
  // match.
  std::string address = session->dccServerMode != DGMODE_NONE ? "user@" + session->senderAddress : session->senderAddress;
  char mask[kPathTextMax + kTextMax * 2];
  std::snprintf(mask, sizeof mask, "%s!%s", session->nick.c_str(), address.c_str());
  // The buffer is both input and output: the full address goes in and the wildcard mask replaces
  // it.
  if (!MakeAddressMask(mask, sizeof mask, kMaskType)) return;
  UpdateIgnoreList(1, mask, ",ctcp", kIgnoreSeconds, 1);
  for (DccGetSession* s = gDccGets; s != nullptr;) {
    // Taken before the record can be freed, as its link goes with it.
    DccGetSession* next = s->next;
    std::string sender = s->nick + "!" + (s->dccServerMode != DGMODE_NONE ? "user@" : "") + s->senderAddress;
    // Only offers still waiting go: a transfer under way keeps its window and record.
    if (s != session && s->state == DGET_OFFERED && MatchWildcard(mask, sender.c_str())) FreeDccGetSession(s, 0);
    s = next;
  }
}

std::string Duration(const DccGetSession* session) { return DccTransferDuration(session->startTime, session->lastUpdate); }

std::string Rate(const DccGetSession* session) {
  // Bytes that were on disk before a resume don't count towards the speed: 5000 received with a
  // resume at 3000 gives 2000 moved. The comparison keeps the unsigned subtraction from wrapping
  // round.
  std::uint32_t moved = session->received > session->resumePosition ? session->received - session->resumePosition : 0;
  return DccTransferRate(session->startTime, session->lastUpdate, moved);
}

// Opens a received file with the rule's program (the path its one argument) or runs the rule's command.
void OpenReceivedFile(const std::string& rule, const std::string& path) {
  if (rule.empty()) return;
  // A leading slash marks a command of the program itself. It runs without the slash, with the
  // file's path as its parameter.
  if (rule[0] == '/') {
    RunCommandLine(gStatusWnd, rule.c_str() + 1, path.c_str(), LK_SCRIPT);
    return;
  }
  std::string program = NormalizePath(rule);
  // The argument list must end in a null pointer. The path goes in as one argument with no shell
  // between, so spaces in it need no quoting.
  std::vector<char*> argv = {program.data(), const_cast<char*>(path.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Sets the working directory in the child only; this process stays where it is.
  posix_spawn_file_actions_addchdir_np(&actions, gProgramDir.c_str());
  pid_t child = 0;
  // posix_spawnp gives its error number as the result, so zero means the child was started.
  int failed = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) PrintSeparated(gStatusWnd, "* Unable to run '" + rule + "'", gColourInfo);
}

// Takes the connection waiting on a passive get's own listening socket; false when none came.
bool AcceptOnListener(DccGetSession* session) {
  // Cleared first so that a later connect message isn't taken for another arrival on the listener.
  // From the next line the socket field holds the accepted connection, and the peer's address is
  // written to ipText.
  session->listening = 0;
  session->socket = TakeDccConnection(session->socket, &session->ipText);
  return session->socket != -1;
}

// The reply line to a "130" request, once it is whole; false frees the session.
bool TakeRequestReply(DccGetSession* session, std::string line) {
  // Notifications stop here because the dialogs below run messages, and data arriving meanwhile
  // would re-enter OnDccGetConnect. StartDccGetReceiving switches them on again.
  Select(session, 0, 0);
  if (!TrimDccServerLine(line)) return false;
  std::size_t at = 0;
  std::string code = NextDccWord(line, &at);
  std::string nick = NextDccWord(line, &at);
  std::string size = NextDccWord(line, &at);
  // A usable reply has the form "131 Bob 5000": code, nick, size. Any other code is reported in
  // the matching chat windows and ends the get.
  if (code.empty() || !CheckDccServerNick(nick)) return false;
  if (code != "131") {
    // The session that asked the peer's fileserver holds the request kind; this side serves none there.
    for (DccChatSession* chat = gDccChats; chat != nullptr; chat = chat->next)
      if ((chat->fileserver || chat->requestKind == 1) && chat->state == DCHAT_CONNECTED &&
          chat->ipText == session->ipText && chat->window)
        PrintToWindow(chat->window, "DCC Get Service unavailable.", gColourInfo);
    return false;
  }
  // The size field holds 32 bits. A missing or larger value, such as 5000000000, is stored as 0,
  // which FinishDccGet takes as an unknown size.
  unsigned long long offered = size.empty() ? 0 : std::strtoull(size.c_str(), nullptr, 10);
  session->size = offered > 0xffffffffULL ? 0 : static_cast<std::uint32_t>(offered);
  // Until now the folder held the peer's directory, needed for the "130" line. From here on it is
  // the local target folder.
  session->folder = RuleFolder(session->fileName);
  if (IsDosDeviceName(session->fileName.c_str())) return false;
  gMinimiseNextDcc = gAutoGetMinimised;
  ShowDccWarning();
  // Both calls can open dialogs during which the session may be freed, so it is looked up again
  // before each further use.
  if (!IsDccGetSession(session) || !ChooseDccGetFile(session) || !IsDccGetSession(session)) return false;
  session->resumePosition = gDccGetResumeSize;
  gDccGetResumeSize = 0;
  session->lastActivity = DccNow();
  std::string title = "Get " + session->nick + " " + session->fileName;
  session->window = CreateWindowOfType(title.c_str(), WT_DCC, 0);
  if (session->window == nullptr) return false;
  char reply[kTextMax + 40];
  // Tells the peer where to begin: "132 Bob 0" asks for the whole file and "132 Bob 3000" for the
  // rest after 3000 bytes.
  std::snprintf(reply, sizeof reply, "132 %s %lu\n", CurrentNick(), static_cast<unsigned long>(session->resumePosition));
  SendDccLine(session->socket, reply);
  return true;
}

// Fires a transfer event, its file closed, with the get as the event's current one and its window.
void FireTransferEvent(DccGetSession* session, const char* name) {
  // Closed before the event so that a script handling it finds the file finished with. A script
  // may also end the get, so callers must check the session again afterwards.
  CloseDccFile(session->file);
  gEventDccGet = session;
  gEventWindow = session->window;
  gHalted = 0;
  FireEvent(name, EP_ON);
  gEventDccGet = nullptr;
  gEventWindow = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The list.

DccGetSession* NewDccGetSession() {
  auto* session = new (std::nothrow) DccGetSession;
  if (session == nullptr) return nullptr;
  // Marks that no file is open; zero would be a valid descriptor.
  session->file = -1;
  session->lastActivity = DccNow();
  AppendDccSession(gDccGets, session);
  return session;
}

// With keep set to 1 the file and socket are closed and the state goes idle, but the record stays
// in the list for its window. With 0 it is also unlinked and deleted, so the caller's pointer is
// dead.
void FreeDccGetSession(DccGetSession* session, int keep) {
  if (session == nullptr) return;
  // Requests still under way at the firewall are known by token, and must not come back to a get
  // that has ended.
  if (session->token != 0) DropFirewallRequests(session->token);
  CloseDccFile(session->file);
  CloseDccSocket(session->socket);
  session->listening = 0;
  session->state = DGET_IDLE;
  if (keep == 1) return;
  UnlinkDccSession(gDccGets, session);
  // These globals would otherwise point at deleted memory. Code returning from a dialog or an
  // event may still look at them.
  if (gEventDccGet == session) gEventDccGet = nullptr;
  if (gDccGetAsking == session) gDccGetAsking = nullptr;
  delete session;
}

int NewDccGetToken() { return NewDccTransferToken(gDccGets, kTokenMax); }

// Searches the list for the pointer, so it may be asked about a session that could already be
// deleted. Code here relies on this after each dialog or event.
int IsDccGetSession(const DccGetSession* session) { return IsInDccList(gDccGets, session); }

// ---------------------------------------------------------------------------------------------------
// The queue and the answer to an offer.

void ProcessDccGetQueue() {
  // A nested call, made from a message handled during a dialog, only adds to the count and
  // returns. With one such call the depth goes from 1 to 2, so the outer loop makes a second pass
  // and picks up offers that came in between.
  if (gDccGetQueueDepth++ != 0) return;
  while (gDccGetQueueDepth > 0) {
    RunQueuePass();
    --gDccGetQueueDepth;
  }
}

// Returns 1 only when the user accepts and the session still exists. On 0 the session is gone,
// whether refused, ignored or closed during the dialog, and the caller must not use it.
int AskDccGetOffer(DccGetSession* session) {
  gDccGetAsking = session;
  int result = RunModalDialog(gMainWnd, IDD_DCC_GET_ACCEPT, DccGetAcceptDlgProc);
  gDccGetAsking = nullptr;
  if (!IsDccGetSession(session)) return 0;
  if (result == 1) return 1;
  // A peer on a DCC server connection is told of the refusal with a "151" line, which has to go
  // out before the session and its socket are freed.
  if (session->dccServerMode != DGMODE_NONE) SendDccLine(session->socket, std::string("151 ") + CurrentNick() + "\n");
  if (result == 2) IgnoreSender(session);
  if (IsDccGetSession(session)) FreeDccGetSession(session, 0);
  return 0;
}

// Settles folder and name, asking again until the target can be used. On 1, gDccGetResumeSize
// holds the resume position, or 0 for a fresh file, and the caller must take and clear it. On 0
// the session may or may not still exist: a cancelled file-exists dialog leaves it in the list.
int ChooseDccGetFile(DccGetSession* session) {
  gDccGetResumeSize = 0;
  for (;;) {
    if (!IsDccGetSession(session)) return 0;
    // Worked out again each round, because the offer dialog can change the folder and the name.
    // The extension rule fills in only an empty folder.
    if (session->folder.empty()) session->folder = RuleFolder(session->fileName);
    session->folder = WithSlash(session->folder);
    std::string path = session->folder + session->fileName;
    if (IsReservedTarget(session)) {
      WarnBox(session, "' cannot be saved to the main Wyst directory.\r\rPlease select a different directory or filename.",
              "Filename warning");
      if (AskDccGetOffer(session) != 1) return 0;
      continue;
    }
    if (!FileExists(path.c_str())) {
      gDccGetResumeSize = 0;
      return 1;
    }
    int answer = 1;
    // With this setting an existing file is overwritten without a question, though the check for
    // files in use below still applies.
    if (gAutoGetExists == 2) {
      gDccGetResumeSize = 0;
    } else {
      gDccGetPath = path;
      answer = RunModalDialog(gMainWnd, IDD_FILE_EXISTS, FileExistsDlgProc);
      if (!IsDccGetSession(session)) return 0;
      if (answer < 0) return 0;
    }
    if (answer == 1) {
      // An overwrite or resume never writes into a file the program has loaded or writes itself.
      if (!IsFileInUse(path)) return 1;
      // The position belonged to the file just turned down; kept, it could be applied to the next
      // name chosen.
      gDccGetResumeSize = 0;
      WarnBox(session, "' is currently in use.\r\rPlease select a different filename.", "Overwrite warning");
      if (AskDccGetOffer(session) != 1) return 0;
      continue;
    }
    gDccGetResumeSize = 0;
    // Another offer's dialog is open, and asking here would overwrite gDccGetAsking. The
    // file-exists question is put again instead.
    if (gDccGetAsking != nullptr && gDccGetAsking != session) continue;
    if (AskDccGetOffer(session) != 1) return 0;
  }
}

// Returns 1 once the get has a window and has been set going, not when it has connected; failures
// after that are shown by FailDccGet. On 0 the session may still be listed, and RunQueuePass then
// removes it.
int AcceptDccGet(DccGetSession* session) {
  if (!ChooseDccGetFile(session)) return 0;
  // Taken into a local and cleared at once, as the global is shared by all gets and the window
  // creation below could let another one run.
  std::uint32_t resume = gDccGetResumeSize;
  gDccGetResumeSize = 0;
  session->state = DGET_CONNECTING;
  session->lastActivity = DccNow();
  std::string title = "Get " + session->nick + " " + session->fileName;
  session->window = CreateWindowOfType(title.c_str(), WT_DCC, 0);
  if (session->window == nullptr) {
    FreeDccGetSession(session, 0);
    return 0;
  }
  bool server = session->dccServerMode != DGMODE_NONE;
  if (resume != 0) {
    // No connection is made from this branch for an ordinary get: it waits in this state for the
    // sender to answer the resume request.
    session->state = DGET_RESUME_ASKED;
    session->resumePosition = resume;
    char text[80];
    std::snprintf(text, sizeof text, "Requesting resume at %lu bytes...", static_cast<unsigned long>(resume));
    DrawDccGetPane(session, DCC_PANE_ALL, text);
    if (!server) {
      // A passive offer has port 0, so the token is added to identify it: with resume 2048 and
      // token 77 the line ends "0 2048 77". The text is split after \x01 because D and C are hex
      // digits and would be read as part of the escape.
      char line[kTextMax + 120];
      if (session->port != 0)
        std::snprintf(line, sizeof line, "PRIVMSG %s :\x01" "DCC RESUME file.ext %d %lu\x01\n", session->nick.c_str(),
                      session->port, static_cast<unsigned long>(resume));
      else
        std::snprintf(line, sizeof line, "PRIVMSG %s :\x01" "DCC RESUME file.ext %d %lu %d\x01\n", session->nick.c_str(),
                      session->port, static_cast<unsigned long>(resume), session->token);
      SendToServer(line, 0);
    }
  } else {
    DrawDccGetPane(session, DCC_PANE_ALL, "Acknowledging send request...");
    if (!server) ConnectDccGet(session);
  }
  // This peer is already connected, so no connect message will come. The "121" line carries the
  // resume position, and OnDccGetConnect is called directly to go on to receiving.
  if (session->dccServerMode == DGMODE_INCOMING_120 && IsDccGetSession(session)) {
    char line[kTextMax + 40];
    std::snprintf(line, sizeof line, "121 %s %lu\n", CurrentNick(), static_cast<unsigned long>(resume));
    SendDccLine(session->socket, line);
    OnDccGetConnect(session);
    // Starting to receive can fail and free the session, hence the new check before its window is
    // used.
    if (IsDccGetSession(session) && gDccServerDnsLookup)
      QueueDnsLookup(session->window, session->nick.c_str(), session->ipText.c_str(), 0, DNS_GET_TITLE);
  }
  return 1;
}

// Returns 1 when the request was started. ConnectDccGet may already have failed by then, and a
// session with no window is freed in that case.
int RequestDccServerGet(DccChatSession* chat, const char* file) {
  if (chat == nullptr || file == nullptr) return 0;
  // Only the bare name is kept, so a path typed by the user can't steer where the file is saved
  // locally.
  std::string name = BareFileName(FileNameOf(NormalizePath(file)));
  if (name.empty()) return 0;
  DccGetSession* session = NewDccGetSession();
  if (session == nullptr) return 0;
  session->nick = CutDccText(chat->nick, kTextMax);
  session->ipText = chat->ipText;
  session->senderAddress = chat->address;
  session->port = chat->port;
  session->state = DGET_OFFERED;
  // With subState this drives OnDccGetConnect: 130 means the request is still to be sent, 131 that
  // the reply is awaited, and 0 that the reply has been read.
  session->dccServerMode = DGMODE_REQUEST_130;
  session->subState = 130;
  session->folder = CutDccText(chat->remoteDir, kPathTextMax);  // as the peer's last prompt named it
  session->fileName = CutDccText(name, kPathTextMax);
  ConnectDccGet(session);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Connecting and the start of receiving.

void ConnectDccGet(DccGetSession* session) {
  if (!IsDccGetSession(session)) return;
  session->state = DGET_CONNECTING;
  session->lastActivity = DccNow();
  // A get with no token, or with a port, connects out to the sender. One with a token and port 0
  // is passive: the peer must connect to this side, directly or through the firewall.
  if (session->token == 0 || session->port != 0) {
    // Only a numeric address is accepted, with no name lookup. The result is already in network
    // byte order, unlike the port, which needs htons.
    ULONG address = inet_addr(session->ipText.c_str());
    if (address == INADDR_NONE) {
      FailDccGet("Invalid IP address!", session, 1);
      return;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) {
      FailDccGet(kNoSocket, session, 1);
      return;
    }
    CloseDccSocket(session->socket);
    session->socket = s;
    // Set before connect so that its completion can't be missed. It also makes the socket
    // non-blocking, which is why WSAEWOULDBLOCK below means the attempt is under way.
    Select(session, WMU_DCCGET_CONNECT, FD_CONNECT);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(session->port);
    peer.sin_addr.s_addr = address;
    if (connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == SOCKET_ERROR &&
        WSAGetLastError() != WSAEWOULDBLOCK)
      FailDccGet("Unable to connect to client!", session, 1);
    return;
  }
  if (gSocksEnabled && gSocksDcc) {
    DrawDccGetPane(session, DCC_PANE_ALL, "Contacting firewall...");
    ConnectThroughFirewall(session->ipText.c_str(), session->port, 1, session->token);
    return;
  }
  std::uint16_t port = 0;
  int listener = ListenOnFreePort(static_cast<std::uint16_t>(gDccFirstPort), static_cast<std::uint16_t>(gDccLastPort),
                                  &port);
  if (listener == INVALID_SOCKET) {
    FailDccGet(kNoSocket, session, 1);
    return;
  }
  CloseDccSocket(session->socket);
  session->socket = listener;
  session->listening = 1;
  // The port was 0 until now; the offer sent back names this one and repeats the token so that the
  // peer can match it. The listener is ready before the offer goes out, as the peer may connect at
  // once.
  session->port = port;
  Select(session, WMU_DCCGET_CONNECT, FD_ACCEPT);
  SendDccSendOffer(session->nick.c_str(), session->fileName.c_str(), gLocalIp, port, session->size, session->token);
}

// Reached once for an ordinary get, but several times for a "130" request: first to send it, then
// for each part of the reply. Only when the reply is accepted does control fall through to
// StartDccGetReceiving.
void OnDccGetConnect(DccGetSession* session) {
  if (!IsDccGetSession(session)) return;
  // A late message for a get that has ended or is already receiving is dropped here.
  if (session->state != DGET_CONNECTING && session->state != DGET_RESUME_ASKED) return;
  if (session->listening && !AcceptOnListener(session)) {
    FailDccGet("Unable to allocate socket!", session, 1);
    return;
  }
  if (session->dccServerMode == DGMODE_REQUEST_130 && session->subState == 130) {
    session->subState = 131;
    SendDccLine(session->socket, std::string("130 ") + CurrentNick() + " " + session->folder + "\\" + session->fileName + "\n");
    // The same message is kept for reading, so the reply comes back to this function and finds
    // subState 131.
    Select(session, WMU_DCCGET_CONNECT, FD_READ | FD_CLOSE);
    return;
  }
  if (session->dccServerMode == DGMODE_REQUEST_130 && session->subState == 131) {
    int whole = ReadDccLine(session->socket, session->replyLine, kReplyReadMax);
    if (whole == 0) return;  // the rest of the line comes within the request's time-out
    // Set before the reply is handled, so a further message during its dialogs doesn't try to read
    // another reply.
    session->subState = 0;
    std::string line;
    line.swap(session->replyLine);
    if (whole < 0 || !TakeRequestReply(session, line)) {
      if (IsDccGetSession(session)) {
        // Copied first because the next line deletes the session.
        HWND window = session->window;
        FreeDccGetSession(session, 0);
        if (window != nullptr && IsWindow(window)) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return;
    }
  }
  StartDccGetReceiving(session);
}

// Expects a connected socket and a settled file name. The state changes before the file is opened,
// and the read notification comes last, so no data is handled without an open file.
void StartDccGetReceiving(DccGetSession* session) {
  session->received = 0;
  session->percentage = 0;
  session->startTime = session->lastUpdate = DccNow();
  session->state = DGET_RECEIVING;
  std::string folder = session->folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // If the chosen folder doesn't exist, the rule for an empty name is tried, then the program
  // folder. The session is updated, so later messages and events show the real place.
  if (folder.empty() || !DirectoryExists(folder.c_str())) {
    folder = RuleFolder("");
    if (folder.empty() || !DirectoryExists(folder.c_str())) folder = gProgramDir;
  }
  session->folder = CutDccText(WithSlash(folder), kPathTextMax);
  CloseDccFile(session->file);
  std::string path = session->folder + session->fileName;
  session->file = OpenPrivateDescriptor(path.c_str(), session->resumePosition != 0);
  if (session->file == -1) {
    FailDccGet("Unable to open file!", session, 1);
    return;
  }
  // Counts from the start of the file, not of this connection, so it can be compared with the full
  // size: for 10000 bytes resumed at 4000, 6000 more complete it.
  session->received = session->resumePosition;
  DrawDccGetPane(session, DCC_PANE_ALL, "Connection established");
  DrawDccGetPane(session, DCC_PANE_ALL, "Receiving file...");
  Select(session, WMU_DCCGET_READ, FD_READ | FD_CLOSE);
}

// ---------------------------------------------------------------------------------------------------
// The end of a get.

void FinishDccGet(DccGetSession* session) {
  if (!IsDccGetSession(session)) return;
  if (gSwitchbarOn && gSwitchbarWnd != nullptr) {
    session->switchbarThreshold = -1;
    RepaintDccSwitchbarButton(session->window);
  }
  ShowDccGetProgress(session);
  PaintDccGetProgress(session);
  if (session->startTime > 0) session->lastUpdate = DccNow();
  // Only a get that was receiving can be complete: a connection that never came is no file.
  bool complete = session->state == DGET_RECEIVING && (session->size == 0 || session->received >= session->size);
  // Copied now, as the event or the closing window may free the session before the file is opened
  // at the end.
  std::string path = session->folder + session->fileName;
  std::string rule;
  if (complete) {
    session->state = DGET_DONE;
    if (gEventsOn) {
      FireTransferEvent(session, "FILERCVD");
    }
    char application[kExtensionOutputSize + 1] = "";
    LookupExtensionRule(session->fileName.c_str(), application, 1);
    rule = application;
  }
  // The FILERCVD script may have closed the get. The received file is still opened below, using
  // the copies.
  if (IsDccGetSession(session)) {
    if (gDccGetCloseOnEnd) {
      BeepDccGetEnd();
      PrintSeparator(gStatusWnd, gColourInfo);
      bool alive = true;
      if (!complete) {
        // Fired while the state still tells an incomplete get from one that never connected;
        // FreeDccGetSession resets it to idle.
        FireDccGetFailEvent(session);
        alive = IsDccGetSession(session) != 0;
      }
      if (alive) {
        std::string line;
        if (complete)
          line = "DCC Get of " + session->fileName + " from " + session->nick + " completed (" + Duration(session) + " " +
                 Rate(session) + ")";
        else if (session->state == DGET_RECEIVING)
          line = "DCC Get of " + session->fileName + " from " + session->nick + " incomplete!";
        else
          line = "DCC Get of " + session->fileName + " from " + session->nick + " failed (unable to connect)";
        PrintToWindow(gStatusWnd, line, gColourCtcp);
        PrintSeparator(gStatusWnd, gColourInfo);
        FreeDccGetSession(session, 1);
        CloseGetWindow(session);
      }
    } else {
      // Also used for a completed get, to show the text and release the socket. The state is then
      // DGET_DONE, so FireDccGetFailEvent fires nothing.
      FailDccGet(complete ? "DCC Get completed"
                 : session->state == DGET_RECEIVING ? "DCC Get incomplete!"
                                                   : "Unable to connect!",
                 session, 1);
    }
  }
  if (complete) OpenReceivedFile(rule, path);
}

// Ends a get with a text for its window, or for the status window when gets close on ending. The
// session may be gone on return, so callers stop using it.
void FailDccGet(const char* text, DccGetSession* session, int beep) {
  if (!IsDccGetSession(session)) return;
  if (beep) BeepDccGetEnd();
  FireDccGetFailEvent(session);
  if (!IsDccGetSession(session)) return;
  // Closes the file and socket but keeps the record, whose names and times are still needed for
  // the text shown below.
  FreeDccGetSession(session, 1);
  if (session->window == nullptr) {  // nothing shows it: it goes
    FreeDccGetSession(session, 0);
    return;
  }
  if (gDccGetCloseOnEnd) {
    ReportDccGetInStatus(session, text);
    return;
  }
  session->lastUpdate = DccNow();
  // Keeps the end time different from the start, so a get that failed at once doesn't show an
  // elapsed time of zero.
  if (session->lastUpdate == session->startTime) ++session->lastUpdate;
  DrawDccGetPane(session, DCC_PANE_ALL, text != nullptr && text[0] != '\0' ? text : nullptr);
}

void ReportDccGetInStatus(DccGetSession* session, const char* text) {
  PrintSeparated(gStatusWnd, "DCC Get of " + session->fileName + " from " + session->nick + ": " + text, gColourCtcp);
  CloseGetWindow(session);
}

void FireDccGetFailEvent(DccGetSession* session) {
  // A finished get has already had its FILERCVD event, so each get reports either success or
  // failure, not both.
  if (!gEventsOn || session == nullptr || session->state == DGET_DONE) return;
  FireTransferEvent(session, "GETFAIL");
}

void BeepDccGetEnd() {
  // A running beep timer means beeps are already sounding; several gets ending together share one
  // series.
  if (!gDccGetDoneBeep || gBeepTimer != 0) return;
  StartBeeps(gBeepCount);
}
