// Stand-ins for IRC session names that the core calls before their code lands.
#include <string>

#include "core/util.h"
#include "irc/handlers.h"
#include "irc/irc.h"

// stand-in until the real one lands
ListNode* gDelayedOps = nullptr;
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
int gPrintUserText = 0;
// stand-in until the real one lands
std::string gOwnAddress;
// stand-in until the real one lands
std::string gLastInvite;
