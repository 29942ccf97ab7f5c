// Numeric replies about channels: modes, creation time, topic, names, WHO, bans, invitations, join failures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/log.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "ui/ui.h"

// Handles numeric replies about channels: it stores what they tell in the channel's window record
// and decides how the line is shown. A handler returns -1 when it has dealt with the display
// itself, and 3 or 4 to leave the printing to its caller. Some replies are linked through shared
// state: a 324 the client asked for makes the next 329 silent, 332 tells 333 where the topic went,
// and 353 lines build one nick list until 366 ends it. FireRawEvent can close windows, so they are
// looked up again after it where they are still needed.
constexpr std::size_t kTopicKept = 390;
constexpr std::size_t kNamesChannelMax = 90;

// Gives null for a missing parameter, so handlers test the pointer instead of the count.
static const char* Token(int index) { return index < gServerTokenCount ? gServerTokens[index] : nullptr; }

static void WriteChannelLog(WindowInfo* window, const std::string& line) {
  // A null window or one without an open log is accepted and writes nothing.
  if (window && window->logFile >= 0 && !window->logPath.empty()) WriteLogLine(window, line.c_str());
}

// 324: :server 324 me #channel +modes params...
int OnChannelModesReply(int number) {
  const char* channel = Token(3);
  WindowInfo* window = channel ? OpenChannelWindow(channel) : nullptr;
  if (window && Token(4)) {
    const char* letters = Token(4);
    // Parameters start at token 5 and are handed out in letter order: with "+ntlk 25 pw", l takes
    // token 5 and k takes token 6.
    int next = 5;
    // A reply without l means no limit, so the old value must not survive.
    window->limit = 0;
    for (const char* c = letters; *c; ++c) {
      if (*c == '+' || *c == '-') continue;
      // Letters of the server's own modes that take a parameter must use one up too, or a later l
      // or k would read the wrong token.
      bool takes = *c == 'l' || *c == 'k' || gChanModesAlways.find(*c) != std::string::npos ||
                   gChanModesOnSet.find(*c) != std::string::npos;
      if (!takes) continue;
      const char* parameter = Token(next);
      if (parameter) ++next;
      if (*c == 'l') window->limit = parameter ? ToInt(parameter) : 0;
      if (*c == 'k') window->key = parameter ? std::string(parameter).substr(0, kKeyMax) : std::string();
    }
    FormatChannelModes(window, letters);
    SetChannelTitle(window);
    // An answer to QueryChannelModes is kept off the screen, and the expectation moves on to the
    // 329 that follows. The event still fires, but its result doesn't matter. A query typed by the
    // user finds the count at 0 and is printed.
    if (window->pendingModes > 0) {
      --window->pendingModes;
      ++window->pendingCreation;
      FireRawEvent(number);
      return -1;
    }
  }
  gLineSeparatorBefore = 1;
  gLineSeparatorAfter = 1;
  return 3;
}

// 329: :server 329 me #channel 1234567890
int OnChannelCreatedReply(int number) {
  int show = FireRawEvent(number);
  const char* channel = Token(3);
  WindowInfo* window = channel ? OpenChannelWindow(channel) : nullptr;
  // This 329 belongs to a query the client sent itself, so it is neither logged nor printed.
  if (window && window->pendingCreation > 0) {
    --window->pendingCreation;
    return -1;
  }
  const char* time = Token(4);
  // Text that isn't a number gives 0 here and is dropped together with a real 0.
  if (!channel || !time || std::atol(time) <= 0) return -1;
  std::string text = std::string(channel) + " created on " + FormatServerTime(time);
  // The log gets the line even when a script suppresses the display.
  WriteChannelLog(window, text);
  if (show) {
    gPrintWrap = 0;
    gPrintIndent = 0;
    PrintToWindow(gStatusWnd, text, gColourNormal);
  }
  return -1;
}

// 328: :server 328 me #channel :http://...
int OnChannelUrlReply(int number) {
  const char* channel = Token(3);
  const char* url = Token(4);
  if (url && gCatchUrls) CatchUrls(url);
  if (channel && url) WriteChannelLog(OpenChannelWindow(channel), std::string(channel) + " url is " + url);
  FireRawEvent(number);
  return -1;
}

// 332: :server 332 me #channel :topic
int OnTopicReply(int number) {
  const char* channel = Token(3);
  WindowInfo* window = channel ? OpenChannelWindow(channel) : nullptr;
  if (window) {
    std::string topic = Token(4) ? Token(4) : "";
    StripCtrlFSpans(topic);
    StripCodes(topic, gStripMask);
    // The cut comes after the stripping, so removed codes don't count towards the 390 bytes.
    if (topic.size() > kTopicKept) topic.resize(kTopicKept);
    window->topic = topic;
    SetChannelTitle(window);
    if (gShowTopics) {
      if (!FireRawEvent(number)) return -1;
      window = OpenChannelWindow(channel);
      if (window)
        PrintToWindow(window->hwnd, "*** Topic is '" + window->topic + "\x0f'", GetColourByName("Topic text"));
      return -1;
    }
    // From here on the topic is printed outside the channel window, so the log gets it separately,
    // without any codes.
    std::string plain = topic;
    StripCodes(plain, kStripAll);
    WriteChannelLog(window, std::string(channel) + " topic is '" + plain + "'");
  }
  gPrintWrap = 0;
  gLineSeparatorBefore = 1;
  // Tells the 333 handler that a separator already stands above the topic, so it adds none.
  gTopicShownInStatus = 1;
  return 3;
}

// 333: :server 333 me #channel setter 1234567890
int OnTopicSetterReply(int number) {
  int show = FireRawEvent(number);
  const char* channel = Token(3);
  const char* setter = Token(4);
  const char* time = Token(5);
  // The time must start with a digit; otherwise the reply is passed over.
  if (channel && setter && time && time[0] >= '0' && time[0] <= '9') {
    WindowInfo* window = OpenChannelWindow(channel);
    std::string when = FormatServerTime(time);
    if (window && gShowTopics) {
      if (show)
        PrintToWindow(window->hwnd, std::string("*** Set by ") + setter + " on " + when, GetColourByName("Topic text"));
    } else {
      std::string text = std::string(channel) + " topic set by " + setter + " on " + when;
      WriteChannelLog(window, text);
      if (show) {
        // Without a topic line just before it, this line needs its own opening separator.
        if (!gTopicShownInStatus) PrintSeparator(gStatusWnd, gColourInfo);
        PrintToWindow(gStatusWnd, text, gColourNormal);
        PrintSeparator(gStatusWnd, gColourInfo);
      }
    }
  }
  gTopicShownInStatus = 0;
  return -1;
}

// 341: :server 341 me nick #channel
int OnInvitingReply(int number) {
  if (!FireRawEvent(number) || !Token(3) || !Token(4)) return -1;
  PrintSeparated(gStatusWnd, std::string(Token(3)) + " has been invited to " + Token(4), gColourNormal);
  return -1;
}

// 352: :server 352 me #channel user host server nick flags :hops name
int OnWhoReply(int number) {
  // The first line of a WHO answer gets the separator above it; 315 clears the flag for the next
  // answer.
  if (!gWhoBurst) {
    gWhoBurst = 1;
    gLineSeparatorBefore = 1;
  }
  const char* channel = Token(3);
  const char* user = Token(4);
  const char* host = Token(5);
  const char* nick = Token(7);
  const char* flags = Token(8);
  if (!channel || !user || !host || !nick || !flags) return -1;
  std::string address = std::string(user) + "@" + host;
  // The address is stored before the event and the filter, so lines that aren't shown still fill
  // the address list.
  if (gIalOn && IsNickOnAnyChannel(nick)) AddIalEntry(nick, address.c_str(), 0);
  if (!FireRawEvent(number)) return -1;
  // The front mask filters this answer by nick!user@host. OnWhoEndReply removes it, so the masks
  // must be queued in the order of the WHO requests.
  if (gWhoMasks && !MatchWildcard(gWhoMasks->text, (std::string(nick) + "!" + address).c_str())) return -1;
  gPrintWrap = 0;
  gPrintIndent = 0;
  std::string text = std::string(channel) + " " + nick + " " + flags + " " + address;
  std::string rest;
  for (int i = 9; i < gServerTokenCount && gServerTokens[i]; ++i) rest += (rest.empty() ? "" : " ") + std::string(gServerTokens[i]);
  if (!rest.empty()) text += " :" + rest;
  gServerText[0] = '\0';
  AppendServerText(text.c_str());
  PrintServerTokens(-1);
  return -1;
}

// 315: :server 315 me mask :End of WHO list
int OnWhoEndReply(int number) {
  (void)number;
  // The count goes down just when positive, so an answer that wasn't counted can't make it
  // negative.
  if (WindowInfo* window = Token(3) ? OpenChannelWindow(Token(3)) : nullptr)
    if (window->pendingWho > 0) --window->pendingWho;
  if (gWhoMasks) gWhoMasks = ListPopFront(gWhoMasks);
  gWhoBurst = 0;
  gLineSeparatorAfter = 1;
  return 3;
}

// The status bits of the prefixes a name in a NAMES reply carries; *name moves past them.
static int TakeNamePrefixes(const char** name) {
  int bits = NICK_ON_CHANNEL;
  // gPrefixChars lists prefixes from highest to lowest rank. With "~&@%+" the @ has rank 2, so &
  // at rank 1 counts as op.
  std::size_t opRank = gPrefixChars.find('@');
  // Loops because a name can carry several prefixes: "@+bob" gives both op and voice and leaves
  // name at "bob".
  for (;;) {
    char c = **name;
    if (!c) return bits;
    if (c == '@') {
      bits |= NICK_OP;
    } else if (c == '%') {
      bits |= NICK_HALFOP;
    } else if (c == '+') {
      bits |= NICK_VOICE;
    } else {
      std::size_t rank = gPrefixChars.find(c);
      // A character that is no prefix starts the nick itself, so name stays on it.
      if (rank == std::string::npos) return bits;
      if (opRank != std::string::npos && rank < opRank) bits |= NICK_OP;  // owners and protected users
    }
    ++*name;
  }
}

// 353: :server 353 me = #channel :@op %half +voice plain
int OnNamesReply(int number) {
  (void)number;
  const char* channel = Token(4);
  // Without a trailing parameter there are no names to read. The length limit is the one OnOwnJoin
  // applies to new channels.
  if (!gTrailingIndex || !Token(2) || !Token(3) || !channel || std::strlen(channel) > kNamesChannelMax) return -1;
  gTopicShownInStatus = 0;
  gLineSeparatorBefore = 1;
  WindowInfo* window = OpenChannelWindow(channel);
  if (window) {
    // The first line for a channel empties the old list once. Further lines find the name already
    // in gNamesChannel and add to the list; clearing on every line would leave just the last
    // batch.
    if (CompareNoCase(channel, gNamesChannel.c_str()) != 0) {
      ReleaseHeldNames();
      window->ialComplete = 0;
      ListFree(window->nickList);
      window->nickList = nullptr;
      if (window->listWnd) SendMessage(window->listWnd, LB_RESETCONTENT, 0, 0);
      gNamesChannel = channel;
    }
    std::string names = gServerTokens[gTrailingIndex];
    std::size_t at = 0;
    while (at < names.size()) {
      // Each blank is overwritten with a null, so every name is a terminated string inside names.
      // "@bob +al" gives "@bob" at 0 and "+al" at 5, and doubled blanks give an empty piece that
      // is skipped.
      std::size_t end = names.find(' ', at);
      if (end == std::string::npos) end = names.size();
      else names[end] = '\0';
      if (end > at) {
        const char* name = names.c_str() + at;
        int bits = TakeNamePrefixes(&name);
        HoldNamesNick(window, name, bits);
      }
      at = end + 1;
    }
  }
  gPrintWrap = 0;
  // Wrapped lines start below the first name: "#chat" with its blank gives an indent of 6.
  gPrintIndent = static_cast<int>(std::strlen(channel)) + 1;
  return 4;
}

// 366: :server 366 me #channel :End of NAMES list
int OnNamesEndReply(int number) {
  (void)number;
  const char* channel = Token(3);
  if (channel && CompareNoCase(channel, gNamesChannel.c_str()) == 0) {
    WindowInfo* window = OpenChannelWindow(channel);
    if (window && window->listWnd) SendMessage(window->listWnd, LB_SETCARETINDEX, 0, 0);
  }
  // Still set if no 353 came after a topic printed in the status window; the end line then needs
  // the separator that the names would have brought.
  if (gTopicShownInStatus) {
    gTopicShownInStatus = 0;
    gLineSeparatorBefore = 1;
  }
  // Forgetting the channel makes its next NAMES answer rebuild the list from scratch.
  gNamesChannel.clear();
  gLineSeparatorAfter = 1;
  return 3;
}

namespace {

// Only the ban list that /channel asked for goes to channel central; another channel's list, or one that
// arrives while the dialog is open, prints as it would without the dialog.
bool CollectsBanList(const char* channel) {
  if (gChannelCentralCountdown <= 0 || gChannelCentralDlg != nullptr || channel == nullptr) return false;
  const WindowInfo* record = FindWindowByHandle(gChannelCentralChannel);
  return record != nullptr && CompareNoCase(channel, record->name.c_str()) == 0;
}

}  // namespace

// 367, 368: :server 367 me #channel mask setter time; :server 368 me #channel :End of ban list
int OnBanListReply(int number) {
  if (!CollectsBanList(Token(3))) {
    if (number == 368) gLineSeparatorAfter = 1;
    return 3;
  }
  if (number == 368) {
    // Posted, not sent, so this handler returns before the message is processed.
    PostMessage(gMainWnd, WMU_BANLIST_END, 0, 0);
    return -1;
  }
  const char* mask = Token(4);
  if (!mask) return -1;
  // A row is the mask, then a tab and "(setter, time)". Without a setter it is the mask alone, and
  // without a numeric time the brackets hold just the setter.
  std::string row = mask;
  if (const char* setter = Token(5)) {
    row += std::string("\t(") + setter;
    const char* time = Token(6);
    if (time && time[0] >= '0' && time[0] <= '9') row += std::string(", ") + FormatServerTime(time);
    row += ")";
  }
  ListNode* head = ListAdd(gBanListRows, row.c_str(), LIST_APPEND, 0);
  if (head) gBanListRows = head;
  return -1;
}

// 405, 471, 473, 474, 475, 477: :server 474 me #channel :Cannot join channel (+b)
int OnJoinFailedReply(int number) {
  const char* channel = Token(3);
  if (!channel) return 3;
  TakeJoinWindowMode(channel);
  bool rejoin = false;
  WindowInfo* window = OpenChannelWindow(channel);
  // A window kept open for a rejoin has no further use once the join is refused. As in
  // CloseLeftChannel, both fields are set before WM_CLOSE.
  if (window && window->joinState != 0) {
    rejoin = true;
    window->joinState = 0;
    window->closing = 1;
    SendMessage(window->hwnd, WM_CLOSE, 0, 0);
  }
  // A script can suppress the message, but the window above has been closed by then.
  if (!FireRawEvent(number)) return -1;
  const char* reason = "";
  switch (number) {
    case 405: reason = "(server says you're on too many!)"; break;
    case 471: reason = "(it's full)"; break;
    case 473: reason = "(it's invite only)"; break;
    case 474: reason = "(you're banned!)"; break;
    case 475: reason = "(requires the correct key)"; break;
    case 477: reason = "(need to be using a registered nick)"; break;
    default: break;
  }
  std::string text = std::string(channel) + (rejoin ? " unable to rejoin channel " : " can't join channel ") + reason;
  gPrintWrap = 0;
  PrintSeparated(gStatusWnd, text, gColourNormal);
  return -1;
}
