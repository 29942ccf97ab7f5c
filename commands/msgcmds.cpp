// Message commands: /msg and /query, /notice, /me, /describe, /amsg and /ame, /omsg and /onotice,
// /ctcp, /ctcpreply, /raw and /quote.
#include <cctype>
#include <cstring>
#include <string>

#include "commands/echo.h"
#include "commands/handlers.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "script/texthelpers.h"

// Turns the words of a command into lines for the IRC server or for a DCC chat. The handlers check
// the words they need, join the rest into the text, and hand a finished line with its newline to
// SendServerLine or SendDccChatText, usually with an echo in a window. '=' targets in CmdMsg and
// CmdDescribe, and CmdMe in a chat window, take the chat route before the IsConnected check,
// because that route needs no server. call.fromEvent goes along to SendServerLine and also steers
// the choice of chat session and the raising of windows.
constexpr std::size_t kMsgTargetMax = 60;
constexpr std::size_t kAmsgLineLimit = 680;
constexpr int kOpsPerLine = 10;

namespace {

// A CTCP ACTION: the text between \001ACTION and \001.
std::string ActionOf(const std::string& text) { return "\001ACTION " + text + "\001"; }

std::string ToUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A window asked to the front by /msg -s or /query: restored when minimised or hidden, then on top,
// neither moved nor resized.
void RaiseWindow(HWND window) {
  if (IsIconic(window) || !IsWindowVisible(window)) ShowWindow(window, SW_RESTORE);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The chat session of a nick: the event's own session when the line comes from its event, else the
// first one with the nick; with `connectedOnly` only sessions in DCHAT_CONNECTED are looked at.
DccChatSession* FindChatOfNick(const char* nick, int fromEvent, bool connectedOnly) {
  // The event's session wins over an earlier one in the list with the same nick, and connectedOnly
  // does not apply to it. Any state but DCHAT_IDLE will do, so the callers test for
  // DCHAT_CONNECTED themselves.
  if (fromEvent && gEventDccChat != nullptr && gEventDccChat->state != DCHAT_IDLE &&
      CompareNoCase(gEventDccChat->nick.c_str(), nick) == 0)
    return gEventDccChat;
  for (DccChatSession* session = gDccChats; session != nullptr; session = session->next) {
    if (CompareNoCase(session->nick.c_str(), nick) != 0) continue;
    if (!connectedOnly || session->state == DCHAT_CONNECTED) return session;
  }
  return nullptr;
}

// Skips the '=' to get the nick and sends over the chat connection. A missing session is reported
// before missing text, so "/msg =bob" without a chat says "no such nick".
CommandResult MsgToChat(const CommandCall& call, const char* target, int textFrom) {
  const char* nick = target + 1;
  if (nick[0] == '\0') return ReportInsufficient(call);
  // Only the event's own session can be live without being connected: that one tells "not active".
  DccChatSession* session = FindChatOfNick(nick, call.fromEvent, true);
  if (session == nullptr) return ReportText("* /msg: no such nick");
  if (session->state != DCHAT_CONNECTED) return ReportText("* /msg: DCC Chat is not active");
  if (!HasWord(call, textFrom)) return ReportInsufficient(call);
  std::string text = JoinWordsFrom(call, textFrom);
  SendDccChatText(session, (text + "\n").c_str());
  if (call.show) PrintOwnLine(session->window, OwnPrefix() + text, gColourOwn, 2, false);
  return CR_CONTINUE;
}

}  // namespace

// Takes one of three routes: '=' goes to MsgToChat, a channel name or any other /msg goes straight
// to the server, and /query of a nick makes sure of a window first.
CommandResult CmdMsg(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  bool isQuery = EqualsNoCase(WordAt(call, 0), "query");
  bool raise = isQuery;
  int targetIndex = 1;
  if (EqualsNoCase(WordAt(call, 1), "-s")) {
    raise = true;
    targetIndex = 2;
  }
  if (!HasWord(call, targetIndex)) return ReportInsufficient(call);
  char* target = call.words[targetIndex];
  int textFrom = targetIndex + 1;
  if (target[0] == '=') return MsgToChat(call, target, textFrom);

  // The cut is made in place, in call.words, so the window lookup, the name of a new window and
  // the PRIVMSG all use the same shortened target. A '=' target has already left for MsgToChat and
  // is not cut.
  if (std::strlen(target) > kMsgTargetMax) target[kMsgTargetMax] = '\0';
  WindowInfo* named = FindWindowByName(target);
  if (named != nullptr && raise && !call.fromEvent) RaiseWindow(named->hwnd);
  std::string text = JoinWordsFrom(call, textFrom);

  if (IsChannelName(target) || !isQuery) {
    if (!IsConnected(1)) return CR_ERROR;
    // A /query gets here only for a channel: without text, raising the channel's window was the
    // whole job, while a /msg without text is an error.
    if (text.empty()) return isQuery ? CR_CONTINUE : ReportInsufficient(call);
    if (call.show) {
      if (named == nullptr)
        PrintOwnLine(call.window, std::string("-> *") + target + "* " + text, gColourOwn, 2, true);
      else
        PrintOwnLine(named->hwnd, OwnPrefix() + text, gColourOwn, 2, true);
    }
    SendServerLine(std::string("PRIVMSG ") + target + " :" + text + "\n", call.fromEvent);
    return CR_CONTINUE;
  }

  // /query of a nick opens its window restored, whatever the option for new query windows says.
  HWND query = named != nullptr ? named->hwnd : nullptr;
  if (query == nullptr) {
    // The old value goes back before the null test, so a failed creation does not leave the option
    // switched off.
    int iconify = gIconifyQuery;
    gIconifyQuery = 0;
    query = CreateWindowOfType(target, WT_QUERY, 0);
    gIconifyQuery = iconify;
    if (query == nullptr) return CR_ERROR;
  }
  if (text.empty()) return CR_CONTINUE;
  // Checked only now, so that a query window can be opened offline. When there is text as well,
  // the window stays open although the command fails.
  if (!IsConnected(1)) return CR_ERROR;
  PrintOwnLine(query, OwnPrefix() + text, gColourOwn, 2, false);
  SendServerLine(std::string("PRIVMSG ") + target + " :" + text + "\n", call.fromEvent);
  return CR_CONTINUE;
}

CommandResult CmdNotice(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  if (!HasWord(call, 1) || !HasWord(call, 2)) return ReportInsufficient(call);
  std::string target = WordAt(call, 1);
  std::string text = JoinWordsFrom(call, 2);
  if (call.show) PrintOwnLine(call.window, "-> -" + target + "- " + text, gColourOwn, 2, true);
  SendServerLine("NOTICE " + target + " :" + text + "\n", call.fromEvent);
  return CR_CONTINUE;
}

// The target comes from the window the command was given in: a chat window leads to its DCC
// session, a channel or query window to a PRIVMSG to record->name.
CommandResult CmdMe(const CommandCall& call) {
  WindowInfo* record = FindWindowByHandle(call.window);
  std::string text = JoinWordsFrom(call, 1);
  std::string echo = std::string("* ") + NickInUse() + " " + text;
  if (IsChatWindow(record)) {
    DccChatSession* session = FindDccChatByWindow(record->hwnd);
    if (session == nullptr || session->state == DCHAT_IDLE) return CR_ERROR;
    if (text.empty()) return ReportInsufficient(call);
    SendDccChatText(session, (ActionOf(text) + "\n").c_str());
    if (call.show) PrintOwnLine(call.window, echo, OwnActionColour(), 2, false);
    return CR_CONTINUE;
  }
  if (!IsConnected(1)) return CR_ERROR;
  // A WST_MESSAGES window would also pass the query test below, so it has to be turned away first;
  // otherwise its name would be used as the target.
  if (IsQueryLikeWindow(record) && record->subType == WST_MESSAGES)
    return ReportText("* /me: must use /msg in this window");
  if (!IsChannelWindow(record) && !IsQueryLikeWindow(record)) return ReportText("* /me: can't use /me in this window");
  if (text.empty()) return ReportInsufficient(call);
  SendServerLine("PRIVMSG " + record->name + " :" + ActionOf(text) + "\n", call.fromEvent);
  if (call.show) PrintOwnLine(call.window, echo, OwnActionColour(), 2, false);
  return CR_CONTINUE;
}

CommandResult CmdDescribe(const CommandCall& call) {
  if (!HasWord(call, 1) || !HasWord(call, 2)) return ReportInsufficient(call);
  const char* target = WordAt(call, 1);
  std::string text = JoinWordsFrom(call, 2);
  if (target[0] == '=') {
    if (target[1] == '\0') return ReportInvalid(call);
    // Passing false lets an unconnected session through, so the two messages can tell a nick
    // without a session from one whose session is not connected.
    DccChatSession* session = FindChatOfNick(target + 1, call.fromEvent, false);
    if (session == nullptr) return ReportText("* /describe: no such nick");
    if (session->state != DCHAT_CONNECTED) return ReportText("* /describe: inactive window");
    SendDccChatText(session, (ActionOf(text) + "\n").c_str());
    if (call.show)
      PrintOwnLine(session->window, std::string("* ") + NickInUse() + " " + text, OwnActionColour(), 2, false);
    return CR_CONTINUE;
  }
  if (!IsConnected(1)) return CR_ERROR;
  SendServerLine(std::string("PRIVMSG ") + target + " :" + ActionOf(text) + "\n", call.fromEvent);
  if (!call.show) return CR_CONTINUE;
  // The echo goes to the target's own channel or query window when there is one, written as in
  // CmdMe; otherwise the calling window gets it with the target in front. The type test keeps a
  // window of another kind with the same name from being taken.
  WindowInfo* conversation = nullptr;
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
    if (record->hwnd != nullptr && (IsChannelWindow(record) || IsQueryLikeWindow(record)) &&
        CompareNoCase(record->name.c_str(), target) == 0) {
      conversation = record;
      break;
    }
  }
  if (conversation != nullptr)
    PrintOwnLine(conversation->hwnd, std::string("* ") + NickInUse() + " " + text, OwnActionColour(), 2, false);
  else
    PrintOwnLine(call.window, std::string("-> *") + target + "* " + text, OwnActionColour(), 2, true);
  return CR_CONTINUE;
}

// Gathers channel names with commas into one PRIVMSG, as in "PRIVMSG #a,#b :text", and begins a
// new line when the limit is reached. The echo is separate from this: a channel window gets its
// own as the loop reaches it, before the line naming that channel is sent.
CommandResult CmdAmsg(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  bool action = EqualsNoCase(WordAt(call, 0), "ame");
  std::string text = JoinWordsFrom(call, 1);
  std::string textPart = " :" + (action ? ActionOf(text) : text);
  const std::string start = "PRIVMSG ";
  std::string line = start;
  bool sent = false;
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
    if (record->hwnd == nullptr || !IsChannelWindow(record)) continue;
    if (call.show) {
      if (action)
        PrintOwnLine(record->hwnd, std::string("* ") + NickInUse() + " " + text, OwnActionColour(), 2, false);
      else
        PrintOwnLine(record->hwnd, OwnPrefix() + text, gColourOwn, 2, false);
    }
    // The sum below leaves out the comma, the " :" and the ACTION marks. With 650 characters of
    // text and the line at "PRIVMSG #one,#two" (17), "#three" gives 6 + 17 + 650 = 673 and is
    // added, making 24. A name of 7 characters then gives 681, so the line goes out and a new one
    // starts with that name.
    bool holdsName = line.size() > start.size();
    // A line that would grow too long goes out first; a line never goes out without a channel.
    if (holdsName && record->name.size() + line.size() + text.size() >= kAmsgLineLimit) {
      SendServerLine(line + textPart + "\n", call.fromEvent);
      sent = true;
      line = start + record->name;
    } else {
      if (holdsName) line += ',';
      line += record->name;
    }
  }
  // The loop sends a line only when another channel needs the room, so the last line is still
  // waiting here, even when it is the only one.
  if (line.size() > start.size()) {
    SendServerLine(line + textPart + "\n", call.fromEvent);
    sent = true;
  }
  if (!sent) {
    std::string message = std::string("* /") + (action ? "ame" : "amsg") + ": you're not on a channel";
    PrintSeparated(call.window, message, gColourInfo);
  }
  return CR_CONTINUE;
}

namespace {

// An 'o' in gUserModes is enough without a look at the channel; otherwise our own nick must have
// NICK_OP in the channel's nick list.
bool IsOpOn(WindowInfo* channel) {
  if (std::strchr(gUserModes, 'o') != nullptr) return true;
  return UpdateNickList(NickInUse(), channel, 2, NICK_OP) != 0;
}

// The nick of a nick-list entry without its mode mark.
std::string EntryNick(const ListNode* entry) {
  // An entry without text gives an empty nick, which CmdOmsg skips. Marks are removed as a run, so
  // "@+bob" becomes "bob".
  const char* nick = entry->text != nullptr ? entry->text : "";
  while (*nick == '@' || *nick == '%' || *nick == '+') ++nick;
  return nick;
}

}  // namespace

// Reaches the channel's Ops in one of two ways: a single line to "@" plus the channel name where
// gServerFeatures allows it, or lines addressed to the nicks of the Ops in the nick list.
CommandResult CmdOmsg(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  std::string command = WordAt(call, 0);
  for (char& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool privmsg = command == "omsg";
  WindowInfo* channel = nullptr;
  int textFrom = 1;
  // A leading channel name picks the channel and is kept out of the text; without one the text
  // starts at word 1 and the channel is that of the calling window.
  if (IsChannelName(WordAt(call, 1))) {
    channel = FindWindowByName(WordAt(call, 1));
    textFrom = 2;
  } else {
    channel = FindWindowByHandle(call.window);
  }
  if (!IsChannelWindow(channel)) return ReportText("* /" + command + ": you're not on a channel");
  if (!IsOpOn(channel)) return ReportText("* /" + command + ": must be an Op on " + channel->name);
  std::string text = JoinWordsFrom(call, textFrom);
  std::string echo = "-> Ops " + channel->name + ": " + text;
  const std::string verb = privmsg ? "PRIVMSG " : "NOTICE ";

  // Bit 2 opens the "@" form to both commands, and bit 4 takes it away again for /omsg only. With
  // both bits set, /onotice sends one line while /omsg goes through the nicks.
  bool toChannelOps = (gServerFeatures & 2) != 0 && !(privmsg && (gServerFeatures & 4) != 0);
  if (toChannelOps) {
    if (call.show) PrintOwnLine(call.window, echo, gColourOwn, 2, true);
    SendServerLine(verb + "@" + channel->name + " :" + text + "\n", call.fromEvent);
    return CR_CONTINUE;
  }
  std::string line = verb;
  int nicks = 0;
  bool sent = false;
  for (ListNode* entry = channel->nickList; entry != nullptr; entry = entry->next) {
    std::string nick = EntryNick(entry);
    bool isOtherOp = !nick.empty() && CompareNoCase(nick.c_str(), NickInUse()) != 0 &&
                     UpdateNickList(nick.c_str(), channel, 2, NICK_OP) != 0;
    if (isOtherOp) {
      if (nicks > 0) line += ',';
      line += nick;
      ++nicks;
    }
    // Tested after every entry, Op or not, since the last entry may be no Op while nicks still
    // wait. With 23 other Ops the lines carry 10, 10 and 3 nicks. A full line on the last entry is
    // not followed by an empty one, because nicks is back at 0.
    if (nicks == kOpsPerLine || (nicks > 0 && entry->next == nullptr)) {
      SendServerLine(line + " :" + text + "\n", call.fromEvent);
      sent = true;
      line = verb;
      nicks = 0;
    }
  }
  if (!sent) {
    PrintSeparated(call.window, "* /" + command + ": no other Ops on " + channel->name, gColourInfo);
    return CR_CONTINUE;
  }
  if (call.show) PrintOwnLine(call.window, echo, gColourOwn, 2, true);
  return CR_CONTINUE;
}

// Only the request word is put in capitals; the words after it keep their case.
CommandResult CmdCtcp(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  if (!HasWord(call, 1) || !HasWord(call, 2)) return ReportInsufficient(call);
  std::string target = WordAt(call, 1);
  std::string request = ToUpper(WordAt(call, 2));
  if (request == "DCC") return ReportText("* /ctcp: use /dcc command");
  std::string shown = request;
  std::string line;
  if (request == "PING") {
    // PING carries the current time instead of any typed words: a CTCP PING reply returns its
    // argument, so the round trip can be worked out from it. "\x01" may stand before P, which is
    // no hex digit; ActionOf needs the octal "\001", as a hex escape would swallow the A and C of
    // ACTION.
    line = "PRIVMSG " + target + " :\x01PING " + std::to_string(static_cast<long long>(GetTimeNow())) + "\x01\n";
  } else {
    std::string rest = JoinWordsFrom(call, 3);
    if (!rest.empty()) shown += " " + rest;
    line = "PRIVMSG " + target + " :\x01" + shown + "\x01\n";
  }
  SendServerLine(line, call.fromEvent);
  if (call.show) PrintOwnLine(call.window, "-> [" + target + "] " + shown, gColourCtcp, 0, true);
  return CR_CONTINUE;
}

// By convention CTCP replies travel as NOTICE and requests as PRIVMSG. The text is wrapped as
// typed, without the capitals of CmdCtcp.
CommandResult CmdCtcpreply(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  if (!HasWord(call, 1) || !HasWord(call, 2)) return ReportInsufficient(call);
  std::string target = WordAt(call, 1);
  std::string text = JoinWordsFrom(call, 2);
  SendServerLine("NOTICE " + target + " :\x01" + text + "\x01\n", call.fromEvent);
  if (call.show) PrintOwnLine(call.window, "-> [" + target + "] " + text, gColourCtcp, 0, true);
  return CR_CONTINUE;
}

namespace {

CommandResult PrintRawState(HWND window) {
  PrintToWindow(window, gRawOn ? "*** Raw is ON" : "*** Raw is OFF", gColourInfo);
  return CR_CONTINUE;
}

}  // namespace

CommandResult CmdRaw(const CommandCall& call) {
  bool isRaw = EqualsNoCase(WordAt(call, 0), "raw");
  if (!HasWord(call, 1)) return isRaw ? PrintRawState(call.window) : ReportInsufficient(call);
  // Only a lone "on" or "off" is the switch, and it works offline. "/raw on now" and "/quote on"
  // go to the server as text.
  if (isRaw && !HasWord(call, 2) && (EqualsNoCase(WordAt(call, 1), "on") || EqualsNoCase(WordAt(call, 1), "off"))) {
    gRawOn = EqualsNoCase(WordAt(call, 1), "on") ? 1 : 0;
    if (call.show) PrintRawState(call.window);
    return CR_CONTINUE;
  }
  bool quiet = EqualsNoCase(WordAt(call, 1), "-q");
  int from = quiet ? 2 : 1;
  if (!IsConnected(1)) return CR_ERROR;
  // Queued before the line is sent, so the target is on record before an answer can arrive. Only
  // the first word after "whois" is passed.
  if (EqualsNoCase(WordAt(call, from), "whois") && HasWord(call, from + 1))
    QueueWhoisTarget(FindWindowByHandle(call.window), WordAt(call, from + 1));
  std::string line = JoinWordsFrom(call, from);
  // Reached when "-q" stands alone, since the line is made from the words after it.
  if (line.empty()) return isRaw ? PrintRawState(call.window) : ReportInsufficient(call);
  if (EqualsNoCase(WordAt(call, from), "userhost")) ++gRawUserhostCount;
  if (call.show && !quiet) PrintOwnLine(call.window, "-> Server: " + line, gColourOwn, 2, true);
  SendServerLine(line + "\n", call.fromEvent);
  return CR_CONTINUE;
}
