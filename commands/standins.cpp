// Stand-ins for the session, DCC and dialog operations that the commands call: each does nothing harmful
// and notes its call for the tests, until the real code lands.
#include "commands/standins.h"

#include <cstring>
#include <string>

#include "core/linelist.h"
#include "core/options.h"
#include "core/util.h"
#include "irc/irc.h"

// stand-in until the real one lands
std::string gListMatchText;
// stand-in until the real one lands
void ClampChannelsListRange() {
  if (gListMinUsers < 0) gListMinUsers = 0;
  if (gListMinUsers >= 1000) gListMinUsers = 999;
  if (gListMaxUsers < 0 || gListMaxUsers >= 1000) gListMaxUsers = 999;
  if (gListMaxUsers < gListMinUsers) gListMaxUsers = gListMinUsers;
}
// stand-in until the real one lands
void SplitChannelsListFilters() {}
// stand-in until the real one lands
void RequestChannelsList(const char* channel) {
  NoteFakeCall("RequestChannelsList", channel);
  std::string line = channel && channel[0] ? std::string("LIST ") + channel + "\n" : std::string("LIST\n");
  SendToServer(line.c_str(), 0);
}

// stand-in until the real one lands
HWND gChannelCentralChannel = nullptr;
// stand-in until the real one lands
HWND gChannelCentralDlg = nullptr;
// stand-in until the real one lands
int gChannelCentralMark = 0;

// stand-in until the real one lands
ListNode* gAddressBookWhois = nullptr;
// stand-in until the real one lands
int gAddressBookWhoisPage = 0;
// stand-in until the real one lands
int gAddressBookStartPage = 0;
// stand-in until the real one lands
void ReadAddressBook(const char* nick) { NoteFakeCall("ReadAddressBook", nick); }
