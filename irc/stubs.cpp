// Stand-ins for IRC session names that the core calls before their code lands.
#include <string>

#include "commands/commands.h"
#include "core/linelist.h"
#include "core/util.h"
#include "irc/handlers.h"
#include "irc/irc.h"

// stand-in until the real one lands
ListNode* gDelayedOps = nullptr;
// stand-in until the real one lands
int UpdateNickList(const char*, WindowInfo*, int, int) { return 0; }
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
// stand-in until the real one lands
void ClearIal() { NoteFakeCall("ClearIal"); }
// stand-in until the real one lands
void RemoveIalNick(const char* nick, char*, int) { NoteFakeCall("RemoveIalNick", nick); }
// stand-in until the real one lands
int gNickListUpdated = 0;

// stand-in until the real one lands
void CancelTimedUnban(const char* channel, const char* mask) {
  std::string entry = std::string(channel) + " " + mask;
  for (ListNode* node = gTimedUnbans; node;) {
    ListNode* next = node->next;
    if (CompareNoCase(node->text, entry.c_str()) == 0) gTimedUnbans = ListRemove(gTimedUnbans, node);
    node = next;
  }
}
