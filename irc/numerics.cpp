// Numeric replies: registration, the message of the day, refused nicks, and the framed plain replies.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "script/script.h"

int gOwnUserhostPending = 0;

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

// Shows the reply from token `from` unless a raw event halts it.
static void ShowReply(int number, int from) {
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

// Fires the raw event alone; 0 when a script halted.
static int RawEvent(int number) {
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
      if (!gAlwaysGetIp && gLocalIp) PrintLocalHost();
    } else if (!host.empty()) {
      ULONG address = inet_addr(host.c_str());
      if (address != INADDR_NONE) {
        gLocalIp = ntohl(address);
        CopyField(gLocalIpText, host.c_str());
        gLocalHost[0] = '\0';
        PrintLocalHost();
      } else {
        gLocalIp = 0;
        gLocalIpText[0] = '\0';
        CopyField(gLocalHost, host.c_str());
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
  if (!RawEvent(number)) return -1;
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
  if (!RawEvent(number)) return -1;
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
    for (WindowInfo* record = gWindowList; record; record = record->next) {
      if (record->type != WT_CHANNEL || record->joinState == 0 || !record->hwnd) continue;
      record->joinState = 3;
      record->modes.clear();
      record->topic.clear();
      PrintToWindow(record->hwnd, "*** Attempting to rejoin...", gColourInfo);
      std::snprintf(line, sizeof line, "JOIN %s %s\n", record->name.c_str(), record->key.c_str());
      SendToServer(line, 0);
    }
    gMotdPending = 0;
  }
  gRegistering = 0;
  if (!RawEvent(number)) return -1;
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

// 302: pending USERHOST actions take their addresses; other replies are shown.
static int OnUserhostNumeric(int number) {
  (void)number;
  if (!gOwnUserhostPending && OnUserhostReplyEntries(gServerTokenCount > 3 ? gServerTokens[3] : "")) return -1;
  return 3;
}

// 303: the answer to a notify poll is consumed; the user's own ISON marks its nicks and is shown.
static int OnIsonNumeric(int number) {
  const char* nicks = gServerTokenCount > 3 ? gServerTokens[3] : "";
  if (OnNotifyIsonReply(nicks)) return -1;
  std::string list = nicks;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find(' ', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) UpdateNotifyPresence(list.substr(at, end - at).c_str(), 1);
    at = end + 1;
  }
  if (!RawEvent(number)) return -1;
  gLineSeparatorBefore = 1;
  gLineSeparatorAfter = 1;
  gServerText[0] = '\0';
  AppendServerText(nicks[0] ? "ison:" : "ison: no such user");
  PrintServerTokens(gTrailingIndex);
  return -1;
}

static int sLinksBurst = 0;  // 1 while the replies of a LINKS answer are collected

// 364: one server of a LINKS answer (tokens 3 server, 4 hub, 5 hops and description), collected.
static int OnLinksNumeric(int number) {
  if (!sLinksBurst) {
    sLinksBurst = 1;
    FreeLinksList();
    if (!RawEvent(number)) return -1;
    PrintSeparator(gStatusWnd, gColourInfo);
    PrintToWindow(gStatusWnd, "Retrieving links...", gColourNormal);
  } else if (!RawEvent(number)) {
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
  if (!RawEvent(number)) return -1;
  if (sLinksBurst) ShowLinksTree();
  sLinksBurst = 0;
  gLineSeparatorAfter = 1;
  gServerText[0] = '\0';
  PrintServerTokens(gTrailingIndex);
  return -1;
}

struct NumericRow {
  int number;
  NumericHandler handler;
};

// Replies with a handling of their own, by number.
static constexpr NumericRow kNumerics[] = {
    {1, OnWelcome},        // :server 001 nick :Welcome ... nick!user@host
    {4, OnServerVersion},  // :server 004 nick server version umodes cmodes
    {302, OnUserhostNumeric},  // :server 302 nick :nick=+user@host ...
    {303, OnIsonNumeric},      // :server 303 nick :nick nick ...
    {364, OnLinksNumeric},     // :server 364 nick server hub :hops description
    {365, OnLinksEndNumeric},  // :server 365 nick mask :End of LINKS list
    {372, OnMotdLine},     // :server 372 nick :- text
    {375, OnMotdStart},    // :server 375 nick :- server Message of the Day -
    {376, OnMotdEnd},      // :server 376 nick :End of MOTD
    {377, OnMotdLine},
    {422, OnMotdEnd},      // :server 422 nick :MOTD File is missing
    {432, OnNickRefused},  // :server 432 * nick :Erroneous nickname
    {433, OnNickRefused},  // :server 433 * nick :Nickname is already in use
    {437, OnNickRefused},  // :server 437 * nick :Nick/channel is temporarily unavailable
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
    if (row.number != number) continue;
    int from = row.handler(number);
    if (from >= 0) ShowReply(number, from);
    return;
  }
  for (const PlainReply& row : kPlainReplies) {
    if (number < row.first || number > row.last) continue;
    if (row.before) gLineSeparatorBefore = 1;
    if (row.after) gLineSeparatorAfter = 1;
    if (row.wrapZero) gPrintWrap = 0;
    ShowReply(number, row.from ? row.from : trailingIndex);
    return;
  }
  ShowReply(number, 3);
}
