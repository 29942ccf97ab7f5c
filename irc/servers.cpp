// Server list and groups: the servers file, one entry's parser and the group walked by retries.
#include "irc/irc.h"

std::string gServersFile = "servers.ini";
ListNode* gServerGroup = nullptr;
int gServerEditIndex = -1;
