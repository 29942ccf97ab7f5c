// Event engine: FireEvent fills the event context, each loaded script is scanned for its best matching
// raw-, on- or ctcp-line, and the match's commands run.
#include "commands/events.h"

#include "commands/commands.h"
#include "commands/remote.h"
#include "commands/users.h"
#include "core/core.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "script/script.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Runs the scripts' answers to an event. FireEvent saves gEvent, fills a fresh one with the nick,
// address and affected target, and calls ScanScriptsForEvent as often as the event needs. In each
// script still loaded, NextEventLine offers lines whose level and event word fit, MatchEventFields
// may make one the kept match, and RunMatchedEventLine runs what is kept when the search ends.
// These steps share gEvent and the event globals, and events can nest, so FireEvent puts gEvent
// back afterwards and FireSocketEvent does so for the socket and its error.
EventContext gEvent;
HWND gEventWindow = nullptr;
ScriptSocket* gEventSocket = nullptr;
int gSockErr = 0;
DnsRequest* gEventDns = nullptr;
std::string gEventText;
// Optional hook, called after a matched line has run; null means there is none.
void (*gAfterEventLine)() = nullptr;

namespace {

// The longest line text and its null. The line copy, the rest and the command buffer share this
// size.
constexpr int kRestSize = LIST_TEXT_MAX + 1;

char* SkipBlanks(char* text) {
  while (*text == ' ') ++text;
  return text;
}

char FoldUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool Is(const std::string& name, const char* word) { return CompareNoCase(name.c_str(), word) == 0; }

void SetNick(const char* nick) {
  gEvent.nick = nick != nullptr ? nick : "";
  if (gEvent.nick.size() > static_cast<std::size_t>(kEventNickMax)) gEvent.nick.resize(kEventNickMax);
}
// No address and an empty address are different things: hasAddress is what the level lookup and
// the identifiers test.
void SetAddress(const char* address) {
  gEvent.hasAddress = address != nullptr;
  gEvent.address = address != nullptr ? address : "";
}

const char* OwnNick() { return gAltNickInUse ? gAltNick : gNick; }

// The value of a %variable field; false when the variable is unknown.
bool VariableValue(const char* field, std::string& value) {
  char buffer[kEvaluateBufferSize];
  if (GetVariable(field, buffer) == nullptr) return false;
  value = buffer;
  return true;
}

// Moves the cursor along the chain the pass walks, past disabled lines.
ListNode* NextOnChain(ListNode* line, int preDisplay) {
  // An event socket takes precedence over the pre-display chain. The same choice is made at each
  // step, so the walk stays on one chain.
  auto step = [preDisplay](ListNode* from) {
    if (gEventSocket != nullptr) return NextInSocketChain(from);
    if (preDisplay) return NextInPreDisplayChain(from);
    return NextInEventChain(from);
  };
  ListNode* next = step(line);
  while (next != nullptr && LineEnabled(next) == 0) next = step(next);
  return next;
}

// Walks the user's level list for the candidate's level text; true when an item counts.
bool MatchLevelList(const std::string& list, const std::string& levelText) {
  // The first character decides whether levels are compared as numbers or as names.
  bool numeric = IsDigit(levelText[0]);
  long wanted = std::strtol(levelText.c_str(), nullptr, 10);
  // The level of the line already kept in this script, or 0 when there is none.
  long kept = gEvent.keptLevel.empty() ? 0 : std::strtol(gEvent.keptLevel.c_str(), nullptr, 10);
  bool exactFromHere = false;
  std::size_t position = 0;
  for (int index = 0; position <= list.size(); ++index) {
    std::size_t comma = list.find(',', position);
    std::string item = list.substr(position, comma == std::string::npos ? std::string::npos : comma - position);
    position = comma == std::string::npos ? list.size() + 1 : comma + 1;
    std::size_t start = 0;
    while (start < item.size() && (item[start] == '=' || item[start] == '+')) {
      // Both prefixes stay in force for the items after this one: "=" through exactFromHere, "+"
      // through gEvent.exact.
      if (item[start] == '=') exactFromHere = true;
      else gEvent.exact = 1;
      ++start;
    }
    item.erase(0, start);
    // Only the first item also covers lower levels; later ones must be equal. With the list
    // "10,20" and nothing kept, a line for 5 fits through 10, a line for 15 fits neither, and a
    // line for 20 fits through 20.
    bool exactItem = exactFromHere || index > 0;
    if (item.empty()) continue;
    if (numeric) {
      if (!IsDigit(item[0])) continue;
      long value = std::strtol(item.c_str(), nullptr, 10);
      if (gEvent.exact && value != wanted) continue;
      // An equal level does not replace the kept line, so among lines of one level the first
      // stays.
      if (wanted <= kept) continue;
      if (exactItem ? value != wanted : value < wanted) continue;
    } else if (IsDigit(item[0]) || CompareNoCase(item.c_str(), levelText.c_str()) != 0) {
      continue;
    }
    gEvent.userItem = item;
    return true;
  }
  return false;
}

// The comparison prefixes of a level field, for events with an affected nick.
bool ComparisonHolds(const std::string& field) {
  bool more = field.find('>') != std::string::npos;
  bool less = field.find('<') != std::string::npos;
  bool equal = field.find('=') != std::string::npos;
  int a = gEvent.actingLevel, b = gEvent.affectedLevel;
  // The pairs come before the single signs, because a field with ">=" also contains ">" and "=".
  // Without a sign the comparison holds.
  if (more && equal) return a >= b;
  if (more && less) return a != b;
  if (more) return a > b;
  if (less && equal) return a <= b;
  if (less) return a < b;
  if (equal) return a == b;
  return true;
}

// The first field of a raw line against the event number.
bool RawLineMatches(char* text, char* rest) {
  // The cut comes first so that the field ends at its separator before it is read.
  char* after = NextEventField(text);
  char* field = SkipBlanks(text);
  if (*field == '&') {
    // Lines marked "&" are left out once the event is halted.
    if (gHalted) return false;
    ++field;
  }
  if (*field == '\0') return false;
  std::string value = field;
  if (*field == '%' && !VariableValue(field, value)) return false;
  int number = ToInt(gEvent.name.c_str());
  // IsInteger comes first so that text which is no number is not converted and then compared.
  if (value != "*" && !(IsInteger(value.c_str()) && ToInt(value.c_str()) == number)) return false;
  gEvent.numeric = number;
  std::snprintf(rest, kRestSize, "%s", after != nullptr ? after : "/return");
  return true;
}

// The level field and event word of an on- or ctcp-line (text after its keyword).
bool EventLineMatches(const std::string& levelList, char* text, char* rest) {
  text = SkipBlanks(text);
  if (StartsWithNoCase(text, "me:")) {
    // "me:" limits the line to events whose nick is the user's own; the level field follows it.
    if (!IsMyNick(gEvent.nick.c_str())) return false;
    text = SkipBlanks(text + 3);
  }
  char* colon = std::strchr(text, ':');
  if (colon == nullptr || colon[1] == '\0') return false;
  std::string field(text, static_cast<std::size_t>(colon - text));
  // The comparison signs count only when the event has an affected nick or mask.
  if (!gEvent.affected.empty() && !ComparisonHolds(field)) return false;
  if (field.find('&') != std::string::npos && gHalted) return false;
  // Set anew for each candidate, so nothing carries over from the line before. The prefixes may
  // stand anywhere in the field, and MatchLevelList can still switch exact on.
  gEvent.exact = field.find('+') != std::string::npos;
  gEvent.opCheck = field.find('@') != std::string::npos;
  gEvent.notMe = field.find('!') != std::string::npos;
  // The level starts after the prefix characters: "@!10" sets opCheck and notMe and leaves "10".
  std::size_t start = field.find_first_not_of("&+@!*^ ");
  std::string level = start == std::string::npos ? std::string() : field.substr(start, kEventLevelTextMax);
  level = level.substr(0, level.find('!'));
  if (field.find('*') != std::string::npos) {
    // "*" fits whatever the user's level is, so the level list is not consulted. Since it is not a
    // digit, keeping such a line also ends the script's search.
    gEvent.levelText = "*";
    gEvent.userItem = "1";
  } else {
    if (level.empty()) return false;
    gEvent.levelText = level;
    if (!MatchLevelList(levelList, level)) return false;
  }
  char* word = SkipBlanks(colon + 1);
  // Must come before the comparisons: until the cut, word runs on to the end of the line.
  char* after = NextEventField(word);
  std::string name = gEvent.name;
  if (gEvent.pass == EP_ON) {
    if (std::strcmp(word, "*") != 0 && !Is(name, word)) return false;
  } else {
    std::string pattern = word;
    if (*word == '%' && !VariableValue(word, pattern)) return false;
    if (pattern != "*") {
      // A wildcard pattern is tried against the whole ctcp text, a plain one only against its
      // leading word.
      if (pattern.find_first_of("*?") != std::string::npos) {
        if (!MatchWildcard(pattern.c_str(), name.c_str())) return false;
      } else {
        if (name.size() < pattern.size() || CompareNoCase(name.substr(0, pattern.size()).c_str(), pattern.c_str()) != 0)
          return false;
        // The pattern has to end where a word ends: "PING" fits "PING 123" but not "PINGX".
        if (name.size() > pattern.size() && name[pattern.size()] != ' ') return false;
      }
    }
  }
  // With nothing after the event word, "/return" becomes the rest, so an event that needs no
  // fields still has a command to keep.
  std::snprintf(rest, kRestSize, "%s", after != nullptr ? after : "/return");
  return true;
}

// Whether a loaded script holds any line of the kind a pass scans: most messages fire events that no
// script answers, and they skip the whole scan. A script without lines (the empty one kept when no script
// is loaded) has nothing to scan, compiled or not.
bool AnyScriptHasLinesFor(int pass) {
  // FireEvent passes a pre-display event in as EP_ON, so three kinds cover what is asked here.
  const int kind = pass == EP_RAW ? SLC_RAW : pass == EP_CTCP ? SLC_CTCP : SLC_ON;
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file->type == RFT_SCRIPT && file->lines != nullptr && (file->eventLineKinds & (1u << kind)) != 0) return true;
  }
  return false;
}

// NOTIFY and UNOTIFY fire once per entry that changed; each is marked fired whether a script answers.
void MarkNotifyEntriesFired(int wanted) {
  for (NotifyEntry* entry = gNotifyList; entry != nullptr; entry = entry->next) {
    // The same value FireEvent sets when it fires an entry. Left as it was, the entry would be
    // fired again by the next event of its kind.
    if (entry->state == wanted) entry->state = 5;
  }
}

// Empties only what Keep stored. With keptLevel gone, the next numeric line is again measured
// against 0.
void ClearKeptMatch() {
  gEvent.keptLevel.clear();
  gEvent.keptUserLevel.clear();
  gEvent.command.clear();
  gEvent.params.clear();
  gEvent.chan.clear();
  gEvent.blockLine = nullptr;
}

}  // namespace

// Points into gEvent.name, so it must not be held while another event or scan can change the name.
const char* CurrentEventName() { return gEvent.name.c_str(); }

// Ends the field in place and returns the part after it, or null when there is none. "#a:/echo"
// leaves "#a" and returns "/echo"; "#a { x" leaves "#a" and returns "{ x".
char* NextEventField(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    if (*p == ':') {
      *p = '\0';
      char* after = SkipBlanks(p + 1);
      // The colon is already overwritten at this point, so the field is cut even when null is
      // returned.
      return *after == '\0' ? nullptr : after;
    }
    if (*p != '{') continue;
    // A block at the very start means that there is no field before it.
    if (p == text) return nullptr;
    // A brace inside a word belongs to the text; only one after a blank opens a block.
    if (p[-1] != ' ') continue;
    for (char* blank = p - 1; blank >= text && *blank == ' '; --blank) *blank = '\0';
    return p;
  }
  return nullptr;
}

int CheckHaltCommand(const char* command) {
  const char* p = command;
  while (*p == ' ') ++p;
  if (*p != '=' && *p != '!') return 0;
  const char* after = p + 1;
  while (*after == ' ') ++after;
  // Text after the sign makes it an ordinary command.
  if (*after != '\0') return 0;
  if (*p == '=') {
    ClearKeptMatch();
  } else {
    ClearKeptMatch();
    // "!" also makes the event's result 0 and ends the search in this script. After "=" the search
    // goes on, and a later line can still be kept.
    gEvent.result = 0;
    gEvent.continueScan = 0;
  }
  return 1;
}

int NextEventLine(const std::string& levelList, char* rest, int preDisplay) {
  while (gEvent.cursor != nullptr) {
    ListNode* line = gEvent.cursor;
    gEvent.candidate = line;
    // The cursor moves on before the line is examined, so both `continue` and a return leave it at
    // the next line to try.
    gEvent.cursor = NextOnChain(line, preDisplay);
    // The socket event names share "SOCK", so their key letter is at index 4, the first one after
    // it.
    bool socketLine = line->value == SLC_ON && LineKeyPosition(line) == 4;
    if (line->value == SLC_GROUP_OFF) {
      if (gEventSocket == nullptr && !preDisplay) {
        // Replaces the cursor just set, so the walk goes on along the group chain. In the socket
        // and pre-display chains the marker is only passed over.
        gEvent.cursor = NextInGroupChain(line);
      }
      continue;
    }
    if (gEventSocket == nullptr && socketLine) continue;
    if (line->value == SLC_NONE || line->value > SLC_GROUP_OFF) continue;
    // Matching writes nulls into the text, so it works on a copy and the script's line stays
    // whole.
    char text[kRestSize];
    std::snprintf(text, sizeof text, "%s", line->text);
    char* body = SkipBlanks(text);
    if (gEvent.pass == EP_RAW) {
      if (line->value != SLC_RAW) continue;
      // The key sorts out lines without reading their text; 0 means that the line has to be read.
      if (LineKey(line) != 0 && LineKey(line) != ToInt(gEvent.name.c_str())) continue;
      // The 3 skips the keyword "raw"; the on and ctcp branches skip 2 and 4 characters.
      if (RawLineMatches(SkipBlanks(body + 3), rest)) return 1;
      continue;
    }
    if (gEvent.pass == EP_ON) {
      if (line->value != SLC_ON) continue;
      int position = LineKeyPosition(line);
      // A name too short for the key position gives a null character, which turns away a line that
      // has a key.
      char at = position < static_cast<int>(gEvent.name.size()) ? FoldUpper(gEvent.name[position]) : '\0';
      if (LineKey(line) != 0 && LineKey(line) != at) continue;
      if (LinePreDisplay(line) != preDisplay) continue;
      body += 2;
    } else {
      if (line->value != SLC_CTCP) continue;
      char first = gEvent.name.empty() ? '\0' : FoldUpper(gEvent.name[0]);
      if (LineKey(line) != 0 && LineKey(line) != first) continue;
      body += 4;
    }
    if (EventLineMatches(levelList, body, rest)) return 1;
  }
  return 0;
}

int RunEventCommand(HWND window, const std::string& command, ListNode* after, const char* params, int kind) {
  if (command.empty()) return CR_CONTINUE;
  // Without "{" the command is a single line and `after` is not used.
  if (command[0] != '{') return RunCommandLine(window, command.c_str(), params, kind);
  std::size_t start = command.find_first_not_of(' ', 1);
  std::string first = start == std::string::npos ? std::string() : command.substr(start);
  if (first.empty()) {
    // A bare "{" runs the block from the next line; when there is none, nothing runs.
    if (after == nullptr) return CR_CONTINUE;
    return ExecuteScript(window, after, params, kind, 0, nullptr, nullptr, nullptr, nullptr, 1);
  }
  // The text after the "{" runs as the block's first line, followed by the lines after the matched line.
  std::vector<char> text(first.begin(), first.end());
  text.push_back('\0');
  // The node and its text live in this call, so they are valid only until ExecuteScript returns.
  ListNode head{};
  head.text = text.data();
  head.next = after;
  head.prev = &head;
  return ExecuteScript(window, &head, params, kind, 0, nullptr, nullptr, nullptr, nullptr, 1);
}

void RunMatchedEventLine() {
  if (gEvent.command.empty()) return;
  HWND window = gStatusWnd;
  // An INPUT command runs in the window where the text was entered, other events in the status
  // window.
  if (Is(gEvent.name, "INPUT") && gEventWindow != nullptr) window = gEventWindow;
  // Copies, because a command may fire another event, which replaces and restores gEvent while
  // these texts are in use.
  std::string command = gEvent.command;
  std::string params = gEvent.params;
  int result = RunEventCommand(window, command, gEvent.blockLine, params.empty() ? nullptr : params.c_str(), LK_EVENT);
  // The result is only ever lowered here, so a halt in one script is not undone by the next.
  if (result == CR_HALT || gHalted) gEvent.result = 0;
  if (gAfterEventLine != nullptr) gAfterEventLine();
}

void ScanScriptsForEvent(const char* name, int pass, int preDisplay) {
  gEvent.name = name;
  gEvent.pass = pass;
  // One event can be scanned more than once, so the results of the previous lookup have to go.
  gEvent.levelList.clear();
  gEvent.matchedMask.clear();
  gEvent.actingLevel = gEvent.affectedLevel = 0;
  if (!gEvent.nick.empty()) {
    const char* address = gEvent.hasAddress ? gEvent.address.c_str() : nullptr;
    if (!gEvent.affected.empty()) {
      // With an affected nick the level list is that user's and not the sender's. The sender is
      // looked up only for the number that ComparisonHolds needs.
      gEvent.affectedLevel = GetUserLevel(gEvent.affected.c_str(), nullptr, &gEvent.levelList, &gEvent.matchedMask);
      gEvent.actingLevel = GetUserLevel(gEvent.nick.c_str(), address, nullptr, nullptr);
    } else {
      GetUserLevel(gEvent.nick.c_str(), address, &gEvent.levelList, &gEvent.matchedMask);
    }
  } else {
    gEvent.levelList = std::to_string(gDefaultLevel);
  }
  ScriptFile* savedScript = gCurrentScript;
  // The records as the scan found them: a run may unload or reload scripts, so each is checked to be
  // still loaded before it is visited.
  std::vector<ScriptFile*> records;
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file->type == RFT_SCRIPT) records.push_back(file);
  }
  char rest[kRestSize];
  char command[kRestSize];
  for (ScriptFile* record : records) {
    if (!IsRemoteFile(record)) continue;
    gCurrentScript = record;
    // Each script starts without a kept match, so it can run a line of its own whatever the
    // scripts before it did.
    ClearKeptMatch();
    gEvent.numeric = -1;
    gEvent.notMe = gEvent.opCheck = gEvent.exact = 0;
    gEvent.continueScan = 1;
    gEvent.cursor = record->lines;
    while (gEvent.cursor != nullptr && gEvent.continueScan) {
      if (!NextEventLine(gEvent.levelList, rest, preDisplay)) break;
      MatchEventFields(rest, command);
      // A numeric match goes on looking for a higher level; a raw line, "*" or a named level is
      // final.
      if (!gEvent.keptLevel.empty() && (pass == EP_RAW || !IsDigit(gEvent.keptLevel[0]))) break;
    }
    // Runs after the search is over, so a script runs one line for the scan and not each line that
    // fitted.
    if (!gEvent.keptLevel.empty()) RunMatchedEventLine();
  }
  gCurrentScript = savedScript;
}

int FireEvent(const char* name, int pass) {
  if (name == nullptr) return 1;
  if (!AnyScriptHasLinesFor(pass == EP_PRE_DISPLAY ? EP_ON : pass)) {
    // The entries must be marked even when no script is scanned, since the loop that marks them
    // further down is not reached.
    if (pass == EP_ON && (CompareNoCase(name, "NOTIFY") == 0 || CompareNoCase(name, "UNOTIFY") == 0))
      MarkNotifyEntriesFired(CompareNoCase(name, "NOTIFY") == 0 ? 2 : 3);
    return 1;
  }
  ReleaseHeldNames();  // a script may read the nick lists
  // Saved as a whole because a running command can fire another event before this one is done.
  EventContext saved = gEvent;
  gEvent = EventContext{};
  int preDisplay = pass == EP_PRE_DISPLAY ? 1 : 0;
  // From here on a pre-display event is an on-event that differs only by its flag.
  if (preDisplay) pass = EP_ON;
  gEvent.pass = pass;
  gEvent.preDisplay = preDisplay;
  gEvent.result = 1;
  std::string event = name;
  // The name is a parameter because one event may be scanned under other names, as MODE is below.
  auto scan = [&](const char* as) { ScanScriptsForEvent(as, pass, preDisplay); };
  auto sender = [] {
    SetNick(EventToken(0));
    SetAddress(gSenderAddress);
  };
  WindowInfo* window = gEventWindow != nullptr ? FindWindowByHandle(gEventWindow) : nullptr;
  if (pass != EP_ON) {
    sender();
    scan(name);
  } else if (Is(event, "CHAT") || Is(event, "SERV")) {
    if (gEventDccChat != nullptr) {
      SetNick(gEventDccChat->nick.c_str());
      scan(name);
    }
  } else if (Is(event, "OPEN")) {
    if (gEventDccChat != nullptr) SetNick(gEventDccChat->nick.c_str());
    else sender();
    scan(name);
  } else if (Is(event, "CLOSE")) {
    // Other windows are not scanned when they close, and the result stays 1.
    if (gEventDccChat != nullptr) {
      SetNick(gEventDccChat->nick.c_str());
      scan(name);
    } else if (window != nullptr && (window->type == WT_QUERY || window->type == WT_CUSTOM)) {
      SetNick(window->name.c_str());
      std::string address = QueryAddress(window);
      SetAddress(address.empty() ? nullptr : address.c_str());
      scan(name);
    }
  } else if (Is(event, "CONNECT") || Is(event, "DISCONNECT")) {
    SetNick(OwnNick());
    scan(name);
  } else if (Is(event, "DCCSERVER")) {
    if (gEventDccGet != nullptr || gEventDccChat != nullptr) {
      SetNick(gEventDccGet != nullptr ? gEventDccGet->nick.c_str() : gEventDccChat->nick.c_str());
      scan(name);
    }
  } else if (Is(event, "DNS")) {
    if (gEventDns != nullptr) {
      SetNick(gEventDns->label);
      scan(name);
    }
  } else if (Is(event, "ERROR")) {
    SetNick(gServerName);
    SetAddress(gSenderAddress);
    scan(name);
  } else if (Is(event, "FILESENT") || Is(event, "SENDFAIL")) {
    if (gEventDccSend != nullptr) {
      SetNick(gEventDccSend->nick.c_str());
      scan(name);
    }
  } else if (Is(event, "FILERCVD") || Is(event, "GETFAIL")) {
    if (gEventDccGet != nullptr) {
      SetNick(gEventDccGet->nick.c_str());
      scan(name);
    }
  } else if (Is(event, "INPUT") || Is(event, "MIDIEND") || Is(event, "WAVEEND")) {
    scan(name);
  } else if (Is(event, "KICK")) {
    sender();
    gEvent.affected = EventToken(3);
    scan(name);
  } else if (StartsWithNoCase(name, "SOCK")) {
    if (gEventSocket != nullptr) {
      SetAddress(gEventSocket->address.c_str());
      scan(name);
    }
  } else if (Is(event, "MODE")) {
    sender();
    // IRC nicks contain no dot, so a dot in the sender's name marks a server.
    bool fromServer = gEvent.nick.find('.') != std::string::npos;
    const char* modes = EventToken(3);
    // strspn passes over the signs and the letters that have events of their own. "+o" leaves
    // nothing and fires no MODE; "+ob-l" stops at "l" and does.
    if (modes[std::strspn(modes, "+-obvh")] != '\0') scan(fromServer ? "SERVERMODE" : "MODE");
    // Indexed by the change kind, so the order has to follow the MCK_ values from MCK_OP to
    // MCK_DEHELP.
    static const char* const kChangeNames[] = {"OP", "DEOP", "BAN", "UNBAN", "VOICE", "DEVOICE", "HELP", "DEHELP"};
    std::vector<std::pair<std::string, int>> changes;
    // Copied first, because a script run by one of the scans could cause gModeChanges to change.
    for (ListNode* change = gModeChanges; change != nullptr; change = change->next) changes.emplace_back(change->text, change->value);
    for (const auto& [target, kind] : changes) {
      if (kind < MCK_OP || kind > MCK_DEHELP) continue;
      sender();
      gEvent.affected = target;
      const char* as = kind == MCK_OP && fromServer ? "SERVEROP" : kChangeNames[kind];
      scan(as);
    }
  } else if (Is(event, "NOTIFY") || Is(event, "UNOTIFY")) {
    int wanted = Is(event, "NOTIFY") ? 2 : 3;
    for (NotifyEntry* entry = gNotifyList; entry != nullptr; entry = entry->next) {
      if (entry->state != wanted) continue;
      // Marked before the scan, so an event fired from within the script does not take the same
      // entry again.
      entry->state = 5;
      std::string text = entry->nick;
      std::size_t bang = text.find('!');
      // An entry without "!" is all nick: npos makes substr take the whole text.
      SetNick(text.substr(0, bang).c_str());
      if (bang != std::string::npos) SetAddress(text.c_str() + bang + 1);
      else SetAddress(nullptr);
      scan(name);
    }
  } else {
    sender();
    scan(name);
  }
  // Has to be read before the saved context overwrites it.
  int result = gEvent.result;
  gEvent = saved;
  return result;
}

int FireSocketEvent(const char* name, ScriptSocket* record, int error) {
  ScriptSocket* savedSocket = gEventSocket;
  int savedError = gSockErr;
  gEventSocket = record;
  gSockErr = error;
  // A halt left from an earlier event would keep "&" lines from matching and turn the result into
  // 0.
  gHalted = 0;
  int result = FireEvent(name, EP_ON);
  // The outer event's socket may have been closed by this one.
  gEventSocket = IsScriptSocket(savedSocket) ? savedSocket : nullptr;
  gSockErr = savedError;
  return result;
}
