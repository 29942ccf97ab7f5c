// IRC and user identifiers: the nick in use, the local host and address, the internal address list and
// masks, the nicks of a channel by status, shared channels, the ignore, notify and users lists, the
// servers file and the target of /play.
#include "script/ident_common.h"
#include "script/ident_handlers.h"
#include "script/texthelpers.h"

#include "commands/commands.h"
#include "commands/users.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/window.h"

#include <cstdio>
#include <cstring>
#include <string>

// The property is returned with its dot, as the callers compare it: a word ending in ").nick"
// gives ".nick". The flag is tested first so that a dot elsewhere in a word without a property is
// not taken for one. The search runs from the right because the arguments may hold dots too.
static std::string PropertyOf(const IdentWork& work) {
  if (!work.hasProperty) return {};
  size_t dot = work.word.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(work.word.substr(dot));
}

// Also used by $comchan, whose status properties ask about the user's own nick.
static const char* NickInUse() { return gAltNickInUse ? gAltNick : gNick; }

// The value goes in first and call.rest after it, so text written straight after the name follows
// the value.
static IdentResult ValueWithRest(IdentCall& call, std::string_view value) {
  SetIdentValue(call.value, value);
  AppendIdentValue(call.value, call.rest);
  return IR_VALUE;
}

IdentResult IdentMe(IdentCall& call) { return ValueWithRest(call, NickInUse()); }
IdentResult IdentHost(IdentCall& call) { return ValueWithRest(call, gLocalHost); }

IdentResult IdentIp(IdentCall& call) {
  SetIdentValue(call.value, gLocalIpText);
  return IR_VALUE;
}

// The partner's user@host in a query window; no value in any other window.
IdentResult IdentAddress(IdentCall& call) {
  SetIdentValue(call.value, QueryAddress(FindWindowByHandle(call.window)));
  return IR_VALUE;
}

IdentResult IdentNick(IdentCall& call) {
  // Only a DCC chat window has a partner here. In another window nothing is set and call.rest is
  // not appended either.
  DccChatSession* chat = FindDccChatByWindow(call.window);
  if (chat == nullptr) return IR_VALUE;
  return ValueWithRest(call, chat->nick);
}

// The /play request at the head of the queue names its target.
IdentResult IdentPnick(IdentCall& call) {
  // An empty queue has no head to read, and a request may carry an empty target; both end without
  // a value.
  if (gPlayQueue == nullptr || gPlayQueue->target[0] == '\0') return IR_VALUE;
  return ValueWithRest(call, gPlayQueue->target);
}

// ---------------------------------------------------------------------------------------------------
// Masks and the internal address list

static int ComputeMask(IdentWork& work) {
  // MakeAddressMask rewrites its buffer in place, so it works on a copy, cut to the buffer size if
  // the argument is longer. On failure work.value stays as it was; the helpers here report "no
  // value" that way and still return 1.
  char text[kEvaluateBufferSize];
  std::snprintf(text, sizeof text, "%s", work.args[0].text.c_str());
  if (MakeAddressMask(text, sizeof text, ReadLeadingInt(work.args[1].text))) work.value = text;
  return 1;
}

static int ComputeAddressMask(IdentWork& work) {
  // The lookup must come first: it fills the buffer that MakeAddressMask then turns into a mask.
  // If the nick is not found, the second call is skipped and the unset buffer is not read.
  char text[kEvaluateBufferSize];
  if (FindIalAddress(work.args[0].text.c_str(), text, sizeof text) &&
      MakeAddressMask(text, sizeof text, ReadLeadingInt(work.args[1].text)))
    work.value = text;
  return 1;
}

// The entries of the address list that match the mask and, with a channel, whose nick is on it, bucket by
// bucket: N 0 or less counts them, N > 0 gives the Nth whole or one part of it.
static void AnswerIal(IdentWork& work, WindowInfo* channel) {
  // The mask is the first argument and N the last, which fits both $ial(mask, N) and
  // $ialchan(mask, channel, N).
  const ArgView& mask = work.args[0].text;
  long long n = ReadLeadingLong(work.args[work.args.size() - 1].text);
  // Counting with the plain mask "*" needs no wildcard match. The channel test below still applies
  // to such entries.
  bool everyEntry = n <= 0 && mask == "*";
  long long seen = 0;
  for (ListNode* bucket : gIalBuckets) {
    for (ListNode* entry = bucket; entry != nullptr; entry = entry->next) {
      std::string text = entry->text;
      if (!everyEntry && !MatchWildcard(mask.c_str(), text.c_str())) continue;
      // Without a "!" find gives npos and the whole entry is taken as the nick.
      std::string nick = text.substr(0, text.find('!'));
      // With 2 and no status bits the call serves as a test of whether the nick is on the channel.
      // A null channel means no restriction.
      if (channel != nullptr && !UpdateNickList(nick.c_str(), channel, 2, 0)) continue;
      // Entries are counted from 1, so an N of 0 or less is not met and the loops run to the end
      // as a plain count. With N = 2 the first match makes seen 1 and is passed over; the second
      // falls through to the answer.
      if (++seen != n) continue;
      std::string property = LowerAscii(PropertyOf(work));
      size_t bang = text.find('!');
      size_t at = text.find('@', bang == std::string::npos ? 0 : bang);
      std::string address = bang == std::string::npos ? std::string() : text.substr(bang + 1);
      if (property == ".nick") work.value = nick;
      else if (property == ".addr") work.value = address;
      else if (property == ".user") work.value = address.substr(0, address.find('@'));
      else if (property == ".host") work.value = at == std::string::npos ? std::string() : text.substr(at + 1);
      else work.value = text;
      return;
    }
  }
  // An N greater than the number of matches leaves the value unset.
  if (n <= 0) work.value = std::to_string(seen);
}

static int ComputeIal(IdentWork& work) {
  AnswerIal(work, nullptr);
  return 1;
}

static int ComputeIalchan(IdentWork& work) {
  const ArgView& channel = work.args[1].text;
  WindowInfo* record = nullptr;
  // A channel argument starting with "*" keeps record null, which AnswerIal takes as no channel
  // restriction.
  if (channel[0] != '*') {
    record = FindWindowByName(channel);
    // Return here rather than go on: passing null for an unknown channel would search the whole
    // address list instead of giving no value.
    if (record == nullptr || record->type != WT_CHANNEL) return 1;
  }
  AnswerIal(work, record);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Channel nick lists

static std::string EntryNick(const ListNode* entry) {
  // An entry may carry several status signs, so the loop strips them all: "@+joe" gives "joe". A
  // null text is treated as empty.
  const char* nick = entry->text != nullptr ? entry->text : "";
  while (*nick == '@' || *nick == '%' || *nick == '+') ++nick;
  return nick;
}

// Used to tell which of two arguments is the channel, by the first character alone.
static bool IsChannelName(const std::string& text) {
  return !text.empty() && (text[0] == '#' || text[0] == '&' || text[0] == '+');
}

// Modes of IdentChannelNick: $nick, $opnick, $nopnick, $vnick, $nvnick, $hnick, $nhnick.
static bool EntryCounts(WindowInfo* channel, const std::string& nick, int mode) {
  // Mode 0 must leave before the table is used: its entry is 0 and the even-mode rule below would
  // turn the answer round.
  if (mode == 0) return true;
  static const int kBits[] = {0, NICK_OP, NICK_OP, NICK_VOICE, NICK_VOICE, NICK_HALFOP, NICK_HALFOP};
  bool has = UpdateNickList(nick.c_str(), channel, 2, kBits[mode]) != 0;
  // Odd modes want the status, even ones its absence: mode 3 ($vnick) keeps nicks with NICK_VOICE,
  // mode 4 ($nvnick) those without it. The mode indexes kBits, so it must stay within 0 to 6.
  return mode % 2 == 1 ? has : !has;
}

static int ComputeChannelNick(IdentWork& work) {
  // The two arguments may come in either order: (#chan, 2) and (2, #chan) mean the same. If the
  // second looks like a channel name it is taken as the channel, whatever the first is.
  bool swapped = IsChannelName(work.args[1].text);
  WindowInfo* channel = FindWindowByName(work.args[swapped ? 1 : 0].text);
  if (channel == nullptr || channel->type != WT_CHANNEL) return 1;
  const ArgView& key = work.args[swapped ? 0 : 1].text;
  // A key that starts with a digit is a number, and one that does not is looked up as a nick.
  if (key[0] >= '0' && key[0] <= '9') {
    long long n = ReadLeadingLong(key);
    long long seen = 0;
    for (ListNode* entry = channel->nickList; entry != nullptr; entry = entry->next) {
      std::string nick = EntryNick(entry);
      // Entries without the wanted status are not counted, so N is the place among the nicks that
      // fit the mode. With the list "@ann", "bob", "@cid" and $opnick, N = 2 gives "cid" and N = 0
      // gives 2.
      if (!EntryCounts(channel, nick, work.mode)) continue;
      if (++seen == n) {
        work.value = nick;
        return 1;
      }
    }
    if (n <= 0) work.value = std::to_string(seen);
    return 1;
  }
  long long position = 0;
  for (ListNode* entry = channel->nickList; entry != nullptr; entry = entry->next) {
    ++position;
    std::string nick = EntryNick(entry);
    if (EqualNoCase(nick, key) && EntryCounts(channel, nick, work.mode)) {
      work.value = std::to_string(position);
      return 1;
    }
  }
  work.value = std::to_string(position);
  return 1;
}

// Compares without the status signs and without regard to case.
static bool IsOnChannel(const WindowInfo* channel, const std::string& nick) {
  for (ListNode* entry = channel->nickList; entry != nullptr; entry = entry->next)
    if (EqualNoCase(EntryNick(entry), nick)) return true;
  return false;
}

// $comchan(nick, N) with .op, .voice and .help telling the user's own status there.
static int ComputeComchan(IdentWork& work) {
  long long n = ReadLeadingLong(work.args[1].text);
  // Zero asks for the number of shared channels; a negative N has no value.
  if (n < 0) return 1;
  long long seen = 0;
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
    // Records without a window handle are passed over. For N = 0 the count below starts at 1 and
    // so does not meet N, which lets the walk reach the end.
    if (record->hwnd == nullptr || record->type != WT_CHANNEL || !IsOnChannel(record, work.args[0].text)) continue;
    if (++seen != n) continue;
    std::string property = PropertyOf(work);
    // No property gives the channel name and a known one gives "$true" or "$false". An unknown
    // property leaves bit 0 and so no value.
    int bit = EqualNoCase(property, ".op") ? NICK_OP : EqualNoCase(property, ".voice") ? NICK_VOICE
              : EqualNoCase(property, ".help") ? NICK_HALFOP : 0;
    if (property.empty()) work.value = record->name;
    else if (bit != 0) work.value = UpdateNickList(NickInUse(), record, 2, bit) ? "$true" : "$false";
    return 1;
  }
  if (n == 0) work.value = std::to_string(seen);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Lists of other modules

// $level(address): the level field of the first users line for nick!address, else the default level.
static int ComputeLevel(IdentWork& work) {
  // A null argument reaches this point because $level is registered with kIdentSeesNull.
  if (work.args[0].isNull) {
    work.value = std::to_string(gDefaultLevel);
    return 1;
  }
  const ArgView& text = work.args[0].text;
  size_t bang = text.find('!');
  std::string nick(text.substr(0, bang));
  std::string address = bang == std::string::npos ? std::string() : std::string(text.substr(bang + 1));
  // A text without "!" is a nick alone, and its address is passed as null rather than as an empty
  // string.
  GetUserLevel(nick.c_str(), address.empty() ? nullptr : address.c_str(), &work.value, nullptr);
  return 1;
}

// $ulist and $maddress (address[, level][, N]): the masks of the users lines that match the address.
static int ComputeUlist(IdentWork& work) {
  // These defaults stand for the argument "*", which skips NormalizeMask; a mask that ends up
  // without an address gets the same default address.
  std::string nick = "*";
  std::string address = "*@*.*";
  if (work.args[0].text != "*") {
    char mask[kEvaluateBufferSize];
    std::snprintf(mask, sizeof mask, "%s", work.args[0].text.c_str());
    NormalizeMask(mask, sizeof mask);
    std::string full = mask;
    size_t bang = full.find('!');
    nick = full.substr(0, bang);
    address = bang == std::string::npos ? std::string() : full.substr(bang + 1);
    if (address.empty()) address = "*@*.*";
  }
  size_t count = work.args.size();
  // One argument asks for the first match. With two, the second is N; with three, the middle one
  // is the level and the last is N.
  long long n = count == 1 ? 1 : ReadLeadingLong(work.args[count - 1].text);
  if (n < 0) n = 0;
  // An empty level, from "*" or a missing argument, is passed on as null below, meaning no level
  // is asked for.
  std::string level = count == 3 && work.args[1].text != "*" ? work.args[1].text : std::string();
  long long seen = 0;
  ScriptFile* users = FindRemoteFileByType(RFT_USERS);
  // Without a users file the loop does not run, and N = 0 then gives 0.
  for (ListNode* line = users != nullptr ? users->lines : nullptr; line != nullptr; line = line->next) {
    std::string mask;
    if (!MatchUserLine(line->text, nick.c_str(), address.c_str(), level.empty() ? nullptr : level.c_str(), &mask))
      continue;
    if (++seen == n) {
      work.value = mask;
      return 1;
    }
  }
  if (n == 0) work.value = std::to_string(seen);
  return 1;
}

// $server(N) and $server(host) over the [servers] entries; a stored password is never part of a value.
static int ComputeServer(IdentWork& work) {
  std::string path;
  // If the file cannot be resolved, the configured name is used as it stands.
  if (!ResolveDataFile(gServersFile.c_str(), path, 1)) path = gServersFile;
  // This function owns the loaded list and must free it. There is no early return below, so the
  // ListFree at the end is reached whatever the outcome.
  Linklist entries = LoadLines(path.c_str(), "[servers]", 0);
  const ArgView& key = work.args[0].text;
  bool byNumber = key[0] >= '0' && key[0] <= '9';
  long long n = byNumber ? ReadLeadingLong(key) : 0;
  long long seen = 0;
  ServerEntry found;
  bool matched = false;
  for (ListNode* line = entries; line != nullptr && !matched; line = line->next) {
    ServerEntry entry;
    SplitServerEntry(line->text, entry);
    ++seen;
    if (byNumber ? seen == n : EqualNoCase(entry.host, key)) {
      // The entry is copied because the loop's own one ends with the pass; matched then stops the
      // walk at the first hit.
      found = entry;
      matched = true;
    }
  }
  if (byNumber && n <= 0) {
    work.value = std::to_string(ListCount(entries));
  } else if (matched) {
    std::string property = PropertyOf(work);
    // A port field may hold more after a ":", and the part before it is returned: "6667:7000"
    // gives "6667". A missing or unknown property gives the host.
    if (EqualNoCase(property, ".desc")) work.value = found.description;
    else if (EqualNoCase(property, ".port")) work.value = found.ports.substr(0, found.ports.find(':'));
    else if (EqualNoCase(property, ".group")) work.value = found.group;
    else work.value = found.host;
  }
  ListFree(entries);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// The ignore list, the links window and the notify window

static std::string ListBoxText(HWND listBox, int index) {
  LRESULT length = SendMessage(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // Windows reports an error as -1, so a bad index and an empty item both end here.
  if (length <= 0) return {};
  // LB_GETTEXTLEN does not count the closing null that LB_GETTEXT writes, hence the extra
  // character. The resize afterwards drops it, along with any unused space if the text proves
  // shorter than reported.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(listBox, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// $ignore(N) or $ignore(address): entries "mask" or "mask,switches"; an address takes the first entry
// whose mask matches it.
static int ComputeIgnore(IdentWork& work) {
  const ArgView& key = work.args[0].text;
  // The integer 9999 is excluded and looked up as text like an address.
  bool byNumber = IsInteger(key.c_str()) && ReadLeadingLong(key) != 9999;
  long long n = byNumber ? ReadLeadingLong(key) : 0;
  if (byNumber && n <= 0) {
    work.value = std::to_string(ListCount(gIgnoreList));
    return 1;
  }
  ListNode* entry = gIgnoreList;
  if (byNumber) {
    // Takes N - 1 steps from the head, so N = 3 moves twice. Running off the end leaves entry
    // null, which gives no value.
    for (long long seen = 1; entry != nullptr && seen < n; ++seen) entry = entry->next;
  } else {
    entry = FindIgnore(key.c_str(), nullptr);
  }
  if (entry == nullptr) return 1;
  std::string text = entry->text;
  size_t comma = text.find(',');
  bool type = EqualNoCase(PropertyOf(work), ".type");
  // For "*!*@host.net,pn" the value is "*!*@host.net", and "pn" with .type. An entry without a
  // comma has an empty type.
  work.value = type ? (comma == std::string::npos ? std::string() : text.substr(comma + 1)) : text.substr(0, comma);
  return 1;
}

// $notify(N) or $notify(nick) over the notify list, with .note, .sound, .whois and .ison.
static int ComputeNotify(IdentWork& work) {
  const ArgView& key = work.args[0].text;
  bool byNumber = IsInteger(key.c_str()) && ReadLeadingLong(key) != 9999;
  long long n = byNumber ? ReadLeadingLong(key) : 0;
  long long seen = 0;
  const NotifyEntry* found = nullptr;
  for (const NotifyEntry* entry = gNotifyList; entry != nullptr; entry = entry->next) {
    ++seen;
    // The first hit is kept while the walk goes on, so seen ends as the length of the whole list,
    // which N = 0 returns below.
    if (found == nullptr && (byNumber ? seen == n : EqualNoCase(entry->nick, key) != 0)) found = entry;
  }
  if (byNumber && n <= 0) {
    work.value = std::to_string(seen);
    return 1;
  }
  if (found == nullptr) return 1;
  std::string property = LowerAscii(PropertyOf(work));
  if (property == ".note") work.value = found->note;
  else if (property == ".sound") work.value = found->sound;
  else if (property == ".whois") work.value = found->whois ? "$true" : "$false";
  else if (property == ".ison") work.value = found->onIrc ? "$true" : "$false";
  else work.value = found->nick;
  return 1;
}

// One field of a links line: 0 the server name, 1 the address in "[ ]", 2 the hop count in "( )", 3
// the text after "]" (or ")").
static std::string LinksField(const std::string& line, int field) {
  if (field == 0) {
    size_t start = line.find_first_not_of("\t ");
    if (start == std::string::npos) return {};
    // The name must be followed by a blank; a line that holds nothing after it gives no name.
    size_t blank = line.find(' ', start);
    if (blank == std::string::npos) return {};
    std::string name = line.substr(start, blank - start);
    return name == "*" ? std::string() : name;
  }
  char open = field == 1 ? '[' : '(';
  char close = field == 1 ? ']' : ')';
  // The text field is cut at the first "]", or at the first ")" if there is none, and keeps any
  // blank that follows the bracket.
  if (field == 3) {
    size_t end = line.find(']');
    if (end == std::string::npos) end = line.find(')');
    return end == std::string::npos ? std::string() : line.substr(end + 1);
  }
  size_t from = line.find(open);
  size_t to = from == std::string::npos ? std::string::npos : line.find(close, from + 1);
  if (to == std::string::npos) return {};
  std::string inside = line.substr(from + 1, to - from - 1);
  // Brackets can also hold other text, so the content must start with a digit: "(2)" gives "2",
  // "(hub)" nothing.
  if (inside.empty() || inside[0] < '0' || inside[0] > '9') return {};
  if (field == 1 && (inside.find('.') == std::string::npos || ReadLeadingLong(inside) <= 0)) return {};
  return inside;
}

static int ComputeLink(IdentWork& work) {
  WindowInfo* record = FindWindowByHandle(gLinksWnd);
  // With the links window closed, or without its list box, there is nothing to count or read and
  // no value is set.
  if (gLinksWnd == nullptr || record == nullptr || record->listWnd == nullptr) return 1;
  long long count = SendMessage(record->listWnd, LB_GETCOUNT, 0, 0);
  long long n = ReadLeadingLong(work.args[0].text);
  if (n <= 0) {
    work.value = std::to_string(count);
    return 1;
  }
  // This bound must come before the cast to int below. N counts from 1 and list box rows from 0,
  // so N = 1 reads row 0.
  if (n > count) return 1;
  std::string line = ListBoxText(record->listWnd, static_cast<int>(n - 1));
  std::string property = PropertyOf(work);
  int field = EqualNoCase(property, ".ip") ? 1 : EqualNoCase(property, ".level") ? 2 : EqualNoCase(property, ".info") ? 3 : 0;
  work.value = LinksField(line, field);
  return 1;
}

IdentResult IdentSnotify(IdentCall& call) {
  WindowInfo* record = FindWindowByHandle(gNotifyWnd);
  if (gNotifyWnd == nullptr || record == nullptr || record->listWnd == nullptr) return IR_VALUE;
  LRESULT selected = SendMessage(record->listWnd, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives -1 when no row is selected. Otherwise the value is the selected row up to
  // its first blank.
  if (selected < 0) return IR_VALUE;
  std::string line = ListBoxText(record->listWnd, static_cast<int>(selected));
  return ValueWithRest(call, line.substr(0, line.find(' ')));
}

IdentResult IdentAddressMask(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeAddressMask}); }
IdentResult IdentChannelNick(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeChannelNick}); }
IdentResult IdentComchan(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeComchan}); }
IdentResult IdentIgnore(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeIgnore}); }
IdentResult IdentLink(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeLink}); }
IdentResult IdentIal(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeIal}); }
IdentResult IdentIalchan(IdentCall& call) { return RunIdentSpec(call, {3, 3, 0, ComputeIalchan}); }
IdentResult IdentLevel(IdentCall& call) { return RunIdentSpec(call, {1, 1, kIdentSeesNull, ComputeLevel}); }
IdentResult IdentMask(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeMask}); }
IdentResult IdentNotify(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeNotify}); }
IdentResult IdentServer(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeServer}); }
// The one spec here with a range: ComputeUlist tells its forms apart by the number of arguments.
IdentResult IdentUlist(IdentCall& call) { return RunIdentSpec(call, {1, 3, 0, ComputeUlist}); }
