// Messages: channel text, private text in queries or the message window, the whois target queue.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/log.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "script/script.h"

// Takes an incoming IRC message from its tokens to a printed line. OnIrcPrivmsg cleans the text,
// strips the target's prefixes, applies the ignore checks and deals with CTCP, channel and
// broadcast messages; what is left goes to OnPrivateMessage, which picks a query, the message
// window, the active channel or a new query. The destination travels in gLineWindow and
// gLineColour, which must be set before printing. Scripts run before display, so windows are
// looked up again afterwards instead of reusing old pointers. The whois list records which window
// a WHOIS answer belongs in.
int gPrintUserText = 0;
ListNode* gWhoisTargets = nullptr;

constexpr int kWhoisThrottleSeconds = 30;
// Query windows that remote users may open within a minute; further new senders show in the status
// window, so a stream of messages from many nicks cannot open windows without bound.
constexpr std::size_t kRemoteQueriesPerMinute = 10;
constexpr std::size_t kSessionIdentMax = 100;

// Opening times in seconds, pushed at the back, so the oldest is in front; MayOpenRemoteQuery
// relies on that order to expire them.
std::deque<long long> gRemoteQueryOpens;

// ---------------------------------------------------------------------------------------------------
// Whois targets.

static bool IsWhoisWindow(const WindowInfo* record) {
  switch (record->type) {
    case WT_STATUS:
    case WT_CHANNEL:
    case WT_QUERY:
      return true;
    case WT_CUSTOM:
      return record->subType != WST_CUSTOM_LIST && record->scrollWnd != nullptr;
    default:
      return false;
  }
}

// Appends "window name\rnick", with the current whois colour as the node's value. The window is
// kept by name, not by pointer, so one that closes before the answer comes is simply not found by
// FindWhoisTarget. While gWhoisInActive is off, a call only empties the list.
void QueueWhoisTarget(WindowInfo* window, const char* nick) {
  if (!gWhoisInActive) {
    ListFree(gWhoisTargets);
    gWhoisTargets = nullptr;
    return;
  }
  if (!window || !nick || std::strpbrk(nick, ",.*") || !IsWhoisWindow(window)) return;
  std::string entry = window->name + "\r" + nick;
  ListNode* head = ListAdd(gWhoisTargets, entry.c_str(), LIST_APPEND, gColourWhois);
  // A null result must not replace the head, or the entries already queued would be lost.
  if (head) gWhoisTargets = head;
}

// Chooses where a whois answer prints. Status window and normal colour are set first and stand
// when nothing matches; the first entry for the nick overrides them. With drop zero the matching
// entry stays, so later lines about the same nick still find it.
void FindWhoisTarget(const char* nick, int drop) {
  gLineColour = gColourNormal;
  gLineWindow = gStatusWnd;
  if (!gWhoisInActive) {
    ListFree(gWhoisTargets);
    gWhoisTargets = nullptr;
    return;
  }
  for (ListNode* entry = gWhoisTargets; entry;) {
    ListNode* next = entry->next;
    const char* separator = std::strchr(entry->text, '\r');
    WindowInfo* window = nullptr;
    if (separator) window = FindWindowByName(std::string(entry->text, static_cast<std::size_t>(separator - entry->text)).c_str());
    // Entries that are malformed or whose window has gone are discarded on the way, but only those
    // ahead of the first match.
    if (!separator || !window || !separator[1]) {
      gWhoisTargets = ListRemove(gWhoisTargets, entry);
    } else if (nick && CompareNoCase(separator + 1, nick) == 0) {
      gLineColour = entry->value;
      gLineWindow = window->hwnd;
      if (drop) gWhoisTargets = ListRemove(gWhoisTargets, entry);
      return;
    }
    entry = next;
  }
}

// ---------------------------------------------------------------------------------------------------
// Query windows and the message window.

void SetQueryAddress(WindowInfo* window) {
  if (!window || window->type != WT_QUERY || !gSenderAddress || !window->hwnd) return;
  // The topic holds the last address shown. If it differs at most in case, the caption stays
  // untouched; otherwise bob at u@host becomes "bob (u@host)".
  if (!window->topic.empty() && CompareNoCase(window->topic.c_str(), gSenderAddress) == 0) return;
  window->topic = gSenderAddress;
  std::string caption = window->name + " (" + window->topic + ")";
  SetWindowText(window->hwnd, caption.c_str());
}

// Returns 1 with gLineWindow on the message window, or 0 with it on the status window when
// creation fails. The sound plays only when the window is newly made, and kind 0 selects the
// message sound, other kinds the notice sound.
int OpenMessageWindow(int kind) {
  if (gMessageWnd) {
    gLineWindow = gMessageWnd;
    return 1;
  }
  if (!CreateWindowOfType("Message Window", WT_QUERY, 0) || !gMessageWnd) {
    gLineWindow = gStatusWnd;
    gLineSeparatorBefore = 1;
    gLineSeparatorAfter = 1;
    gLineColour = gColourInfo;
    return 0;
  }
  gLineWindow = gMessageWnd;
  PlayEventSound(kind == 0 ? gMessageSoundMode : gNoticeSoundMode, kind == 0 ? 0 : 1);
  return 1;
}

static WindowInfo* FindQueryWindow(const char* nick) {
  WindowInfo* record = FindWindowByName(nick);
  return record && record->type == WT_QUERY && record->hwnd ? record : nullptr;
}

// Prints "prefix text" of the current line with the message settings in gLineWindow.
static void PrintMessage(const std::string& prefix, int colour) {
  // The caller must have set gLineWindow. Printing starts at token 3, the message text, after the
  // prefix has been put into the emptied gServerText.
  SetMessagePrintSettings(1);
  gLineColour = colour;
  gServerText[0] = '\0';
  AppendServerText(prefix.c_str());
  gPrintUserText = 1;
  PrintServerTokens(3);
  gPrintUserText = 0;
}

// A sliding limit: a slot frees 60 seconds after it was taken. With ten openings at seconds 100 to
// 109, a request at 159 is refused, and one at 160 passes because the entry for 100 has expired.
// Refusals are not recorded, so they don't prolong the wait; a granted slot counts even if
// creating the window then fails.
int MayOpenRemoteQuery() {
  long long now = static_cast<long long>(GetTimeNow());
  while (!gRemoteQueryOpens.empty() && now - gRemoteQueryOpens.front() >= 60) gRemoteQueryOpens.pop_front();
  if (gRemoteQueryOpens.size() >= kRemoteQueriesPerMinute) return 0;
  gRemoteQueryOpens.push_back(now);
  return 1;
}

// Handles a first message from a nick without a query. OPEN and TEXT fire before anything is
// created, so a script can prevent the window, and a message stopped there uses none of the
// opening limit.
static void OpenQueryFor(const char* nick) {
  if (gEventsOn) {
    gEventWindow = nullptr;
    gHalted = 0;
    if (!FireEvent("OPEN", EP_ON)) {
      // A refused OPEN still lets TEXT run, but no window follows whatever TEXT returns.
      gHalted = 0;
      FireEvent("TEXT", EP_ON);
      return;
    }
    gHalted = 0;
    if (!FireEvent("TEXT", EP_ON)) return;
  }
  if (!MayOpenRemoteQuery()) {
    gLineWindow = gStatusWnd;
    gLineSeparatorBefore = 1;
    gLineSeparatorAfter = 1;
    PrintMessage(std::string("*") + nick + "*", gColourNormal);
    return;
  }
  if (!CreateWindowOfType(nick, WT_QUERY, 0)) return;
  WindowInfo* query = FindQueryWindow(nick);
  if (!query) return;
  SetQueryAddress(query);
  // Comes after SetQueryAddress, which may just have put the address into the caption. Without an
  // "@" there is no ident to log; longer captions are cut at kSessionIdentMax characters.
  if (query->subType == WST_QUERY) {
    char caption[kSessionIdentMax + 1] = "";
    GetWindowText(query->hwnd, caption, sizeof caption);
    if (std::strchr(caption, '@')) WriteLogLine(query, (std::string("Session Ident: ") + caption).c_str());
  }
  if (gWhoisOnQuery && MayAnswerSender(gWhoisThrottle, kWhoisThrottleSeconds)) {
    // Queued before the request is sent, so the target is already in place when the answer
    // arrives.
    QueueWhoisTarget(query, nick);
    // The user's own look-up (kind 0), which a flood hold does not keep back; the throttle bounds it.
    SendToServer((std::string("WHOIS ") + nick + "\n").c_str(), 0);
  }
  PlayEventSound(gMessageSoundMode, 0);
  if (FirePreDisplay("TEXT")) {
    query = FindQueryWindow(nick);
    if (!query) return;
    gLineWindow = query->hwnd;
    PrintMessage(std::string("<") + nick + ">", gColourNormal);
  }
}

// Tries the destinations in order: the sender's query, the message window, an active channel
// window, a new query. In the first three, FireAfter runs even when FirePreDisplay kept the text
// from being printed.
void OnPrivateMessage(WindowInfo* query) {
  const char* nick = gServerTokens[0];
  if (query) {
    if (FirePreDisplay("TEXT")) {
      query = FindQueryWindow(nick);
      if (query) {
        gLineWindow = query->hwnd;
        PrintMessage(std::string("<") + nick + ">", gColourNormal);
      }
    }
    FireAfter("TEXT");
    return;
  }
  if (gUseMessageWindow) {
    if (FirePreDisplay("TEXT")) {
      OpenMessageWindow(0);
      // OpenMessageWindow's result shows in gLineWindow: on the status window the colour must be
      // passed again, since PrintMessage overwrites gLineColour.
      PrintMessage(std::string("*") + nick + "*", gLineWindow == gStatusWnd ? gColourInfo : gColourNormal);
    }
    FireAfter("TEXT");
    return;
  }
  WindowInfo* active = FindWindowByHandle(gActiveChild);
  if (gQueriesInActive && active && active->type == WT_CHANNEL) {
    if (FirePreDisplay("TEXT")) {
      active = FindWindowByHandle(gActiveChild);
      if (active) {
        gLineWindow = active->hwnd;
        PrintMessage(std::string("*") + nick + "*", gColourHighlight);
      }
    }
    FireAfter("TEXT");
    return;
  }
  OpenQueryFor(nick);
}

// ---------------------------------------------------------------------------------------------------
// PRIVMSG target :text

// Takes "@", "+" and "%" off a channel target, noting them in gTargetPrefixBits.
void StripTargetPrefixes() {
  // A reference, so the token itself moves on and later readers see the bare channel: "@+#chan"
  // becomes "#chan" with bits 2 | 4 = 6. Bits are only added, so the caller clears them first.
  char*& target = gServerTokens[2];
  while (target && (*target == '@' || *target == '+' || *target == '%')) {
    gTargetPrefixBits |= *target == '@' ? 2 : *target == '+' ? 4 : 8;
    ++target;
  }
}

// "*nick:@+%#channel*" for a message to a channel's operators or voiced users.
static std::string StatusTargetPrefix(const char* nick, const char* channel, char open, const char* close) {
  std::string prefix(1, open);
  prefix += nick;
  prefix += ':';
  if (gTargetPrefixBits & 2) prefix += '@';
  if (gTargetPrefixBits & 4) prefix += '+';
  if (gTargetPrefixBits & 8) prefix += '%';
  prefix += channel;
  prefix += close;
  return prefix;
}

// The cleaned text of a message, or null when nothing is left of it.
char* CleanMessageText() {
  char* text = gServerTokenCount > 3 ? gServerTokens[3] : nullptr;
  if (!text) return nullptr;
  StripCtrlFSpans(text);
  if (!text[0]) return nullptr;
  if (gIgnoreOn && IsSenderIgnored("codes"))
    StripCodes(text, kStripAll);
  else
    StripCodes(text, gStripMask);
  // Text made up solely of codes is empty by now and counts as no message.
  return text[0] ? text : nullptr;
}

void OnIrcPrivmsg() {
  const char* nick = gServerTokens[0];
  gTargetPrefixBits = 0;
  UpdateNotifyPresence(nick, 1);
  char* text = CleanMessageText();
  if (!text) return;
  StripTargetPrefixes();
  const char* target = gServerTokens[2];
  if (!target || !target[0]) return;

  bool channel = IsChannelName(target) != 0;
  bool ctcp = text[0] == '\x01';
  // The length test comes first because the string constructor reads exactly eight characters. The
  // literal is split since "A" would otherwise be taken as another hex digit of \x01.
  bool action = ctcp && std::strlen(text) >= 8 && CompareNoCase(std::string(text, 8).c_str(), "\x01" "ACTION ") == 0;
  WindowInfo* window = nullptr;
  bool remember = false;
  if (channel) {
    window = OpenChannelWindow(target);
    if (window) {
      if (gIalOn && gSenderAddress && UpdateNickList(nick, window, 2, 0)) AddIalEntry(nick, gSenderAddress, 0);
      // Checked after the nick list and address list updates, so an ignored sender still refreshes
      // those.
      if (gIgnoreOn && IsSenderIgnored("channel")) return;
      if (gListenFileRequests) HandleSoundRequest(nullptr, nick, text);  // no window: channel text
    }
  } else {
    window = FindQueryWindow(nick);
    if (ctcp) {
      remember = action;
    } else {
      // A handled sound request ends here if the sender has no query, so it doesn't open one.
      if (gListenFileRequests && HandleSoundRequest(window ? window->hwnd : gStatusWnd, nick, text) && !window) return;
      remember = true;
    }
  }
  if (window && window->type == WT_QUERY) SetQueryAddress(window);
  gLineWindow = window ? window->hwnd : gStatusWnd;

  if (ctcp) {
    if (action) {
      if (gIgnoreOn && !channel && IsSenderIgnored("private")) return;
    } else if (gIgnoreOn && IsSenderIgnored("ctcp")) {
      return;
    }
    if (remember) RememberMsgNick(nick);
    HandleCtcpRequest(window);
    return;
  }
  if (remember) RememberMsgNick(nick);

  if (channel && window) {
    // Copied because the script run by FirePreDisplay may close the window, and the name is needed
    // to find it again.
    std::string name = window->name;
    if (FirePreDisplay("TEXT")) {
      window = OpenChannelWindow(name.c_str());
      if (window) {
        gLineWindow = window->hwnd;
        std::string prefix = gTargetPrefixBits ? StatusTargetPrefix(nick, name.c_str(), '*', "*")
                                               : std::string("<") + nick + ">";
        PrintMessage(prefix, gColourNormal);
      }
    }
    FireAfter("TEXT");
    return;
  }
  // Broadcasts to a server or host mask, such as "$*.net" or "#*.net". A channel with a dot in its
  // name and an open window has already been handled above.
  if (target[0] == '$' || (channel && std::strchr(target, '.'))) {
    if (FirePreDisplay("TEXT")) {
      gLineWindow = gStatusWnd;
      gLineSeparatorBefore = 1;
      gLineSeparatorAfter = 1;
      PrintMessage(std::string("(") + nick + "\x0f)", GetColourByName("Notice text"));
    }
    FireAfter("TEXT");
    return;
  }
  if (channel) return;
  if (gIgnoreOn && IsSenderIgnored("private")) return;
  gPrintUserText = 1;
  OnPrivateMessage(window && window->type == WT_QUERY ? window : nullptr);
  gPrintUserText = 0;
}
