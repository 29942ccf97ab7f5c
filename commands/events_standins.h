// The IRC session's list that the event engine reads, declared here until the session's own code
// declares it: the mode changes of the MODE line being handled. The notify list is the session's.
#pragma once

#include "irc/irc.h"

struct ListNode;

// The nick and ban changes of the current MODE line: text the nick or mask, value the kind.
enum ModeChangeKind : int {
  MCK_OP = 0,
  MCK_DEOP = 1,
  MCK_BAN = 2,
  MCK_UNBAN = 3,
  MCK_VOICE = 4,
  MCK_DEVOICE = 5,
  MCK_HELP = 6,
  MCK_DEHELP = 7,
};
extern ListNode* gModeChanges;

