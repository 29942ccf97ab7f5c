// Numeric replies: registration, the message of the day, refused nicks, and the framed plain replies.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/util.h"
#include "core/menucmd.h"
#include "core/window.h"
#include "ui/ui.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "script/script.h"

int gOwnUserhostPending = 0;
int gStatsBurst = 0;
int gInfoBurst = 0;
int gWhoBurst = 0;
int gTopicShownInStatus = 0;
int gLinksBurst = 0;
std::string gNamesChannel;
ListNode* gWhoMasks = nullptr;

void ResetReplyBursts() {
  gStatsBurst = 0;
  gInfoBurst = 0;
  gWhoBurst = 0;
  gTopicShownInStatus = 0;
  gNamesChannel.clear();
  gLinksBurst = 0;
}

using NumericHandler = int (*)(int number);  // returns the token index to show from, -1 for nothing

// Replies that only frame their text: numbers, separators before and after, wrap mode 0, shown from.
struct PlainReply {
  int first;
  int last;
  bool before;
  bool after;
  bool wrapZero;
  int from;  // 0: the trailing index
};
static constexpr PlainReply kPlainReplies[] = {
    {200, 206, false, false, true, 3},   // trace
    {208, 208, false, false, true, 3},
    {261, 261, false, false, true, 3},
    {250, 250, true, true, false, 0},   // connection counts
    {251, 251, true, false, false, 0},  // luser lines
    {256, 256, true, false, false, 0},
    {265, 265, true, false, false, 0},
    {255, 255, false, true, false, 0},
    {259, 259, false, true, false, 0},
    {266, 266, false, true, false, 0},
    {257, 258, false, false, false, 0},
    {412, 412, false, false, false, 0},
    {431, 431, false, false, false, 0},
    {351, 351, true, true, false, 3},  // version
    {421, 421, true, true, false, 3},  // unknown command
    {443, 443, true, true, false, 3},
    {381, 381, true, true, false, 0},
    {391, 391, true, true, false, 0},
    {464, 464, true, true, false, 0},
    {392, 392, true, false, false, 0},
    {394, 394, false, true, false, 0},
    {369, 369, false, true, false, 0},
};

void ShowNumericReply(int number, int from) {
  if (gRawOn) {
    int wrap = gPrintWrap, indent = gPrintIndent, beep = gPrintBeep, highlight = gPrintHighlight;
    int timestamp = gPrintTimestamp;
    HWND window = gLineWindow;
    int colour = gLineColour, before = gLineSeparatorBefore, after = gLineSeparatorAfter;
    char name[16];
    std::snprintf(name, sizeof name, "%d", number);
    gHalted = 0;
    int show = FireEvent(name, EP_RAW);
    gPrintWrap = wrap;
    gPrintIndent = indent;
    gPrintBeep = beep;
    gPrintHighlight = highlight;
    gPrintTimestamp = timestamp;
    gLineWindow = window;
    gLineColour = colour;
    gLineSeparatorBefore = before;
    gLineSeparatorAfter = after;
    if (!show) return;
  }
  gServerText[0] = '\0';
  PrintServerTokens(from);
}

int FireRawEvent(int number) {
  if (!gRawOn) return 1;
  char name[16];
  std::snprintf(name, sizeof name, "%d", number);
  gHalted = 0;
  return FireEvent(name, EP_RAW);
}

// The user's host as the welcome text shows it after "@", cut at its end.
static std::string WelcomeHost(const char* text) {
  const char* at = text ? std::strchr(text, '@') : nullptr;
  if (!at || !at[1]) return std::string();
  std::string host = at + 1;
  std::size_t blank = host.find(' ');
  if (blank != std::string::npos) host.resize(blank);
  std::size_t dot = host.rfind('.');
  std::size_t from = dot == std::string::npos ? 0 : dot + 1;
  for (std::size_t i = from; i < host.size(); ++i) {
    char c = host[i];
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) {
      host.resize(i);
      break;
    }
  }
  return host;
}

// 001: registered; the nick and the server's name as the server gives them.
static int OnWelcome(int number) {
  (void)number;
  if (gServerTokenCount <= 2) return -1;
  gRegistered = 1;
  NoteRegistered();
  for (WindowInfo* record = gWindowList; record; record = record->next) {
    if (record->type != WT_CHANNEL) continue;
    record->joinState = 2;
    record->ialComplete = 0;
  }
  if (gChannelsFolderDlg) EnableChannelsFolderOnline(1);
  ListFree(gOtherAddresses);
  gOtherAddresses = nullptr;
  if (gIdentOnlyConnecting) CloseIdentSockets(0);
  gNickUnconfirmed = 0;
  gNickRefused = 0;
  CopyField(CurrentNick(), gServerTokens[2]);
  CopyField(gServerName, gServerTokens[0]);
  SetStatusCaption(1);
  gLineSeparatorBefore = 1;

  if (gLocalIpByServer) {
    std::string host = WelcomeHost(gServerTokenCount > 3 ? gServerTokens[3] : nullptr);
    if (!gAlwaysGetHost && gLocalHost[0]) {
      if (gAlwaysGetIp || !gLocalIp) {
        QueueDnsLookup(nullptr, nullptr, gLocalHost, 0, DNS_LOCALHOST);
      } else {
        PrintLocalHost();
        ShowLocalHostInSetup();
      }
    } else if (!host.empty()) {
      ULONG address = inet_addr(host.c_str());
      if (address != INADDR_NONE) {
        gLocalIp = ntohl(address);
        CopyField(gLocalIpText, host.c_str());
        gLocalHost[0] = '\0';
        PrintLocalHost();
        ShowLocalHostInSetup();
      } else {
        gLocalIp = 0;
        gLocalIpText[0] = '\0';
        CopyField(gLocalHost, host.c_str());
        ShowLocalHostInSetup();
        QueueDnsLookup(nullptr, nullptr, gLocalHost, 0, DNS_LOCALHOST);
      }
    } else {
      gOwnUserhostPending = 1;
      char line[SERVER_TEXT_SIZE];
      std::snprintf(line, sizeof line, "USERHOST %s\r\n", CurrentNick());
      SendToServer(line, 0);
    }
  }
  return gTrailingIndex;
}

// 004: the server's version tells its kind.
static int OnServerVersion(int number) {
  (void)number;
  if (gServerTokenCount <= 4) return 3;
  gServerKind = 0;
  const char* version = gServerTokens[4];
  if (CompareNoCase(std::string(version).substr(0, 3).c_str(), "dal") == 0) {
    gServerKind |= 1;
    int major = 0, minor = 0, third = 0;
    std::sscanf(version + 3, "%d.%d.%d", &major, &minor, &third);
    if (major > 4) gServerKind |= 2;
    if (major == 4 && minor > 4) gServerKind |= 2;
    if (major == 4 && minor >= 6) gServerKind |= 8;
    if (major == 4 && minor == 4 && third >= 11) gServerKind |= 2;
  } else if (version[0] == 'u') {
    gServerKind |= 4;
    int major = 0, minor = 0;
    std::sscanf(version + 1, "%d.%d", &major, &minor);
    if (major > 2 || (major == 2 && minor >= 10)) gServerKind |= 2;
  } else {
    std::string name = gServerTokens[0];
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (name.find("undernet") != std::string::npos) gServerKind |= 4;
  }
  return 3;
}

// 375: the message of the day begins.
static int OnMotdStart(int number) {
  if (gMotdPending) gMotdPending = 2;
  if (!FireRawEvent(number)) return -1;
  if (gSkipMotd) {
    PrintSeparator(gStatusWnd, gColourInfo);
    PrintToWindow(gStatusWnd, "Message of the Day", gColourNormal);
  } else {
    PrintSeparated(gStatusWnd, "Message of the Day", gColourNormal);
  }
  return -1;
}

// 372, 377: a line of the message of the day.
static int OnMotdLine(int number) {
  if (!FireRawEvent(number)) return -1;
  if (gMotdPending == 2 && gSkipMotd) return -1;
  gServerText[0] = '\0';
  PrintServerTokens(gTrailingIndex);
  return -1;
}

// 376, 422: the end of the message of the day, where the session's own actions start.
static int OnMotdEnd(int number) {
  if (number == 422) gLineSeparatorBefore = 1;
  gNickRefused = 0;
  gNickUnconfirmed = 0;
  if (gMotdPending) {
    char line[SERVER_TEXT_SIZE];
    if (gInvisible) {
      std::snprintf(line, sizeof line, "MODE %s +i\n", CurrentNick());
      SendToServer(line, 0);
    }
    BeginNotifyChecks();
    if (!gStartChannels.empty()) {
      std::snprintf(line, sizeof line, "JOIN %s\n", gStartChannels.c_str());
      SendToServer(line, 0);
      gStartChannels.clear();
    }
    PostMessage(gMainWnd, WMU_MOTD_END, 0, 0);
    // The joins go out after the walk: a send that fails closes the channel windows.
    std::vector<std::string> joins;
    for (WindowInfo* record = gWindowList; record; record = record->next) {
      if (record->type != WT_CHANNEL || record->joinState == 0 || !record->hwnd) continue;
      record->joinState = 3;
      record->modes.clear();
      record->topic.clear();
      SetChannelTitle(record);
      PrintToWindow(record->hwnd, "*** Attempting to rejoin...", gColourInfo);
      joins.push_back("JOIN " + record->name + " " + record->key + "\n");
    }
    for (const std::string& join : joins) SendToServer(join.c_str(), 0);
    gMotdPending = 0;
  }
  gRegistering = 0;
  if (!FireRawEvent(number)) return -1;
  gLineSeparatorAfter = 1;
  gServerText[0] = '\0';
  PrintServerTokens(gTrailingIndex);
  return -1;
}

// 432, 433, 437: the nick was refused; during registration the alternate nick is tried once.
static int OnNickRefused(int number) {
  (void)number;
  gLineSeparatorBefore = 1;
  gLineSeparatorAfter = 1;
  if (gNickUnconfirmed && !gNickRefused) {
    if (gAltNickInUse) {
      PromptForNick();
      gNickRefused = 1;
    } else if (gAltNick[0]) {
      gAltNickInUse = 1;
      char line[SERVER_TEXT_SIZE];
      std::snprintf(line, sizeof line, "NICK :%s\n", gAltNick);
      SendToServer(line, 0);
      SetStatusCaption(1);
    } else {
      PromptForNick();
      gNickRefused = 1;
    }
  }
  return 3;
}

// 005: the server's features: its channel mode classes and nick prefixes.
static int OnFeatures(int number) {
  (void)number;
  ReadServerFeatures();
  return 3;
}

// 211-216, 218, 241-244, 247, 249: STATS lines; the first of a burst opens a frame.
static int OnStatsLine(int number) {
  (void)number;
  if (!gStatsBurst) {
    gStatsBurst = 1;
    gLineSeparatorBefore = 1;
  }
  gPrintWrap = 0;
  return 3;
}

// 219: the end of STATS.
static int OnStatsEnd(int number) {
  (void)number;
  gStatsBurst = 0;
  gLineSeparatorAfter = 1;
  return 4;
}

// 221: :server 221 me +iw
static int OnUserModesReply(int number) {
  (void)number;
  if (gServerTokenCount > 3 && IsOwnNick(gServerTokens[2])) {
    std::string modes = std::string("[") + gServerTokens[3] + "]";
    CopyField(gUserModes, modes.c_str());
    SetStatusCaption(1);
  }
  gLineSeparatorBefore = 1;
  gLineSeparatorAfter = 1;
  return 2;
}

// 371: INFO lines; the first of a burst opens a frame.
static int OnInfoLine(int number) {
  (void)number;
  if (!gInfoBurst) {
    gInfoBurst = 1;
    gLineSeparatorBefore = 1;
  }
  return gTrailingIndex;
}

// 374: the end of INFO.
static int OnInfoEnd(int number) {
  (void)number;
  gInfoBurst = 0;
  gLineSeparatorAfter = 1;
  return gTrailingIndex;
}

// 403, 404: no such channel, cannot send: /play requests to it stop.
static int OnCannotSend(int number) {
  (void)number;
  if (gServerTokenCount > 3) StopPlayTo(gServerTokens[3]);
  gLineSeparatorBefore = 1;
  gLineSeparatorAfter = 1;
  return 3;
}

// 436: a nick collision: only the raw event.
static int OnNickCollision(int number) {
  FireRawEvent(number);
  return -1;
}

// 364: one server of a LINKS answer (tokens 3 server, 4 hub, 5 hops and description), collected.
static int OnLinksNumeric(int number) {
  if (!gLinksBurst) {
    gLinksBurst = 1;
    FreeLinksList();
    if (!FireRawEvent(number)) return -1;
    PrintSeparator(gStatusWnd, gColourInfo);
    PrintToWindow(gStatusWnd, "Retrieving links...", gColourNormal);
  } else if (!FireRawEvent(number)) {
    return -1;
  }
  if (gServerTokenCount <= 4) return -1;
  std::string entry = std::string(gServerTokens[3]) + "," + gServerTokens[4] + "," +
                      (gServerTokenCount > 5 ? gServerTokens[5] : "");
  ListNode* head = ListPushFront(gCollectedLinks, entry.c_str(), 0, 0);
  if (head) gCollectedLinks = head;
  return -1;
}

// 365: the end of the LINKS answer shows the tree.
static int OnLinksEndNumeric(int number) {
  if (!FireRawEvent(number)) return -1;
  if (gLinksBurst) ShowLinksTree();
  gLinksBurst = 0;
  gLineSeparatorAfter = 1;
  gServerText[0] = '\0';
  PrintServerTokens(gTrailingIndex);
  return -1;
}

struct NumericRow {
  int first;
  int last;
  NumericHandler handler;
};

// Replies with a handling of their own, by number (see the plain replies below for the framed ones).
static constexpr NumericRow kNumerics[] = {
    {1, 1, OnWelcome},                    // :server 001 nick :Welcome ... nick!user@host
    {4, 4, OnServerVersion},              // :server 004 nick server version umodes cmodes
    {5, 5, OnFeatures},                   // :server 005 nick CHANMODES=... PREFIX=(ov)@+ :are supported
    {211, 216, OnStatsLine},              // :server 211 nick ... (STATS)
    {218, 218, OnStatsLine},
    {219, 219, OnStatsEnd},               // :server 219 nick l :End of STATS report
    {221, 221, OnUserModesReply},         // :server 221 nick +i
    {241, 244, OnStatsLine},
    {247, 247, OnStatsLine},
    {249, 249, OnStatsLine},
    {263, 263, OnServerBusyReply},        // :server 263 nick LIST :Server load is temporarily too heavy
    {301, 301, OnAwayReply},              // :server 301 nick them :away text
    {302, 302, OnUserhostNumeric},        // :server 302 nick :them=+user@host
    {303, 303, OnIsonReply},              // :server 303 nick :them
    {305, 306, OnAwayMarkReply},          // :server 305 nick :You are no longer marked as being away
    {307, 314, OnWhoisReply},             // :server 311 nick them user host * :name (and 307-314)
    {315, 315, OnWhoEndReply},            // :server 315 nick mask :End of WHO list
    {317, 319, OnWhoisReply},             // :server 317 nick them idle signon :seconds idle
    {321, 321, OnListStartReply},         // :server 321 nick Channel :Users  Name
    {322, 322, OnListEntryReply},         // :server 322 nick #channel users :topic
    {323, 323, OnListEndReply},           // :server 323 nick :End of LIST
    {324, 324, OnChannelModesReply},      // :server 324 nick #channel +ntk key
    {328, 328, OnChannelUrlReply},        // :server 328 nick #channel :url
    {329, 329, OnChannelCreatedReply},    // :server 329 nick #channel time
    {332, 332, OnTopicReply},             // :server 332 nick #channel :topic
    {333, 333, OnTopicSetterReply},       // :server 333 nick #channel setter time
    {334, 334, OnListIdleReply},
    {341, 341, OnInvitingReply},          // :server 341 nick them #channel
    {352, 352, OnWhoReply},               // :server 352 nick #channel user host server them H :0 name
    {353, 353, OnNamesReply},             // :server 353 nick = #channel :@op +voice plain
    {364, 364, OnLinksNumeric},             // :server 364 nick server hub :hops description
    {365, 365, OnLinksEndNumeric},          // :server 365 nick mask :End of LINKS list
    {366, 366, OnNamesEndReply},          // :server 366 nick #channel :End of NAMES list
    {367, 368, OnBanListReply},           // :server 367 nick #channel mask setter time
    {371, 371, OnInfoLine},
    {372, 372, OnMotdLine},               // :server 372 nick :- text
    {374, 374, OnInfoEnd},
    {375, 375, OnMotdStart},              // :server 375 nick :- server Message of the Day -
    {376, 376, OnMotdEnd},                // :server 376 nick :End of MOTD
    {377, 377, OnMotdLine},
    {401, 401, OnNoSuchNickReply},        // :server 401 nick them :No such nick/channel
    {403, 404, OnCannotSend},             // :server 404 nick #channel :Cannot send to channel
    {405, 405, OnJoinFailedReply},        // :server 405 nick #channel :You have joined too many channels
    {422, 422, OnMotdEnd},                // :server 422 nick :MOTD File is missing
    {432, 433, OnNickRefused},            // :server 433 * nick :Nickname is already in use
    {436, 436, OnNickCollision},
    {437, 437, OnNickRefused},            // :server 437 * nick :Nick/channel is temporarily unavailable
    {471, 471, OnJoinFailedReply},        // :server 471 nick #channel :Cannot join channel (+l)
    {473, 475, OnJoinFailedReply},        // invite only, banned, bad key
    {477, 477, OnJoinFailedReply},        // registered nicks only
};

void PromptForNick() {
  SetStatusCaption(0);
  WindowInfo* status = FindWindowByHandle(gStatusWnd);
  if (status && status->inputWnd) {
    SetWindowText(status->inputWnd, "/nick ");
    SendMessage(status->inputWnd, EM_SETSEL, 6, 6);
    SendMessage(status->inputWnd, EM_SCROLLCARET, 0, 0);
  }
  StartBeeps(gBeepCount);
}

void HandleNumericReply(int number, int trailingIndex) {
  for (const NumericRow& row : kNumerics) {
    if (number < row.first || number > row.last) continue;
    int from = row.handler(number);
    if (from >= 0) ShowNumericReply(number, from);
    return;
  }
  for (const PlainReply& row : kPlainReplies) {
    if (number < row.first || number > row.last) continue;
    if (row.before) gLineSeparatorBefore = 1;
    if (row.after) gLineSeparatorAfter = 1;
    if (row.wrapZero) gPrintWrap = 0;
    ShowNumericReply(number, row.from ? row.from : trailingIndex);
    return;
  }
  ShowNumericReply(number, 3);
}

const char* FormatDuration(const char* text, long seconds, int clock) {
  static char sText[64];
  unsigned long total = seconds > 0 ? static_cast<unsigned long>(seconds)
                                    : (text ? static_cast<unsigned long>(std::strtoul(text, nullptr, 10)) : 0);
  unsigned long minutes = total / 60;
  unsigned long secs = total % 60;
  unsigned long hours = 0;
  if (clock) {
    std::snprintf(sText, sizeof sText, "%02lu:%02lu:%02lu", minutes / 60, minutes % 60, secs);
    return sText;
  }
  if (minutes >= 60) {
    hours = minutes / 60;
    minutes %= 60;
  }
  std::string out;
  char part[32];
  if (hours) {
    std::snprintf(part, sizeof part, hours == 1 ? "%luhr " : "%luhrs ", hours);
    out += part;
  }
  if (minutes) {
    std::snprintf(part, sizeof part, minutes == 1 ? "%lumin " : "%lumins ", minutes);
    out += part;
  }
  std::snprintf(part, sizeof part, out.empty() ? "%lu second" : "%lusec", secs);
  out += part;
  if (secs != 1) out += "s";
  std::snprintf(sText, sizeof sText, "%s", out.c_str());
  return sText;
}

const char* FormatServerTime(const char* text) {
  static char sText[32];
  long long value = text ? std::strtoll(text, nullptr, 10) : 0;
  if (value < gTimeZoneBias) value = gTimeZoneBias;
  if (value >= 0x7fffffffLL) value = 0x7fffffffLL - 1;
  std::tm local{};
  sText[0] = '\0';
  if (!GetLocalTimeOf(static_cast<std::time_t>(value), &local)) return sText;
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::snprintf(sText, sizeof sText, "%.3s %.3s%3d %.2d:%.2d:%.2d", kDays[local.tm_wday % 7], kMonths[local.tm_mon % 12],
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return sText;
}
