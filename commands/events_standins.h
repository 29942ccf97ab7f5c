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

// One notify-list entry; nick holds "nick" or "nick!user@host".
struct NotifyEntry {
  char nick[100] = {};
  char note[100] = {};
  char sound[256] = {};
  int state = 0;  // 2 came on, 3 left, 5 reported by an event
  int onIrc = 0;
  int whois = 0;
  NotifyEntry* prev = nullptr;
  NotifyEntry* next = nullptr;
};
extern NotifyEntry* gNotifyList;
