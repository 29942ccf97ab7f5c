// Stand-ins for the DCC and peer services until their own code is built: each does nothing harmful and
// notes its call for the tests.
#include "dcc/dcc.h"
#include "core/util.h"

DccSendSession* gDccSends = nullptr;
DccGetSession* gDccGets = nullptr;
DccChatSession* gDccChats = nullptr;
DccSendSession* gEventDccSend = nullptr;
DccGetSession* gEventDccGet = nullptr;
DccChatSession* gEventDccChat = nullptr;
int gMinimiseNextDcc = 0;
int gDccSendPumpTimer = 0;
int gChatRequestCount = 0;
HWND gChatRequestDlg = nullptr;
int gFileRequestCount = 0;
HWND gFileRequestDlg = nullptr;

DccSendSession* FindDccSendBySocket(WPARAM socket) {
  for (DccSendSession* s = gDccSends; s != nullptr; s = s->next)
    if (s->socket != -1 && static_cast<WPARAM>(s->socket) == socket) return s;
  return nullptr;
}
DccGetSession* FindDccGetBySocket(WPARAM socket) {
  for (DccGetSession* s = gDccGets; s != nullptr; s = s->next)
    if (s->socket != -1 && static_cast<WPARAM>(s->socket) == socket) return s;
  return nullptr;
}
DccChatSession* FindDccChatBySocket(WPARAM socket) {
  for (DccChatSession* s = gDccChats; s != nullptr; s = s->next)
    if (s->socket != -1 && static_cast<WPARAM>(s->socket) == socket) return s;
  return nullptr;
}
DccChatSession* FindDccChatByWindow(HWND window) {
  if (window == nullptr) return nullptr;
  for (DccChatSession* s = gDccChats; s != nullptr; s = s->next)
    if (s->window == window) return s;
  return nullptr;
}
DccSendSession* FindDccSendByWindow(HWND window) {
  if (window == nullptr) return nullptr;
  for (DccSendSession* s = gDccSends; s != nullptr; s = s->next)
    if (s->window == window) return s;
  return nullptr;
}
DccGetSession* FindDccGetByWindow(HWND window) {
  if (window == nullptr) return nullptr;
  for (DccGetSession* s = gDccGets; s != nullptr; s = s->next)
    if (s->window == window) return s;
  return nullptr;
}

static const char* SessionMark(const void* session) { return session != nullptr ? "session" : "null"; }

void OnDccGetConnect(DccGetSession* s) { NoteFakeCall("OnDccGetConnect", SessionMark(s)); }
void OnDccGetRead(DccGetSession* s) { NoteFakeCall("OnDccGetRead", SessionMark(s)); }
void SendDccGetAck(DccGetSession* s) { NoteFakeCall("SendDccGetAck", SessionMark(s)); }
void FinishDccGet(DccGetSession* s) { NoteFakeCall("FinishDccGet", SessionMark(s)); }
void OnDccSendServerReply(DccSendSession* s) { NoteFakeCall("OnDccSendServerReply", SessionMark(s)); }
void OnDccSendAccept(DccSendSession* s) { NoteFakeCall("OnDccSendAccept", SessionMark(s)); }
void OnDccSendAck(DccSendSession* s) { NoteFakeCall("OnDccSendAck", SessionMark(s)); }
void SendDccSendBlock(DccSendSession* s) { NoteFakeCall("SendDccSendBlock", SessionMark(s)); }
void FinishDccSend(DccSendSession* s) { NoteFakeCall("FinishDccSend", SessionMark(s)); }
void ProcessDccGetQueue() { NoteFakeCall("ProcessDccGetQueue"); }

void ConnectDccSend(DccSendSession* s) { NoteFakeCall("ConnectDccSend", s->ipText.c_str()); }
void OfferDccSend(DccSendSession*, const char* address, int port) {
  NoteFakeCall("OfferDccSend", (std::string(address) + " " + std::to_string(port)).c_str());
}
void SendDccSendOffer(const char* nick, const char*, unsigned long address, int port, std::uint32_t, int token) {
  std::string call = std::string(nick) + " " + std::to_string(address) + " " + std::to_string(port) + " " +
                     std::to_string(token);
  NoteFakeCall("SendDccSendOffer", call.c_str());
}
void FailDccSend(const char* text, DccSendSession*) { NoteFakeCall("FailDccSend", text); }
void FailDccGet(const char* text, DccGetSession*, int) { NoteFakeCall("FailDccGet", text); }

// Unlinks and frees like the real ones, so that the tick's walk over freed records can be tested.
template <typename Session>
static void Unlink(Session*& head, Session* session) {
  for (Session** link = &head; *link != nullptr; link = &(*link)->next) {
    if (*link == session) {
      *link = session->next;
      delete session;
      return;
    }
  }
}
void FreeDccSendSession(DccSendSession* s, int keep) {
  if (s == nullptr) return;
  s->state = 0;
  if (keep == 0) Unlink(gDccSends, s);
}
void FreeDccGetSession(DccGetSession* s, int keep) {
  if (s == nullptr) return;
  s->state = 0;
  if (keep == 0) Unlink(gDccGets, s);
}
void FireDccSendFailEvent(DccSendSession*) { NoteFakeCall("FireDccSendFailEvent"); }
void FireDccGetFailEvent(DccGetSession*) { NoteFakeCall("FireDccGetFailEvent"); }
void BeepDccSendEnd(DccSendSession*) { NoteFakeCall("BeepDccSendEnd"); }
void BeepDccGetEnd() { NoteFakeCall("BeepDccGetEnd"); }

void StartDccSend(const char*, const char*, int) { NoteFakeCall("StartDccSend"); }
