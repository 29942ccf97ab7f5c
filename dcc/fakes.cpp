// Stand-ins for the DCC and peer services until their own code is built: each does nothing harmful and
// notes its call for the tests.
#include "dcc/dcc.h"
#include "core/util.h"

// Holds the DCC globals as empty lists, null handles and zero counters, with working look-ups over
// the three session lists and recorders in place of the operations. The look-ups follow next from
// the list heads, so a session linked in there is found at once. The recorders hand NoteFakeCall
// their own name, some with a short detail, while the pump passes a plain chat on to
// SendDccChatPending.
DccSendSession* gDccSends = nullptr;
DccGetSession* gDccGets = nullptr;
DccChatSession* gDccChats = nullptr;
DccSendSession* gEventDccSend = nullptr;
DccGetSession* gEventDccGet = nullptr;
DccChatSession* gEventDccChat = nullptr;
int gMinimiseNextDcc = 0;
int gDccSendPumpTimer = 0;
int gDccServerRequestCount = 0;
int gChatRequestCount = 0;
HWND gChatRequestDlg = nullptr;
int gFileRequestCount = 0;
HWND gFileRequestDlg = nullptr;
int gDccServerSocket = -1;

// The stored socket is compared with -1 before the cast, because as a WPARAM -1 becomes a huge
// value that a notice could carry and so match a session without a socket.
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
  // A session that has no window yet would match a null handle, so null is refused before the
  // walk.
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

// A fixed word instead of the pointer value keeps the noted text the same from run to run.
static const char* SessionMark(const void* session) { return session != nullptr ? "session" : "null"; }

void OnDccChatConnect(DccChatSession* s) { NoteFakeCall("OnDccChatConnect", SessionMark(s)); }
void OnDccChatAccept(DccChatSession* s) { NoteFakeCall("OnDccChatAccept", SessionMark(s)); }
void PumpFileserverOutput(DccChatSession* s) {
  if (s != nullptr && !s->fileserver) {  // a chat session's write event sends its pending text
    SendDccChatPending(s);
    return;
  }
  NoteFakeCall("PumpFileserverOutput", SessionMark(s));
}
void ProcessDccChatQueue() { NoteFakeCall("ProcessDccChatQueue"); }
void StartDccServer() { NoteFakeCall("StartDccServer"); }
void OnDccServerAccept() { NoteFakeCall("OnDccServerAccept"); }
void OnDccServerRead(LPARAM) { NoteFakeCall("OnDccServerRead"); }
void CloseDccServerRequest(int) { NoteFakeCall("CloseDccServerRequest"); }

// Reads ipText, so the session must not be null here.
void ConnectDccChat(DccChatSession* s) { NoteFakeCall("ConnectDccChat", s->ipText.c_str()); }
// Joins both values with one blank: "host" and 5000 are noted as "host 5000". The address must not
// be null.
void SendDccChatOffer(DccChatSession*, const char* address, int port) {
  NoteFakeCall("SendDccChatOffer", (std::string(address) + " " + std::to_string(port)).c_str());
}

