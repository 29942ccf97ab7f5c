// Pending USERHOST actions: commands given a nick wait for its address, then complete with a mask of it.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/print.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/window.h"

// Keeps commands that need a nick's address waiting until the server answers a USERHOST query.
// QueueUserhostAction adds an action and sends the query; OnUserhostReplyEntries splits the
// answer, OnUserhostReply finds the oldest action for a nick, and Complete carries it out before
// it is unlinked. If no entry of an answer fits a waiting action, EndUserhostActionsNoUser treats
// every waiting action as failed and empties the list. The list owns its actions, but their
// windows may close in the meantime and are checked again before use.
UserhostAction* gUserhostActions = nullptr;

static constexpr int kFullAddressMask = 5;
static constexpr std::size_t kFingerTargetMax = 95;

// Null nick or data is stored as empty text, and long text is cut to the field. Returns 0 only
// when memory runs out; nothing is sent then.
int QueueUserhostAction(const char* nick, const char* data, WindowInfo* window, int maskType, int seconds, int echo,
                        HWND extra, int op, int kind, int floodKind) {
  UserhostAction* action = new (std::nothrow) UserhostAction;
  if (!action) return 0;
  std::snprintf(action->nick, sizeof action->nick, "%s", nick ? nick : "");
  std::snprintf(action->data, sizeof action->data, "%s", data ? data : "");
  action->window = window;
  action->maskType = maskType;
  action->seconds = seconds;
  action->echo = echo;
  action->extra = extra;
  action->op = op;
  action->kind = kind;
  UserhostAction** link = &gUserhostActions;
  while (*link) link = &(*link)->next;
  *link = action;
  // "USERHOST " and the line end need 10 characters, so 16 beyond the nick field is enough.
  char line[sizeof action->nick + 16];
  std::snprintf(line, sizeof line, "USERHOST %s\n", action->nick);
  // Sent after the action is in the list, where the answer will look for it. floodKind serves this
  // line only and is not stored.
  SendToServer(line, floodKind);
  return 1;
}

static void UnlinkAction(UserhostAction* action) {
  // Walking the links instead of the nodes lets the first action be removed like any other.
  for (UserhostAction** link = &gUserhostActions; *link; link = &(*link)->next) {
    if (*link == action) {
      *link = action->next;
      delete action;
      return;
    }
  }
}

void FreeUserhostActions() {
  bool finger = false;
  while (gUserhostActions) {
    UserhostAction* next = gUserhostActions->next;
    if (gUserhostActions->kind == UH_FINGERUSER || gUserhostActions->kind == UH_FINGERHOST) finger = true;
    delete gUserhostActions;
    gUserhostActions = next;
  }
  // A dropped finger action leaves no target behind.
  if (finger) gFingerHost[0] = '\0';
}

void DropUserhostActionsOf(const WindowInfo* window) {
  // Without this check null would match every action that has no window.
  if (!window) return;
  for (UserhostAction* action = gUserhostActions; action;) {
    // Read first, as UnlinkAction deletes the action.
    UserhostAction* next = action->next;
    if (action->window == window) UnlinkAction(action);
    action = next;
  }
}

// The address masked with type, in a buffer of its own.
static std::string Masked(const char* address, int type) {
  // MakeAddressMask works in place, so it gets a copy and address stays untouched. A failure gives
  // an empty string, which the callers test for.
  char text[SERVER_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%s", address);
  if (!MakeAddressMask(text, sizeof text, type)) return std::string();
  return text;
}

// A window the action must still print or act in; an action whose window has closed is dropped.
static bool WindowsStillOpen(const UserhostAction* action) {
  // A null window is no obstacle: the action was queued without one.
  if (action->window && !IsWindowRecord(action->window)) return false;
  if (action->extra && !IsWindow(action->extra)) return false;
  return true;
}

static void Finger(const char* target) {
  // The precision cuts the target to 95 characters; "%.*s" takes it as an int, hence the cast.
  std::snprintf(gFingerHost, sizeof gFingerHost, "%.*s", static_cast<int>(kFingerTargetMax), target);
  BeginFingerRequest();
}

static void Complete(const UserhostAction* action, const char* address) {
  std::string mask = Masked(address, action->maskType);
  switch (action->kind) {
    case UH_ADDUSER:
      // op holds the replace flag; the window is there only when the command shows its messages.
      if (!mask.empty()) AddUserEntry(action->nick, action->data, action->op, action->extra, mask.c_str(), 1);
      return;
    case UH_REMOVEUSER:
      if (!mask.empty()) RemoveUserEntry(mask.c_str(), action->data, action->extra, 1);
      return;
    case UH_IGNORE:
      if (!mask.empty()) UpdateIgnoreList(action->op, mask.c_str(), action->data, action->seconds, action->echo);
      return;
    case UH_AUTOOP:
      if (!mask.empty()) UpdateAutoOpList(action->op, mask.c_str(), action->data, action->echo);
      return;
    case UH_BAN:
    case UH_UNBAN: {
      // The window's name is the channel for the MODE line, so a ban cannot go on without an open
      // window.
      if (mask.empty() || !action->window || !IsWindowRecord(action->window)) return;
      const std::string& channel = action->window->name;
      std::string line = "MODE " + channel + (action->kind == UH_BAN ? " +b " : " -b ") + mask + "\n";
      SendToServer(line.c_str(), 0);
      if (action->kind == UH_BAN && action->seconds > 0) {
        // An earlier timer for the same channel and mask is cancelled before the new one is added,
        // so it cannot lift this ban early.
        CancelTimedUnban(channel.c_str(), mask.c_str());
        std::string entry = channel + " " + mask;
        ListNode* head = ListAdd(gTimedUnbans, entry.c_str(), LIST_APPEND, action->seconds);
        // The list head is kept when ListAdd returns null.
        if (head) gTimedUnbans = head;
      }
      return;
    }
    case UH_DNS: {
      std::string full = Masked(address, kFullAddressMask);
      QueueDnsLookup(nullptr, action->nick, full.empty() ? address : full.c_str(), action->echo, DNS_COMMAND);
      return;
    }
    case UH_FINGERUSER:
    case UH_FINGERHOST: {
      std::string full = Masked(address, kFullAddressMask);
      if (full.empty()) full = address;
      std::size_t from = std::string::npos;
      if (action->kind == UH_FINGERHOST) {
        // The target keeps its '@': "nick!~user@host" gives "@host".
        from = full.find('@');
      } else {
        std::size_t bang = full.find('!');
        if (bang != std::string::npos)
          from = full.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", bang + 1);
      }
      if (from != std::string::npos) Finger(full.c_str() + from);
      return;
    }
    default:
      return;
  }
}

// Takes "nick!user@host" and returns 1 when an action was waiting for the nick. That action is
// removed even if it could not be carried out, because the '!' is missing or a window has closed.
int OnUserhostReply(const char* address) {
  if (!address) return 0;
  const char* bang = std::strchr(address, '!');
  std::string nick = bang ? std::string(address, bang) : std::string(address);
  UserhostAction* action = gUserhostActions;
  while (action && CompareNoCase(action->nick, nick.c_str()) != 0) action = action->next;
  if (!action) return 0;
  if (bang && WindowsStillOpen(action)) Complete(action, address);
  UnlinkAction(action);
  return 1;
}

int HasUserhostActions() { return gUserhostActions != nullptr ? 1 : 0; }

void EndUserhostActionsNoUser() {
  for (UserhostAction* action = gUserhostActions; action; action = action->next) {
    // Indexed by kind, so the order must follow the UH_ values up to UH_UNBAN. Null marks kinds
    // that print no line here.
    static const char* const kCommands[] = {"* /guser", "* /ruser", "* /ban", "* /ignore", nullptr,
                                            "* /finger", "* /finger", "* /auto", nullptr};
    if (action->kind == UH_DNS) {
      // The nick takes the place of the address, and DNS_NOUSER marks the lookup as one without a
      // user.
      QueueDnsLookup(nullptr, action->nick, action->nick, action->echo, DNS_NOUSER);
      continue;
    }
    // The range is checked before kind is used as an index.
    if (action->kind < 0 || action->kind > UH_UNBAN || !kCommands[action->kind]) continue;
    std::string line = std::string(kCommands[action->kind]) + ": no such user";
    if (action->nick[0]) line += std::string(" ") + action->nick;
    PrintSeparated(gStatusWnd, line, gColourInfo);
  }
  FreeUserhostActions();
}

int OnUserhostReplyEntries(const char* list) {
  // 0 tells the caller that nothing was waiting for this reply.
  if (!gUserhostActions) return 0;
  std::string entries = list ? list : "";
  for (std::size_t at = 0; at < entries.size();) {
    std::size_t end = entries.find(' ', at);
    if (end == std::string::npos) end = entries.size();
    std::string entry = entries.substr(at, end - at);
    at = end + 1;
    std::size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    // "nick*=+~user@host" yields nick "nick" and rest "user@host". The '*' marks an IRC operator
    // and the '+' or '-' after '=' the away state; neither belongs to the address.
    std::string nick = entry.substr(0, equals);
    if (!nick.empty() && nick.back() == '*') nick.pop_back();
    std::string rest = entry.substr(equals + 1);
    rest.erase(0, rest.find_first_not_of("*+-~"));
    // One completed action ends the work; later entries of the same reply are not looked at.
    if (OnUserhostReply((nick + "!" + rest).c_str())) return 1;
  }
  EndUserhostActionsNoUser();
  return 1;
}
