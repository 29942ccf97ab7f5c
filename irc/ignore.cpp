// Ignore list and reply throttle: whose messages are dropped, timed ignores, and one reply per address.
#include <cstring>
#include <string>

#include "core/colours.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/window.h"
#include "irc/irc.h"
#include "irc/listwords.h"
#include "platform/window.h"
#include "ui/ui.h"

// Decides whether an address is ignored for a kind of message, and maintains the list behind that
// decision. UpdateIgnoreList completes a mask, looks for its entry with FindIgnore and then adds,
// replaces or removes it. A timed addition also gets a node in gTimedIgnores, which
// TickTimedIgnores counts down before it takes the entry out of gIgnoreList. The throttle lists
// work apart from this: CheckThrottle records an address the first time and refuses it while its
// node stays listed.
ListNode* gIgnoreList = nullptr;
ListNode* gTimedIgnores = nullptr;
ListNode* gReplyThrottle = nullptr;
ListNode* gWhoisThrottle = nullptr;
ListNode* gInviteThrottle = nullptr;

static int Contains(const std::string& haystack, const char* needle) {
  return haystack.find(needle) != std::string::npos ? 1 : 0;
}

static int HasWildcard(const char* text) { return std::strpbrk(text, "*?") != nullptr ? 1 : 0; }

// Pass kind in lower case, since only the entry's words are lowered before the search. The first
// pass marks exclude entries in value so that the second skips them; with a null kind nothing is
// marked, and exclude entries are found like the others.
ListNode* FindIgnore(const char* address, const char* kind) {
  if (!address || !address[0]) return nullptr;
  // Exclude pass: an exclude entry exempts its mask from every kind its words do not name.
  for (ListNode* entry = gIgnoreList; entry; entry = entry->next) {
    entry->value = 0;
    if (!kind) continue;
    std::string words = LowerCase(EntryWords(entry->text));
    if (!Contains(words, "exclude")) continue;
    entry->value = 1;
    std::string mask = EntryHead(entry->text);
    if (!MatchWildcard(mask.c_str(), address)) continue;
    if (std::strcmp(kind, "exclude") == 0) return entry;
    // With "*!*@host,exclude,private" a "channel" check ends here as not ignored, while a
    // "private" check goes on and still needs another entry to match.
    if (!Contains(words, kind)) return nullptr;
  }
  for (ListNode* entry = gIgnoreList; entry; entry = entry->next) {
    if (entry->value) continue;
    std::string mask = EntryHead(entry->text);
    // Without a kind, an address holding wildcards is taken as a mask and must equal the entry's,
    // case aside: "*!*@a.*" does not find the wider "*!*@*".
    bool matches = !kind && HasWildcard(address) ? CompareNoCase(mask.c_str(), address) == 0
                                                 : MatchWildcard(mask.c_str(), address) != 0;
    if (!matches) continue;
    std::string words = LowerCase(EntryWords(entry->text));
    if (!kind || words.empty() || Contains(words, "all") || Contains(words, kind)) return entry;
  }
  return nullptr;
}

std::string MergeIgnoreSwitches(ListNode* entry, const char* mask, const char* switches, int add) {
  return MergeListWords(entry, mask, switches, add);
}

// Pushes the timed ignore of mask at the head, dropping an older one of the same mask.
static void AddTimedIgnore(const char* mask, int seconds, int announce) {
  // One timer per mask: the new duration replaces what was left of the old one.
  for (ListNode* timed = gTimedIgnores; timed; timed = timed->next) {
    if (CompareNoCase(timed->text, mask) == 0) {
      gTimedIgnores = ListRemove(gTimedIgnores, timed);
      break;
    }
  }
  ListNode* head = ListPushFront(gTimedIgnores, mask, 0, seconds);
  if (!head) return;
  gTimedIgnores = head;
  head->aux6 = announce ? 1 : 0;
}

int UpdateIgnoreList(int op, const char* maskText, const char* switches, int seconds, int echo) {
  if (!maskText || !maskText[0]) return 0;
  char mask[kListEntrySize];
  std::snprintf(mask, sizeof mask, "%s", maskText);
  NormalizeMask(mask, sizeof mask);
  ListNode* existing = FindIgnore(mask, nullptr);
  // A toggle becomes a removal when the mask has an entry, else an addition.
  if (op == 0) op = existing ? 2 : 1;
  std::string message;
  if (op == 1) {
    // Merging comes before the removal because it reads the old entry's words.
    std::string text = MergeIgnoreSwitches(existing, mask, switches, 1);
    if (existing) gIgnoreList = ListRemove(gIgnoreList, existing);
    if (!text.empty()) {
      ListNode* head = ListAdd(gIgnoreList, text.c_str(), LIST_APPEND, 0);
      if (head) gIgnoreList = head;
      gIgnoreOn = 1;
      if (existing)
        message = FormatListMessage("*** Updated ignore switches for %s", mask);
      else if (seconds > 0)
        message = FormatListMessage("*** Added %s to ignore list for %d secs", mask, seconds);
      else
        message = FormatListMessage("*** Added %s to ignore list", mask);
      if (seconds > 0) AddTimedIgnore(mask, seconds, echo);
    }
  } else {
    std::string text = MergeIgnoreSwitches(existing, mask, switches, 0);
    if (!existing) {
      message = FormatListMessage("*** %s isn't in ignore list", mask);
    } else {
      gIgnoreList = ListRemove(gIgnoreList, existing);
      // An entry left with just its mask is dropped, not stored: FindIgnore takes an entry without
      // words as covering every kind, so keeping it would widen the ignore instead of ending it.
      if (text.empty() || CompareNoCase(text.c_str(), mask) == 0) {
        message = FormatListMessage("*** Removed %s from ignore list", mask);
      } else {
        ListNode* head = ListAdd(gIgnoreList, text.c_str(), LIST_APPEND, 0);
        if (head) gIgnoreList = head;
        message = FormatListMessage("*** Updated ignore switches for %s", mask);
      }
    }
  }
  if (echo && !message.empty()) EchoListUpdate(message);
  return 1;
}

// The options dialog edits the ignore list: a timed ignore that ends meanwhile waits for it to close.
static int IgnoreListInEditor() { return gOptionsDlg != nullptr && IsWindow(gOptionsDlg); }

void TickTimedIgnores(int all) {
  for (ListNode* timed = gTimedIgnores; timed;) {
    // Taken before the node may be removed below, so that the walk can go on.
    ListNode* next = timed->next;
    --timed->value;
    if (timed->value <= 0 || all) {
      if (IgnoreListInEditor()) {
        // Set back to 1, the node reaches 0 at the next tick and is tried again; it stays listed
        // even when all is set.
        timed->value = 1;
      } else {
        ListNode* entry = FindIgnore(timed->text, nullptr);
        if (entry) gIgnoreList = ListRemove(gIgnoreList, entry);
        if (timed->aux6) EchoListUpdate(FormatListMessage("*** Removed %s from ignore list", timed->text));
        gTimedIgnores = ListRemove(gTimedIgnores, timed);
      }
    }
    timed = next;
  }
}

void SaveIgnoreList() { SaveSettingList(gIgnoreList, "ignore", "n", 0); }

// Not a mere test: a 0 also records the address, so a second call with it returns 1. Repeats do
// not restart the seconds. An empty address is neither stored nor held back, and when no node can
// be made the answer is still 0.
int CheckThrottle(ListNode*& list, const char* address, int seconds) {
  if (!address || !address[0]) return 0;
  for (ListNode* node = list; node; node = node->next)
    if (CompareNoCase(node->text, address) == 0) return 1;
  ListNode* head = ListPushFront(list, address, 0, seconds);
  if (head) list = head;
  return 0;
}

int CheckReplyThrottle(const char* address, int seconds) { return CheckThrottle(gReplyThrottle, address, seconds); }
