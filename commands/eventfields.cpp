// Event line fields: the fields of each event after a line's event word, checked against the event in
// progress; a line whose fields match becomes its script's kept match.
#include "commands/events.h"

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/textutil.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "script/script.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <cstring>
#include <string>

namespace {

// Decides whether the part of a script line after its event word fits the event in progress, and
// records the line when it does. MatchEventFields picks the raw, ctcp or on-line matcher by the
// pass; the matcher cuts the line in place with NextEventField, compares the fields with server
// tokens or the event's DCC, socket and window records, and ends in Keep. A matcher that returns
// early leaves the earlier match as it was. The level text and user item must be set before Keep,
// which copies them.
bool Is(const std::string& name, const char* word) { return CompareNoCase(name.c_str(), word) == 0; }
bool IsAny(const std::string& name, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (Is(name, word)) return true;
  }
  return false;
}

// Returns a pointer into the same buffer, so cuts made through it change the caller's line.
char* SkipBlanks(char* text) {
  while (*text == ' ') ++text;
  return text;
}

// Writes value only on success. Success is judged by the returned pointer and not by the text, so
// value may come back empty.
bool VariableValue(const char* name, std::string& value) {
  char buffer[kEvaluateBufferSize];
  if (GetVariable(name, buffer) == nullptr) return false;
  value = buffer;
  return true;
}

// A text field: a wildcard pattern, or a %variable holding one.
bool TextFieldMatches(const char* field, const std::string& text) {
  std::string pattern = field;
  // An unknown variable rejects the line; its name is not tried as a literal pattern.
  if (field[0] == '%' && !VariableValue(field, pattern)) return false;
  return MatchWildcard(pattern.c_str(), text.c_str()) != 0;
}

// '?' and '=' both accept whatever is not a channel name. An empty target passes '*' and fails
// '@'.
bool SingleWhere(char c, const char* target) {
  switch (c) {
    case '*': return true;
    case '#': return IsChannelName(target) != 0;
    case '?':
    case '=': return IsChannelName(target) == 0;
    case '@': return target[0] == '@';
    default: return false;
  }
}

// Tokens from `from` on joined by single blanks, stopping before one that would pass the limit.
std::string JoinTokens(int from, std::size_t limit) {
  std::string text;
  // The first null token ends the message; the bound keeps the loop inside the array when no slot
  // is null.
  for (int i = from; i < SERVER_TOKENS_MAX && gServerTokens[i] != nullptr; ++i) {
    // The extra 1 is the blank in front of a token that is not the first. With limit 10, "abcd"
    // and "efgh" make 9 characters; a following "x" would make 11 and is left out whole.
    std::size_t length = std::strlen(gServerTokens[i]) + (text.empty() ? 0 : 1);
    // A limit of 0 means no limit.
    if (limit != 0 && text.size() + length > limit) break;
    if (!text.empty()) text += ' ';
    text += gServerTokens[i];
  }
  return text;
}

// Chan() in the identifiers takes the empty text as "no channel stored" and then asks the event
// window.
std::string ChannelOrEmpty(const char* name) { return IsChannelName(name) ? name : ""; }

// The part of a window name after its last blank (the whole name when none, or nothing after it).
std::string AfterLastBlank(const std::string& name) {
  std::size_t blank = name.rfind(' ');
  if (blank == std::string::npos || blank + 1 == name.size()) return name;
  return name.substr(blank + 1);
}

// The list match compares names literally, so the wildcard test is what lets "bo*" fit "bob".
bool WhereOrWildcard(const char* field, const std::string& target) {
  return MatchWhereField(field, target.c_str()) || MatchWildcard(field, target.c_str());
}

// Makes the line the kept match, unless its command part is "=" or "!".
void Keep(const char* command, const std::string& params, const std::string& chan) {
  // A lone "=" or "!" asks to forget what was kept so far; the check does that itself, and nothing
  // of this line is stored.
  if (CheckHaltCommand(command)) return;
  gEvent.command = command;
  gEvent.params = params;
  gEvent.chan = chan;
  // An opening "{" needs the lines that follow the matched one, and RunEventCommand continues from
  // this node.
  gEvent.blockLine = command[0] == '{' && gEvent.candidate != nullptr ? gEvent.candidate->next : nullptr;
  // A non-empty keptLevel is how the scan knows that a line matched, and its number is what a
  // later numeric line has to exceed.
  gEvent.keptLevel = gEvent.levelText;
  gEvent.keptUserLevel = gEvent.userItem;
}

// The CLOSE and OPEN window-kind field.
bool WindowKindMatches(const char* given) {
  std::string field = given;
  if (given[0] == '%' && !VariableValue(given, field)) return false;
  DccChatSession* chat = gEventDccChat;
  const std::string& nick = gEvent.nick;
  switch (field[0]) {
    case '?':
    case '@':
      // An open DCC session rules out these two kinds. Of the bare characters, "?" takes a nick
      // that is not a channel name and "@" one that starts with "@".
      return chat == nullptr && WhereOrWildcard(field.c_str(), nick);
    case '=':
    case '!': {
      bool fileserver = field[0] == '!';
      if (chat == nullptr || (chat->fileserver != 0) != fileserver) return false;
      // The character alone accepts the session whatever its nick; "=bob" passes "bob" on to the
      // list match.
      return field.size() == 1 || MatchWhereField(field.c_str() + 1, chat->nick.c_str());
    }
    case '*':
      return WhereOrWildcard(field.c_str(), nick);
    default:
      return false;
  }
}

// The INPUT event's optional where field; false when it does not hold.
bool InputWhereMatches(const char* field, bool hasCommand) {
  WindowInfo* window = gEventWindow != nullptr ? FindWindowByHandle(gEventWindow) : nullptr;
  // Without an event window, or when its handle is no longer found, the field cannot hold.
  if (window == nullptr) return false;
  bool query = window->type == WT_QUERY;
  // The cases only reject; a window of the right kind still has to pass the name check below.
  switch (field[0]) {
    case '#': if (window->type != WT_CHANNEL) return false; break;
    case '?': if (!query || (window->subType != WST_QUERY && window->subType != WST_MESSAGES)) return false; break;
    case '=': if (!query || window->subType != WST_CHAT) return false; break;
    case '!': if (!query || window->subType != WST_FSERV) return false; break;
    case '@': if (window->name.empty() || window->name[0] != '@') return false; break;
    default: break;
  }
  if (!hasCommand) return true;
  if (field[0] == '=' || field[0] == '!') {
    if (field[1] == '\0') return true;
    // Only the last word of the window name is compared, so "=bob" fits a chat window named "Chat
    // bob".
    return WhereOrWildcard(field + 1, AfterLastBlank(window->name));
  }
  return WhereOrWildcard(field, window->name);
}

void MatchCtcpFields(char* rest) {
  rest = SkipBlanks(rest);
  char* command = rest;
  // The where field is optional, and its first character decides whether one is looked for.
  if (*rest == '*' || *rest == '#' || *rest == '?') {
    char* after = NextEventField(rest);
    // When nothing follows the cut, command still points at the start, so the text itself is taken
    // as the command.
    if (after != nullptr) {
      if (!MatchWhereField(rest, EventToken(2))) return;
      command = after;
    }
  }
  std::string params = gEvent.name;
  // With only blanks in the name the search gives npos, and the whole text is erased.
  params.erase(0, params.find_first_not_of(' ') == std::string::npos ? params.size() : params.find_first_not_of(' '));
  Keep(command, params, ChannelOrEmpty(EventToken(2)));
}

void MatchRawFields(char* rest) {
  // The cut ends the text field in place, so rest can be read as that field alone further down.
  char* command = NextEventField(rest);
  if (command == nullptr) return;
  std::string text = JoinTokens(2, kRawParamsMax);
  if (!TextFieldMatches(SkipBlanks(rest), text)) return;
  // A raw line has no level field. Without these values Keep would store an empty keptLevel and
  // the scan would not run the line.
  gEvent.levelText = "1";
  gEvent.userItem = "1";
  Keep(command, text, "");
}

// Branches on the name given to the scan, so one server message can come here as MODE and again as
// OP or BAN. The branch decides how many fields are read and which token or record supplies the
// text; a name without a branch keeps nothing.
void MatchOnFields(char* rest) {
  const std::string& name = gEvent.name;
  bool notMe = gEvent.notMe != 0;
  bool op = gEvent.opCheck != 0;
  if (notMe && IsMyNick(gEvent.nick.c_str())) {
    // For these events "!" does not apply. CONNECT, for example, is fired with the user's own
    // nick, so the prefix would otherwise silence it.
    bool exempt = IsAny(name, {"CONNECT", "DISCONNECT", "DNS", "ERROR", "INPUT", "MIDIEND", "WAVEEND", "USERMODE",
                               "WALLOPS"}) || StartsWithNoCase(name.c_str(), "SOCK");
    if (!exempt) return;
  }
  // Called only in the branches whose token 2 is the target; in the others an "@" prefix has no
  // effect.
  auto opHolds = [&] { return !op || AmIOpOn(EventToken(2)); };
  // EventToken gives "" for an absent token, so the branches need no null checks.
  const char* t2 = EventToken(2);
  const char* t3 = EventToken(3);

  // Events without fields: the whole rest is the command part.
  auto noFields = [&](const std::string& params, const std::string& chan) {
    char* command = SkipBlanks(rest);
    // A line with no command part keeps nothing, and an earlier match stays.
    if (*command == '\0') return;
    Keep(command, params, chan);
  };
  // One field, then the command part.
  char* first = SkipBlanks(rest);
  // Must run before `first` is compared: until the cut, `first` still includes the command part.
  auto oneField = [&]() -> char* { return NextEventField(first); };

  if (Is(name, "ACTION") || Is(name, "NOTICE") || Is(name, "TEXT")) {
    if (!opHolds()) return;
    std::string text = t3;
    if (Is(name, "ACTION")) {
      // The text starts after the first blank of token 3: "ACTION waves" gives "waves". Without a
      // blank there is no text and the line is skipped.
      const char* blank = std::strchr(t3, ' ');
      if (blank == nullptr) return;
      text = blank + 1;
    }
    char* where = oneField();
    if (where == nullptr) return;
    char* command = NextEventField(where);
    if (command == nullptr || !TextFieldMatches(first, text) || !MatchWhereField(where, t2)) return;
    // An ACTION stores its target as the channel even when that is a nick; the other two store
    // channel names only.
    Keep(command, text, Is(name, "ACTION") ? std::string(t2) : ChannelOrEmpty(t2));
  } else if (IsAny(name, {"BAN", "DEOP", "DEHELP", "DEVOICE", "HELP", "OP", "SERVEROP", "UNBAN", "VOICE", "JOIN",
                          "KICK", "MODE", "SERVERMODE", "PART", "TOPIC"})) {
    if (!opHolds()) return;
    char* command = oneField();
    if (command == nullptr || !MatchWhereField(first, t2)) return;
    std::string params;
    // Token 3 of a KICK is the kicked nick, so its text is token 4. Modes and their arguments are
    // separate tokens and have to be joined again. For the other events of the group params stays
    // empty.
    if (Is(name, "KICK")) params = EventToken(4);
    else if (Is(name, "MODE") || Is(name, "SERVERMODE")) params = JoinTokens(3, 0);
    else if (Is(name, "PART") || Is(name, "TOPIC")) params = t3;
    Keep(command, params, t2);
  } else if (Is(name, "INVITE")) {
    char* command = oneField();
    // An INVITE has the invited nick in token 2 and the channel in token 3.
    if (command == nullptr || !MatchWhereField(first, t3)) return;
    Keep(command, "", t3);
  } else if (Is(name, "CHAT") || Is(name, "SERV")) {
    if (gEventDccChat == nullptr) return;
    char* command = oneField();
    if (command == nullptr || !TextFieldMatches(first, gEventText)) return;
    Keep(command, gEventText, "");
  } else if (Is(name, "CLOSE") || Is(name, "OPEN")) {
    char* command = oneField();
    if (command == nullptr || !WindowKindMatches(first)) return;
    Keep(command, gEventWindow == nullptr ? std::string(t3) : std::string(), "");
  } else if (Is(name, "CTCPREPLY") || Is(name, "SNOTICE")) {
    char* command = oneField();
    if (command == nullptr || !TextFieldMatches(first, t3)) return;
    Keep(command, t3, "");
  } else if (Is(name, "ERROR") || Is(name, "WALLOPS")) {
    std::string text = Is(name, "ERROR") ? JoinTokens(0, 0) : std::string(t2);
    char* command = oneField();
    if (command == nullptr || !TextFieldMatches(first, text)) return;
    Keep(command, text, "");
  } else if (Is(name, "DCCSERVER")) {
    // The chat record is looked at first, so "SEND" applies only when no chat is set. With neither
    // record kind is null and the line fails.
    const char* kind = gEventDccChat != nullptr ? (gEventDccChat->fileserver ? "FSERVE" : "CHAT")
                                                : gEventDccGet != nullptr ? "SEND" : nullptr;
    char* command = oneField();
    if (kind == nullptr || command == nullptr || !TextFieldMatches(first, kind)) return;
    Keep(command, "", "");
  } else if (IsAny(name, {"FILERCVD", "GETFAIL", "FILESENT", "SENDFAIL"})) {
    bool get = Is(name, "FILERCVD") || Is(name, "GETFAIL");
    // The record has to fit the direction of the transfer, since its file name is read through the
    // pointer next.
    if (get ? gEventDccGet == nullptr : gEventDccSend == nullptr) return;
    std::string file = get ? gEventDccGet->fileName : gEventDccSend->fileName;
    std::string masks = first;
    char* command = oneField();
    if (command == nullptr) return;
    masks = first;
    if (first[0] == '%' && !VariableValue(first, masks)) return;
    if (!MatchFileMasks(masks.c_str(), file.c_str())) return;
    Keep(command, "", "");
  } else if (Is(name, "INPUT")) {
    // Text that does not start with a where character is the command itself. strchr also finds the
    // terminating null, so an empty rest needs its own test.
    if (std::strchr("*#?@=!", first[0]) == nullptr || first[0] == '\0') {
      noFields(gEventText, "");
      return;
    }
    char* command = oneField();
    if (command == nullptr || !InputWhereMatches(first, true)) return;
    Keep(command, gEventText, "");
  } else if (StartsWithNoCase(name.c_str(), "SOCK")) {
    if (gEventSocket == nullptr) return;
    char* command = oneField();
    if (command == nullptr || !TextFieldMatches(first, gEventSocket->name)) return;
    Keep(command, "", "");
  } else if (Is(name, "CONNECT")) {
    noFields(gAltNickInUse ? gAltNick : gNick, "");
  } else if (Is(name, "DISCONNECT")) {
    noFields(gServerHost, "");
  } else if (IsAny(name, {"DNS", "MIDIEND", "WAVEEND", "NOTIFY", "UNOTIFY"})) {
    noFields("", "");
  } else if (Is(name, "NICK")) {
    // Set here and not before the scan, so the level lookup still goes by the old nick, while
    // $newnick can read the new one.
    gEvent.affected = t2;
    noFields("", "");
  } else if (Is(name, "NOSOUND")) {
    noFields(t3, ChannelOrEmpty(t2));
  } else if (Is(name, "QUIT")) {
    noFields(t2, "");
  } else if (Is(name, "USERMODE")) {
    noFields(t3, "");
  }
}

}  // namespace

const char* EventToken(int index) {
  if (index < 0 || index >= SERVER_TOKENS_MAX) return "";
  // A null ends the message, so a slot beyond one is not part of the line even if it holds a
  // pointer.
  for (int i = 0; i <= index; ++i) {
    if (gServerTokens[i] == nullptr) return "";
  }
  return gServerTokens[index];
}

void MatchEventFields(char* rest, char* command) {
  (void)command;
  if (gEvent.pass == EP_RAW) {
    MatchRawFields(rest);
    return;
  }
  if (gEvent.pass == EP_CTCP) {
    // MatchCtcpFields does not look at the "!" and "@" prefixes, so they are settled here;
    // MatchOnFields makes its own checks because some events are exempt.
    if (gEvent.notMe && IsMyNick(gEvent.nick.c_str())) return;
    if (gEvent.opCheck && !AmIOpOn(EventToken(2))) return;
    MatchCtcpFields(rest);
    return;
  }
  MatchOnFields(rest);
}

int MatchWhereField(const char* field, const char* target) {
  if (field == nullptr || target == nullptr || field[0] == '\0') return 0;
  if (field[1] == '\0' && std::strchr("*#?=@", field[0]) != nullptr) return SingleWhere(field[0], target);
  std::string list = field;
  // A field that is one %variable is replaced up front, so its value may be a comma list. Within a
  // list, a variable stands for a single item.
  if (field[0] == '%' && std::strchr(field, ',') == nullptr && !VariableValue(field, list)) return 0;
  std::size_t position = 0;
  // A position equal to the size still gives one last, empty item; a position past the size ends
  // the loop.
  while (position <= list.size()) {
    std::size_t comma = list.find(',', position);
    std::string item = list.substr(position, comma == std::string::npos ? std::string::npos : comma - position);
    position = comma == std::string::npos ? list.size() + 1 : comma + 1;
    item.erase(0, item.find_first_not_of(' ') == std::string::npos ? item.size() : item.find_first_not_of(' '));
    // An empty item ends the search: in "#a,,#b" the "#b" is not reached.
    if (item.empty()) return 0;
    item = item.substr(0, item.find(' '));
    if (item[0] == '%') {
      std::string value;
      // An unknown or empty variable drops only its own item.
      if (!VariableValue(item.c_str(), value)) continue;
      item = value;
      if (item.empty()) continue;
    }
    if (item.size() == 1 && std::strchr("*#?=@", item[0]) != nullptr) {
      if (SingleWhere(item[0], target)) return 1;
      continue;
    }
    if (CompareNoCase(item.c_str(), target) == 0) return 1;
  }
  return 0;
}

int MatchFileMasks(const char* masks, const char* file) {
  if (masks == nullptr || file == nullptr) return 0;
  std::string bare = FileNameOf(file);
  // With a folder in front, a mask may fit either the full path or the bare name.
  bool hasFolder = bare != file;
  std::string list = masks;
  std::size_t position = 0;
  while (position <= list.size()) {
    std::size_t comma = list.find(',', position);
    std::string item = list.substr(position, comma == std::string::npos ? std::string::npos : comma - position);
    position = comma == std::string::npos ? list.size() + 1 : comma + 1;
    item.erase(0, item.find_first_not_of(' ') == std::string::npos ? item.size() : item.find_first_not_of(' '));
    if (item.empty()) return 0;
    // A mask ends at its first blank.
    item = item.substr(0, item.find(' '));
    if (MatchWildcard(item.c_str(), file)) return 1;
    if (hasFolder && MatchWildcard(item.c_str(), bare.c_str())) return 1;
  }
  return 0;
}

int IsMyNick(const char* nick) {
  // An empty nick belongs to nobody, so an event without a sender does not count as the user's
  // own.
  if (nick == nullptr || *nick == '\0') return 0;
  return CompareNoCase(nick, gAltNickInUse ? gAltNick : gNick) == 0;
}

int AmIOpOn(const char* channel) {
  if (channel == nullptr || *channel == '\0') return 1;
  WindowInfo* window = FindWindowByName(channel);
  // Counts as op where the question does not apply, so an "@" line still runs for a private
  // message. Only an open channel window can give 0.
  if (window == nullptr || window->type != WT_CHANNEL) return 1;
  return UpdateNickList(gAltNickInUse ? gAltNick : gNick, window, 2, NICK_OP) != 0;
}
