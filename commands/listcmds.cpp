// List and switch commands: /auto, /protect, /ignore with its listing, /notify, /flood, /ial, /identd,
// /debug, /updatenl and /resetidle.
#include "commands/echo.h"
#include "commands/scriptcmds.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/input.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "script/texthelpers.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Handlers that switch features on and off and edit the lists behind them, keeping their state in
// globals. For auto-op and ignore, a first word of on, off or nothing sets or prints the switch;
// otherwise a switch word picks add or remove, and the entry is changed directly or, if a mask
// type is given, built from the nick's address. When that address is not known yet, the change is
// handed to a queued request with the details it needs. The remaining commands set their flags,
// clear what belongs to them and print the resulting state.
constexpr int kTimedIgnoreDefault = 60;
constexpr int kTimedIgnoreLeast = 2;
constexpr const char* kAllIgnoreKinds = ",private,channel,notice,ctcp,invite,codes";

HWND WindowOf(const CommandCall& call) { return call.window != nullptr ? call.window : gStatusWnd; }

void SayState(const CommandCall& call, const char* text) {
  if (call.show) PrintSeparated(WindowOf(call), text, gColourInfo2);
}

// The switch word's operation: "a" adds (1), "r" removes (2); 1 without a switch word.
struct ListSwitch {
  std::string word;  // lower-cased, empty without a switch word
  int op = 1;
  int next = 1;      // the word after the switch word
};

ListSwitch ReadListSwitch(const CommandCall& call) {
  ListSwitch result;
  const char* word = WordAt(call, 1);
  if (word[0] != '-') return result;
  result.next = 2;
  result.word = word;
  for (char& c : result.word) c = FoldLower(c);
  // Both letters are looked for anywhere in the word and "r" is tested last, so "-ar" removes.
  // Without a switch word the function has returned above with the defaults, add and word 1.
  if (result.word.find('a') != std::string::npos) result.op = 1;
  if (result.word.find('r') != std::string::npos) result.op = 2;
  return result;
}

// "on" or "off" set the switch and print its state; no word prints it. False for any other word.
bool HandleOnOff(const CommandCall& call, int& flag, const char* onText, const char* offText) {
  const char* word = WordAt(call, 1);
  if (EqualsNoCase(word, "on")) flag = 1;
  else if (EqualsNoCase(word, "off")) flag = 0;
  else if (word[0] != '\0') return false;
  SayState(call, flag ? onText : offText);
  return true;
}

WindowInfo* RecordOf(const CommandCall& call) { return FindWindowByHandle(WindowOf(call)); }

}  // namespace

CommandResult CmdAuto(const CommandCall& call) {
  // A nick called "on" or "off" is caught here as a switch unless -a or -r comes first.
  if (HandleOnOff(call, gAutoOpOn, "*** Auto-Op is ON", "*** Auto-Op is OFF")) return CR_CONTINUE;
  ListSwitch list = ReadListSwitch(call);
  if (!HasWord(call, list.next)) return ReportInsufficient(call);
  std::string nick = WordAt(call, list.next);
  std::string channels;
  int typeIndex = list.next + 1;
  // Channels are one word starting with "#", and the index moves on only if it is there, so the
  // mask type is found either way: "/auto Bob 3" and "/auto Bob #x 3" both read 3.
  if (WordAt(call, typeIndex)[0] == '#') channels = WordAt(call, typeIndex++);
  if (!HasWord(call, typeIndex)) {
    UpdateAutoOpList(list.op, nick.c_str(), channels.c_str(), call.show);
    return CR_CONTINUE;
  }
  if (!IsConnected(1)) return CR_ERROR;
  int maskType = ToInt(WordAt(call, typeIndex));
  std::string address;
  // A known address is shaped into a mask at once. Otherwise the queued request carries what is
  // needed to finish later: operation, channels, mask type and the window for output.
  if (LookUpIalAddress(nick.c_str(), &address)) {
    UpdateAutoOpList(list.op, ShapeAddressMask(address, maskType).c_str(), channels.c_str(), call.show);
    return CR_CONTINUE;
  }
  if (!QueueUserhostAction(nick.c_str(), channels.c_str(), RecordOf(call), maskType, 0, call.show, WindowOf(call),
                           list.op, UH_AUTOOP, call.fromEvent))
    return CR_ERROR;
  return CR_CONTINUE;
}

CommandResult CmdProtect(const CommandCall& call) {
  if (HandleOnOff(call, gProtectOn, "*** Protect is ON", "*** Protect is OFF")) return CR_CONTINUE;
  ListSwitch list = ReadListSwitch(call);
  std::string nick = WordAt(call, list.next);
  if (nick.empty()) return CR_CONTINUE;
  std::string channels;
  // Each further word is taken as a channel: "#a #b" is passed on as "#a,#b".
  for (int i = list.next + 1; HasWord(call, i); ++i) {
    if (!channels.empty()) channels += ',';
    channels += WordAt(call, i);
  }
  UpdateProtectList(list.op, nick.c_str(), channels.c_str(), call.show);
  return CR_CONTINUE;
}

// ---------------------------------------------------------------------------------------------------
// /ignore

namespace {

struct IgnoreKind {
  char letter;
  const char* word;
};
// The letter is what the switch word and the listing use, the word is what an entry's text holds.
// The table order is also the order of the letters in the listing.
constexpr IgnoreKind kIgnoreKinds[] = {
    {'p', "private"}, {'c', "channel"}, {'n', "notice"}, {'t', "ctcp"},
    {'i', "invite"},  {'k', "codes"},   {'x', "exclude"},
};

// Compares whole items between commas, so a word never matches inside a longer one; the empty item
// before a leading comma matches none of the words in the table.
bool HoldsWord(const std::string& switches, const char* word) {
  std::size_t start = 0;
  while (start <= switches.size()) {
    std::size_t end = switches.find(',', start);
    if (end == std::string::npos) end = switches.size();
    if (switches.compare(start, end - start, word) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The entry's line of the listing, or empty when the filter leaves it out.
std::string IgnoreListingLine(const char* text, const std::string& filter) {
  const char* comma = std::strchr(text, ',');
  // An entry without kinds returns its mask alone, before the filter is looked at, so it is listed
  // whatever the filter says.
  if (comma == nullptr || comma[1] == '\0') return std::string(text, comma != nullptr ? comma : text + std::strlen(text));
  std::string mask(text, comma);
  std::string switches = comma + 1;
  for (char& c : switches) c = FoldLower(c);
  std::string letters;
  for (const IgnoreKind& kind : kIgnoreKinds)
    if (HoldsWord(switches, kind.word)) letters += kind.letter;
  bool excluded = letters.find('x') != std::string::npos;
  // Exclusions stay hidden unless the filter asks for "x", even when the filter is empty.
  if (excluded && filter.find('x') == std::string::npos) return "";
  // Other entries need a letter in common with a non-empty filter: "private,notice" gives "pn", so
  // a filter with "n" shows it and one with just "c" does not.
  if (!filter.empty() && !excluded) {
    bool shown = false;
    for (char letter : letters) shown = shown || filter.find(letter) != std::string::npos;
    if (!shown) return "";
  }
  return mask + " (" + (letters.empty() ? std::string("all") : letters) + ")";
}

void ListIgnores(const CommandCall& call, const std::string& switchWord) {
  HWND window = WindowOf(call);
  if (gIgnoreList == nullptr) {
    PrintSeparated(window, "* Ignore list empty", gColourInfo);
    return;
  }
  bool framed = window == gStatusWnd;
  if (framed) PrintSeparator(window, gColourInfo);
  gPrintWrap = 0;
  PrintToWindow(window, "* Ignore list:", gColourInfo);
  // "-lp" leaves "lp", where the "l" matches no kind letter. Plain "-l" has to give an empty
  // filter, as a lone "l" would hide the entries that have kinds.
  std::string filter = switchWord == "-l" ? "" : switchWord.substr(1);
  for (ListNode* entry = gIgnoreList; entry != nullptr; entry = entry->next) {
    std::string line = IgnoreListingLine(entry->text, filter);
    if (line.empty()) continue;
    gPrintWrap = 0;
    PrintToWindow(window, line, gColourInfo);
  }
  if (framed) PrintSeparator(window, gColourInfo);
}

}  // namespace

CommandResult CmdIgnore(const CommandCall& call) {
  const char* first = WordAt(call, 1);
  if (first[0] == '-') {
    std::string lower = first;
    for (char& c : lower) c = FoldLower(c);
    // Tested before the other switches, so an "l" anywhere in the word lists the entries and
    // nothing is changed.
    if (lower.find('l') != std::string::npos) {
      ListIgnores(call, lower);
      return CR_CONTINUE;
    }
  }
  if (HandleOnOff(call, gIgnoreOn, "*** Ignore is ON", "*** Ignore is OFF")) return CR_CONTINUE;
  ListSwitch list = ReadListSwitch(call);
  std::string switches;
  int seconds = 0;
  if (!list.word.empty()) {
    // "-pn" gives ",private,notice": each kind is led by its comma as in kAllIgnoreKinds, and the
    // test for a lone ",exclude" below relies on that.
    for (const IgnoreKind& kind : kIgnoreKinds)
      if (list.word.find(kind.letter) != std::string::npos) switches += std::string(",") + kind.word;
    if (switches.empty() || switches == ",exclude") {
      // Without a kind letter every kind is meant (an "x" alone still marks the exclusion).
      bool exclude = !switches.empty() || list.op == 2;
      // Removal without kind letters includes the exclusion too, so "-r" covers all seven kinds.
      switches = std::string(kAllIgnoreKinds) + (exclude ? ",exclude" : "");
    }
    std::size_t u = list.word.find('u');
    if (u != std::string::npos) {
      const char* digits = list.word.c_str() + u + 1;
      if (*digits >= '0' && *digits <= '9') {
        // "-u1" is raised to 2 seconds and a number beyond the int range is held at its maximum;
        // "-u" with no digit behind it means 60. Only the first "u" is looked at.
        long value = std::strtol(digits, nullptr, 10);
        seconds = value < kTimedIgnoreLeast ? kTimedIgnoreLeast : (value > 0x7fffffffL ? 0x7fffffff : static_cast<int>(value));
      } else {
        seconds = kTimedIgnoreDefault;
      }
    }
  } else {
    switches = kAllIgnoreKinds;
  }
  if (!HasWord(call, list.next)) return ReportInsufficient(call);
  std::string nick = WordAt(call, list.next);
  // A nick without a further word is passed on as typed, connected or not; a word after it is a
  // mask type and needs the address.
  if (!HasWord(call, list.next + 1)) {
    UpdateIgnoreList(list.op, nick.c_str(), switches.c_str(), seconds, call.show);
    return CR_CONTINUE;
  }
  if (!IsConnected(1)) return CR_ERROR;
  int maskType = ToInt(WordAt(call, list.next + 1));
  std::string address;
  if (LookUpIalAddress(nick.c_str(), &address)) {
    UpdateIgnoreList(list.op, ShapeAddressMask(address, maskType).c_str(), switches.c_str(), seconds, call.show);
    return CR_CONTINUE;
  }
  // The request has the same fields as for /auto: switches travel where that command passes
  // channels, and seconds where it passes 0. UH_IGNORE tells the two apart.
  if (!QueueUserhostAction(nick.c_str(), switches.c_str(), RecordOf(call), maskType, seconds, call.show,
                           WindowOf(call), list.op, UH_IGNORE, call.fromEvent))
    return CR_ERROR;
  return CR_CONTINUE;
}

// ---------------------------------------------------------------------------------------------------
// /notify

namespace {

void SayNotify(const CommandCall& call, const std::string& text) {
  if (call.show) PrintSeparated(WindowOf(call), text, gColourInfo2);
}

CommandResult CheckNotifyNow(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  gNotifyOn = 1;
  // With gIsonPending set, the call resets the state and starts no poll of its own; a non-zero
  // gChannelsListState also prevents polling, but without the reset.
  if (gIsonPending != nullptr) {
    ResetNotifyState();
    return CR_CONTINUE;
  }
  if (gChannelsListState != 0) return CR_CONTINUE;
  if (gNotifyList == nullptr) {
    SayNotify(call, "*** Your notify list is empty");
    return CR_CONTINUE;
  }
  ResetNotifyState();
  PollNotifyList(1);
  return CR_CONTINUE;
}

}  // namespace

CommandResult CmdNotify(const CommandCall& call) {
  std::string first = WordAt(call, 1);
  if (first.empty()) return CheckNotifyNow(call);
  if (EqualsNoCase(first.c_str(), "-h")) {
    if (gNotifyWnd != nullptr) PostMessage(gNotifyWnd, WM_CLOSE, 0, 0);
    return CR_CONTINUE;
  }
  if (EqualsNoCase(first.c_str(), "-s")) {
    if (!IsConnected(1)) return CR_ERROR;
    OpenNotifyWindow();
    return CR_CONTINUE;
  }
  if (EqualsNoCase(first.c_str(), "on")) {
    if (!gNotifyOn) {
      gNotifyOn = 1;
      ResetNotifyState();
      // Being offline merely skips the poll here, so notify can be switched on before connecting.
      if (IsConnected(0)) PollNotifyList(1);
    }
    SayNotify(call, "*** Notify is ON");
    return CR_CONTINUE;
  }
  if (EqualsNoCase(first.c_str(), "off")) {
    if (gNotifyOn) {
      gNotifyOn = 0;
      ResetNotifyState();
    }
    SayNotify(call, "*** Notify is OFF");
    return CR_CONTINUE;
  }
  bool remove = EqualsNoCase(first.c_str(), "-r");
  // "-a" is optional, but it lets a nick that reads as a switch word, such as "on", be added.
  int index = (remove || EqualsNoCase(first.c_str(), "-a")) ? 2 : 1;
  if (!HasWord(call, index)) return ReportInsufficient(call);
  std::string nick = WordAt(call, index);
  if (remove) {
    NotifyEntry* entry = FindNotifyEntry(nick.c_str());
    if (entry == nullptr) {
      SayNotify(call, "* /notify: " + nick + " isn't in list");
      return CR_CONTINUE;
    }
    if (gNotifyWnd != nullptr) {
      // The window is updated while the entry still exists, marked as off IRC first; after
      // RemoveNotifyEntry the pointer must not be used.
      entry->onIrc = 0;
      UpdateNotifyWindowEntry(entry);
    }
    RemoveNotifyEntry(nick.c_str());
    SayNotify(call, "*** Removed " + nick + " from notify list");
    return CR_CONTINUE;
  }
  // A leading "+" belongs to the entry but not to the nick: lookup and messages use "Bob" for
  // "+Bob", while AddNotifyEntry gets the word with its sign.
  const char* bare = nick[0] == '+' ? nick.c_str() + 1 : nick.c_str();
  if (FindNotifyEntry(bare) != nullptr) {
    SayNotify(call, "* /notify: " + std::string(bare) + " is already in list");
    return CR_CONTINUE;
  }
  std::string note = JoinWordsFrom(call, index + 1);
  if (!AddNotifyEntry(nick.c_str(), note.c_str(), "")) return CR_ERROR;
  SayNotify(call, "*** Added " + std::string(bare) + " to notify list");
  // A successful add turns notify on even if it was off.
  gNotifyOn = 1;
  ResetNotifyState();
  if (IsConnected(0)) PollNotifyList(1);
  return CR_CONTINUE;
}

// ---------------------------------------------------------------------------------------------------
// /flood, /ial, /identd, /debug, /updatenl, /resetidle

namespace {

constexpr int kFloodTriggerDefault = 100;
constexpr int kFloodQueueDefault = 20;
constexpr int kFloodUserDefault = 4;
constexpr int kFloodIgnoreDefault = 30;

void SayStatus(const CommandCall& call, const char* text) {
  if (call.show) PrintSeparated(gStatusWnd, text, gColourInfo);
}

// The defaults come first, so values not given fall back to them and not to the earlier settings:
// "/flood 50 5" gives trigger 100 (50 is under the least), queue 5, user 4 and ignore 30.
void ReadFloodSettings(const CommandCall& call) {
  gFloodTrigger = kFloodTriggerDefault;
  gFloodQueueLines = kFloodQueueDefault;
  gFloodUserLines = kFloodUserDefault;
  gFloodIgnoreSeconds = kFloodIgnoreDefault;
  int value = ToInt(WordAt(call, 1));
  if (value >= kFloodTriggerDefault) gFloodTrigger = value;
  if (!HasWord(call, 2)) return;
  value = ToInt(WordAt(call, 2));
  if (value > 0) gFloodQueueLines = value;
  if (!HasWord(call, 3)) return;
  value = ToInt(WordAt(call, 3));
  if (value > 0) gFloodUserLines = value;
  if (!HasWord(call, 4)) return;
  value = ToInt(WordAt(call, 4));
  if (value >= 0) gFloodIgnoreSeconds = value;
}

}  // namespace

CommandResult CmdFlood(const CommandCall& call) {
  const char* first = WordAt(call, 1);
  if (EqualsNoCase(first, "off")) {
    gFloodOn = 0;
    // The pointer is cleared right after the free because a later /flood reads it to count the
    // waiting messages.
    ListFree(gFloodQueue);
    gFloodQueue = nullptr;
    SayStatus(call, "*** Flood protection is OFF");
    return CR_CONTINUE;
  }
  if (EqualsNoCase(first, "clear")) {
    ListFree(gFloodQueue);
    gFloodQueue = nullptr;
    SayStatus(call, "*** Flood queue cleared");
    return CR_CONTINUE;
  }
  // "on" keeps the current numbers; words other than the three names are read as numbers and
  // replace all four. With no word the state is just printed.
  if (EqualsNoCase(first, "on")) {
    gFloodOn = 1;
  } else if (first[0] != '\0') {
    gFloodOn = 1;
    ReadFloodSettings(call);
  }
  if (!call.show) return CR_CONTINUE;
  if (!gFloodOn) {
    PrintSeparated(gStatusWnd, "*** Flood protection is OFF", gColourInfo);
    return CR_CONTINUE;
  }
  char line[160];
  PrintSeparator(gStatusWnd, gColourInfo);
  PrintToWindow(gStatusWnd, "*** Flood protection is ON", gColourInfo);
  std::snprintf(line, sizeof line, "*** Trigger: %d, Queue: %d, User: %d, Ignore: %d", gFloodTrigger, gFloodQueueLines,
                gFloodUserLines, gFloodIgnoreSeconds);
  PrintToWindow(gStatusWnd, line, gColourInfo);
  std::snprintf(line, sizeof line, "*** %d messages waiting in queue", gFloodQueue != nullptr ? ListCount(gFloodQueue) : 0);
  PrintToWindow(gStatusWnd, line, gColourInfo);
  PrintSeparator(gStatusWnd, gColourInfo);
  return CR_CONTINUE;
}

CommandResult CmdIal(const CommandCall& call) {
  const char* word = WordAt(call, 1);
  if (EqualsNoCase(word, "on")) {
    // The list starts afresh when it is switched on, but a repeated "on" keeps what has been
    // gathered.
    if (!gIalOn) ClearIal();
    gIalOn = 1;
  } else if (EqualsNoCase(word, "off")) {
    ClearIal();
    gIalOn = 0;
  }
  if (call.show)
    PrintSeparated(WindowOf(call), gIalOn ? "*** Internal address list is ON" : "*** Internal address list is OFF",
                   gColourInfo2);
  return CR_CONTINUE;
}

CommandResult CmdIdentd(const CommandCall& call) {
  const char* word = WordAt(call, 1);
  if (EqualsNoCase(word, "on")) {
    char id[IRC_FIELD_SIZE];
    // Without a second word the current id is checked again; a refused id returns before a setting
    // or socket is touched.
    std::snprintf(id, sizeof id, "%s", HasWord(call, 2) ? WordAt(call, 2) : gIdentUserId);
    std::string typed = id;  // the check may change its copy; the id is kept as typed
    if (!CheckIdentUserId(id)) return ReportInvalid(call);
    std::snprintf(gIdentUserId, sizeof gIdentUserId, "%s", typed.c_str());
    gIdentOn = 1;
    // The old sockets are closed before the start message is posted, so they are gone by the time
    // the main window handles it.
    CloseIdentSockets(0);
    if (gMainWnd != nullptr) PostMessage(gMainWnd, WMU_IDENTD_START, 0, 0);
  } else if (EqualsNoCase(word, "off")) {
    gIdentOn = 0;
    CloseIdentSockets(0);
  }
  if (call.show) {
    std::string text = gIdentOn ? "*** Identd is ON (" + std::string(gIdentUserId) + ")" : "*** Identd is OFF";
    PrintSeparated(WindowOf(call), text, gColourInfo2);
  }
  return CR_CONTINUE;
}

namespace {
int gDebugWarned = 0;  // the warning about what debug.log holds is given once
}

CommandResult CmdDebug(const CommandCall& call) {
  // A word other than "on" switches the output off; no word leaves the flag alone.
  if (HasWord(call, 1)) gDebugOn = EqualsNoCase(WordAt(call, 1), "on") ? 1 : 0;
  PrintSeparated(gStatusWnd, gDebugOn ? "*** Output to debug.log is ON" : "*** Output to debug.log is OFF", gColourInfo);
  if (gDebugOn && !gDebugWarned) {
    gDebugWarned = 1;
    PrintSeparated(gStatusWnd,
                   "* debug.log now holds every line sent to and received from the server, private messages "
                   "included (passwords are masked)",
                   gColourInfo);
  }
  return CR_CONTINUE;
}

CommandResult CmdUpdatenl(const CommandCall&) {
  gNickListUpdated = 1;
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
    if (record->type != WT_CHANNEL || record->hwnd == nullptr) continue;
    struct Marked {
      std::string nick;
      int mark;
    };
    // Nicks are copied and their marks cleared in a first pass, and the removals run in a second,
    // so that the walk over nickList does not depend on nodes that UpdateNickList may take away.
    std::vector<Marked> marked;
    // The PART, KICK and QUIT handlers mark a leaving nick's entry (aux5: 1 leaving, 2 purge too).
    for (ListNode* entry = record->nickList; entry != nullptr; entry = entry->next) {
      if (entry->aux5 != 1 && entry->aux5 != 2) continue;
      const char* nick = entry->text;
      while (*nick == '@' || *nick == '+' || *nick == '%') ++nick;
      marked.push_back({nick, entry->aux5});
      entry->aux5 = 0;
    }
    for (const Marked& member : marked) {
      UpdateNickList(member.nick.c_str(), record, 0, 0);
      if (gIalOn) RemoveIalNick(member.nick.c_str(), member.mark == 2);
    }
  }
  return CR_CONTINUE;
}

CommandResult CmdResetidle(const CommandCall& call) {
  long seconds = HasWord(call, 1) ? std::strtol(WordAt(call, 1), nullptr, 10) : 0;
  // Setting the time back makes the idle time start at the given value: "/resetidle 60" counts as
  // 60 seconds without input.
  gLastInputTime = GetTimeNow() - seconds;
  return CR_CONTINUE;
}
