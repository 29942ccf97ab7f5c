// DCC chat sessions and offers: own offers (listening or passive through the firewall), the queue of
// incoming offers with its dialog, connecting and accepting, and the events a session fires as it opens.
#include "dcc/dcc.h"

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "resources/dccdialogs.h"
#include "script/errors.h"
#include "script/script.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Takes DCC chats from offer or request to an open connection. An own chat gets a window and then
// listens on a local port or goes through the firewall; a target with a dot goes to the DCC-server
// route. Incoming requests wait in the session list until the queue pass asks the user or opens
// them. The accept and connect handlers mark the session connected, enable its input, fire OPEN
// and start reading. Scripts and dialogs may end a session on the way, so it is checked against
// the list before work on it goes on.
constexpr size_t kOfferNickKept = 90;
constexpr int kTokenMax = 9000;
constexpr int kIgnoreSeconds = 30;
// WSAAsyncSelect replaces a socket's earlier selection, so choosing these also ends the wait for
// FD_CONNECT.
constexpr long kChatEvents = FD_READ | FD_WRITE | FD_CLOSE;

int gChatQueueDepth = 0;  // re-entry count of ProcessDccChatQueue

bool ProgramActive() { return GetActiveWindow() == gMainWnd; }

void SelectChatEvents(DccChatSession* session) {
  WSAAsyncSelect(static_cast<SOCKET>(session->socket), gMainWnd, WMU_DCCCHAT_DATA, kChatEvents);
}

// "nick!user@host" of an offer, or of a DCC-server request whose address is a bare host.
std::string OfferAddress(const DccChatSession* session) {
  // The literal "user" fills the missing part, so that a server request has the same shape as an
  // offer when it is matched against an ignore mask.
  if (session->dccServerRole != DSROLE_NONE) return session->nick + "!user@" + session->address;
  return session->nick + "!" + session->address;
}

// The DCC-server requester hears "151 nick": the user said no.
void RefuseDccServerRequest(DccChatSession* session) {
  if (session->dccServerRole == DSROLE_NONE) return;
  std::string line = std::string("151 ") + CurrentNick() + "\n";
  SendDccChatText(session, line.c_str());
}

// Ends every other request still waiting for an answer whose address the ignore mask covers; the
// user's own offers and sessions with a window stay.
void DropOffersMatching(const char* mask) {
  for (DccChatSession* s = gDccChats; s != nullptr;) {
    // Taken first, because s may be freed below and its link with it.
    DccChatSession* next = s->next;
    if (s->state == DCHAT_REQUEST_QUEUED && MatchWildcard(mask, OfferAddress(s).c_str())) {
      RefuseDccServerRequest(s);
      FreeDccChatSession(s, 0);
    }
    s = next;
  }
}

// The sound of an accepted chat: a series of beeps, the event's wave, or one beep, by the message sound mode.
void PlayOpenSound(const DccChatSession* session) {
  if (session->remote || !gEventBeeps) return;
  if (gMessageSoundMode == 1) {
    StartBeeps(gBeepCount);
  } else if (gMessageSoundMode == 2) {
    char path[kEvaluateBufferSize];
    char scratch[kEvaluateBufferSize];
    if (const char* file = GetEventSound(0, path)) PlaySoundFile(file, scratch, 0);
  } else {
    MessageBeep(0);
  }
}

// The OPEN event and, for a fileserver, its banner; false when the session went meanwhile.
bool OpenConnectedSession(DccChatSession* session) {
  if (gEventsOn) {
    gHalted = 0;
    FireDccChatEvent("OPEN", session, EP_ON);
    // A script run by OPEN may close the chat, so the session is checked again before its fields
    // are read.
    if (!IsDccChatSession(session)) return false;
  }
  if (session->fileserver) {
    // Set before the pump runs, since the pump is given just the session and has to find there
    // what to send.
    session->outputState = FSO_BANNER;
    PumpFileserverOutput(session);
  }
  return IsDccChatSession(session);
}

bool FirewallForDcc() { return gSocksEnabled && gSocksDcc; }

}  // namespace

int NewDccChatToken() {
  // The first try lies between 1 and 9000, so 0 stays free to mean a session without a token. If
  // 42 is held, 43 is tried from the head of the list again, because a session already passed may
  // hold it; the result can therefore go above 9000.
  int token = 1 + std::rand() % kTokenMax;
  for (bool held = true; held;) {
    held = false;
    for (DccChatSession* s = gDccChats; s != nullptr; s = s->next) {
      if (s->ownToken == token) {
        ++token;
        held = true;
        break;
      }
    }
  }
  return token;
}

void EnableDccChatInput(DccChatSession* session, int enable) {
  WindowInfo* record = FindWindowByHandle(session->window);
  if (record == nullptr || record->inputWnd == nullptr) return;
  SetWindowText(record->inputWnd, "");
  EnableWindow(record->inputWnd, enable ? TRUE : FALSE);
  // A disabled box cannot take keys, so the focus goes to the chat window itself. It moves just
  // when this chat is the active child of the active main window, so typing elsewhere is not
  // interrupted.
  if (ProgramActive() && gActiveChild == session->window) SetFocus(enable ? record->inputWnd : session->window);
}

void SendDccChatOffer(DccChatSession* session, const char* address, unsigned long addressNumber) {
  std::string notice = "NOTICE " + session->nick + " :DCC Chat (" + (address ? address : "") + ")\n";
  SendToServer(notice.c_str(), session->remote);
  char line[400];
  if (addressNumber != 0 || session->port != 0) {
    // The literal is split after \x01 because D and C are hex digits and would otherwise be read
    // as part of the escape.
    std::snprintf(line, sizeof line, "PRIVMSG %s :\x01" "DCC CHAT chat %lu %d\x01\n", session->nick.c_str(),
                  addressNumber, session->port);
  } else {
    unsigned long hostOrder = DottedAddressNumber(session->ipText.c_str());
    std::snprintf(line, sizeof line, "PRIVMSG %s :\x01" "DCC CHAT chat %lu %d %d\x01\n", session->nick.c_str(), hostOrder,
                  session->port, session->ownToken);
  }
  SendToServer(line, session->remote);
  PrintToWindow(session->window, "Waiting for acknowledgement...", gColourCtcp);
}

int ListenDccChat(DccChatSession* session) {
  std::uint16_t port = 0;
  int listener = ListenOnFreePort(static_cast<std::uint16_t>(gDccFirstPort), static_cast<std::uint16_t>(gDccLastPort), &port);
  if (listener == INVALID_SOCKET) {
    FailDccChat("Unable to create socket!", session);
    return 0;
  }
  session->socket = listener;
  session->port = port;
  // The port is stored and the accept event selected before the offer goes out, since
  // SendDccChatOffer reads the port from the session and the peer may connect at once.
  WSAAsyncSelect(static_cast<SOCKET>(listener), gMainWnd, WMU_DCCCHAT_ACCEPT, FD_ACCEPT);
  SendDccChatOffer(session, gLocalIpText, gLocalIp);
  return 1;
}

int StartDccChat(const char* target, int kind, int remote, const char* homeFolder, const char* welcomeFile,
                 int getsPerUser) {
  // The dialog works on this same buffer, so a target passed in skips the question, while an empty
  // one asks the user or, for a remote call, ends here.
  std::snprintf(gDccDialogText, sizeof gDccDialogText, "%s", target != nullptr ? target : "");
  if (gDccDialogText[0] == '\0') {
    if (remote) return 0;
    if (RunModalDialog(gMainWnd, IDD_DCC_CHAT_NICK, DccChatNickDlgProc) <= 0 || gDccDialogText[0] == '\0') return 0;
  }
  std::string text = gDccDialogText;
  // A dot marks the target as an address instead of a nick; that route needs no server connection,
  // so it leaves before the IsConnected check.
  if (text.find('.') != std::string::npos || kind == DCC_CHAT_KIND_FSERVE_ASK) {
    ConnectDccServerChat(text.c_str(), kind);
    return 1;
  }
  if (!CheckLocalHost(2) || !IsConnected(1)) return 0;
  DccChatSession* session = NewDccChatSession();
  if (session == nullptr) {
    ReportCommandError(gStatusWnd, nullptr, "DCC Chat", CE_NO_MEMORY);
    return 0;
  }
  session->state = DCHAT_OFFERED;
  session->lastActivity = DccNow();
  session->remote = remote;
  session->dccServerRole = DSROLE_NONE;
  session->nick = text.substr(0, kOfferNickKept);
  std::string title;
  if (kind == DCC_CHAT_KIND_FSERVE) {
    session->fileserver = 1;
    // Held between 1 and 20: 0 becomes 1 and 50 becomes 20.
    session->getsPerUser = getsPerUser < 1 ? 1 : getsPerUser > 20 ? 20 : getsPerUser;
    session->homeDir = homeFolder != nullptr ? homeFolder : "";
    session->currentDir = session->homeDir;
    session->nextOutput = welcomeFile != nullptr ? welcomeFile : "";
    title = "Serving " + session->nick;
  } else {
    title = "Chat with " + session->nick;
  }
  session->window = CreateWindowOfType(title.c_str(), WT_QUERY, session->fileserver ? 1 : 5);
  if (session->window == nullptr) {
    FreeDccChatSession(session, 0);
    return 0;
  }
  PrintToWindow(session->window, title, gColourInfo2);
  // Input stays off until OnDccChatAccept or OnDccChatConnect turns it on, so nothing can be typed
  // to a peer that is not there yet.
  EnableDccChatInput(session, 0);
  if (ProgramActive() && !IsIconic(session->window) && IsWindowVisible(session->window)) ActivateWindow(session->window);
  if (!FirewallForDcc()) return ListenDccChat(session);

  session->ownToken = NewDccChatToken();
  if (!ConnectThroughFirewall(nullptr, 0, -1, session->ownToken) || gSocksHost[0] == '\0') {
    // The firewall call may already have ended the session or set it idle; the test keeps the
    // failure from being reported on it a second time.
    if (IsDccChatSession(session) && session->state != DCHAT_IDLE) FailDccChat("Unable to find SOCKS address!", session);
    return 0;
  }
  session->ipText = gSocksHost;
  session->port = 0;
  // A numeric SOCKS address can go into the offer right away. A host name has to be looked up
  // first, so in that case no offer is sent from here and 1 means that the lookup is under way.
  if (inet_addr(gSocksHost) != INADDR_NONE) {
    SendDccChatOffer(session, session->ipText.c_str(), 0);
  } else if (QueueDnsLookup(session->window, "firewall", gSocksHost, 0, DNS_SOCKS_TARGET) == 0) {
    FailDccChat("Unable to find SOCKS address!", session);
    return 0;
  }
  return 1;
}

void AskDccChatRequest(DccChatSession* session) {
  std::snprintf(gDccDialogText, sizeof gDccDialogText, "%s\r(%s)", session->nick.c_str(), session->address.c_str());
  int answer = RunModalDialog(gMainWnd, IDD_CHAT_ACCEPT, ChatAcceptDlgProc);
  if (!IsDccChatSession(session) || session->state != DCHAT_REQUEST_QUEUED) return;  // gone while asking
  if (answer <= 0) {
    RefuseDccServerRequest(session);
    FreeDccChatSession(session, 0);
    return;
  }
  if (answer == 2) {
    RefuseDccServerRequest(session);
    char mask[300];
    // Copied out before the session is freed, because the address is built from its fields.
    std::snprintf(mask, sizeof mask, "%s", OfferAddress(session).c_str());
    FreeDccChatSession(session, 0);
    // Answer 2 refuses and also ignores the sender for 30 seconds. The other waiting requests
    // under the same mask are dropped too, so the user is not asked about each of them.
    if (MakeAddressMask(mask, sizeof mask, 2)) {
      UpdateIgnoreList(1, mask, ",ctcp", kIgnoreSeconds, 0);
      DropOffersMatching(mask);
    }
    return;
  }
  if (session->dccServerRole != DSROLE_NONE) AcceptDccServerChat(session);
  else OpenDccChatWindow(session);
}

void ProcessDccChatQueue() {
  // The dialog and the windows opened below let messages in, so this can be called again while a
  // pass runs. The nested call just raises the count and leaves, which keeps a second pass from
  // working on the same sessions.
  if (++gChatQueueDepth > 1) return;  // the running pass walks once more
  while (gChatQueueDepth > 0) {
    for (bool found = true; found;) {
      found = false;
      // Handling a session can free it or change the list, so the walk does not go on from s but
      // starts again at the head until it finds nothing queued. Each handler must therefore take
      // its session out of the queued states, or the loop would not end.
      for (DccChatSession* s = gDccChats; s != nullptr; s = s->next) {
        if (s->state == DCHAT_CONNECT_QUEUED) {
          ConnectDccChat(s);
        } else if (s->state == DCHAT_REQUEST_QUEUED) {
          if (gDccChatRequestMode == 0) AskDccChatRequest(s);
          else if (s->dccServerRole != DSROLE_NONE) AcceptDccServerChat(s);
          else OpenDccChatWindow(s);
        } else {
          continue;
        }
        found = true;
        break;
      }
    }
    // Each nested call adds one more pass: with one such call the count is 2 here, drops to 1, and
    // the list is walked again for what was queued meanwhile.
    --gChatQueueDepth;
  }
  gChatQueueDepth = 0;
}

void OpenDccChatWindow(DccChatSession* session) {
  std::string title = "Chat with " + session->nick;
  session->window = CreateWindowOfType(title.c_str(), WT_QUERY, 0);
  if (session->window == nullptr) {
    FreeDccChatSession(session, 0);
    return;
  }
  SetWindowText(session->window, title.c_str());
  // Closed for typing until the connection stands; ConnectDccChat below only starts it.
  EnableDccChatInput(session, 0);
  bool towardServer = session->dccServerRole != DSROLE_NONE;
  PrintToWindow(session->window, "DCC Chat session", gColourInfo2);
  PrintSeparator(session->window, gColourInfo);
  std::string client = towardServer ? "Client: " + session->ipText + " (" + std::to_string(session->port) + ")"
                                    : "Client: " + session->nick + " (" + session->ipText + ")";
  PrintToWindow(session->window, client, gColourNormal);
  PrintSeparator(session->window, gColourInfo);
  PrintToWindow(session->window, towardServer ? "Waiting for acknowledgement..." : "Acknowledging chat request...",
                gColourCtcp);
  ConnectDccChat(session);
}

int ConnectDccChat(DccChatSession* session) {
  if (!IsDccChatSession(session)) return 0;
  CloseDccSocket(session->socket);  // an own offer that the peer's offer took over
  session->state = DCHAT_CONNECTING;
  session->lastActivity = DccNow();
  // A peer's passive offer names no port to connect to, so the roles turn round: this side listens
  // and sends its own offer, or has the firewall wait for the peer under a new token.
  if (session->peerToken != 0 && session->port == 0) {
    if (!FirewallForDcc()) return ListenDccChat(session);
    PrintToWindow(session->window, "Contacting firewall...", gColourInfo);
    session->ownToken = NewDccChatToken();
    ConnectThroughFirewall(session->ipText.c_str(), 0, 1, session->ownToken);
    return 1;
  }
  ULONG address = inet_addr(session->ipText.c_str());
  // A server request may hold a host name instead of a number. Without a SOCKS5 firewall it is
  // looked up first, and this call ends with 1 while the lookup runs; an ordinary chat fails
  // instead.
  if (address == INADDR_NONE && (!FirewallForDcc() || !gSocks5)) {
    if (session->dccServerRole != DSROLE_NONE) {
      if (QueueDnsLookup(session->window, session->nick.c_str(), session->ipText.c_str(), 0, DNS_CHAT_CONNECT) == 0) {
        FailDccChat("Unable to resolve Address!", session);
        return 0;
      }
      return 1;
    }
    FailDccChat("Invalid IP address!", session);
    return 0;
  }
  // The address is handed over as text, so a name that was not resolved above can still be passed
  // to a SOCKS5 firewall.
  if (session->dccServerRole != DSROLE_NONE && FirewallForDcc()) {
    PrintToWindow(session->window, "Contacting firewall...", gColourInfo);
    session->ownToken = NewDccChatToken();
    ConnectThroughFirewall(session->ipText.c_str(), session->port, 0, session->ownToken);
    return 1;
  }
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    FailDccChat("Unable to create socket!", session);
    return 0;
  }
  session->socket = s;
  // Selecting the event also makes the socket non-blocking, so it must come before connect; the
  // outcome then arrives as WMU_DCCCHAT_CONNECT.
  WSAAsyncSelect(s, gMainWnd, WMU_DCCCHAT_CONNECT, FD_CONNECT);
  sockaddr_in peer = {};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(session->port);
  peer.sin_addr.s_addr = address;
  // WSAEWOULDBLOCK is the normal answer of a non-blocking connect that is still in progress, so
  // just other errors end the chat here. The return of 1 means started, not connected.
  if (connect(s, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
    FailDccChat("Unable to connect to client!", session);
    return 0;
  }
  return 1;
}

void OnDccChatAccept(DccChatSession* session) {
  if (!IsDccChatSession(session)) return;
  session->lastActivity = DccNow();
  session->state = DCHAT_CONNECTED;
  // Without a token the session's socket is the listener, and TakeDccConnection gives the
  // connection that replaces it. With a token the chat was arranged through the firewall, so the
  // socket is kept as it is.
  if (session->ownToken == 0) {
    session->socket = TakeDccConnection(session->socket, &session->ipText);
    if (session->socket == -1) {
      FailDccChat("Unable to allocate socket!", session);
      return;
    }
  }
  PrintToWindow(session->window, "DCC Chat connection established", gColourCtcp);
  PrintSeparator(session->window, gColourInfo);
  EnableDccChatInput(session, 1);
  if (!OpenConnectedSession(session)) return;
  PlayOpenSound(session);
  // Reading is asked for after OPEN has run, so a script sees the opening before the first line.
  // The script may also have closed the socket, hence the test for -1.
  if (session->socket != -1) SelectChatEvents(session);
}

void OnDccChatConnect(DccChatSession* session) {
  if (!IsDccChatSession(session)) return;
  session->lastActivity = DccNow();
  session->state = DCHAT_CONNECTED;
  // A DCC-server chat is not open yet: this side first sends "100" or, for request kind 1, "110"
  // with its nick and waits for the answer. Events are selected before the line is sent so that
  // the reply is noticed; the window's input and OPEN are left for later.
  if (session->dccServerRole == DSROLE_GREET) {
    session->dccServerRole = DSROLE_AWAIT_REPLY;
    SelectChatEvents(session);
    std::string line = std::string(session->requestKind == 1 ? "110 " : "100 ") + CurrentNick() + "\n";
    SendDccChatText(session, line.c_str());
    return;
  }
  PrintToWindow(session->window, session->fileserver ? "Fileserver connection established" : "DCC Chat connection established",
                gColourCtcp);
  PrintSeparator(session->window, gColourInfo);
  EnableDccChatInput(session, 1);
  // The beep calls attention to a chat the user is not looking at; it is left out for fileservers
  // and for the active chat.
  if (!session->fileserver && !(ProgramActive() && gActiveChild == session->window)) MessageBeep(0);
  if (!OpenConnectedSession(session)) return;
  if (session->socket != -1) SelectChatEvents(session);
}
