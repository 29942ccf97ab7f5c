// The DCC session lists, the peer services' shared state and the session look-ups.
#include "dcc/dcc.h"
#include "dcc/sessionlist.h"
#include "core/util.h"

// Holds the heads of the session lists and the state that the DCC services share, and binds the
// generic searches to each list.
DccSendSession* gDccSends = nullptr;
DccGetSession* gDccGets = nullptr;
DccChatSession* gDccChats = nullptr;
DccSendSession* gEventDccSend = nullptr;
DccGetSession* gEventDccGet = nullptr;
DccChatSession* gEventDccChat = nullptr;
int gMinimiseNextDcc = 0;
// Zero while the pump timer is off, else its id; RequestNextDccSendBlock tests it so that a
// running timer is not set again.
int gDccSendPumpTimer = 0;
int gDccProgressTimer = 0;
int gChatRequestCount = 0;
HWND gChatRequestDlg = nullptr;
int gFileRequestCount = 0;
HWND gFileRequestDlg = nullptr;

// Sessions whose socket is -1 are skipped; null means that no session matches.
DccSendSession* FindDccSendBySocket(WPARAM socket) { return FindDccSessionBySocket(gDccSends, socket); }
DccGetSession* FindDccGetBySocket(WPARAM socket) { return FindDccSessionBySocket(gDccGets, socket); }
DccChatSession* FindDccChatBySocket(WPARAM socket) { return FindDccSessionBySocket(gDccChats, socket); }
DccChatSession* FindDccChatByWindow(HWND window) { return FindDccSessionByWindow(gDccChats, window); }
DccSendSession* FindDccSendByWindow(HWND window) { return FindDccSessionByWindow(gDccSends, window); }
DccGetSession* FindDccGetByWindow(HWND window) { return FindDccSessionByWindow(gDccGets, window); }
