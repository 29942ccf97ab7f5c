// Stand-ins for IRC session names that the core calls before their code lands.
#include <string>

#include "core/util.h"
#include "irc/handlers.h"
#include "irc/irc.h"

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
ListNode* gDelayedOps = nullptr;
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
int UpdateNickList(const char*, WindowInfo*, int, int) { return 0; }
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
int gPrintUserText = 0;
// stand-in until the real one lands
std::string gOwnAddress;
// stand-in until the real one lands
std::string gLastInvite;
// stand-in until the real one lands
void ClearIal() { NoteFakeCall("ClearIal"); }
// stand-in until the real one lands
void FreeLinksList() { NoteFakeCall("FreeLinksList"); }
// stand-in until the real one lands
void FreeNotifyList() { NoteFakeCall("FreeNotifyList"); }
// stand-in until the real one lands
void FreeDnsQueue() { NoteFakeCall("FreeDnsQueue"); }
// stand-in until the real one lands
void FreeUserhostActions() { NoteFakeCall("FreeUserhostActions"); }
