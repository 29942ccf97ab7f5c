// Host-name lookup queue: one lookup in flight at a time, each answer delivered by the purpose that asked.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "commands/commands.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "core/util.h"
#include "irc/irc.h"
#include "platform/lookup.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "script/script.h"
#include "ui/ui.h"

// Resolves host names and addresses with Winsock's asynchronous calls, working from the head of
// gDnsQueue. QueueDnsLookup appends a request and StartDnsLookup launches the head if it is idle;
// Windows then posts WMU_DNS_RESOLVED, whose parameters OnDnsLookupDone uses to find the request,
// read its answer, hand it to Deliver, free it and start the next. The request's id is its state:
// null while it waits, a small number of the queue's own when it has failed without a lookup, a
// larger task handle while Windows works on it. Refused lookups are posted as the same message, so
// failures and answers share one path.
static_assert(sizeof(DnsRequest::hostEntry) >= MAXGETHOSTSTRUCT, "a host entry fits its request");

DnsRequest* gDnsQueue = nullptr;
DnsRequest* gDnsCurrent = nullptr;

static constexpr int kRefused = 10061;  // the error a lookup that cannot start is delivered with

// The field must be kDnsTextSize bytes long; longer text is cut and null becomes an empty string.
static void CopyDnsText(char* field, const char* text) { std::snprintf(field, kDnsTextSize, "%s", text ? text : ""); }


// Walks the link pointers to the tail, so an empty queue needs no case of its own. The queue owns
// the new request until UnlinkDnsRequest deletes it; null means out of memory.
DnsRequest* NewDnsRequest() {
  DnsRequest* request = new (std::nothrow) DnsRequest;
  if (!request) return nullptr;
  DnsRequest** link = &gDnsQueue;
  while (*link) link = &(*link)->next;
  *link = request;
  return request;
}

// Compares pointers without reading through the argument, so it can be asked about a request that
// has already been deleted.
static int IsQueued(const DnsRequest* request) {
  for (DnsRequest* r = gDnsQueue; r; r = r->next)
    if (r == request) return 1;
  return 0;
}

// A request whose id is a task handle has a lookup running; small ids are the queue's own.
static bool RunsLookup(const DnsRequest* request) {
  return request->id != nullptr && reinterpret_cast<std::uintptr_t>(request->id) > kDnsOwnIdsMax;
}

static void ContinueQueue();

// Unlinks and frees; a cancelled lookup sends no answer, so the queue goes on without one when asked.
static void UnlinkDnsRequest(DnsRequest* request, bool continueQueue) {
  if (!request) return;
  for (DnsRequest** link = &gDnsQueue; *link; link = &(*link)->next) {
    if (*link != request) continue;
    *link = request->next;
    bool wasRunning = RunsLookup(request);
    // The cancel must come before the delete, because Windows writes the answer into the request's
    // own hostEntry buffer.
    if (wasRunning) WSACancelAsyncRequest(request->id);
    if (gDnsCurrent == request) gDnsCurrent = nullptr;
    delete request;
    // Removing a waiting request leaves the head's lookup running, so nothing has to be started.
    // For a request with one of the queue's own ids the posted message still arrives, finds no
    // owner and moves the queue on in OnDnsLookupDone.
    if (wasRunning && continueQueue) ContinueQueue();
    return;
  }
}

void FreeDnsRequest(DnsRequest* request) { UnlinkDnsRequest(request, true); }

DnsRequest* FindDnsRequest(HANDLE id) {
  // Waiting requests have a null id, so without this test a null id would match the first of them.
  if (!id) return nullptr;
  for (DnsRequest* r = gDnsQueue; r; r = r->next)
    if (r->id == id) return r;
  return nullptr;
}

// Takes the lowest number not in use: with 1 and 2 taken the request gets 3. When the whole range
// is taken, the id stays as it was.
void AssignDnsRequestId(DnsRequest* request) {
  for (std::uintptr_t id = 1; id <= kDnsOwnIdsMax; ++id) {
    HANDLE handle = reinterpret_cast<HANDLE>(id);
    if (!FindDnsRequest(handle)) {
      request->id = handle;
      return;
    }
  }
}

// Passes false so that cancelling one lookup does not start the next, which this loop is about to
// free as well.
void FreeDnsQueue() {
  while (gDnsQueue) UnlinkDnsRequest(gDnsQueue, false);
}

static void StatusLine(const char* format, const char* text, int colour) {
  char line[SERVER_TEXT_SIZE];
  std::snprintf(line, sizeof line, format, text);
  gPrintWrap = 0;
  PrintSeparated(gStatusWnd, line, colour);
}

// A lookup that cannot start is delivered as a failure through the queue, like every other failure.
static void PostLookupFailure(DnsRequest* request) {
  // A request with an id is either running or already has its failure posted; a second message for
  // it would be one too many.
  if (!request || request->id) return;
  AssignDnsRequestId(request);
  // Posting instead of calling lets the caller return before the failure is delivered.
  // WSAMAKEASYNCREPLY puts the error where WSAGETASYNCERROR reads it in OnDnsLookupDone.
  PostMessage(gMainWnd, WMU_DNS_RESOLVED, reinterpret_cast<WPARAM>(request->id), WSAMAKEASYNCREPLY(0, kRefused));
}

// The argument just names the host to announce; the lookup started is that of the head. Returns 1
// when the head is busy or was started, 0 when the queue is empty or Windows refused.
int StartDnsLookup(DnsRequest* request) {
  if (!gDnsQueue) return 0;
  if (request && request->print) StatusLine("*** Looking up %s", request->host, gColourOther);
  if (gDnsQueue->id) return 1;
  DnsRequest* next = gDnsQueue;  // the head is always the one in flight
  // A dotted host is looked up backwards, for its name. inet_addr already yields the network byte
  // order that the call expects, so the bytes are copied unchanged.
  if (IsDottedIp(next->host)) {
    ULONG address = inet_addr(next->host);
    std::memcpy(next->address, &address, sizeof next->address);
    next->id = WSAAsyncGetHostByAddr(gMainWnd, WMU_DNS_RESOLVED, reinterpret_cast<const char*>(next->address),
                                     sizeof next->address, AF_INET, next->hostEntry, sizeof next->hostEntry);
  } else {
    next->id = WSAAsyncGetHostByName(gMainWnd, WMU_DNS_RESOLVED, next->host, next->hostEntry,
                                     sizeof next->hostEntry);
  }
  return next->id ? 1 : 0;
}

// Returns 2 when the lookup is queued or the same one is already waiting, and 1 when the matter
// was settled at once. 0 covers a missing host, lack of memory and a lookup Windows refused; in
// the last case the failure still arrives later by message.
int QueueDnsLookup(HWND owner, const char* label, const char* hostText, int print, int purpose) {
  if ((purpose == DNS_CHAT_TITLE || purpose == DNS_GET_TITLE) && ShareDccHostName(hostText, purpose)) return 1;
  if (!hostText) return 0;
  // Accepts a full address as well as a bare host: "joe@ some.host" gives "some.host".
  const char* host = std::strchr(hostText, '@');
  host = host ? host + 1 : hostText;
  host += std::strspn(host, " ");
  if (!host[0]) return 0;
  // The range test relies on the numeric order of the purposes. The new host is cut to the stored
  // length first, since an overlong name would otherwise not equal its own shortened copy in the
  // queue.
  if (purpose >= DNS_CHAT_TITLE && purpose <= DNS_LOCALHOST) {
    char cut[kDnsTextSize];
    CopyDnsText(cut, host);
    for (DnsRequest* r = gDnsQueue; r; r = r->next)
      if (r->purpose == purpose && CompareNoCase(r->host, cut) == 0) return 2;
  }
  DnsRequest* request = NewDnsRequest();
  if (!request) return 0;
  CopyDnsText(request->label, label);
  CopyDnsText(request->host, host);
  request->print = print;
  request->purpose = purpose;
  request->owner = owner;
  // There is no host to look up, so the request gets an own id and goes straight through
  // OnDnsLookupDone, which reports and frees it. The pointer must not be used after that call.
  if (purpose == DNS_NOUSER) {
    request->host[0] = '\0';
    AssignDnsRequestId(request);
    OnDnsLookupDone(WSAMAKEASYNCREPLY(0, kRefused), reinterpret_cast<WPARAM>(request->id));
    return 1;
  }
  if (StartDnsLookup(request)) return 2;
  // The head is what Windows refused, and that need not be the request just added.
  PostLookupFailure(gDnsQueue);
  return 0;
}

// Saves a lookup when another session with the same address already has its name. A session whose
// address text still equals ipText has no name yet; one where they differ has. Returns 1 when at
// least one session took the name over.
int ShareDccHostName(const char* address, int purpose) {
  if (!address || !address[0]) return 0;
  int copied = 0;
  if (purpose == DNS_CHAT_TITLE) {
    const DccChatSession* known = nullptr;
    for (DccChatSession* s = gDccChats; s && !known; s = s->next)
      if (s->dccServerRole && s->state == DCHAT_CONNECTED && s->ipText == address && s->address != s->ipText) known = s;
    if (!known) return 0;
    std::string name = known->address;
    for (DccChatSession* s = gDccChats; s; s = s->next) {
      if (!s->dccServerRole || s->ipText != address || s->address != s->ipText) continue;
      s->address = name;
      std::string title = "Chat with " + s->nick + " (" + name + ")";
      if (s->window) SetWindowText(s->window, title.c_str());
      copied = 1;
    }
  } else if (purpose == DNS_GET_TITLE) {
    const DccGetSession* known = nullptr;
    for (DccGetSession* g = gDccGets; g && !known; g = g->next)
      if (g->dccServerMode && (g->state == DGET_CONNECTING || g->state == DGET_RESUME_ASKED) && g->ipText == address &&
          g->senderAddress != g->ipText)
        known = g;
    if (!known) return 0;
    std::string name = known->senderAddress;
    for (DccGetSession* g = gDccGets; g; g = g->next) {
      if (!g->dccServerMode || g->ipText != address || g->senderAddress != g->ipText) continue;
      g->senderAddress = name;
      DrawDccGetPane(g, DCC_PANE_ALL);
      copied = 1;
    }
  } else {
    return 0;
  }
  if (gSwitchbarWnd && IsWindowVisible(gSwitchbarWnd)) PaintSwitchbar(nullptr);
  return copied;
}

// Purposes that report through the DNS event and the status lines.
static void ReportLookup(DnsRequest* request, bool success) {
  if (gEventsOn) {
    gHalted = 0;
    if (!FireEvent("DNS", EP_ON)) return;
  }
  // A lookup that does not print has still fired its event by now.
  if (!request->print) return;
  char line[SERVER_TEXT_SIZE];
  int colour = gColourOther;
  if (success) {
    std::snprintf(line, sizeof line, "*** Resolved %s to %s", request->host, request->result);
  } else if (request->purpose == DNS_NOUSER) {
    std::snprintf(line, sizeof line, "* /dns: no such user %s", request->label);
    colour = gColourInfo;
  } else {
    std::snprintf(line, sizeof line, "*** Unable to resolve %s", request->host);
  }
  gPrintWrap = 0;
  PrintSeparated(gStatusWnd, line, colour);
}

static void DeliverToScriptSockets(DnsRequest* request) {
  for (ScriptSocket* s = gScriptSockets; s;) {
    if (s->readState != READ_LOOKUP || CompareNoCase(s->address.c_str(), request->host) != 0) {
      s = s->next;
      continue;
    }
    // Leaving the READ_LOOKUP state first keeps the restart from the list head below from meeting
    // this socket again, so the loop ends.
    s->readState = READ_NONE;
    bool started = false;
    if (request->result[0]) {
      s->address = request->result;
      started = ConnectScriptSocket(s) == 0;
    }
    if (!started) {
      if (gEventsOn) FireSocketEvent("SOCKOPEN", s, 4);
      // The event can run a script that closes the socket, so it is freed here only if it still
      // exists.
      if (IsScriptSocket(s)) FreeScriptSocket(s);
    }
    s = gScriptSockets;  // the event may have changed the list
  }
}

static void DeliverFirewallTarget(DnsRequest* request) {
  bool dotted = IsDottedIp(request->result);
  for (DccSendSession* s = gDccSends; s; s = s->next) {
    // A waiting session has a token, no port yet, and the looked-up host name still in ipText. The
    // first such send and the first such chat are served, and neither is read again afterwards.
    if (!s->token || s->port != 0 || s->ipText != request->host) continue;
    if (dotted) {
      s->ipText = request->result;
      OfferDccSend(s, s->ipText.c_str(), 0);
    } else {
      FailDccSend("Unable to find SOCKS address!", s);
    }
    break;
  }
  for (DccChatSession* c = gDccChats; c; c = c->next) {
    if (!c->ownToken || c->port != 0 || c->ipText != request->host) continue;
    if (dotted) {
      c->ipText = request->result;
      SendDccChatOffer(c, c->ipText.c_str(), 0);
    } else {
      FailDccChat("Unable to find SOCKS address!", c);
    }
    break;
  }
}

// Title and local-host lookups report a failure through ReportLookup. The connecting purposes
// carry on with an empty result and see the failure from that.
static void Deliver(DnsRequest* request, bool success) {
  switch (request->purpose) {
    case DNS_NOUSER:
    case DNS_COMMAND:
      ReportLookup(request, success);
      return;
    case DNS_CHAT_TITLE:
      if (!success) return ReportLookup(request, false);
      for (DccChatSession* s = gDccChats; s; s = s->next) {
        if (!s->dccServerRole || s->ipText != request->host || s->address != s->ipText) continue;
        s->address = request->result;
        std::string title = "Chat with " + s->nick + " (" + s->address + ")";
        if (s->window) SetWindowText(s->window, title.c_str());
      }
      return;
    case DNS_GET_TITLE:
      if (!success) return ReportLookup(request, false);
      for (DccGetSession* g = gDccGets; g; g = g->next) {
        if (!g->dccServerMode || g->ipText != request->host || g->senderAddress != g->ipText) continue;
        g->senderAddress = request->result;
        DrawDccGetPane(g, DCC_PANE_ALL);
      }
      return;
    case DNS_SOCKET:
      DeliverToScriptSockets(request);
      return;
    case DNS_LOCALHOST: {
      if (!success) return ReportLookup(request, false);
      ULONG address = inet_addr(request->result);
      // A dotted local host resolves to a name, which inet_addr rejects; the stored address is
      // then cleared. gLocalIp is kept in host byte order.
      if (address != INADDR_NONE && request->result[0]) {
        gLocalIp = ntohl(address);
        std::snprintf(gLocalIpText, sizeof gLocalIpText, "%s", request->result);
      } else {
        gLocalIp = 0;
        gLocalIpText[0] = '\0';
      }
      PrintLocalHost();
      ShowLocalHostInSetup();
      return;
    }
    case DNS_FIREWALL:
      ConnectToFirewall(request->result, nullptr);
      return;
    case DNS_CHAT_CONNECT:
      for (DccChatSession* s = gDccChats; s; s = s->next) {
        // The window given to QueueDnsLookup identifies the session. If no session has it any
        // more, the answer is dropped.
        if (s->window != request->owner) continue;
        // This also serves as the success test: the result is empty after a failure and a name
        // when the host itself was dotted.
        if (IsDottedIp(request->result)) {
          s->ipText = request->result;
          ConnectDccChat(s);
        } else {
          FailDccChat("Unable to resolve Address!", s);
        }
        return;
      }
      return;
    case DNS_TRANSFER_CONNECT:
      for (DccSendSession* s = gDccSends; s; s = s->next) {
        if (s->window != request->owner) continue;
        if (IsDottedIp(request->result)) {
          s->ipText = request->result;
          ConnectDccSend(s);
        } else {
          FailDccSend("Unable to resolve Address!", s);
        }
        return;
      }
      return;
    case DNS_SOCKS_TARGET:
      DeliverFirewallTarget(request);
      return;
    default:
      return;
  }
}

// The answer of the host entry: the first address of a name, the name of an address; empty when none.
static void TakeAnswer(DnsRequest* request) {
  request->result[0] = '\0';
  const hostent* entry = reinterpret_cast<const hostent*>(request->hostEntry);
  // Must choose the direction by the same test as StartDnsLookup, because the host entry holds a
  // name in one case and an address list in the other.
  if (IsDottedIp(request->host)) {
    if (entry->h_name && entry->h_name[0]) CopyDnsText(request->result, entry->h_name);
    return;
  }
  if (entry->h_addr_list && entry->h_addr_list[0]) {
    in_addr address;
    std::memcpy(&address.s_addr, entry->h_addr_list[0], sizeof address.s_addr);
    CopyDnsText(request->result, inet_ntoa(address));
  }
}

// Starts the next waiting lookup; one that cannot start fails through the queue, which never stalls.
static void ContinueQueue() {
  // Null is passed because a printing request was announced when it was queued. A posted failure
  // comes back through OnDnsLookupDone, which removes it and calls here again, so a run of refused
  // lookups drains one message at a time.
  if (gDnsQueue && !gDnsQueue->id && !StartDnsLookup(nullptr)) PostLookupFailure(gDnsQueue);
}

void OnDnsLookupDone(LPARAM notice, WPARAM id) {
  DnsRequest* request = FindDnsRequest(reinterpret_cast<HANDLE>(id));
  // An answer whose request is gone (freed by /dns -c or a cancel) belongs to nobody: it must not take
  // another request's place, and the queue goes on.
  if (!request) {
    ContinueQueue();
    return;
  }
  // A request with an own id had no lookup, so its hostEntry was not filled and must not be read.
  bool success = WSAGETASYNCERROR(notice) == 0 && RunsLookup(request);
  if (success) TakeAnswer(request);
  if (!request->result[0]) success = false;
  gDnsCurrent = request;
  Deliver(request, success);
  // Delivery can run scripts that free the request, hence the check. False is passed because the
  // queue is continued just below, after gDnsCurrent is cleared.
  if (IsQueued(request)) UnlinkDnsRequest(request, false);
  gDnsCurrent = nullptr;
  ContinueQueue();
}
