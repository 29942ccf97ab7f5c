// The IRC session's lists that the event engine reads, declared here until the session's own code
// declares them: the mode changes of the MODE line being handled and the notify list.
#pragma once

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

// The notify list (NotifyEntry, gNotifyList) is the session's own.
#include "irc/irc.h"
