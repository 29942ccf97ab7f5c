// Stand-ins for names of other modules that the IRC session calls before their code lands.
#include <string>

#include "commands/commands.h"
#include "core/linelist.h"
#include "core/util.h"
#include "dcc/dcc.h"
#include "irc/handlers.h"
#include "irc/irc.h"

// stand-in until the real one lands
int gChannelsListState = 0;

// stand-in until the real one lands
std::string FindSoundFile(const char* name) {
  NoteFakeCall("FindSoundFile", name);
  return std::string();
}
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
void ConnectDccGet(DccGetSession* session) { NoteFakeCall("ConnectDccGet", session->ipText.c_str()); }
