// The DCC session lists, the peer services' shared state and the session look-ups.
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
