// The server send queue and the receive path that cuts the stream into lines.
#include "irc/irc.h"

ListNode* gSendQueue = nullptr;
int gServerLinesPrinted = 0;
int gInServerLine = 0;
int gServerReadDeferred = 0;
int gDebugOn = 0;
