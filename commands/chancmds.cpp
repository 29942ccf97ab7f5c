// Channel commands: /join with its window modes, /part and /leave, /partall, /list, /channel, /ban and
// /pop.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/echo.h"
#include "commands/handlers.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/window.h"
#include "script/texthelpers.h"
#include "ui/ui.h"

// Turns channel commands into server lines, after checking the connection, the words and, where
// needed, the channel window and operator status. Some work outlives the command: /join leaves the
// wanted window mode in this list until TakeJoinWindowMode collects it, /ban records bans to be
// lifted later, and /ban and /pop can queue an action. When a list grows, the new head is stored
// only if it is not null, so a failed add keeps the old list. /list and /channel set up shared
// state first and send their request last.
ListNode* gJoinWindowModes = nullptr;
// The text of an entry is the channel name, a space and the mask; its value is the number of
// seconds given with -u.
ListNode* gTimedUnbans = nullptr;

constexpr int kJoinMinimised = 1;
constexpr int kJoinMaximised = 2;
constexpr std::size_t kPartallLineLimit = 550;
constexpr std::size_t kListMatchMax = 100;
constexpr int kChannelCentralWait = 25;
constexpr int kDefaultUnbanSeconds = 30;
constexpr int kMinUnbanSeconds = 10;
constexpr int kDefaultBanMask = 6;
constexpr int kMaxPopDelay = 15;

namespace {

// A name that belongs to another kind of window gives null, just like an unknown name. The lookup
// result goes on unchecked, as elsewhere here, so IsChannelWindow has to accept null.
WindowInfo* FindChannelWindow(const char* name) {
  WindowInfo* record = FindWindowByName(name);
  return IsChannelWindow(record) ? record : nullptr;
}

// Checks the user's own nick in the nick list of the channel. Callers make sure that the window is
// a channel first.
bool HasOps(WindowInfo* channel) { return UpdateNickList(NickInUse(), channel, 2, NICK_OP) != 0; }

// /join of a channel whose window is open: the window is shown as the switches ask, nothing is sent.
void ShowJoinedWindow(HWND window, bool minimise, bool maximise) {
  if (minimise) {
    if (gSwitchbarOn && HasSwitchbarButton(window) && IsMdiChild(window))
      MinimizeToSwitchbar(window, 0);
    else
      ShowWindow(window, SW_MINIMIZE);
  } else if (maximise) {
    // An MDI client keeps the maximised state when another child becomes active, so raising the
    // window is enough if the active one is already maximised.
    if (gActiveChild == nullptr || IsZoomed(gActiveChild))
      BringWindowToTop(window);
    else
      ShowWindow(window, SW_SHOWMAXIMIZED);
  } else {
    // Restoring is limited to minimised or hidden windows, because SW_RESTORE would shrink a
    // maximised one.
    if (IsIconic(window) || !IsWindowVisible(window)) ShowWindow(window, SW_RESTORE);
    ActivateWindow(window);
  }
}

}  // namespace

// Gives 1 for minimised, 2 for maximised and 0 for no request. The entry is used up by the call,
// so a caller that needs the mode twice must keep it.
int TakeJoinWindowMode(const char* channel) {
  if (channel == nullptr) return 0;
  for (ListNode* node = gJoinWindowModes; node != nullptr; node = node->next) {
    if (CompareNoCase(node->text, channel) != 0) continue;
    // Read before the removal, after which the node must not be touched.
    int mode = node->value;
    gJoinWindowModes = ListRemove(gJoinWindowModes, node);
    return mode;
  }
  return 0;
}

CommandResult CmdJoin(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  bool invited = false, minimise = false, maximise = false;
  int channelIndex = 1;
  const char* first = WordAt(call, 1);
  if (first[0] == '-') {
    channelIndex = 2;
    for (const char* c = first + 1; *c != '\0'; ++c) {
      char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
      if (letter == 'i') invited = true;
      if (letter == 'n') minimise = true;
      if (letter == 'x') maximise = true;
    }
    // When both n and x are given, minimising wins.
    if (minimise) maximise = false;
  }
  std::string channel;
  if (invited) {
    if (gLastInvite.empty()) {
      PrintSeparated(call.window, "/join: no such channel", gColourInfo);
      return CR_CONTINUE;
    }
    // Copied before it is cleared, so an invitation serves one -i only. Joining the same channel
    // by name uses it up as well.
    channel = gLastInvite;
    gLastInvite.clear();
  } else {
    if (!HasWord(call, channelIndex)) return ReportInsufficient(call);
    channel = WordAt(call, channelIndex);
    if (CompareNoCase(gLastInvite.c_str(), channel.c_str()) == 0) gLastInvite.clear();
  }
  if (WindowInfo* open = FindChannelWindow(channel.c_str())) {
    ShowJoinedWindow(open->hwnd, minimise, maximise);
    return CR_CONTINUE;
  }
  std::string line = "JOIN " + channel;
  // Further words, such as a channel key, are sent along with a named channel but ignored with -i.
  if (!invited)
    for (int i = channelIndex + 1; HasWord(call, i); ++i) line += std::string(" ") + WordAt(call, i);
  SendServerLine(line + "\n", call.fromEvent);
  if (minimise || maximise) {
    // Stored under the channel text exactly as it was sent, since TakeJoinWindowMode compares the
    // whole text, ignoring case.
    ListNode* head = ListPushFront(gJoinWindowModes, channel.c_str(), 1, minimise ? kJoinMinimised : kJoinMaximised);
    if (head != nullptr) gJoinWindowModes = head;
  }
  return CR_CONTINUE;
}

CommandResult CmdPart(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  // With words, the first is sent as the channel without looking for its window, and the rest
  // becomes the message. Without words, the command must come from a channel window.
  if (HasWord(call, 1)) {
    std::string line = std::string("PART ") + WordAt(call, 1);
    if (HasWord(call, 2)) line += " :" + JoinWordsFrom(call, 2);
    SendServerLine(line + "\n", call.fromEvent);
    return CR_CONTINUE;
  }
  WindowInfo* record = FindWindowByHandle(call.window);
  if (!IsChannelWindow(record)) return ReportInsufficient(call);
  SendServerLine("PART " + record->name + "\n", call.fromEvent);
  return CR_CONTINUE;
}

CommandResult CmdPartall(const CommandCall& call) {
  if (!IsConnected(0)) {
    // Offline there is nobody to send PART to, so the windows are closed instead. The close is
    // posted, not sent: it is handled after this walk, and no record disappears from the list
    // while next is still needed.
    for (WindowInfo* record = gWindowList; record != nullptr; record = record->next)
      if (record->hwnd != nullptr && IsChannelWindow(record)) PostMessage(record->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (call.show) PrintToWindow(gStatusWnd, "*** Closed all channels...", gColourInfo);
    return CR_CONTINUE;
  }
  std::string message = JoinWordsFrom(call, 1);
  std::string messagePart = message.empty() ? std::string() : " :" + message;
  const std::string start = "PART ";
  std::string line = start;
  // A name is added only while the line with it and the message stays under the limit, so every
  // line the server gets is whole.
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
    if (record->hwnd == nullptr || !IsChannelWindow(record)) continue;
    bool holdsName = line.size() > start.size();
    // The 1 is the comma. A line of 530 characters with a name of 10 and a message part of 10
    // would reach 551, so it is sent and the name opens a new line. The first name on a line is
    // added without this test, so an overlong one cannot cause an empty PART.
    if (holdsName && line.size() + 1 + record->name.size() + messagePart.size() >= kPartallLineLimit) {
      SendServerLine(line + messagePart + "\n", call.fromEvent);
      line = start;
      holdsName = false;
    }
    if (holdsName) line += ',';
    line += record->name;
  }
  // Sends the remainder. With no channel open the line is still just the command word, and nothing
  // goes out.
  if (line.size() > start.size()) SendServerLine(line + messagePart + "\n", call.fromEvent);
  if (call.show) PrintToWindow(gStatusWnd, "*** Parting all channels...", gColourInfo);
  return CR_CONTINUE;
}

namespace {

// The match text of /list from its first word on: one "*" dropped at each end of the first word, later
// words added while the text stays under the limit, lower case.
std::string ListMatchText(const CommandCall& call, int from) {
  std::string text = WordAt(call, from);
  // "*Music*" ends as "music", and a single "*" as an empty text. The second test for empty is
  // needed because the first step may have removed the only character.
  if (!text.empty() && text.front() == '*') text.erase(0, 1);
  if (!text.empty() && text.back() == '*') text.pop_back();
  if (text.size() > kListMatchMax) text.resize(kListMatchMax);
  for (int i = from + 1; HasWord(call, i); ++i) {
    std::string word = WordAt(call, i);
    // A word that does not fit is skipped, but a shorter one after it may still go in: at 95
    // characters a word of 10 is left out and one of 3 is added. With the space the text never
    // passes 100.
    if (text.size() + word.size() < kListMatchMax) text += " " + word;
  }
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

CommandResult CmdList(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  if (gChannelsListState != 0) return ReportText("* /list: listing in progress...");
  // Reset on every call, so limits and match text from an earlier /list do not carry over.
  gListMinUsers = 0;
  gListMaxUsers = 999;
  gListMatchText.clear();
  std::string channel;
  for (int i = 1; HasWord(call, i); ++i) {
    const char* word = WordAt(call, i);
    // "-min 5" and ">5" set the same lower limit, "-max" and "<" the upper one. A channel name or
    // the first plain word ends the parsing, so limits have to come before it.
    if (EqualsNoCase(word, "-min") || EqualsNoCase(word, "-max")) {
      if (!HasWord(call, i + 1)) break;
      int number = ToInt(WordAt(call, i + 1));
      (EqualsNoCase(word, "-min") ? gListMinUsers : gListMaxUsers) = number;
      ++i;
    } else if (word[0] == '>' || word[0] == '<') {
      if (word[1] != '\0') (word[0] == '>' ? gListMinUsers : gListMaxUsers) = ToInt(word + 1);
    } else if (word[0] == '#') {
      channel = word;
      break;
    } else {
      gListMatchText = ListMatchText(call, i);
      break;
    }
  }
  // Runs after the loop because the limits can arrive in either order, and before the request so
  // that it starts with finished filters.
  ClampChannelsListRange();
  SplitChannelsListFilters();
  RequestChannelsList(channel.c_str());
  return CR_CONTINUE;
}

CommandResult CmdChannel(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  WindowInfo* record = FindWindowByHandle(call.window);
  if (!IsChannelWindow(record)) return ReportText("* /channel: you're not on a channel");
  // One ban list request at a time: while the channel window still exists and the countdown runs,
  // a new one is turned away.
  if (FindWindowByHandle(gChannelCentralChannel) != nullptr && gChannelCentralCountdown > 0) {
    std::string waiting =
        "*** Waiting " + std::to_string(gChannelCentralCountdown) + "s for reply to previous request...";
    PrintSeparated(call.window, waiting, gColourInfo2);
    return CR_CONTINUE;
  }
  if (gChannelCentralDlg != nullptr) return CR_ERROR;
  gChannelCentralCountdown = kChannelCentralWait;
  gChannelCentralMark = 0;
  gChannelCentralChannel = record->hwnd;
  // Rows of the previous channel are dropped before the request. The pointer is cleared at once so
  // that the freed list cannot be reached through it.
  ListFree(gBanListRows);
  gBanListRows = nullptr;
  SendServerLine("MODE " + record->name + " +b\n", 0);
  PrintSeparated(call.window, "* Asking for the ban list of " + record->name + "...", gColourInfo2);
  return CR_CONTINUE;
}

CommandResult CmdBan(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  int index = 1;
  int unbanSeconds = 0;
  bool remove = false;
  // The switches may come in any order. The loop ends at the first word that is not one of them,
  // including the empty word after the last.
  for (;; ++index) {
    const char* word = WordAt(call, index);
    if (StartsWithNoCase(word, "-u")) {
      // "-u" alone gives 30 seconds, "-u60" gives 60 and "-u5" is raised to the minimum of 10.
      unbanSeconds = word[2] != '\0' ? ToInt(word + 2) : kDefaultUnbanSeconds;
      if (unbanSeconds < kMinUnbanSeconds) unbanSeconds = kMinUnbanSeconds;
    } else if (EqualsNoCase(word, "-r")) {
      remove = true;
    } else {
      break;
    }
  }
  WindowInfo* channel = nullptr;
  if (IsChannelName(WordAt(call, index))) {
    channel = FindWindowByName(WordAt(call, index));
    ++index;
  } else {
    channel = FindWindowByHandle(call.window);
  }
  if (!IsChannelWindow(channel)) return ReportInvalid(call);
  if (!HasOps(channel)) {
    PrintSeparated(call.window, "* /ban: you don't have Ops", gColourInfo);
    return CR_CONTINUE;
  }
  if (!HasWord(call, index)) return ReportInsufficient(call);
  std::string target = WordAt(call, index);
  int maskType = HasWord(call, index + 1) ? ToInt(WordAt(call, index + 1)) : kDefaultBanMask;

  std::string mask;
  std::string address;
  if (target.find('@') != std::string::npos) {
    // A mask with wildcards is taken as it stands.
    mask = target.find('*') == std::string::npos ? ShapeAddressMask(target, maskType) : target;
  } else if (LookUpIalAddress(target.c_str(), &address)) {
    mask = ShapeAddressMask(address, maskType);
  } else {
    // The address is not known yet, so the command ends here and hands over everything the later
    // ban or unban needs, including the mask type and the seconds.
    QueueUserhostAction(target.c_str(), "", channel, maskType, unbanSeconds, call.show, call.window, 0,
                        remove ? UH_UNBAN : UH_BAN, call.fromEvent);
    return CR_CONTINUE;
  }
  if (remove) {
    SendServerLine("MODE " + channel->name + " -b " + mask + "\n", 0);
    return CR_CONTINUE;
  }
  SendServerLine("MODE " + channel->name + " +b " + mask + "\n", 0);
  if (unbanSeconds > 0) {
    // The earlier entry for this channel and mask goes first, so repeating a ban starts its wait
    // anew and does not leave two entries behind.
    CancelTimedUnban(channel->name.c_str(), mask.c_str());
    ListNode* head = ListAdd(gTimedUnbans, (channel->name + " " + mask).c_str(), LIST_APPEND, unbanSeconds);
    if (head != nullptr) gTimedUnbans = head;
  }
  return CR_CONTINUE;
}

CommandResult CmdPop(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  const char* delayWord = WordAt(call, 1);
  // The cast matters: isdigit is undefined for negative values, which a plain char can hold for
  // letters outside ASCII.
  if (!std::isdigit(static_cast<unsigned char>(delayWord[0])) || !HasWord(call, 2)) return ReportInsufficient(call);
  int delay = ToInt(delayWord);
  // A longer delay is cut and not refused, so 60 becomes 15.
  if (delay > kMaxPopDelay) delay = kMaxPopDelay;
  WindowInfo* channel = nullptr;
  const char* nick = nullptr;
  if (IsChannelName(WordAt(call, 2))) {
    if (!HasWord(call, 3)) return ReportInsufficient(call);
    channel = FindWindowByName(WordAt(call, 2));
    nick = WordAt(call, 3);
  } else {
    channel = FindWindowByHandle(call.window);
    nick = WordAt(call, 2);
  }
  // Covers both a named channel without an open window and a command typed outside a channel,
  // before the name is used below.
  if (!IsChannelWindow(channel)) return ReportInsufficient(call);
  if (!HasOps(channel)) return ReportText("*** You're not an Op on " + channel->name);
  QueueDelayedOp(delay, channel->name.c_str(), nick);
  return CR_CONTINUE;
}
