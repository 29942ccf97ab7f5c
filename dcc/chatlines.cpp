// DCC chat lines and session end: reading and splitting a connected session's lines, showing them with
// the CHAT and SERV events, sending text through each session's queue of unsent bytes, and the end of a
// session.
#include "dcc/dcc.h"
#include "dcc/sessionlist.h"

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "script/script.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

namespace {

// One byte short of the buffer, so the terminating zero fits even after a full read.
constexpr int kReceiveSize = 699;
// A line this long is handled without waiting for its line feed, which bounds session->line: 1500
// characters before a line feed come out as lines of 680, 680 and 140.
constexpr size_t kChatLineCut = 680;
// The most bytes a chat session keeps for a peer that is not reading; a text that would not fit whole
// is refused with a line in the window, never cut or dropped in silence.
constexpr size_t kChatUnsentMax = 4 * 1024 * 1024;
constexpr long kChatEvents = FD_READ | FD_WRITE | FD_CLOSE;
// The form another client wraps its CTCP chat lines in: "CTCP_MESSAGE \x01ACTION text\x01".
constexpr char kCtcpMessagePrefix[] = "CTCP_MESSAGE \x01";

// One buffer for all chat sessions. Only the bytes of the current read are in it; an unfinished
// line is carried from read to read in session->line.
char gReceiveBuffer[kReceiveSize + 1];

// WSAAsyncSelect replaces the socket's earlier selection, so the full mask is given each time.
// Selecting again also makes Winsock post a notice for a condition that already holds, such as
// waiting data.
void SelectChatEvents(DccChatSession* session) {
  WSAAsyncSelect(static_cast<SOCKET>(session->socket), gMainWnd, WMU_DCCCHAT_DATA, kChatEvents);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t length = std::strlen(prefix);
  return text.size() >= length && CompareNoCase(text.substr(0, length).c_str(), prefix) == 0;
}

// The shown form of a received line, empty when nothing is shown; sets colour. A sound request plays
// (or is refused) here.
std::string ShownLine(const DccChatSession* session, std::string line, int* colour) {
  // The sizeof counts the terminating zero: 15 here, so 14 characters are compared and 13 erased.
  // The \x01 stays at the front for the ACTION and SOUND tests below.
  if (line.compare(0, sizeof kCtcpMessagePrefix - 1, kCtcpMessagePrefix) == 0)
    line.erase(0, sizeof kCtcpMessagePrefix - 2);  // the wrapper word and its blank
  // The literal is in two parts because the hex escape would otherwise take in the "AC" of ACTION.
  // The prefix is 8 characters long, which is where the text is cut.
  if (StartsWithNoCase(line, "\x01" "ACTION ")) {
    std::string text = line.substr(8);
    if (!text.empty() && text.back() == '\x01') text.pop_back();
    *colour = gColourAction;
    return "* " + session->nick + " " + text;
  }
  if (StartsWithNoCase(line, "\x01" "SOUND ")) {
    std::string shown;
    // When the call leaves shown empty, the caller prints nothing and stops handling the line.
    HandleCtcpSound(session->window, session->nick.c_str(), line.c_str(), shown);
    *colour = gColourAction;
    return shown;
  }
  *colour = gColourNormal;
  return "<" + session->nick + "> " + line;
}

// Sends what the session's queue holds, in order, as far as the socket takes it; the socket's next
// write event goes on. False after a send error other than would-block.
bool FlushUnsentChatText(DccChatSession* session) {
  std::string& unsent = session->unsent;
  size_t done = 0;
  bool failed = false;
  // Goes on until the queue is empty or the socket refuses, because Winsock posts a write event
  // only after a send has failed with would-block. If 8192 of 10000 bytes go before that, the last
  // 1808 stay queued.
  while (done < unsent.size()) {
    int sent = send(static_cast<SOCKET>(session->socket), unsent.data() + done, static_cast<int>(unsent.size() - done), 0);
    if (sent > 0) {
      done += static_cast<size_t>(sent);
      continue;
    }
    // A send that takes 0 bytes counts as would-block, so it ends the loop without failing the
    // session.
    int error = sent == SOCKET_ERROR ? WSAGetLastError() : WSAEWOULDBLOCK;
    failed = error != WSAEWOULDBLOCK && error != WSAEINPROGRESS;
    break;
  }
  unsent.erase(0, done);
  return !failed;
}

// The print options are globals that PrintToWindow reads, so they are set for this one line and
// put back to 0 for the prints that follow.
void PrintAsMessage(HWND window, std::string text, int colour) {
  StripCodes(text, gStripMask);
  gPrintIndent = 2;
  gPrintHighlight = 1;
  gPrintTimestamp = 1;
  gPrintBeep = 1;
  PrintToWindow(window, text, colour);
  gPrintIndent = 0;
  gPrintHighlight = 0;
  gPrintTimestamp = 0;
  gPrintBeep = 0;
}

void NotifyChatLine(DccChatSession* session) {
  WindowInfo* record = FindWindowByHandle(session->window);
  if (record == nullptr) return;
  bool active = GetActiveWindow() == gMainWnd;
  // Beeps only when the user is not looking at this chat: another child window is active, or the
  // main window is not.
  if (record->beeping && (gActiveChild != session->window || !active)) MessageBeep(0);
}

// The codes count only for a session with a DCC-server role. The status form starts with a blank
// because it is appended to a line ending in "closed".
const char* UnconnectedReason(const DccChatSession* session, bool inStatus) {
  if (session->dccServerRole != 0 && session->dccServerCode == 150)
    return inStatus ? " (service unavailable)" : "Service unavailable!";
  if (session->dccServerRole != 0 && session->dccServerCode == 151)
    return inStatus ? " (connection rejected)" : "Connection rejected!";
  return inStatus ? " (unable to connect)" : "Unable to connect!";
}

// SendMessage returns only once the window has handled the close, which can delete the session, so
// callers make this their last use of it.
void CloseSessionWindow(DccChatSession* session) {
  if (session->window != nullptr && IsWindow(session->window)) SendMessage(session->window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace

// Asked after steps that may run a script or close a window. A deleted session is no longer found,
// as FreeDccChatSession unlinks it before the delete.
int IsDccChatSession(const DccChatSession* session) { return IsInDccList(gDccChats, session); }

// The script may end the session, so nothing after FireEvent touches it; lineEvent is worked out
// beforehand for that reason.
int FireDccChatEvent(const char* name, DccChatSession* session, int pass) {
  gEventDccChat = session;
  gEventWindow = session != nullptr ? session->window : nullptr;
  // CHAT and SERV match and read the line received.
  bool lineEvent = session != nullptr && (CompareNoCase(name, "CHAT") == 0 || CompareNoCase(name, "SERV") == 0);
  if (lineEvent) gEventText = session->line;
  int goOn = FireEvent(name, pass);
  if (lineEvent) gEventText.clear();
  gEventDccChat = nullptr;
  gEventWindow = nullptr;
  return goOn;
}

void HandleDccChatLine(DccChatSession* session) {
  if (session->dccServerRole == DSROLE_AWAIT_REPLY) {  // the line is the reply of the peer's DCC server
    if (!ParseDccServerReply(session) && IsDccChatSession(session)) {
      // Any state but connected makes CloseDccChat add the reason from the reply code; with 151
      // the window shows "Connection rejected!".
      session->state = DCHAT_CONNECT_QUEUED;
      CloseDccChat(session);
    }
    return;
  }
  // A copy, because the events and calls below may change session->line or delete the session.
  std::string line = session->line;
  if (line.empty()) return;
  StripCtrlFSpans(line);
  if (line.empty()) return;
  session->line = line;  // what the events' $1- read
  const char* eventName = session->fileserver ? "SERV" : "CHAT";
  int goOn = 1;
  if (gEventsOn) {
    // Cleared before each event, so a halt in one pass does not carry over into the next.
    gHalted = 0;
    goOn = FireDccChatEvent(eventName, session, EP_PRE_DISPLAY);
    if (!IsDccChatSession(session)) return;
  }
  // A halt in the pre-display pass suppresses only the printing; the steps below still run.
  if (goOn) {
    int colour = gColourNormal;
    std::string shown = ShownLine(session, line, &colour);
    if (shown.empty()) return;
    PrintAsMessage(session->window, shown, colour);
  }
  if (session->fileserver) {
    if (gEventsOn) {
      gHalted = 0;
      // For a fileserver this pass comes before the command, so a script that halts it keeps the
      // command from running. The CHAT pass comes last and its result is not used.
      if (!FireDccChatEvent("SERV", session, EP_ON) || !IsDccChatSession(session)) return;
    }
    RunFileserverCommand(session);
    if (!IsDccChatSession(session)) return;  // "quit" closed its window
    // The session can still be listed yet already ended, hence the state test as well.
    if (session->state != DCHAT_IDLE && gListenFileRequests)
      HandleSoundRequest(session->window, session->nick.c_str(), line.c_str());
    return;
  }
  NoteFileserverPrompt(session, line);
  NotifyChatLine(session);
  if (gListenFileRequests) HandleSoundRequest(session->window, session->nick.c_str(), line.c_str());
  if (!IsDccChatSession(session)) return;
  if (gEventsOn) {
    gHalted = 0;
    FireDccChatEvent("CHAT", session, EP_ON);
  }
}

// Tabs and carriage returns are dropped, so "hi\r\n" is handled as "hi". When exactly 680
// characters precede the line feed, they are handled at the cut and the empty line that follows is
// ignored in a chat.
void SplitDccChatLines(DccChatSession* session, int count) {
  for (int i = 0; i < count; ++i) {
    char c = gReceiveBuffer[i];
    if (c == '\t' || c == '\r') continue;
    if (c == '\n') {
      HandleDccChatLine(session);
      if (IsDccChatSession(session)) session->line.clear();
    } else {
      session->line += c;
      if (session->line.size() >= kChatLineCut) {
        HandleDccChatLine(session);
        if (IsDccChatSession(session)) session->line.clear();
      }
    }
    // Handling a line may have deleted or ended the session; the rest of the buffer is then
    // dropped.
    if (!IsDccChatSession(session) || session->state == DCHAT_IDLE) return;
  }
}

void OnDccChatRead(DccChatSession* session) {
  if (!IsDccChatSession(session) || session->state != DCHAT_CONNECTED) return;
  session->lastActivity = DccNow();
  int count = recv(static_cast<SOCKET>(session->socket), gReceiveBuffer, kReceiveSize, 0);
  if (count > 0) {
    gReceiveBuffer[count] = '\0';
    SplitDccChatLines(session, count);
    return;
  }
  // Zero bytes means the peer has closed its side, so this is a normal end and not an error.
  if (count == 0) {
    CloseDccChat(session);
    return;
  }
  int error = WSAGetLastError();
  if (error == WSAEWOULDBLOCK || error == WSAEINPROGRESS) {
    SelectChatEvents(session);
    return;
  }
  FailDccChat("Error receiving data!", session);
}

int SendDccChatText(DccChatSession* session, const char* text) {
  if (session == nullptr || text == nullptr) return 0;
  session->lastActivity = DccNow();
  if (session->socket == -1) return 0;
  if (session->fileserver) {  // its pump keeps its own place
    int length = static_cast<int>(std::strlen(text));
    return send(static_cast<SOCKET>(session->socket), text, length, 0) == length ? 1 : 0;
  }
  size_t length = std::strlen(text);
  // Counts what is already queued: with 4194300 bytes waiting, a text of 4 still fits and one of 5
  // is refused whole.
  if (session->unsent.size() + length > kChatUnsentMax) {
    PrintToWindow(session->window, "* Text not sent: the peer has not taken the text before it", gColourInfo);
    return 0;
  }
  bool waited = !session->unsent.empty();  // then the socket's write event is already awaited
  session->unsent.append(text, length);
  // The new text must stay behind the older bytes, so nothing is sent here. The 0 means queued,
  // not lost.
  if (waited) return 0;
  if (!FlushUnsentChatText(session)) {
    FailDccChat("Error sending chat message!", session);
    return 0;
  }
  if (session->unsent.empty()) return 1;
  SelectChatEvents(session);
  return 0;
}

void SendDccChatPending(DccChatSession* session) {
  if (session == nullptr || session->socket == -1 || session->unsent.empty()) return;
  if (!FlushUnsentChatText(session)) FailDccChat("Error sending chat message!", session);
}

void BeepDccChatEnd(DccChatSession* session) {
  if (!gDccChatDoneBeep || session == nullptr || session->remote || gBeepTimer != 0) return;
  StartBeeps(gBeepCount);
}

void ReportDccChatInStatus(DccChatSession* session, const char* text) {
  PrintSeparator(gStatusWnd, gColourInfo);
  std::string report = std::string(session->fileserver ? "DCC Fileserver to " : "DCC Chat with ") + session->nick + ": " + text;
  PrintToWindow(gStatusWnd, report, gColourCtcp);
  PrintSeparator(gStatusWnd, gColourInfo);
  session->state = DCHAT_IDLE;
  CloseSessionWindow(session);
}

// The connection is freed but the record kept, so nick and window can still be used for the
// report. An empty text ends the session without a line, as CloseDccChat needs after printing its
// own.
void FailDccChat(const char* text, DccChatSession* session) {
  if (!IsDccChatSession(session)) return;
  BeepDccChatEnd(session);
  FreeDccChatSession(session, 1);
  if (text == nullptr || text[0] == '\0') return;
  if (gDccChatCloseOnEnd || session->remote) ReportDccChatInStatus(session, text);
  else PrintToWindow(session->window, text, gColourInfo);
}

void CloseDccChat(DccChatSession* session) {
  if (!IsDccChatSession(session)) return;
  // Saved before the state goes idle, since it decides whether a reason for not connecting is
  // reported. The CLOSE event already sees an idle session.
  int oldState = session->state;
  session->state = DCHAT_IDLE;
  if (gEventsOn) {
    gHalted = 0;
    FireDccChatEvent("CLOSE", session, EP_ON);
    if (!IsDccChatSession(session)) return;
  }
  bool neverConnected = oldState != DCHAT_CONNECTED;
  if (gDccChatCloseOnEnd || session->remote) {
    BeepDccChatEnd(session);
    PrintSeparator(gStatusWnd, gColourInfo);
    std::string report =
        std::string(session->fileserver ? "DCC Fileserver to " : "DCC Chat with ") + session->nick + " closed";
    if (neverConnected) report += UnconnectedReason(session, true);
    PrintToWindow(gStatusWnd, report, gColourCtcp);
    PrintSeparator(gStatusWnd, gColourInfo);
    // Keeping the record leaves session->window valid for the close that follows.
    FreeDccChatSession(session, 1);
    CloseSessionWindow(session);
    return;
  }
  PrintSeparator(session->window, gColourInfo);
  if (neverConnected) {
    PrintToWindow(session->window, UnconnectedReason(session, false), gColourInfo);
    PrintSeparator(session->window, gColourInfo);
  }
  PrintToWindow(session->window, "DCC session closed", gColourCtcp);
  FailDccChat("", session);
}

DccChatSession* NewDccChatSession() {
  auto* session = new (std::nothrow) DccChatSession;
  if (session == nullptr) return nullptr;
  session->lastActivity = DccNow();
  AppendDccSession(gDccChats, session);
  return session;
}

// With keep 1 the socket, unsent text and text file go, but the record stays listed with its
// listing lines. Any other value also deletes it, and the pointer must not be used again.
void FreeDccChatSession(DccChatSession* session, int keep) {
  if (session == nullptr) return;
  if (session->ownToken != 0) DropFirewallRequests(session->ownToken);
  CloseDccSocket(session->socket);
  session->state = DCHAT_IDLE;
  session->outputState = FSERVE_OUTPUT_IDLE;
  session->unsent.clear();
  if (session->textFile != nullptr) {
    std::fclose(session->textFile);
    session->textFile = nullptr;
  }
  if (keep == 1) return;
  ListFree(session->outputLines);
  session->outputLines = nullptr;
  UnlinkDccSession(gDccChats, session);
  // Keeps a running event from holding a pointer to the deleted session.
  if (gEventDccChat == session) gEventDccChat = nullptr;
  delete session;
}
