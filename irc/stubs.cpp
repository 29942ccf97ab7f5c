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
ListNode* gDelayedOps = nullptr;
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
int gChannelsListState = 0;
// stand-in until the real one lands
void LoadSocksSettings() { NoteFakeCall("LoadSocksSettings"); }

// stand-in until the real one lands
int gPrintUserText = 0;
// stand-in until the real one lands
std::string gOwnAddress;
// stand-in until the real one lands
std::string gLastInvite;
