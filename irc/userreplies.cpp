// Numeric replies about users: away, USERHOST, ISON, WHOIS and WHOWAS.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "ui/ui.h"

// Turns numeric server replies about users into printed lines and updates of shared state. The
// handlers read their parameters by position from gServerTokens, where index 3 is the first one
// after the user's own nick. Those that print a reply themselves first call FireRawEvent and stay
// silent when it returns false; they return -1 once the reply is dealt with. Replies about a nick
// the address book waits for go to AddAddressBookWhois instead of a window. gInWhois links the
// replies of one whois: 311 sets it, 301 reads and clears it, 318 clears it.
int gRawUserhostCount = 0;
int gInWhois = 0;

// A list of up to 230 characters is passed on whole. A longer one is cut at the first blank from
// index 200 on, and 256 bounds the result including its closing note.
constexpr std::size_t kWhoisChannelsKept = 256;
constexpr std::size_t kWhoisChannelsLong = 230;  // longer channel lists are cut near 200
constexpr std::size_t kWhoisChannelsCut = 200;

// Kinds of the address book's who-is answers.
enum AddressBookKind : int {
  // ABK_AWAY comes from OnAwayReply, the other kinds from OnWhoisReply.
  ABK_NAME = 1,
  ABK_ADDRESS = 2,
  ABK_CHANNELS = 4,
  ABK_IDLE = 5,
  ABK_AWAY = 6,
  ABK_SERVER = 7,
  ABK_STATUS = 8,
  ABK_DETAIL = 9,
};

// Gives null for a position the line does not have, so callers test the result instead of the
// token count.
static const char* Token(int index) { return index >= 0 && index < gServerTokenCount ? gServerTokens[index] : nullptr; }

// Tokens from `from` on joined by blanks.
static std::string TokensFrom(int from) {
  std::string text;
  // Stops at the first null or empty token. For ":server 311 me nick user host * :Real Name",
  // starting at 6 gives "* Real Name".
  for (int i = from; i < gServerTokenCount && gServerTokens[i] && gServerTokens[i][0]; ++i) {
    if (!text.empty()) text += ' ';
    text += gServerTokens[i];
  }
  return text;
}

// Prints text in the whois target window of the current line with the whois settings.
static void PrintWhoisLine(const std::string& text) {
  gPrintWrap = 0;
  gPrintIndent = 0;
  // AppendServerText adds to what is there, so the buffer is emptied first. FindWhoisTarget must
  // already have run for this line.
  gServerText[0] = '\0';
  AppendServerText(text.c_str());
  PrintServerTokens(-1);
}

static bool AddressBookWaits(const char* nick) { return nick && IsAddressBookWhois(nick); }

// 301: :server 301 me nick :away text
int OnAwayReply(int number) {
  const char* nick = Token(3);
  if (!nick) return 3;
  if (AddressBookWaits(nick)) {
    gInWhois = 0;
    AddAddressBookWhois(Token(4) ? Token(4) : "", ABK_AWAY);
    return -1;
  }
  // Read before the flag is cleared: an away reply within a whois joins its block without
  // separators, while one that stands alone gets them.
  bool separators = !gInWhois;
  gInWhois = 0;
  if (!FireRawEvent(number)) return -1;
  FindWhoisTarget(nick, 0);
  gLineSeparatorBefore = gLineSeparatorAfter = separators;
  PrintWhoisLine(std::string(nick) + " is away: " + (Token(4) ? Token(4) : ""));
  return -1;
}

// 305, 306: no longer away, now away.
int OnAwayMarkReply(int number) {
  gAway = number == 306;
  gLineSeparatorBefore = 1;
  gLineSeparatorAfter = 1;
  return gTrailingIndex;
}

// Takes the host after '@' up to the first blank. A numeric host fills gLocalIp and its text and
// empties gLocalHost; a name does the reverse and starts a look-up. With no '@' all three end up
// empty.
static void TakeOwnAddress(const char* reply) {
  const char* at = reply ? std::strchr(reply, '@') : nullptr;
  std::string host = at ? at + 1 : "";
  std::size_t blank = host.find(' ');
  if (blank != std::string::npos) host.resize(blank);
  ULONG address = host.empty() ? INADDR_NONE : inet_addr(host.c_str());
  if (address != INADDR_NONE) {
    // inet_addr gives network order, while gLocalIp is kept in host order.
    gLocalIp = ntohl(address);
    CopyField(gLocalIpText, host.c_str());
    gLocalHost[0] = '\0';
  } else {
    gLocalIp = 0;
    gLocalIpText[0] = '\0';
    CopyField(gLocalHost, host.c_str());
    if (gLocalHost[0]) {
      QueueDnsLookup(nullptr, nullptr, gLocalHost, 0, DNS_LOCALHOST);
      // The address is not known yet, so nothing is printed or shown in the set-up here while the
      // look-up is queued.
      return;
    }
  }
  PrintLocalHost();
  ShowLocalHostInSetup();
}

// 302: :server 302 me :nick*=+user@host nick2=-user2@host2
int OnUserhostNumeric(int number) {
  const char* reply = Token(3);
  // Tested before the count goes down, so the question about the user's own address does not use
  // up one of the counted requests.
  if (gOwnUserhostPending) {
    gOwnUserhostPending = 0;
    TakeOwnAddress(reply);
    return -1;
  }
  --gRawUserhostCount;
  if (reply && (gUserhostActions || gIalOn)) {
    std::string entries = reply;
    std::size_t at = 0;
    while (at < entries.size()) {
      std::size_t blank = entries.find(' ', at);
      std::string entry = entries.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
      // Moves on before the checks below, so that their continue cannot repeat the same entry. Two
      // blanks in a row give an empty entry, which is skipped.
      at = blank == std::string::npos ? entries.size() : blank + 1;
      std::size_t equals = entry.find('=');
      if (entry.empty() || equals == std::string::npos) continue;
      std::string nick = entry.substr(0, equals);
      if (!nick.empty() && nick.back() == '*') nick.pop_back();
      std::string address = entry.substr(equals + 1);
      // Drops all leading marks: "nick*=+~user@host" becomes "nick!user@host". If nothing but
      // marks is left, the address becomes empty.
      address.erase(0, address.find_first_not_of("*+-~"));
      std::string full = nick + "!" + address;
      // A true result ends the handling at once; later entries and the count check below are
      // skipped.
      if (gUserhostActions && OnUserhostReply(full.c_str())) return -1;
      if (gIalOn && IsNickOnAnyChannel(nick.c_str())) AddIalEntry(nick.c_str(), address.c_str(), 0);
    }
  }
  // With two requests counted, the first reply leaves 1 and pending actions stay; the second
  // leaves 0 and ends them. The reset keeps an uncounted reply from leaving the count at -1.
  if (gRawUserhostCount < 1) {
    gRawUserhostCount = 0;
    if (HasUserhostActions()) {
      EndUserhostActionsNoUser();
      return -1;
    }
  }
  gLineSeparatorBefore = 1;
  gLineSeparatorAfter = 1;
  gPrintWrap = 0;
  if (!FireRawEvent(number)) return -1;
  gServerText[0] = '\0';
  AppendServerText(reply && reply[0] ? "userhost:" : "userhost: no such user");
  PrintServerTokens(gTrailingIndex);
  return -1;
}

// 303: :server 303 me :nick1 nick2. The answer to a notify poll is consumed; the user's own ISON marks
// its nicks and is shown.
int OnIsonReply(int number) {
  const char* nicks = Token(3) ? Token(3) : "";
  if (OnNotifyIsonReply(nicks)) return -1;
  std::string list = nicks;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find(' ', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) UpdateNotifyPresence(list.substr(at, end - at).c_str(), 1);
    // After the last nick this is one past the size, which also ends the loop.
    at = end + 1;
  }
  if (!FireRawEvent(number)) return -1;
  gLineSeparatorBefore = 1;
  gLineSeparatorAfter = 1;
  gServerText[0] = '\0';
  AppendServerText(nicks[0] ? "ison:" : "ison: no such user");
  PrintServerTokens(gTrailingIndex);
  return -1;
}

// 311 to 319 and 314: the whois and whowas replies.
int OnWhoisReply(int number) {
  const char* nick = Token(3);
  if (!nick) return 3;
  const char* first = Token(4);
  if (AddressBookWaits(nick)) {
    switch (number) {
      case 311:
        if (first && Token(5)) AddAddressBookWhois((std::string(first) + "@" + Token(5)).c_str(), ABK_ADDRESS);
        if (Token(7)) AddAddressBookWhois(Token(7), ABK_NAME);
        break;
      case 312:
        if (first) AddAddressBookWhois((std::string(first) + " " + (Token(5) ? Token(5) : "")).c_str(), ABK_SERVER);
        break;
      case 313:
        if (first) AddAddressBookWhois("IRC Operator", ABK_STATUS);
        break;
      case 310:
        if (first) AddAddressBookWhois(first, ABK_DETAIL);
        break;
      case 317:
        if (first) AddAddressBookWhois(FormatDuration(first, 0, 0), ABK_IDLE);
        break;
      case 319:
        if (first) {
          // A 240-character list with a blank at 210 becomes its first 210 characters plus the
          // note. Without a blank from 200 on, the first 256 characters stay without a note.
          std::string channels = std::string(first).substr(0, kWhoisChannelsKept);
          if (std::strlen(first) > kWhoisChannelsLong) {
            std::size_t blank = channels.find(' ', kWhoisChannelsCut);
            if (blank != std::string::npos) channels = channels.substr(0, blank) + "... (too many)";
          }
          // The note adds 14 characters, so a cut at 250 would give 264; this trims it back to
          // 256.
          AddAddressBookWhois(channels.substr(0, kWhoisChannelsKept).c_str(), ABK_CHANNELS);
        }
        break;
      case 318:
        gInWhois = 0;
        EndAddressBookWhois();
        break;
      default:
        break;
    }
    return -1;
  }
  switch (number) {
    case 311: {
      if (!first || !Token(5)) return 3;
      gInWhois = 1;
      // Presence and address are recorded before FireRawEvent, so a suppressed line still updates
      // them.
      UpdateNotifyPresence(nick, 1);
      std::string address = std::string(first) + "@" + Token(5);
      if (gIalOn && IsNickOnAnyChannel(nick)) AddIalEntry(nick, address.c_str(), 0);
      if (!FireRawEvent(number)) return -1;
      FindWhoisTarget(nick, 0);
      // Uses gLineWindow, so it comes after FindWhoisTarget.
      PrintSeparator(gLineWindow, gColourInfo);
      std::string rest = TokensFrom(6);
      PrintWhoisLine(std::string(nick) + " is " + address + (rest.empty() ? "" : " " + rest));
      return -1;
    }
    case 312: {
      if (!FireRawEvent(number)) return -1;
      FindWhoisTarget(nick, 0);
      std::string text = std::string(nick) + " using " + (first ? first : "");
      if (Token(5)) text += std::string(" ") + Token(5);
      PrintWhoisLine(text);
      return -1;
    }
    case 317: {
      if (!Token(2) || !first) return -1;
      if (!FireRawEvent(number)) return -1;
      FindWhoisTarget(nick, 0);
      std::string text = std::string(nick) + " has been idle " + FormatDuration(first, 0, 0);
      const char* signon = Token(5);
      // The sign-on time is optional. Without it this token can be the closing text, which does
      // not start with a digit and is left out.
      if (signon && signon[0] >= '0' && signon[0] <= '9') text += std::string(", signed on ") + FormatServerTime(signon);
      PrintWhoisLine(text);
      return -1;
    }
    case 319:
      if (!FireRawEvent(number)) return -1;
      FindWhoisTarget(nick, 0);
      PrintWhoisLine(std::string(nick) + " on " + (first ? first : ""));
      return -1;
    case 318:
      gInWhois = 0;
      if (!FireRawEvent(number)) return -1;
      FindWhoisTarget(nick, 1);
      PrintWhoisLine(std::string(nick) + " " + (first ? first : ""));
      PrintSeparator(gLineWindow, gColourInfo);
      return -1;
    case 314: {
      if (!FireRawEvent(number)) return -1;
      FindWhoisTarget(nick, 0);
      gLineSeparatorBefore = 1;
      std::string rest = TokensFrom(6);
      PrintWhoisLine(std::string(nick) + " was " + (first ? first : "") + "@" + (Token(5) ? Token(5) : "") +
                     (rest.empty() ? "" : " " + rest));
      return -1;
    }
    // Only the window and wrap settings are prepared here; the line is left to the caller through
    // the returned index 3.
    default:  // 307, 308, 309, 310, 313
      FindWhoisTarget(nick, 0);
      gPrintWrap = 0;
      gPrintIndent = 0;
      return 3;
  }
}
