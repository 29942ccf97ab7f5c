// Plain text of a window and /say, and every command word that no built-in takes, sent to the server.
#include <cctype>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "commands/echo.h"
#include "commands/handlers.h"
#include "commands/popups.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "script/errors.h"
#include "script/texthelpers.h"

// Turns text typed into a window, and commands that no built-in takes, into lines for the server
// or a DCC chat. SendPlainText picks the route by window type: a chat goes over its own
// connection, a channel or query as PRIVMSG, and a sound file request on a channel may go to one
// nick. PassCommandToServer rebuilds a command from its words, first noting what the replies will
// need. Both share gAway, which AWAY with a message sets and a bare AWAY clears.
int gAway = 0;

constexpr std::size_t kWhoFilterMax = 90;

namespace {

void PrintOwnText(HWND window, const char* text) {
  // The flag is raised only around this one print and must drop again, or later lines would be
  // printed as user text too.
  gPrintUserText = 1;
  PrintOwnLine(window, OwnPrefix() + text, gColourOwn, 2, false);
  gPrintUserText = 0;
}

// The text is printed here and sent with a line end added. An idle session, or a window without
// one, gives CR_ERROR and prints nothing.
int SendToChat(WindowInfo* record, const char* text) {
  DccChatSession* session = FindDccChatByWindow(record->hwnd);
  if (session == nullptr || session->state == DCHAT_IDLE) return CR_ERROR;
  PrintOwnText(record->hwnd, text);
  SendDccChatText(session, (std::string(text) + "\n").c_str());
  // A fileserver session on the peer's DCC server: "get file" also starts the get of that file.
  if (session->dccServerRole != 0 && session->requestKind == 1) {
    const char* rest = text;
    while (*rest == ' ') ++rest;
    // The blanks around the word are skipped, so "  get   notes.txt" requests "notes.txt"; a "get"
    // with nothing after it requests nothing.
    if (StartsWithNoCase(rest, "get ")) {
      rest += 4;
      while (*rest == ' ') ++rest;
      if (*rest != '\0') RequestDccServerGet(session, rest);
    }
  }
  return CR_CONTINUE;
}

bool IsSoundFileName(const std::string& extension) {
  return CompareNoCase(extension.c_str(), ".wav") == 0 || CompareNoCase(extension.c_str(), ".mid") == 0 ||
         CompareNoCase(extension.c_str(), ".mp3") == 0;
}

// "!nick folder\file.wav" on a channel goes to that nick alone; 1 when it was sent so.
bool SendPrivateFileRequest(WindowInfo* record, const char* text, int fromEvent) {
  // The search starts after the "!". Each false return below leaves the text to the caller, which
  // then sends it to the channel as usual.
  const char* blank = std::strchr(text + 1, ' ');
  if (blank == nullptr) return false;
  std::string nick(text + 1, blank);
  std::string path = blank + 1;
  if (path.empty() || nick.empty() || UpdateNickList(nick.c_str(), record, 2, 0) == 0) return false;
  // The folder is dropped before the extension is sought, so a dot in a folder name does not
  // count. The example above is sent as "PRIVMSG nick :!nick file.wav".
  std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  if (!IsSoundFileName(name.substr(dot))) return false;
  SendServerLine("PRIVMSG " + nick + " :!" + nick + " " + name + "\n", fromEvent);
  PrintSeparated(record->hwnd, "-> *" + nick + "* !" + nick + " " + name, gColourOwn);
  return true;
}

}  // namespace

int SendPlainText(HWND window, char*, char*, const char* text, int fromEvent) {
  if (text == nullptr || text[0] == '\0') return CR_ERROR;
  WindowInfo* record = FindWindowByHandle(window);
  if (!IsChannelWindow(record) && !IsQueryLikeWindow(record)) {
    if (IsConnected(1)) return ReportText("*** You're not on a channel");
    return CR_ERROR;
  }
  // Chats branch off before the connection test, because a DCC chat works without the server.
  if (IsChatWindow(record)) return SendToChat(record, text);
  if (!IsConnected(1)) return CR_ERROR;
  if (record->subType == WST_MESSAGES && record->type == WT_QUERY) return ReportText("*** Use /msg in this window");
  if (IsChannelWindow(record) && gFileRequestPrivate && text[0] == '!' &&
      SendPrivateFileRequest(record, text, fromEvent))
    return CR_CONTINUE;
  SendServerLine("PRIVMSG " + record->name + " :" + text + "\n", fromEvent);
  PrintOwnText(window, text);
  if (gCancelAwayOnKey && gAway) {
    // AWAY without a message ends the away state on the server, so gAway is cleared along with it.
    SendServerLine("AWAY\n", 0);
    gAway = 0;
  }
  return CR_CONTINUE;
}

CommandResult CmdSay(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  std::string text = JoinWordsFrom(call, 1);
  return SendPlainText(call.window, call.work1, call.work2, text.c_str(), call.fromEvent) ? CR_CONTINUE : CR_ERROR;
}

namespace {

// The argument (from 1) that carries the trailing parameter of a command; 0 for none.
int TrailingArgument(const char* command) {
  static const struct {
    const char* word;
    int argument;
  } kTrailing[] = {
      {"AWAY", 1},     {"CONNECT", 3}, {"ERROR", 1}, {"GLOBOPS", 1}, {"KICK", 3},    {"KILL", 2},
      {"LOCOPS", 1},   {"MODE", 9},    {"OPER", 9},  {"PRIVMSG", 2}, {"SUMMON", 3},  {"SQUIT", 2},
      {"SWALLOPS", 1}, {"TOPIC", 2},   {"TRACE", 2}, {"USER", 4},    {"WALLOPS", 1},
  };
  for (const auto& row : kTrailing)
    if (std::strcmp(row.word, command) == 0) return row.argument;
  // Arguments are numbered from 1, so 0 matches none and every word is joined with a plain space.
  return 0;
}

// WHO of a channel: its window awaits one more end reply, and a third word is a local filter of the
// replies that the line leaves out. Returns the argument to leave out, 0 for none.
int NoteWhoRequest(const CommandCall& call) {
  const char* target = WordAt(call, 1);
  if (!IsChannelName(target)) return 0;
  WindowInfo* record = FindWindowByName(target);
  // The count goes up even without a filter word, since an end reply comes for each WHO.
  if (record != nullptr) ++record->pendingWho;
  if (!HasWord(call, 2)) return 0;
  // For "WHO #chan text" the filter "text", cut to kWhoFilterMax characters, is stored, and the
  // server gets just "WHO #chan".
  std::string filter = std::string(WordAt(call, 2)).substr(0, kWhoFilterMax);
  ListNode* added = ListAdd(gWhoFilters, filter.c_str(), LIST_APPEND, 0);
  // The head of the list is replaced only on success, so a failed add does not lose the filters
  // already stored.
  if (added != nullptr) gWhoFilters = added;
  return 2;
}

}  // namespace

// The command word is upper-cased in place, in the caller's own word array, which the comparisons
// below and TrailingArgument depend on. A help file of that name is tried first, before the word
// changes.
CommandResult PassCommandToServer(const CommandCall& call) {
  char* command = call.words[0];
  if (OpenCommandHelpFile(command, HasWord(call, 1) ? WordAt(call, 1) : nullptr)) return CR_CONTINUE;
  for (char* c = command; *c != '\0'; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  if (std::strcmp(command, "WALLCHOPS") == 0) return CmdOmsg(call);
  if (!IsConnected(1)) return CR_ERROR;

  int trailing = TrailingArgument(command);
  int leftOut = 0;
  // These notes are made before the line is sent, so they are in place when the replies arrive.
  if (std::strcmp(command, "AWAY") == 0) gAway = HasWord(call, 1) ? 1 : 0;
  if (std::strcmp(command, "USERHOST") == 0) ++gRawUserhostCount;
  if (std::strcmp(command, "WHO") == 0) leftOut = NoteWhoRequest(call);
  if (std::strcmp(command, "WHOIS") == 0 && HasWord(call, 1))
    QueueWhoisTarget(FindWindowByHandle(call.window), WordAt(call, 1));

  std::string line = command;
  // Stops at the first missing word. The argument that NoteWhoRequest claimed is skipped.
  for (int i = 1; HasWord(call, i); ++i) {
    if (i == leftOut) continue;
    line += i == trailing ? " :" : " ";
    line += WordAt(call, i);
  }
  SendServerLine(line + "\n", call.fromEvent);
  return CR_CONTINUE;
}
