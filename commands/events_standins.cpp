// stand-in until the real one lands: the IRC session's mode-change list, empty.
#include "commands/events_standins.h"

ListNode* gModeChanges = nullptr;
