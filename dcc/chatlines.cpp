// DCC chat lines and session end: reading and splitting a connected session's lines, showing them with
// the CHAT and SERV events, sending text, the one pending text, and the end of a session.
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
#include "irc/irc.h"
#include "platform/socket.h"
#include "script/script.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

namespace {

constexpr int kReceiveSize = 699;
constexpr size_t kChatLineCut = 680;
constexpr size_t kPendingMax = 699;
constexpr long kChatEvents = FD_READ | FD_WRITE | FD_CLOSE;

char gReceiveBuffer[kReceiveSize + 1];
// The text the last would-block send left, and the session it belongs to: a write event never sends it
// to another session's peer.
std::string gPendingText;
DccChatSession* gPendingSession = nullptr;

void SelectChatEvents(DccChatSession* session) {
  WSAAsyncSelect(static_cast<SOCKET>(session->socket), gMainWnd, WMU_DCCCHAT_DATA, kChatEvents);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t length = std::strlen(prefix);
  return text.size() >= length && CompareNoCase(text.substr(0, length).c_str(), prefix) == 0;
}

// The shown form of a received line, empty when nothing is shown; sets colour.
std::string ShownLine(const DccChatSession* session, const std::string& line, int* colour) {
  if (StartsWithNoCase(line, "\x01" "ACTION ")) {
    std::string text = line.substr(8);
    if (!text.empty() && text.back() == '\x01') text.pop_back();
    *colour = gColourAction;
    return "* " + session->nick + " " + text;
  }
  *colour = gColourNormal;
  return "<" + session->nick + "> " + line;
}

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
  if (record->beeping && (gActiveChild != session->window || !active)) MessageBeep(0);
}

const char* UnconnectedReason(const DccChatSession* session, bool inStatus) {
  if (session->dccServerRole != 0 && session->dccServerCode == 150)
    return inStatus ? " (service unavailable)" : "Service unavailable!";
  if (session->dccServerRole != 0 && session->dccServerCode == 151)
    return inStatus ? " (connection rejected)" : "Connection rejected!";
  return inStatus ? " (unable to connect)" : "Unable to connect!";
}

void CloseSessionWindow(DccChatSession* session) {
  if (session->window != nullptr && IsWindow(session->window)) SendMessage(session->window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace

int IsDccChatSession(const DccChatSession* session) { return IsInDccList(gDccChats, session); }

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
      session->state = DCHAT_CONNECT_QUEUED;
      CloseDccChat(session);
    }
    return;
  }
  std::string line = session->line;
  if (line.empty()) return;
  StripCtrlFSpans(line);
  if (line.empty()) return;
  session->line = line;  // what the events' $1- read
  const char* eventName = session->fileserver ? "SERV" : "CHAT";
  int goOn = 1;
  if (gEventsOn) {
    gHalted = 0;
    goOn = FireDccChatEvent(eventName, session, EP_PRE_DISPLAY);
    if (!IsDccChatSession(session)) return;
  }
  if (goOn) {
    int colour = gColourNormal;
    std::string shown = ShownLine(session, line, &colour);
    if (shown.empty()) return;
    PrintAsMessage(session->window, shown, colour);
  }
  if (session->fileserver) {
    if (gEventsOn) {
      gHalted = 0;
      if (!FireDccChatEvent("SERV", session, EP_ON) || !IsDccChatSession(session)) return;
    }
    RunFileserverCommand(session);
    if (!IsDccChatSession(session)) return;  // "quit" closed its window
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
  int length = static_cast<int>(std::strlen(text));
  int sent = send(static_cast<SOCKET>(session->socket), text, length, 0);
  if (sent == length) return 1;
  if (session->fileserver) return 0;
  int error = sent == SOCKET_ERROR ? WSAGetLastError() : WSAEWOULDBLOCK;
  if (error == WSAEWOULDBLOCK || error == WSAEINPROGRESS) {
    gPendingText.assign(text + (sent > 0 ? sent : 0));
    if (gPendingText.size() > kPendingMax) gPendingText.resize(kPendingMax);
    gPendingSession = session;
    SelectChatEvents(session);
    return 0;
  }
  FailDccChat("Error sending chat message!", session);
  return 0;
}

void SendDccChatPending(DccChatSession* session) {
  if (session == nullptr || session != gPendingSession || gPendingText.empty() || session->socket == -1) return;
  int length = static_cast<int>(gPendingText.size());
  if (send(static_cast<SOCKET>(session->socket), gPendingText.data(), length, 0) == length) {
    gPendingText.clear();
    gPendingSession = nullptr;
  }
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
  if (gPendingSession == session) {
    gPendingText.clear();
    gPendingSession = nullptr;
  }
  if (keep == 1) return;
  ListFree(session->outputLines);
  session->outputLines = nullptr;
  UnlinkDccSession(gDccChats, session);
  if (gEventDccChat == session) gEventDccChat = nullptr;
  delete session;
}
