// Auto-op and protect lists, and the completion of a typed address into a full mask.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/linelist.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "irc/irc.h"
#include "irc/listwords.h"

// Keeps two lists whose entries hold a head, an address mask or a nick, and optional channel
// words, and tells whether an address or nick is listed for a channel. An update finds the old
// entry, merges its words with the requested ones, takes the old node out and appends the merged
// text, so a changed entry moves to the end. Lookups return the first match in list order, so that
// order matters where masks overlap. A node returned by a lookup belongs to its list and must not
// be kept across an update.
ListNode* gAutoOpList = nullptr;
ListNode* gProtectList = nullptr;

static std::string OrStar(std::string part) { return part.empty() ? std::string("*") : part; }

// Rewrites text in place as nick!user@host, filling empty parts with *. "bob!" and "bob" both
// become bob!*@*, while "@a.net" and "a.net" both become *!*@a.net. The result can be longer than
// the input, so size must be the capacity of the buffer; a longer mask is cut to fit.
void NormalizeMask(char* text, std::size_t size) {
  if (!text || !text[0] || size == 0) return;
  std::string typed = text;
  std::string mask;
  std::size_t bang = typed.find('!');
  // The search starts behind the !, so an @ in front of it stays part of the nick.
  std::size_t at = typed.find('@', bang == std::string::npos ? 0 : bang + 1);
  if (bang != std::string::npos) {
    std::string nick = typed.substr(0, bang);
    std::string user = typed.substr(bang + 1, at == std::string::npos ? std::string::npos : at - bang - 1);
    std::string host = at == std::string::npos ? std::string() : typed.substr(at + 1);
    mask = OrStar(nick) + "!" + OrStar(user) + "@" + OrStar(host);
  } else if (at != std::string::npos) {
    mask = "*!" + OrStar(typed.substr(0, at)) + "@" + OrStar(typed.substr(at + 1));
  } else if (typed.find('.') != std::string::npos) {
    // Nicks can't contain a dot, so a bare word with one is taken as a host.
    mask = "*!*@" + typed;
  } else {
    mask = typed + "!*@*";
  }
  std::snprintf(text, size, "%s", mask.c_str());
}

ListNode* FindAutoOp(const char* address) {
  if (!address || !address[0]) return nullptr;
  // The stored head is the pattern and the address the text, never the other way round.
  for (ListNode* entry = gAutoOpList; entry; entry = entry->next)
    if (MatchWildcard(EntryHead(entry->text).c_str(), address)) return entry;
  return nullptr;
}

// The entry an update changes. A mask with wildcards is the entry of that very mask, as the ignore list
// finds it, so that changing *!*@a.net never takes an entry *!*@*.net that merely matches it.
static ListNode* FindAutoOpEntry(const char* mask) {
  // A part that NormalizeMask filled in holds a *, so this branch gets just the masks typed with
  // all three parts and no wildcard.
  if (!std::strpbrk(mask, "*?")) return FindAutoOp(mask);
  for (ListNode* entry = gAutoOpList; entry; entry = entry->next)
    if (CompareNoCase(EntryHead(entry->text).c_str(), mask) == 0) return entry;
  return nullptr;
}

// The channel rule of both lists: no channel list, none asked, or the list names the channel.
static ListNode* ValidOnChannel(ListNode* entry, const char* channel) {
  // A null entry comes back as null, so a lookup result can be passed straight in.
  if (!entry || !channel || !channel[0]) return entry;
  std::string channels = EntryWords(entry->text);
  if (channels.empty() || HasListWord(channels, channel)) return entry;
  return nullptr;
}

ListNode* FindAutoOpOnChannel(const char* address, const char* channel) {
  return ValidOnChannel(FindAutoOp(address), channel);
}

ListNode* FindProtect(const char* nick) {
  if (!nick || !nick[0]) return nullptr;
  for (ListNode* entry = gProtectList; entry; entry = entry->next)
    if (CompareNoCase(EntryHead(entry->text).c_str(), nick) == 0) return entry;
  return nullptr;
}

ListNode* FindProtectOnChannel(const char* nick, const char* channel) {
  return ValidOnChannel(FindProtect(nick), channel);
}

std::string MergeAutoOpChannels(ListNode* entry, const char* mask, const char* channels, int add) {
  return MergeListWords(entry, mask, channels, add);
}

std::string MergeProtectChannels(ListNode* entry, const char* nick, const char* channels, int add) {
  return MergeListWords(entry, nick, channels, add);
}

static int HasText(const char* text) { return text && text[0] ? 1 : 0; }

// An op of 1 adds, 0 picks removal if the mask has an entry and addition if not, and other values
// remove. The result is 0 for an empty mask alone; removing an unlisted mask still returns 1.
int UpdateAutoOpList(int op, const char* maskText, const char* channels, int echo) {
  if (!maskText || !maskText[0]) return 0;
  char mask[kListEntrySize];
  // NormalizeMask writes into its argument, so it works on a copy and the caller's text stays as
  // it was.
  std::snprintf(mask, sizeof mask, "%s", maskText);
  NormalizeMask(mask, sizeof mask);
  ListNode* existing = FindAutoOpEntry(mask);
  if (op == 0) op = existing ? 2 : 1;
  std::string message;
  const char* updated = HasText(channels) ? "*** Updated auto-op channels for %s" : "*** Updated auto-op for %s";
  // The merge reads the existing entry and so must come before ListRemove. Afterwards existing
  // serves just as a yes or no for the message.
  std::string text = MergeAutoOpChannels(existing, mask, channels, op == 1);
  if (op == 1) {
    if (existing) gAutoOpList = ListRemove(gAutoOpList, existing);
    if (!text.empty()) {
      ListNode* head = ListAdd(gAutoOpList, text.c_str(), LIST_APPEND, 0);
      // A null result leaves the old head in place, so a failed append doesn't lose the list.
      if (head) gAutoOpList = head;
      gAutoOpOn = 1;
      message = FormatListMessage(existing ? updated : "*** Added %s to auto-op list", mask);
    }
  } else if (!existing) {
    message = FormatListMessage("*** %s isn't in auto-op list", mask);
  } else {
    gAutoOpList = ListRemove(gAutoOpList, existing);
    // Text equal to the bare mask means that no channel is left. It isn't stored again, because an
    // entry without channels would apply on every channel.
    if (text.empty() || CompareNoCase(text.c_str(), mask) == 0) {
      message = FormatListMessage("*** Removed %s from auto-op list", mask);
    } else {
      ListNode* head = ListAdd(gAutoOpList, text.c_str(), LIST_APPEND, 0);
      if (head) gAutoOpList = head;
      message = FormatListMessage(updated, mask);
    }
  }
  if (echo && !message.empty()) EchoListUpdate(message);
  return 1;
}

// Takes the same steps as UpdateAutoOpList, but the key is a nick compared without case, and it is
// stored as given.
int UpdateProtectList(int op, const char* nick, const char* channels, int echo) {
  if (!nick || !nick[0]) return 0;
  ListNode* existing = FindProtect(nick);
  if (op == 0) op = existing ? 2 : 1;
  std::string message;
  std::string text = MergeProtectChannels(existing, nick, channels, op == 1);
  if (op == 1) {
    if (existing) gProtectList = ListRemove(gProtectList, existing);
    if (!text.empty()) {
      ListNode* head = ListAdd(gProtectList, text.c_str(), LIST_APPEND, 0);
      if (head) gProtectList = head;
      gProtectOn = 1;
      message = FormatListMessage(existing ? "*** Updated protect channels for %s" : "*** Added %s to protect list",
                                  nick);
    }
  } else if (!existing) {
    message = FormatListMessage("*** %s isn't in protect list", nick);
  } else {
    gProtectList = ListRemove(gProtectList, existing);
    if (text.empty() || CompareNoCase(text.c_str(), nick) == 0) {
      message = FormatListMessage("*** Removed %s from protect list", nick);
    } else {
      ListNode* head = ListAdd(gProtectList, text.c_str(), LIST_APPEND, 0);
      if (head) gProtectList = head;
      message = FormatListMessage("*** Updated protect channels for %s", nick);
    }
  }
  if (echo && !message.empty()) EchoListUpdate(message);
  return 1;
}

void SaveAutoOpList() { SaveSettingList(gAutoOpList, "autoop", "n", 0); }

void SaveProtectList() { SaveSettingList(gProtectList, "protect", "n", 0); }
