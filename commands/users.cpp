// Users list and levels: matching nicks and addresses to entries, merging level lists, and the
// /auser, /guser, /ruser, /rlevel, /ulist, /flush and /dlevel commands.
#include "commands/users.h"

#include "commands/commands.h"
#include "commands/echo.h"
#include "commands/events.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "script/errors.h"
#include "script/texthelpers.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

// Looked up again on each use and null when there is no users file, so callers check it before
// they touch the lines.
ScriptFile* UsersFile() { return FindRemoteFileByType(RFT_USERS); }

// Blank lines count as comments too, which keeps the matching and removing code away from them.
bool IsUserComment(const char* text) {
  while (*text == ' ') ++text;
  return *text == '\0' || IsCommentText(text);
}

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Splits a level list at ','; empty items vanish; at most kLevelItemsMax items.
Items SplitLevels(const char* text) {
  Items items;
  if (text == nullptr) return items;
  // "5,,=7" gives "5" and "=7". Text after the last permitted item is dropped without notice.
  for (const char* p = text; *p != '\0' && static_cast<int>(items.size()) < kLevelItemsMax;) {
    const char* comma = std::strchr(p, ',');
    std::size_t length = comma != nullptr ? static_cast<std::size_t>(comma - p) : std::strlen(p);
    if (length > 0) items.emplace_back(p, length);
    if (comma == nullptr) break;
    p = comma + 1;
  }
  return items;
}

std::string WithoutEquals(const std::string& item) { return item[0] == '=' ? item.substr(1) : item; }
// "=5" and "5" are the same item, but the rest is compared as text, so "05" and "5" differ.
bool SameItem(const std::string& a, const std::string& b) {
  return CompareNoCase(WithoutEquals(a).c_str(), WithoutEquals(b).c_str()) == 0;
}
// "=20" gives 20, and a level that is a name gives 0, so names take part in the below and above
// tests as 0.
long ItemValue(const std::string& item) { return std::strtol(WithoutEquals(item).c_str(), nullptr, 10); }

// The parts of a users line: levels before the first ':', the mask after it (blanks skipped) up to
// its first blank. False when the line has no ':'.
bool SplitUserLine(const char* line, std::string& levels, std::string& mask) {
  const char* colon = std::strchr(line, ':');
  if (colon == nullptr) return false;
  levels.assign(line, static_cast<std::size_t>(colon - line));
  const char* p = colon + 1;
  while (*p == ' ') ++p;
  // "5,=7:nick!*@* note" gives the levels "5,=7" and the mask "nick!*@*"; the note is ignored.
  mask.assign(p, std::strcspn(p, " "));
  return true;
}

// The node keeps its place in the list, but its text may move, so pointers into the old text are
// dead after success. On failure the old text is still whole and still owned by the node.
bool ReplaceText(ListNode* line, const std::string& text) {
  auto* grown = static_cast<char*>(std::realloc(line->text, text.size() + 2));
  if (grown == nullptr) return false;
  std::memcpy(grown, text.c_str(), text.size() + 1);
  line->text = grown;
  return true;
}

// A window that is null or no longer known drops the message silently.
void Tell(HWND window, const std::string& text) {
  if (window != nullptr && FindWindowByHandle(window) != nullptr) PrintSeparated(window, text, gColourInfo);
}

bool IsTextWindow(HWND window) { return window != nullptr && FindWindowByHandle(window) != nullptr; }

void MarkUsersModified() {
  if (ScriptFile* users = UsersFile()) users->modified = 1;
}

}  // namespace

// Returns 1 for a numeric host such as "192.168.*", 2 for one made only of wildcards and dots, and
// 0 for anything else, such as "*.example.net". An empty host gives 2.
int ClassifyMaskHost(const char* host) {
  bool digit = false;
  for (const char* p = host; *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') digit = true;
    else if (*p != '*' && *p != '.' && *p != '?') return 0;
  }
  return digit ? 1 : 2;
}

// Compares two masks that may both hold wildcards, level by level: nick, then user, then host. Two
// masks that end at the same level match if their parts so far did, so "nick" fits "ni*", while a
// mask with a '!' never fits one without.
int MatchMaskToMask(const char* a, const char* b) {
  if (a == nullptr || b == nullptr || *a == '\0' || *b == '\0') return 0;
  std::string left = a, right = b;
  // One level of the mask: the part before the separator must match; whether both have it decides.
  auto step = [](std::string& x, std::string& y, char separator, int& done) {
    std::size_t px = x.find(separator), py = y.find(separator);
    std::string hx = x.substr(0, px), hy = y.substr(0, py);
    if (!MatchWildcardBoth(hx.c_str(), hy.c_str())) return done = 0, false;
    if (px == std::string::npos && py == std::string::npos) return done = 1, false;
    if (px == std::string::npos || py == std::string::npos) return done = 0, false;
    x = x.substr(px + 1);
    y = y.substr(py + 1);
    if (x.empty() && y.empty()) return done = 1, false;
    if (x.empty() || y.empty()) return done = 0, false;
    return true;
  };
  int done = 0;
  if (!step(left, right, '!', done)) return done;
  if (!step(left, right, '@', done)) return done;
  // A bare "*" as the host on either side counts as no match here. Equal masks of that kind still
  // match in MatchUserLine, which compares the whole text before it comes to this function.
  if (left == "*" || right == "*") return 0;
  int cl = ClassifyMaskHost(left.c_str()), cr = ClassifyMaskHost(right.c_str());
  // A numeric host and a named one cannot match, whatever their wildcards would allow. Hosts of
  // wildcards alone (2) may be compared with either kind.
  if ((cl == 1 && cr == 0) || (cl == 0 && cr == 1)) return 0;
  return MatchWildcardBoth(left.c_str(), right.c_str());
}

// Tests one users line against a nick, with its address when known. Comments and lines without a
// mask fail; with a level name, the entry must also list that level, with or without '='. On a
// match out receives the entry's mask, otherwise it is left as it was.
int MatchUserLine(const char* line, const char* nick, const char* address, const char* levelName, std::string* out) {
  if (line == nullptr || nick == nullptr || IsUserComment(line)) return 0;
  std::string levels, mask;
  if (!SplitUserLine(line, levels, mask) || mask.empty()) return 0;
  if (levelName != nullptr) {
    bool has = false;
    for (const std::string& item : SplitLevels(levels.c_str())) {
      if (CompareNoCase(WithoutEquals(item).c_str(), levelName) == 0) has = true;
    }
    if (!has) return 0;
  }
  bool matched = CompareNoCase(mask.c_str(), nick) == 0;
  std::string text = nick;
  if (address != nullptr) text += std::string("!") + address;
  if (!matched && address != nullptr) {
    matched = CompareNoCase(mask.c_str(), text.c_str()) == 0;
    // When a level is asked for, the nick and address may themselves form a mask. Two masks are
    // then compared both ways; if the entry has no wildcard, the given text serves as the pattern
    // and the entry as the plain text.
    if (!matched && levelName != nullptr && HasWildcard(text)) {
      matched = HasWildcard(mask) ? MatchMaskToMask(mask.c_str(), text.c_str()) : MatchWildcard(text.c_str(), mask.c_str());
    }
    if (!matched) matched = MatchWildcard(mask.c_str(), text.c_str());
  } else if (!matched) {
    const char* event = CurrentEventName();
    // In a ban event the nick argument may be a ban mask, so a text with wildcards is compared as
    // a mask and not as a plain nick.
    bool banEvent = CompareNoCase(event, "BAN") == 0 || CompareNoCase(event, "UNBAN") == 0;
    matched = HasWildcard(text) && banEvent ? MatchMaskToMask(mask.c_str(), text.c_str())
                                            : MatchWildcard(mask.c_str(), text.c_str());
  }
  if (matched && out != nullptr) *out = mask;
  return matched ? 1 : 0;
}

// The first matching line in file order decides, even if a later one is more exact or has a higher
// level. Without a match the default level is returned, as text too, and the mask is emptied.
int GetUserLevel(const char* nick, const char* address, std::string* levelText, std::string* mask) {
  std::string found;
  const char* line = nullptr;
  if (ScriptFile* users = UsersFile()) {
    for (ListNode* node = users->lines; node != nullptr && line == nullptr; node = node->next) {
      if (MatchUserLine(node->text, nick, address, nullptr, &found)) line = node->text;
    }
  }
  auto fallback = [&] {
    if (levelText != nullptr) *levelText = std::to_string(gDefaultLevel);
    return gDefaultLevel;
  };
  if (mask != nullptr) *mask = line != nullptr ? found : std::string();
  if (line == nullptr) return fallback();
  // The ':' is sure to be there, because MatchUserLine accepts no line without one.
  std::string levels(line, std::strchr(line, ':') - line);
  // Skips the '=' or blanks before the first level. Levels made of nothing else count as the
  // default, although the mask has been filled in by then.
  std::size_t start = levels.find_first_not_of("= ");
  if (start == std::string::npos) return fallback();
  if (levelText != nullptr) *levelText = levels.substr(0, kUserLevelTextMax);
  long value = std::strtol(levels.c_str() + start, nullptr, 10);
  // "=5,7" gives 5, as the number ends at the comma. "friend,10" gives the default level, because
  // its first item is no number, while levelText still holds "friend,10".
  return value > 0 ? static_cast<int>(value) : gDefaultLevel;
}

// Works in two ways. The has, below and above modes only ask, return 1 as soon as one pair of
// items fits and leave output empty. The remove and add modes build the new list in output and
// return whether it differs; output is filled even when the result is 0.
int MergeLevels(const char* existing, const char* added, std::string& output, int mode) {
  Items old = SplitLevels(existing);
  Items fresh = SplitLevels(added);
  output.clear();
  if (mode == ML_HAS || mode == ML_BELOW || mode == ML_ABOVE) {
    for (const std::string& a : old) {
      for (const std::string& b : fresh) {
        // Below and above look from the entry's side: an entry "5,=20" is above 10 because of its
        // 20, although its first level is not.
        if (mode == ML_HAS ? SameItem(a, b) : mode == ML_BELOW ? ItemValue(a) < ItemValue(b) : ItemValue(a) > ItemValue(b))
          return 1;
      }
    }
    return 0;
  }
  if (mode == ML_REMOVE) {
    // An entry without levels reports a change with nothing left, so callers that remove levels
    // delete its whole line.
    if (old.empty()) return 1;
    int removed = 0;
    for (const std::string& item : old) {
      bool drop = false;
      for (const std::string& b : fresh) drop = drop || SameItem(item, b);
      if (drop) {
        removed = 1;
        continue;
      }
      // A lone '=' carries no level and is dropped, so it cannot keep an otherwise empty entry
      // alive.
      if (item == "=") continue;
      if (!output.empty()) output += ',';
      output += item;
    }
    return removed;
  }
  int changed = 0;
  Items kept;
  // Repeated items in the old list are dropped, and that alone counts as a change.
  for (const std::string& item : old) {
    bool seen = false;
    for (const std::string& k : kept) seen = seen || SameItem(item, k);
    if (seen) changed = 1;
    else kept.push_back(item);
  }
  std::string leading;
  // A number at the head of the added list is meant as the entry's main level, so it goes to the
  // front unless the entry already starts with that number without '='. Adding "5,30" to "10,=20"
  // gives "5,=10,=20,=30".
  if (!kept.empty() && !fresh.empty() && fresh[0][0] >= '0' && fresh[0][0] <= '9') {
    if (kept[0][0] == '=' || !SameItem(fresh[0], kept[0])) {
      leading = fresh[0];
      changed = 1;
    }
    // Taken out in both cases: it either leads the list now or was already there.
    fresh.erase(fresh.begin());
  }
  Items rest;
  for (const std::string& item : fresh) {
    bool known = SameItem(item, leading) && !leading.empty();
    for (const std::string& k : kept) known = known || SameItem(item, k);
    if (!known) rest.push_back(item);
  }
  Items all;
  if (!leading.empty()) all.push_back(leading);
  all.insert(all.end(), kept.begin(), kept.end());
  all.insert(all.end(), rest.begin(), rest.end());
  if (!rest.empty()) changed = 1;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Items after the first are marked with '=', and one that already has the mark does not get a
    // second.
    if (i > 0) output += all[i][0] == '=' ? "," : ",=";
    output += all[i];
  }
  return changed;
}

// Stores levels for a mask and returns 1, or returns 0 when nothing was stored: no users file, no
// usable level, no change, a line too long or no memory. With replace the old levels are
// forgotten; without it they are merged with the new ones.
int AddUserEntry(const char* name, const char* levels, int replace, HWND window, const char* mask, int echo) {
  ScriptFile* users = UsersFile();
  if (users == nullptr || mask == nullptr || levels == nullptr) return 0;
  ListNode* existing = nullptr;
  for (ListNode* line = users->lines; line != nullptr && existing == nullptr; line = line->next) {
    const char* colon = std::strchr(line->text, ':');
    if (!IsUserComment(line->text) && colon != nullptr && CompareNoCase(colon + 1, mask) == 0) existing = line;
  }
  std::string merged;
  bool added = existing == nullptr || replace;
  if (added) {
    // Merging with nothing still puts the list into its stored form, so "5,7" becomes "5,=7". A
    // list of commas alone holds no item and is refused.
    if (!MergeLevels(nullptr, levels, merged, ML_ADD) || merged.empty()) return 0;
  } else {
    std::string old(existing->text, std::strchr(existing->text, ':') - existing->text);
    // Levels that the entry already has change nothing, so the file is not marked as modified and
    // no message appears.
    if (!MergeLevels(old.c_str(), levels, merged, ML_ADD)) return 0;
  }
  std::string text = merged + ":" + mask;
  if (text.size() > static_cast<std::size_t>(kUserLineMax)) {
    // Cutting the line would lose its mask: the entry is refused instead.
    PrintSeparated(IsTextWindow(window) ? window : gStatusWnd,
                   std::string("* /auser: the levels of ") + mask + " would make its line too long", gColourInfo);
    return 0;
  }
  if (added) {
    // The new line is added before the old one is removed, so a failure here leaves the old entry
    // in place. A replaced entry thereby moves to the end of the list, which matters because
    // GetUserLevel takes the first match; a merged entry keeps its place.
    Linklist grown = ListAdd(users->lines, text.c_str(), LIST_APPEND, 0);
    if (grown == nullptr) {
      ReportCommandError(gStatusWnd, "auser", nullptr, CE_NO_MEMORY);
      return 0;
    }
    users->lines = grown;
    if (existing != nullptr) users->lines = ListRemove(users->lines, existing);
  } else if (!ReplaceText(existing, text)) {
    ReportCommandError(gStatusWnd, "auser", nullptr, CE_NO_MEMORY);
    return 0;
  }
  users->modified = 1;
  if (echo && IsTextWindow(window)) {
    std::string shown = name != nullptr ? name : mask;
    // The mask is shown only when it differs from the name: "* Added nick (*!*@host) to user
    // list", but plain "* Added nick to user list" when both are the same.
    bool differ = CompareNoCase(shown.c_str(), mask) != 0;
    std::string message;
    if (!added) message = "* Added level(s) to user " + shown + (differ ? std::string(" (") + mask + ")" : "");
    else message = "* Added " + shown + (differ ? std::string(" (") + mask + ")" : "") + " to user list";
    PrintSeparated(window, message, gColourInfo);
  }
  return 1;
}

// Removes the given levels from every entry with this mask, or the whole entries when no levels
// are given. A mask that ends in '!' stands for a nick with any address.
void RemoveUserEntry(const char* mask, const char* levels, HWND window, int echo) {
  ScriptFile* users = UsersFile();
  if (users == nullptr || mask == nullptr) return;
  std::size_t length = std::strlen(mask);
  bool anyAddress = length > 0 && mask[length - 1] == '!';
  std::string nick(mask, anyAddress ? length - 1 : length);
  bool matchedAny = false, removedLine = false, removedLevels = false;
  for (ListNode* line = users->lines; line != nullptr;) {
    // Read before the line can be removed, since ListRemove takes the node out of the list.
    ListNode* next = line->next;
    std::string lineLevels, lineMask;
    if (!IsUserComment(line->text) && SplitUserLine(line->text, lineLevels, lineMask)) {
      bool matches;
      if (anyAddress) {
        // For "nick!" this accepts "nick" and "nick!user@host" but not "nickname", as the
        // character after the nick must be the '!' or the end.
        matches = lineMask.size() >= nick.size() && CompareNoCase(lineMask.substr(0, nick.size()).c_str(), nick.c_str()) == 0 &&
                  (lineMask.size() == nick.size() || lineMask[nick.size()] == '!');
      } else {
        matches = CompareNoCase(lineMask.c_str(), mask) == 0;
      }
      if (matches) {
        matchedAny = true;
        std::string remaining;
        if (levels == nullptr || *levels == '\0') {
          users->lines = ListRemove(users->lines, line);
          removedLine = true;
        } else if (MergeLevels(lineLevels.c_str(), levels, remaining, ML_REMOVE)) {
          // An entry that has lost its last level goes as a whole.
          if (remaining.empty()) {
            users->lines = ListRemove(users->lines, line);
            removedLine = true;
          } else if (ReplaceText(line, remaining + ":" + lineMask)) {
            removedLevels = true;
          }
        }
      }
    }
    line = next;
  }
  if (matchedAny) users->modified = 1;
  if (!echo || !IsTextWindow(window)) return;
  // One message covers all the entries, and a removed line takes precedence over removed levels.
  // If entries matched but had none of the levels, nothing is printed.
  if (!matchedAny) PrintSeparated(window, "* No such user in user list", gColourInfo);
  else if (removedLine) PrintSeparated(window, std::string("* Removed ") + mask + " from user list", gColourInfo);
  else if (removedLevels) PrintSeparated(window, std::string("* Removed level(s) from user ") + mask, gColourInfo);
}

// ---------------------------------------------------------------------------------------------------
// Commands

CommandResult CmdAuser(const CommandCall& call) {
  int word = 1;
  // Without -a the levels replace those of an existing entry; with it they are merged, and the
  // other words move up by one.
  bool merge = CompareNoCase(WordAt(call, 1), "-a") == 0;
  if (merge) ++word;
  if (!HasWord(call, word + 1)) return ReportInsufficient(call);
  std::string levels = WordAt(call, word), target = WordAt(call, word + 1);
  // The target serves as both name and mask, so it is stored exactly as typed, with no address
  // lookup.
  AddUserEntry(target.c_str(), levels.c_str(), merge ? 0 : 1, call.window, target.c_str(), call.show);
  return CR_CONTINUE;
}

// Stores an entry under an address mask built from the nick, so the address has to be known. One
// found in the address list is used at once; otherwise a userhost request is queued with all that
// is needed to finish the job, which takes a connection.
CommandResult CmdGuser(const CommandCall& call) {
  int word = 1;
  bool merge = CompareNoCase(WordAt(call, 1), "-a") == 0;
  if (merge) ++word;
  if (!HasWord(call, word + 1)) return ReportInsufficient(call);
  std::string levels = WordAt(call, word), nick = WordAt(call, word + 1);
  int type = HasWord(call, word + 2) ? ToInt(WordAt(call, word + 2)) : 6;
  std::string address;
  if (gIalOn && LookUpIalAddress(nick.c_str(), &address)) {
    std::string mask = ShapeAddressMask(address, type);
    AddUserEntry(nick.c_str(), levels.c_str(), merge ? 0 : 1, call.window, mask.c_str(), call.show);
    return CR_CONTINUE;
  }
  if (!IsConnected(1)) return CR_ERROR;
  // The window is passed on only when output is wanted, so a quiet command stays quiet when the
  // request is completed.
  QueueUserhostAction(nick.c_str(), levels.c_str(), nullptr, type, 0, call.show, call.show ? call.window : nullptr,
                      merge ? 0 : 1, UH_ADDUSER, call.fromEvent);
  return CR_CONTINUE;
}

CommandResult CmdRuser(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  int word = 1;
  std::string levels;
  // The second word decides how the first is read: in "/ruser 5 nick" it is no number, so 5 is the
  // levels, while in "/ruser nick 3" it is the mask type and nick is the target.
  if (HasWord(call, 2) && !IsInteger(WordAt(call, 2))) {
    levels = WordAt(call, 1);
    word = 2;
  }
  std::string target = WordAt(call, word);
  // Without a mask type the target is taken as the stored mask itself, which needs neither an
  // address nor a connection. Empty levels remove the whole entry.
  if (!HasWord(call, word + 1)) {
    RemoveUserEntry(target.c_str(), levels.c_str(), call.window, call.show);
    return CR_CONTINUE;
  }
  int type = ToInt(WordAt(call, word + 1));
  if (!IsConnected(1)) return CR_ERROR;
  std::string address;
  if (gIalOn && LookUpIalAddress(target.c_str(), &address)) {
    RemoveUserEntry(ShapeAddressMask(address, type).c_str(), levels.c_str(), call.window, call.show);
    return CR_CONTINUE;
  }
  QueueUserhostAction(target.c_str(), levels.c_str(), nullptr, type, 0, call.show, call.show ? call.window : nullptr, 0,
                      UH_REMOVEUSER, call.fromEvent);
  return CR_CONTINUE;
}

// Without -r this deletes the entries whose first level is the given one; with -r it takes the
// given levels out of all entries and deletes those left with none.
CommandResult CmdRlevel(const CommandCall& call) {
  bool byItems = CompareNoCase(WordAt(call, 1), "-r") == 0;
  std::string levels = WordAt(call, byItems ? 2 : 1);
  if (levels.empty()) return ReportInsufficient(call);
  ScriptFile* users = UsersFile();
  int count = 0;
  for (ListNode* line = users != nullptr ? users->lines : nullptr; line != nullptr;) {
    ListNode* next = line->next;
    std::string lineLevels, lineMask;
    if (!IsUserComment(line->text) && SplitUserLine(line->text, lineLevels, lineMask)) {
      if (!byItems) {
        // Compared as text with any '=' included: "10" removes "10,=20:nick" but neither
        // "=10:nick" nor "5,=10:nick". A list such as "10,20" finds nothing, because the first
        // item holds no comma.
        std::string first = lineLevels.substr(0, lineLevels.find(','));
        if (CompareNoCase(first.c_str(), levels.c_str()) == 0) {
          users->lines = ListRemove(users->lines, line);
          ++count;
        }
      } else if (!lineMask.empty()) {
        std::string remaining;
        // With "-r 20" the line "10,=20:nick" becomes "10:nick", and "20:nick" is removed.
        if (MergeLevels(lineLevels.c_str(), levels.c_str(), remaining, ML_REMOVE)) {
          if (remaining.empty()) users->lines = ListRemove(users->lines, line);
          else ReplaceText(line, remaining + ":" + lineMask);
          ++count;
        }
      }
    }
    line = next;
  }
  if (count > 0) MarkUsersModified();
  if (call.show) {
    Tell(call.window, count > 0 ? "*** Removed level(s) from " + std::to_string(count) + " users"
                                : std::string("*** No users in user list matched/removed"));
  }
  return CR_CONTINUE;
}

CommandResult CmdUlist(const CommandCall& call) {
  std::string argument = WordAt(call, 1);
  if (argument.empty()) return ReportInsufficient(call);
  for (char& c : argument) c = FoldLower(c);
  int mode = ML_HAS;
  // "/ulist >10" lists the entries with at least one level above 10, "<10" those with one below
  // it, and a plain list those that share an item with it.
  if (argument[0] == '<' || argument[0] == '>') {
    mode = argument[0] == '<' ? ML_BELOW : ML_ABOVE;
    argument.erase(0, 1);
  }
  if (call.show) {
    PrintSeparator(call.window, gColourInfo);
    PrintToWindow(call.window, "* Remote users list:", gColourInfo);
  }
  if (argument.empty()) return static_cast<CommandResult>(ReportCommandError(nullptr, "ulist", nullptr, CE_INVALID_PARAMS));
  ScriptFile* users = UsersFile();
  for (ListNode* line = users != nullptr ? users->lines : nullptr; line != nullptr; line = line->next) {
    // The search works on a lower-case copy; the line itself is printed as it is stored.
    std::string lower = line->text;
    for (char& c : lower) c = FoldLower(c);
    std::string lineLevels, lineMask;
    if (IsUserComment(lower.c_str()) || !SplitUserLine(lower.c_str(), lineLevels, lineMask)) continue;
    std::string ignored;
    if (MergeLevels(lineLevels.c_str(), argument.c_str(), ignored, mode) && call.show)
      PrintToWindow(call.window, line->text, gColourInfo2);
  }
  if (call.show) {
    PrintToWindow(call.window, "* End of users list", gColourInfo);
    PrintSeparator(call.window, gColourInfo);
  }
  return CR_CONTINUE;
}

// Removes nick entries whose nick is on none of the open channels, limited to the given levels if
// there are some. Entries with a '!' in the mask are passed over. With no channel window open,
// every nick entry with a fitting level goes.
CommandResult CmdFlush(const CommandCall& call) {
  std::string levels = WordAt(call, 1);
  if (!levels.empty() && levels[0] == '=') levels.erase(0, 1);
  ScriptFile* users = UsersFile();
  int count = 0;
  for (ListNode* line = users != nullptr ? users->lines : nullptr; line != nullptr;) {
    ListNode* next = line->next;
    std::string lineLevels, lineMask;
    if (!IsUserComment(line->text) && SplitUserLine(line->text, lineLevels, lineMask) && !lineMask.empty() &&
        lineMask.find('!') == std::string::npos) {
      std::string ignored;
      // Only the result of the removal is used, as a test for a shared level; the entry is not
      // changed by it. An entry without levels passes this test as well.
      bool wanted = levels.empty() || MergeLevels(lineLevels.c_str(), levels.c_str(), ignored, ML_REMOVE);
      bool present = false;
      for (WindowInfo* window = gWindowList; window != nullptr && !present; window = window->next) {
        // A nonzero result for a single channel is enough to keep the entry, and the outer loop
        // then stops looking.
        if (window->type == WT_CHANNEL && window->hwnd != nullptr &&
            UpdateNickList(lineMask.c_str(), window, 2, 0) != 0)
          present = true;
      }
      if (wanted && !present) {
        users->lines = ListRemove(users->lines, line);
        ++count;
      }
    }
    line = next;
  }
  if (count > 0) MarkUsersModified();
  if (call.show) {
    Tell(call.window, count > 0 ? "*** Flushed " + std::to_string(count) + " nicks"
                                : std::string("*** No nicks needed to be flushed"));
  }
  return CR_CONTINUE;
}

// Sets the level that GetUserLevel falls back on; without a word it is only reported.
CommandResult CmdDlevel(const CommandCall& call) {
  if (HasWord(call, 1)) {
    long level = std::strtol(WordAt(call, 1), nullptr, 10);
    // Kept within 1 to 999: 0, a negative number or a word gives 1, and 5000 gives 999.
    gDefaultLevel = level <= 0 ? 1 : level > 999 ? 999 : static_cast<int>(level);
  }
  if (call.show) Tell(call.window, "* Remote default user level is set to " + std::to_string(gDefaultLevel));
  return CR_CONTINUE;
}
