// Internal address list: nick!user@host of the nicks that share a joined channel, in 27 buckets.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/linelist.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"

// Remembers addresses as "nick!user@host" texts, spread over buckets by the nick's first letter,
// with the last bucket for other characters. UpdateIal does the finding, adding, deleting and
// renaming; the functions around it build its key, the nick plus "!". Entries are dropped once no
// joined channel lists the nick, which is checked against the channel windows' nick lists.
ListNode* gIalBuckets[kIalBuckets] = {};

static int Lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

static int BucketOf(const char* text) {
  int c = Lower(static_cast<unsigned char>(text[0]));
  return (c >= 'a' && c <= 'z') ? c - 'a' : kIalBuckets - 1;
}

// The quick filter of an entry or key: its second character folded, "!" for a one-character nick.
static int FilterOf(const char* text) { return text[0] ? Lower(static_cast<unsigned char>(text[1])) : 0; }

static bool StartsWithNoCase(const char* text, const char* key, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (!text[i]) return false;
    if (Lower(static_cast<unsigned char>(text[i])) != Lower(static_cast<unsigned char>(key[i]))) return false;
  }
  return true;
}

// The "!" at the end of a key keeps "joe!" from matching "joey!". The bucket is set even when
// nothing is found; the node's value rules out most entries before their texts are compared.
static ListNode* FindEntry(const char* key, int* bucket) {
  *bucket = BucketOf(key);
  int filter = FilterOf(key);
  std::size_t length = std::strlen(key);
  for (ListNode* node = gIalBuckets[*bucket]; node; node = node->next)
    if (node->value == filter && StartsWithNoCase(node->text, key, length)) return node;
  return nullptr;
}

static ListNode* AppendEntry(const std::string& text) {
  int bucket = BucketOf(text.c_str());
  ListNode* head = ListAdd(gIalBuckets[bucket], text.c_str(), LIST_APPEND, FilterOf(text.c_str()));
  if (!head) return nullptr;
  gIalBuckets[bucket] = head;
  // ListAdd returns the head, whose prev is the tail and thus the new entry.
  return head->prev;
}

ListNode* UpdateIal(const char* key, const char* data, int mode) {
  if (!key || !key[0] || key[0] == '!') return nullptr;
  int bucket = 0;
  ListNode* entry = FindEntry(key, &bucket);
  switch (mode) {
    case IAL_FIND:
      return entry;
    case IAL_ADD:
      // An entry that already exists is returned unchanged, so new data does not replace its
      // address.
      if (entry || !data) return entry;
      return AppendEntry(std::string(key) + data);
    case IAL_DELETE:
      if (entry) gIalBuckets[bucket] = ListRemove(gIalBuckets[bucket], entry);
      return nullptr;
    case IAL_RENAME: {
      if (!entry || !data || !data[0]) return nullptr;
      const char* bang = std::strchr(entry->text, '!');
      // Renaming "joe!u@h" to "ann" gives "ann!u@h", which belongs in another bucket, hence the
      // removal and new entry. The text is built first because bang points into the node being
      // removed.
      std::string renamed = std::string(data) + (bang ? bang : "!");
      gIalBuckets[bucket] = ListRemove(gIalBuckets[bucket], entry);
      return AppendEntry(renamed);
    }
    default:
      return nullptr;
  }
}

// The data is the part after "!" when adding, but the new nick when renaming.
void AddIalEntry(const char* nick, const char* data, int rename) {
  if (!nick || !data || !nick[0]) return;
  std::string key = std::string(nick) + "!";
  UpdateIal(key.c_str(), data, rename ? IAL_RENAME : IAL_ADD);
}

// Whether a joined channel other than except holds the nick.
static int IsNickOnOtherChannel(const char* nick, const WindowInfo* except) {
  for (WindowInfo* record = gWindowList; record; record = record->next)
    if (record != except && record->type == WT_CHANNEL && record->joinState == 0 && UpdateNickList(nick, record, 2, 0))
      return 1;
  return 0;
}

int IsNickOnAnyChannel(const char* nick) { return IsNickOnOtherChannel(nick, nullptr); }

static void DeleteNick(const char* nick) {
  std::string key = std::string(nick) + "!";
  UpdateIal(key.c_str(), nullptr, IAL_DELETE);
}

void PurgeIalChannel(const char* channel) {
  WindowInfo* record = FindWindowByName(channel);
  if (!record || record->type != WT_CHANNEL) return;
  // A nick of the channel keeps its entry only through other channels.
  for (ListNode* node = record->nickList; node; node = node->next)
    if (!IsNickOnOtherChannel(node->text, record)) DeleteNick(node->text);
}

// Call this after the nick has left the channel's list, or that channel still keeps the entry
// alive. With purge, the channel is taken from token 2 of the current server line.
void RemoveIalNick(const char* nick, int purge) {
  if (purge && gServerTokens[2]) PurgeIalChannel(gServerTokens[2]);
  if (nick && nick[0] && !IsNickOnAnyChannel(nick)) DeleteNick(nick);
}

// Copies the whole entry, nick included, cut to the buffer's size. When 0 is returned the buffer
// is untouched.
int FindIalAddress(const char* nick, char* buffer, std::size_t size) {
  if (!nick || !nick[0] || !buffer || size == 0) return 0;
  std::string key = std::string(nick) + "!";
  ListNode* entry = UpdateIal(key.c_str(), nullptr, IAL_FIND);
  if (!entry) return 0;
  std::snprintf(buffer, size, "%s", entry->text);
  return 1;
}

void ClearIal() {
  // The loop variable is a reference, so the null is written into the array itself.
  for (ListNode*& bucket : gIalBuckets) {
    ListFree(bucket);
    bucket = nullptr;
  }
}
