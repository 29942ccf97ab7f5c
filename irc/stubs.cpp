// Stand-ins for IRC session names that the core calls before their code lands.
#include <string>

#include "core/util.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "core/linelist.h"
#include "dcc/dcc.h"

// stand-in until the real one lands
FirewallRequest* gFirewallRequests = nullptr;
// stand-in until the real one lands
void ReportFirewallError(FirewallRequest* request, int, int code) {
  NoteFakeCall("ReportFirewallError", std::to_string(code).c_str());
  for (FirewallRequest** link = &gFirewallRequests; *link != nullptr; link = &(*link)->next) {
    if (*link == request) {
      *link = request->next;
      delete request;
      return;
    }
  }
}
// stand-in until the real one lands
void FreeFirewallRequest(FirewallRequest* request) {
  for (FirewallRequest** link = &gFirewallRequests; *link != nullptr; link = &(*link)->next) {
    if (*link == request) {
      *link = request->next;
      delete request;
      return;
    }
  }
}
// stand-in until the real one lands
void OnFirewallConnect(WPARAM, LPARAM) { NoteFakeCall("OnFirewallConnect"); }
// stand-in until the real one lands
void OnFirewallRead(WPARAM, LPARAM) { NoteFakeCall("OnFirewallRead"); }
// stand-in until the real one lands
ListNode* gTimedIgnores = nullptr;
// stand-in until the real one lands
ListNode* gReplyThrottle = nullptr;
// stand-in until the real one lands
ListNode* gIgnoreList = nullptr;
// stand-in until the real one lands
ListNode* gAutoOpList = nullptr;
// stand-in until the real one lands
ListNode* gProtectList = nullptr;
// stand-in until the real one lands
void TickTimedIgnores(int all) { NoteFakeCall("TickTimedIgnores", all ? "1" : "0"); }
// stand-in until the real one lands
void SaveIgnoreList() { NoteFakeCall("SaveIgnoreList"); }
// stand-in until the real one lands
void SaveAutoOpList() { NoteFakeCall("SaveAutoOpList"); }
// stand-in until the real one lands
void SaveProtectList() { NoteFakeCall("SaveProtectList"); }
// stand-in until the real one lands
int gIdentOn = 0;
// stand-in until the real one lands
char gIdentUserId[IRC_FIELD_SIZE] = {};
// stand-in until the real one lands
char gIdentSystem[50] = "UNIX";
// stand-in until the real one lands
int gIdentPort = 113;
// stand-in until the real one lands
int gIdentCountdown = 0;
// stand-in until the real one lands
void StartIdentServer() { NoteFakeCall("StartIdentServer"); }
// stand-in until the real one lands
void OnIdentAccept() { NoteFakeCall("OnIdentAccept"); }
// stand-in until the real one lands
void OnIdentRead(LPARAM) { NoteFakeCall("OnIdentRead"); }
// stand-in until the real one lands
void OnIdentWrite(LPARAM) { NoteFakeCall("OnIdentWrite"); }
// stand-in until the real one lands
void CloseIdentSockets(int keep) { NoteFakeCall("CloseIdentSockets", keep ? "1" : "0"); }
// stand-in until the real one lands
void OnDnsLookupDone(LPARAM, WPARAM) { NoteFakeCall("OnDnsLookupDone"); }
// stand-in until the real one lands
ListNode* gIsonPending = nullptr;
// stand-in until the real one lands
int gNotifyPollCounter = 0;
// stand-in until the real one lands
int gNotifyPollPeriod = 30;
// stand-in until the real one lands
void PollNotifyList(int) { NoteFakeCall("PollNotifyList"); }
// stand-in until the real one lands
void LoadNotifyList() { NoteFakeCall("LoadNotifyList"); }
// stand-in until the real one lands
void SaveNotifyList() { NoteFakeCall("SaveNotifyList"); }
// stand-in until the real one lands
void OpenNotifyWindow() { NoteFakeCall("OpenNotifyWindow"); }
#include "core/util.h"
#include "irc/handlers.h"

// stand-in until the real one lands
int FindIgnore(const char*, const char*) { return 0; }

// stand-in until the real one lands
int UpdateIgnoreList(int, const char* mask, const char* switches, int seconds, int) {
  std::string call = std::string(mask) + " " + switches + " " + std::to_string(seconds);
  NoteFakeCall("UpdateIgnoreList", call.c_str());
  return 1;
}
// stand-in until the real one lands
int gChannelsListState = 0;
// stand-in until the real one lands
void LoadSocksSettings() { NoteFakeCall("LoadSocksSettings"); }

// stand-in until the real one lands
int UpdateNotifyPresence(const char* nick, int present) {
  NoteFakeCall("UpdateNotifyPresence", (std::string(nick ? nick : "") + (present ? " 1" : " 0")).c_str());
  return 0;
}
// stand-in until the real one lands
ListNode* FindAutoOpOnChannel(const char*, const char*) { return nullptr; }
// stand-in until the real one lands
ListNode* FindProtectOnChannel(const char*, const char*) { return nullptr; }
// stand-in until the real one lands: a sender answered within the seconds is kept in gReplyThrottle,
// which the tick counts down.
int CheckReplyThrottle(const char* address, int seconds) {
  for (ListNode* entry = gReplyThrottle; entry; entry = entry->next)
    if (CompareNoCase(entry->text, address) == 0) return 1;
  ListNode* head = ListAdd(gReplyThrottle, address, LIST_APPEND, seconds);
  if (head) gReplyThrottle = head;
  return 0;
}
// stand-in until the real one lands
int QueueDnsLookup(void*, const char*, const char* host, int, int purpose) {
  NoteFakeCall("QueueDnsLookup", (std::string(host ? host : "") + " " + std::to_string(purpose)).c_str());
  return 0;
}
// stand-in until the real one lands
int OnUserhostReply(const char*) { return 0; }
// stand-in until the real one lands
int HasUserhostActions() { return 0; }
// stand-in until the real one lands
void EndUserhostActionsNoUser() { NoteFakeCall("EndUserhostActionsNoUser"); }
// stand-in until the real one lands
void EvaluateNotifyCheck() {
  NoteFakeCall("EvaluateNotifyCheck");
  ListFree(gIsonPending);
  gIsonPending = nullptr;
}
// stand-in until the real one lands
void MarkFirstNotifyCheck() { NoteFakeCall("MarkFirstNotifyCheck"); }
// stand-in until the real one lands
ListNode* gCollectedLinks = nullptr;
// stand-in until the real one lands
void ShowLinksTree() {
  NoteFakeCall("ShowLinksTree", std::to_string(ListCount(gCollectedLinks)).c_str());
  ListFree(gCollectedLinks);
  gCollectedLinks = nullptr;
}
// stand-in until the real one lands
int ConnectThroughFirewall(const char* host, unsigned short, int, int) {
  NoteFakeCall("ConnectThroughFirewall", host);
  return 0;
}
// stand-in until the real one lands
int gSocksEnabled = 0;
// stand-in until the real one lands
int gSocksDcc = 0;
// stand-in until the real one lands
std::string FindSoundFile(const char* name) {
  NoteFakeCall("FindSoundFile", name);
  return std::string();
}
// stand-in until the real one lands
long long gLastInputTime = 0;
// stand-in until the real one lands
void RememberMsgNick(const char* nick) { NoteFakeCall("RememberMsgNick", nick); }
// stand-in until the real one lands
void ShowLocalHostInSetup() { NoteFakeCall("ShowLocalHostInSetup"); }
// stand-in until the real one lands
int IsAddressBookWhois(const char*) { return 0; }
// stand-in until the real one lands
void AddAddressBookWhois(const char* text, int) { NoteFakeCall("AddAddressBookWhois", text); }
// stand-in until the real one lands
void EndAddressBookWhois() { NoteFakeCall("EndAddressBookWhois"); }
// stand-in until the real one lands
void EnableChannelsFolderOnline(int) { NoteFakeCall("EnableChannelsFolderOnline"); }
// stand-in until the real one lands
void PrepareChannelListFilters() {}
// stand-in until the real one lands
int ChannelListFilter(const char*, int*) { return 1; }
// stand-in until the real one lands: a session record in the DCC lists, as the DCC services will make it.
DccChatSession* NewDccChatSession() {
  DccChatSession* session = new DccChatSession;
  DccChatSession** link = &gDccChats;
  while (*link) link = &(*link)->next;
  *link = session;
  return session;
}
// stand-in until the real one lands
DccGetSession* NewDccGetSession() {
  DccGetSession* session = new DccGetSession;
  DccGetSession** link = &gDccGets;
  while (*link) link = &(*link)->next;
  *link = session;
  return session;
}
// stand-in until the real one lands
void ConnectDccChat(DccChatSession* session) { NoteFakeCall("ConnectDccChat", session->ipText.c_str()); }
// stand-in until the real one lands
void ConnectDccSend(DccSendSession* session) { NoteFakeCall("ConnectDccSend", session->ipText.c_str()); }
// stand-in until the real one lands
void ConnectDccGet(DccGetSession* session) { NoteFakeCall("ConnectDccGet", session->ipText.c_str()); }
