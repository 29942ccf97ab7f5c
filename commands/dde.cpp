// DDE server and client: the topics other programs request, the COMMAND and CONNECT pokes, the kept
// client conversation with its queue, and /dde, /ddeserver and /speak.
#include "commands/dde.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "commands/commands.h"
#include "commands/echo.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "platform/socket.h"
#include "script/script.h"
#include "script/texthelpers.h"

// Speaks DDE in both directions through one DDEML instance. As a server it registers a service
// name, and DDECallback answers connects, requests and pokes while gDdeServiceHandle is set. As a
// client it keeps one conversation and reuses it while service and topic stay the same.
// Transactions run at once or go through gDdeQueue, which ProcessDdeQueue empties one entry a
// pass, spaced by a timer. InitDde has to come first, since the DDEML calls need gDdeInstance, and
// ShutdownDde releases what was built on it.
std::string gDdeServiceName = "Wyst";
// Null while no name is registered. RegisterName sets it; SetDdeServer and ShutdownDde unregister
// the name and free the handle.
HSZ gDdeServiceHandle = nullptr;
// The wanted state, as kept in the settings. It can be 1 with a null gDdeServiceHandle, for
// example when the name was already taken at the start.
int gDdeServerStatusOn = 1;
// A counter and not a flag: a waiting DDE call handles messages, so a second transaction may begin
// inside the first.
int gDdeBusy = 0;
ListNode* gDdeQueue = nullptr;
int gDdeIdleCount = 0;

namespace {

DWORD gDdeInstance = 0;
HCONV gDdeConversation = nullptr;
// The names of the kept conversation are held as text, because the string handles are freed at the
// start of the next transaction.
std::string gDdeConvService, gDdeConvTopic;
HSZ gClientService = nullptr, gClientTopic = nullptr, gClientItem = nullptr;
UINT gDdeQueueTimer = 0;
// Counts from 1, so its place in kBrowsers is one less.
int gDdeBrowser = 1;
int gSpeechService = 0;
const char* const kBrowsers[] = {"NETSCAPE", "MOSAIC", "IEXPLORE"};

std::string Lower(std::string text) {
  for (char& c : text) c = FoldLower(c);
  return text;
}

// max must not go beyond kDdePokeMax, which sizes the buffer. The added 1 is for the closing null,
// so at most max characters come back.
std::string TextOf(HSZ handle, std::size_t max) {
  char text[kDdePokeMax + 1] = {};
  DdeQueryString(gDdeInstance, handle, text, static_cast<DWORD>(max + 1), CP_WINANSI);
  return text;
}

// The size includes the closing null that CF_TEXT calls for: "6667" takes 5 bytes.
HDDEDATA TextData(const std::string& text) {
  return DdeCreateDataHandle(gDdeInstance, text.c_str(), static_cast<DWORD>(text.size() + 1), 0, nullptr, CF_TEXT, 0);
}

// Gives text such as "#a *#b #c", where the star marks the active window.
std::string ChannelsText() {
  std::string out;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) {
    if (w->type != WT_CHANNEL || w->hwnd == nullptr) continue;
    if (!out.empty()) out += ' ';
    if (w->hwnd == gActiveChild) out += '*';
    out += w->name;
  }
  return out;
}

// The channel comes first, then its nicks: "#a @ann +bob carl". Op is tested before voice and
// voice before half-op, so a nick with several flags gets one mark: op and voice give "@". A name
// without a channel window gives null, which fails the request.
HDDEDATA UsersData(const std::string& channel) {
  WindowInfo* w = FindWindowByName(channel.c_str());
  if (w == nullptr || w->type != WT_CHANNEL) return nullptr;
  std::string out = w->name;
  for (ListNode* n = w->nickList; n != nullptr; n = n->next) {
    out += ' ';
    if (n->value & NICK_OP) out += '@';
    else if (n->value & NICK_VOICE) out += '+';
    else if (n->value & NICK_HALFOP) out += '%';
    out += n->text;
  }
  return TextData(out);
}

// Only "users" reads the item, as its channel name. An unknown topic gives null, which DDEML
// passes to the client as a failed request.
HDDEDATA RequestReply(const std::string& topic, HSZ item) {
  const std::string t = Lower(topic);
  if (t == "version") return TextData("Wyst32 " + gVersion);
  if (t == "inifile") return TextData(gSettingsFile);  // paths keep their case
  if (t == "exename") {
    char exe[4096] = {};
    // readlink writes no closing null and returns -1 on failure, so the text is built from the
    // count, and a failure gives an empty reply.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return TextData(n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string());
  }
  if (t == "nickname") return TextData(NickInUse());
  if (t == "serverport") return TextData(std::string(gServerName) + ":" + std::to_string(gServerPort));
  if (t == "server") return TextData(gServerName);
  if (t == "port") return TextData(std::to_string(gServerPort));
  if (t == "connected")
    return TextData(gConnecting ? "connecting" : IsConnected(0) ? "connected" : "not connected");
  if (t == "channels") return TextData(ChannelsText());
  if (t == "users") return UsersData(TextOf(item, kDdeClientNameMax));
  return nullptr;
}

HWND CommandWindow() {
  WindowInfo* active = FindWindowByHandle(gActiveChild);
  if (active != nullptr && (active->type == WT_CHANNEL || active->type == WT_QUERY)) return active->hwnd;
  return gStatusWnd;
}

constexpr int kDdeConnectChannelMax = 90;
constexpr int kDdeConnectServerMax = 100;
constexpr int kPortMax = 65535;

bool HoldsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// "server.host, 6668, #channel, 1": fields in any order. False, with nothing done, for a channel or
// server holding a line break, which would carry a line of its own to the server.
bool ConnectPoke(const std::string& text) {
  std::string server = gServerName, channel;
  int port = 6667, activate = 0;
  std::size_t start = 0;
  // A field without a comma after it sets start to size + 1, which ends the loop after the last
  // field.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string field = text.substr(start, comma - start);
    field.erase(0, field.find_first_not_of(' ') == std::string::npos ? field.size() : field.find_first_not_of(' '));
    start = comma + 1;
    if (field.empty()) continue;
    // The order of the tests decides: a lone 1 or 0 is taken as the activate field before the
    // digit test could make it a port, and a dot makes a server before the leading digit of an
    // address could. "server.host, 6668, #a, 1" gives that server, port 6668, channel #a and
    // activate 1.
    if (IsChannelName(field.c_str())) channel = field.substr(0, kDdeConnectChannelMax);
    else if (field == "1") activate = 1;
    else if (field == "0") activate = 0;
    // A dotted field is a server, an address of digits and dots too.
    else if (field.find('.') != std::string::npos) server = field.substr(0, kDdeConnectServerMax);
    else if (field[0] >= '0' && field[0] <= '9') port = ClampedNumber(field.c_str(), 0, kPortMax);
  }
  if (HoldsLineBreak(channel) || HoldsLineBreak(server)) return false;
  // The server becomes one word of a command line, so it ends at its first space; what follows
  // would be read as the port.
  server = server.substr(0, server.find(' '));
  while (!channel.empty() && channel.back() == ' ') channel.pop_back();
  const bool connected = gServerSocket != INVALID_SOCKET && IsConnected(0);
  // No connection, or another server, means a new /server with the channel kept for later. While
  // still connecting to the same server only the kept channel changes, and once connected the JOIN
  // goes out at once. The port counts in the first case alone, so another port on the same server
  // starts nothing.
  if ((!connected && !gConnecting) || !EqualsNoCase(server.c_str(), gServerName)) {
    const std::string line = server.empty() ? "/server" : "/server " + server + " " + std::to_string(port);
    RunCommandLine(gStatusWnd, line.c_str(), "", LK_TYPED);
    gJoinOnConnect = channel;
  } else if (gConnecting) {
    gJoinOnConnect = channel;
  } else if (!channel.empty()) {
    SendToServer(("JOIN " + channel + "\n").c_str(), 0);
  }
  if (activate && gMainWnd != nullptr) {
    ShowWindow(gMainWnd, SW_RESTORE);
    BringWindowToTop(gMainWnd);
    SetForegroundWindow(gMainWnd);
    if (gActiveChild != nullptr) SetFocus(gActiveChild);
  }
  return true;
}

// The one pair a wild connect gets: the service as both service and topic, then the closing null pair.
HDDEDATA WildConnectPairs() {
  const HSZPAIR pairs[2] = {{gDdeServiceHandle, gDdeServiceHandle}, {nullptr, nullptr}};
  return DdeCreateDataHandle(gDdeInstance, pairs, sizeof pairs, 0, nullptr, 0, 0);
}

}  // namespace

// The two string handles change meaning with the type: for a connect they are topic and service,
// for a request or poke topic and item. The server cases give null while no name is registered.
// The disconnect case does not test that, because the client conversation exists without the
// server.
HDDEDATA DDECallback(UINT type, UINT, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  const bool on = gDdeServiceHandle != nullptr;
  switch (type) {
    case XTYP_CONNECT:
      // Only the service is compared. A client with an unknown topic still gets its conversation,
      // and fails later at the request or poke.
      return on && EqualsNoCase(TextOf(hsz2, kDdeClientNameMax).c_str(), gDdeServiceName.c_str())
                 ? reinterpret_cast<HDDEDATA>(1)
                 : nullptr;
    case XTYP_WILDCONNECT: {
      if (!on) return nullptr;
      // A null service asks every server; a given one must be ours.
      if (hsz2 != nullptr && !EqualsNoCase(TextOf(hsz2, kDdeClientNameMax).c_str(), gDdeServiceName.c_str()))
        return nullptr;
      return WildConnectPairs();
    }
    case XTYP_REQUEST:
      return on ? RequestReply(TextOf(hsz1, kDdeClientNameMax), hsz2) : nullptr;
    case XTYP_POKE: {
      if (!on) return nullptr;
      const std::string topic = Lower(TextOf(hsz1, kDdeClientNameMax));
      // Zeroed and one byte longer than the most that is read, so the text stays closed by a null
      // even when it is cut.
      char text[kDdePokeMax + 1] = {};
      DdeGetData(data, text, kDdePokeMax, 0);  // longer pokes are cut
      if (topic == "command") {
        RunCommandLine(CommandWindow(), text, "", LK_TYPED_EVAL);
        return reinterpret_cast<HDDEDATA>(DDE_FACK);
      }
      if (topic == "connect")
        return reinterpret_cast<HDDEDATA>(ConnectPoke(text) ? DDE_FACK : DDE_FNOTPROCESSED);
      return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
    }
    case XTYP_DISCONNECT:
      // The partner has ended the kept conversation and its handle is no longer valid. Clearing it
      // makes the next transaction connect anew.
      if (conversation != nullptr && conversation == gDdeConversation) gDdeConversation = nullptr;
      return nullptr;
    default:
      return nullptr;
  }
}

int InitDde() {
  // The flags keep advise loops, connect confirmations and registration notices away from the
  // callback, which has no case for them.
  if (DdeInitialize(&gDdeInstance, DDECallback,
                    APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_SKIP_CONNECT_CONFIRMS | CBF_SKIP_REGISTRATIONS, 0) != 0)
    return 0;
  StartDdeServer();
  return 1;
}

// Finds out whether a server answers by connecting and hanging up at once. A null topic accepts
// whichever topic the server offers. Without an instance the answer is 0, the same as for no
// server.
int ProbeDdeService(const char* service, const char* topic) {
  if (gDdeInstance == 0 || service == nullptr) return 0;
  HSZ s = DdeCreateStringHandle(gDdeInstance, service, CP_WINANSI);
  HSZ t = topic ? DdeCreateStringHandle(gDdeInstance, topic, CP_WINANSI) : nullptr;
  HCONV c = DdeConnect(gDdeInstance, s, t, nullptr);
  if (c != nullptr) DdeDisconnect(c);
  DdeFreeStringHandle(gDdeInstance, s);
  if (t) DdeFreeStringHandle(gDdeInstance, t);
  return c != nullptr ? 1 : 0;
}

static int RegisterName(const std::string& name) {
  HSZ handle = DdeCreateStringHandle(gDdeInstance, name.c_str(), CP_WINANSI);
  if (handle == nullptr) return 0;
  // The name stays registered under this string handle, so on success it is kept in
  // gDdeServiceHandle; on failure it is freed here.
  if (DdeNameService(gDdeInstance, handle, nullptr, DNS_REGISTER) == nullptr) {
    DdeFreeStringHandle(gDdeInstance, handle);
    return 0;
  }
  gDdeServiceHandle = handle;
  return 1;
}

void StartDdeServer() {
  char value[kDdeServiceNameMax + 1] = {};
  GetPrivateProfileString("DDE", "ServiceName", "Wyst", value, sizeof value, gSettingsFile.c_str());
  gDdeServiceName = value[0] ? value : "Wyst";
  char status[16] = {};
  GetPrivateProfileString("DDE", "ServerStatus", "on", status, sizeof status, gSettingsFile.c_str());
  gDdeServerStatusOn = EqualsNoCase(status, "on") ? 1 : 0;
  // A name that already has a server is left to it without a message; only a failed registration
  // prints one.
  if (!gDdeServerStatusOn || ProbeDdeService(gDdeServiceName.c_str(), nullptr)) return;
  if (!RegisterName(gDdeServiceName) && gStatusWnd != nullptr)
    PrintToWindow(gStatusWnd, "*** DDE Server initiation failed", gColourInfo);
}

int SetDdeServer(const char* name, int on) {
  gDdeServerStatusOn = on ? 1 : 0;
  // The old name goes before the probe. With the handle null our own callback refuses connects, so
  // the same name can be set again without finding itself in use. If the new name then fails, the
  // old one is gone too, and gDdeServerStatusOn stays 1 until the caller switches it off.
  if (gDdeServiceHandle != nullptr) {
    DdeNameService(gDdeInstance, gDdeServiceHandle, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(gDdeInstance, gDdeServiceHandle);
    gDdeServiceHandle = nullptr;
  }
  if (!on) return 1;
  if (ProbeDdeService(name, nullptr)) {
    if (gStatusWnd) PrintToWindow(gStatusWnd, std::string("*** DDE name '") + name + "' is in use", gColourInfo);
    return 0;
  }
  return RegisterName(name);
}

void SaveDdeSettings() {
  WriteSetting("dde", "ServerStatus", gDdeServerStatusOn ? "on" : "off", nullptr);
  WriteSetting("dde", "ServiceName", gDdeServiceName.c_str(), nullptr);
}

void FreeDdeClientStrings() {
  // Each handle is set to null once freed, so a second call finds nothing to free.
  for (HSZ* h : {&gClientService, &gClientTopic, &gClientItem}) {
    if (*h) DdeFreeStringHandle(gDdeInstance, *h);
    *h = nullptr;
  }
}

void CloseDdeConversation() {
  if (gDdeConversation) DdeDisconnect(gDdeConversation);
  gDdeConversation = nullptr;
  FreeDdeClientStrings();
}

void ShutdownDde() {
  // Conversation, name and string handles belong to the instance, so they are released before
  // DdeUninitialize ends it.
  CloseDdeConversation();
  if (gDdeServiceHandle) {
    DdeNameService(gDdeInstance, gDdeServiceHandle, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(gDdeInstance, gDdeServiceHandle);
    gDdeServiceHandle = nullptr;
  }
  if (gDdeInstance) DdeUninitialize(gDdeInstance);
  gDdeInstance = 0;
  ListFree(gDdeQueue);
  gDdeQueue = nullptr;
}

// For DCK_REQUEST_REPLY a result of 1 means that a reply came and data holds it. For the other
// kinds it means only that there was a conversation to send on. When no conversation could be
// made, data is left as it was.
int RunDdeTransaction(const char* service, const char* topic, const char* item, std::string* data, int kind,
                      int timeoutMs) {
  ++gDdeBusy;
  gDdeIdleCount = 0;
  FreeDdeClientStrings();
  int ok = 0;
  const std::string s = std::string(service).substr(0, kDdeClientNameMax);
  const std::string t = std::string(topic).substr(0, kDdeClientNameMax);
  // Names are compared without case. A reused conversation needs no service or topic handle, so
  // those stay null after the freeing above.
  if (gDdeConversation == nullptr || !EqualsNoCase(s.c_str(), gDdeConvService.c_str()) ||
      !EqualsNoCase(t.c_str(), gDdeConvTopic.c_str())) {
    if (gDdeConversation) DdeDisconnect(gDdeConversation);
    gDdeConversation = nullptr;
    gDdeConvService = s;
    gDdeConvTopic = t;
    gClientService = DdeCreateStringHandle(gDdeInstance, s.c_str(), CP_WINANSI);
    gClientTopic = DdeCreateStringHandle(gDdeInstance, t.c_str(), CP_WINANSI);
    gDdeConversation = DdeConnect(gDdeInstance, gClientService, gClientTopic, nullptr);
  }
  if (gDdeConversation != nullptr) {
    // The idle count starts afresh with each use of a conversation; after a failed connect it
    // keeps the 0 set above.
    gDdeIdleCount = kDdeIdleTicks;
    gClientItem = kind == DCK_EXECUTE ? nullptr : DdeCreateStringHandle(gDdeInstance, item, CP_WINANSI);
    const std::string text = *data;
    const DWORD timeout = timeoutMs < 0 ? TIMEOUT_ASYNC : static_cast<DWORD>(timeoutMs);
    const UINT type = kind == DCK_POKE ? XTYP_POKE : kind == DCK_EXECUTE ? XTYP_EXECUTE : XTYP_REQUEST;
    // Kinds below DCK_REQUEST go out without waiting, whatever timeoutMs says. A negative
    // timeoutMs makes the others asynchronous as well.
    HDDEDATA reply = DdeClientTransaction(text.c_str(), static_cast<DWORD>(text.size() + 1), gDdeConversation,
                                          gClientItem, CF_TEXT, type, kind >= DCK_REQUEST ? timeout : TIMEOUT_ASYNC,
                                          nullptr);
    if (kind == DCK_REQUEST_REPLY) {
      data->clear();
      if (reply != nullptr) {
        // A null buffer asks for the size alone, closing null included, hence the 1 added to the
        // limit. A reply that is too long becomes "$error" and still counts as a success.
        const DWORD size = DdeGetData(reply, nullptr, 0, 0);
        if (size > kDdeReplyMax + 1) {
          *data = "$error";
        } else {
          std::string bytes(size, '\0');
          DdeGetData(reply, bytes.data(), size, 0);
          *data = bytes.c_str();
        }
        DdeFreeDataHandle(reply);
        ok = 1;
      }
    } else {
      // An asynchronous call returns a plain success value and not a data handle, so only a
      // request that waited has something to free.
      if (kind == DCK_REQUEST && reply != nullptr && timeout != TIMEOUT_ASYNC) DdeFreeDataHandle(reply);
      ok = 1;
    }
  }
  if (--gDdeBusy < 0) gDdeBusy = 0;
  return ok;
}

int QueueDdeTransaction(const char* service, const char* topic, const char* item, const char* data, int kind) {
  // The four parts share one list text, split by a blank, a carriage return and a blank, and the
  // kind travels as the node's value. Null item or data become empty parts, so the three
  // separators are there in each entry.
  const std::string entry =
      std::string(service) + " \r " + topic + " \r " + (item ? item : "") + " \r " + (data ? data : "");
  ListNode* head = ListAdd(gDdeQueue, entry.c_str(), LIST_APPEND, kind);
  if (head == nullptr) return 0;
  gDdeQueue = head;
  // Without a running timer the entry is tried now; otherwise it waits its turn behind the earlier
  // ones.
  if (gDdeQueueTimer == 0) ProcessDdeQueue();
  return 1;
}

void ProcessDdeQueue() {
  // A pass that comes in while a transaction is running must not start another, so it takes
  // nothing from the queue and only sees to it that a timer will try again.
  if (gDdeBusy > 0) {
    if (gDdeQueue != nullptr && gDdeQueueTimer == 0 && gMainWnd != nullptr)
      gDdeQueueTimer = static_cast<UINT>(SetTimer(gMainWnd, TIMER_DDE_QUEUE, static_cast<UINT>(gDdeDelay), nullptr));
    return;
  }
  if (gDdeQueue != nullptr) {
    // Text and kind are copied out first, because the node is gone after ListPopFront.
    const std::string entry = gDdeQueue->text;
    const int kind = gDdeQueue->value;
    gDdeQueue = ListPopFront(gDdeQueue);
    std::string parts[4];
    std::size_t start = 0;
    bool whole = true;
    // Only the first three separators split the entry, so the data may hold the same sequence. An
    // entry with fewer is dropped.
    for (int i = 0; i < 3 && whole; ++i) {
      const std::size_t at = entry.find(" \r ", start);
      if (at == std::string::npos) whole = false;
      else {
        parts[i] = entry.substr(start, at - start);
        start = at + 3;
      }
    }
    if (whole) {
      parts[3] = entry.substr(start);
      RunDdeTransaction(parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), &parts[3], kind, -1);
    }
    // The timer starts even if the queue is now empty, so an entry added shortly after still waits
    // gDdeDelay. Example: the first entry runs at once and arms the timer, a second is added, the
    // next pass runs it, finds the queue empty and stops the timer.
    if (gDdeQueueTimer == 0 && gMainWnd != nullptr) {
      gDdeQueueTimer = static_cast<UINT>(SetTimer(gMainWnd, TIMER_DDE_QUEUE, static_cast<UINT>(gDdeDelay), nullptr));
      return;
    }
  }
  if (gDdeQueue == nullptr && gDdeQueueTimer != 0) {
    KillTimer(gMainWnd, TIMER_DDE_QUEUE);
    gDdeQueueTimer = 0;
  }
}

int SendBrowserDde(const char* topic, const char* item, std::string* data, int kind, int timeoutMs) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (RunDdeTransaction(kBrowsers[gDdeBrowser - 1], topic, item, data, kind, timeoutMs)) return 1;
    // Moves round 1, 2, 3, 1, as 3 % 3 + 1 is 1. The browser that answered stays chosen for the
    // next call, and three failures lead back to where the search began.
    gDdeBrowser = gDdeBrowser % 3 + 1;
  }
  return 0;
}

namespace {

// While /dde waits, server data is left unread; its notices are asked for again afterwards.
void EndDeferral() {
  if (gDdeDeferral == 2 && gServerSocket != INVALID_SOCKET)
    RearmServerSocket();
  gDdeDeferral = 0;
}

}  // namespace

// Goes past the queue and waits up to 1000 ms for the answer. A failure gives an empty string,
// which looks the same as an empty reply.
std::string RequestDdeReply(const char* service, const char* topic, const char* item) {
  std::string reply;
  gDdeDeferral = 1;
  RunDdeTransaction(service, topic, item, &reply, DCK_REQUEST_REPLY, 1000);
  EndDeferral();
  return reply;
}

CommandResult CmdDde(const CommandCall& call) {
  int index = 1;
  int kind = DCK_POKE;
  if (EqualsNoCase(WordAt(call, 1), "-e")) kind = DCK_EXECUTE;
  if (EqualsNoCase(WordAt(call, 1), "-r")) kind = DCK_REQUEST;
  if (kind != DCK_POKE) ++index;
  // Execute needs a command after service and topic. A poke with just those two sends the item
  // "ITEM" with empty data, and a request without a third word has an empty item.
  if (!HasWord(call, index) || !HasWord(call, index + 1) || (kind == DCK_EXECUTE && !HasWord(call, index + 2)))
    return ReportInsufficient(call);
  const std::string service = WordAt(call, index), topic = WordAt(call, index + 1);
  std::string item = "ITEM", data;
  if (kind == DCK_EXECUTE) {
    data = JoinWordsFrom(call, index + 2);
  } else if (kind == DCK_REQUEST) {
    item = JoinWordsFrom(call, index + 2);
  } else if (HasWord(call, index + 2)) {
    // A poke takes one word as the item and the rest as data: "/dde svc top it some text" pokes
    // "some text" to "it". A request takes the whole rest as its item.
    item = WordAt(call, index + 2);
    data = JoinWordsFrom(call, index + 3);
  }
  gDdeDeferral = 1;
  QueueDdeTransaction(service.c_str(), topic.c_str(), item.c_str(), data.c_str(), kind);
  EndDeferral();
  return CR_CONTINUE;
}

CommandResult CmdDdeserver(const CommandCall& call) {
  const char* word = WordAt(call, 1);
  if (EqualsNoCase(word, "on")) {
    const std::string name = HasWord(call, 2) ? std::string(WordAt(call, 2)).substr(0, kDdeServerNameCut)
                                              : gDdeServiceName;
    // SetDdeServer has already marked the server as on when it fails, so the second call puts the
    // state back to off. gDdeServiceName changes only after a success and otherwise keeps the
    // earlier name.
    if (!SetDdeServer(name.c_str(), 1)) {
      SetDdeServer(name.c_str(), 0);
      PrintSeparated(call.window, "*** DDE Server initiation failed", gColourInfo);
      return CR_CONTINUE;
    }
    gDdeServiceName = name;
  } else if (EqualsNoCase(word, "off")) {
    SetDdeServer(gDdeServiceName.c_str(), 0);
  }
  // The line goes by the handle, so it tells what is registered and not what was asked for.
  PrintSeparated(call.window,
                 std::string(gDdeServiceHandle ? "*** DDE Server is ON (" : "*** DDE Server is OFF (") +
                     gDdeServiceName + ")",
                 gColourInfo);
  return CR_CONTINUE;
}

CommandResult CmdSpeak(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  const std::string text = JoinWordsFrom(call, 1);
  // Two passes let the remembered choice fail once. With gSpeechService at 1 the first pass tries
  // only the second service; if that is gone the value turns to 0 and the next pass tries both.
  // When neither answers, the two flips restore the old value and the text is dropped without a
  // message.
  for (int pass = 0; pass < 2; ++pass) {
    if (gSpeechService != 1 && ProbeDdeService("MONOLOG", "TALK")) {
      QueueDdeTransaction("MONOLOG", "TALK", "ITEM", text.c_str(), DCK_POKE);
      return CR_CONTINUE;
    }
    if (ProbeDdeService("TASSDDE", "TALK")) {
      gSpeechService = 1;
      QueueDdeTransaction("TASSDDE", "TALK", "ITEM", text.c_str(), DCK_POKE);
      return CR_CONTINUE;
    }
    gSpeechService = gSpeechService == 0 ? 1 : 0;
  }
  return CR_CONTINUE;
}
