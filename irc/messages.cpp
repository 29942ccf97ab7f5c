// Server messages that need no channel or query: PING, PONG, ERROR, WALLOPS and KILL.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "script/script.h"

// PING :token, answered at once; nothing is shown.
void OnIrcPing() {
  char line[SERVER_TEXT_SIZE];
  // The reply repeats the token so the server can match it to its PING; without one a bare PONG
  // goes out.
  if (gServerTokens[1])
    std::snprintf(line, sizeof line, "PONG :%s\n", gServerTokens[1]);
  else
    std::snprintf(line, sizeof line, "PONG\n");
  SendToServer(line, 0);
}

// :server PONG server :token. A PONG during a flood hold ends it.
void OnIrcPong() {
  // A sender without a dot is not taken for a server name, and its PONG neither ends a hold nor
  // gets printed.
  if (!std::strchr(gServerTokens[0], '.')) return;
  if (gFloodHold) {
    EndFloodHold();
    return;
  }
  char text[SERVER_TEXT_SIZE];
  int length = std::snprintf(text, sizeof text, "*** PONG from %s", gServerTokens[0]);
  const char* reply = gServerTokenCount > 3 ? gServerTokens[3] : nullptr;
  // snprintf returns the length it wanted, which can exceed the buffer. The check keeps text +
  // length inside it before the reply is appended.
  if (reply && reply[0] && length > 0 && static_cast<std::size_t>(length) < sizeof text)
    std::snprintf(text + length, sizeof text - length, ": %s", reply);
  PrintSeparated(gStatusWnd, text, gColourInfo);
}

// ERROR :Closing link: ...
void OnIrcError() {
  gHalted = 0;
  int show = gEventsOn ? FireEvent("ERROR", EP_PRE_DISPLAY) : 1;
  if (show) {
    gPrintWrap = 0;
    gLineColour = gColourInfo2;
    gLineSeparatorBefore = 1;
    gLineSeparatorAfter = 1;
    const char* first = gServerTokens[1];
    // The length test comes first so that copying 13 characters cannot run past the token. The
    // result chooses the token index at which printing starts.
    bool closing = first && std::strlen(first) >= 13 && CompareNoCase(std::string(first, 13).c_str(), "Closing link:") == 0;
    PrintServerTokens(closing ? 1 : 0);
  }
  if (gEventsOn) {
    gHalted = 0;
    FireEvent("ERROR", EP_ON);
  }
}

// :nick WALLOPS :text
void OnIrcWallops() {
  const char* sender = gServerTokens[0];
  UpdateNotifyPresence(sender, 1);
  char* text = gServerTokens[2];
  if (!text) return;
  // Stripping works on the token itself, so PrintServerTokens(2) later prints the stripped text.
  StripCtrlFSpans(text);
  if (gIgnoreOn && IsSenderIgnored("codes"))
    StripCodes(text, kStripAll);
  else
    StripCodes(text, gStripMask);
  // A text made up only of codes is empty by now and causes neither a line nor an event.
  if (!text[0]) return;
  if (FirePreDisplay("WALLOPS")) {
    gServerText[0] = '\0';
    AppendServerText((std::string("!") + sender + "!").c_str());
    gLineWindow = gStatusWnd;
    gLineColour = GetColourByName("Wallops text");
    gLineSeparatorBefore = 1;
    gLineSeparatorAfter = 1;
    gPrintTimestamp = 1;
    gPrintWrap = 0;
    PrintServerTokens(2);
  }
  // This runs even when the pre-display step suppressed the line.
  FireAfter("WALLOPS");
}

// :killer KILL victim :reason
void OnIrcKill() {
  const char* killer = gServerTokens[0];
  const char* victim = gServerTokens[2];
  if (!victim || !victim[0]) return;
  const char* reason = gServerTokenCount > 3 && gServerTokens[3] ? gServerTokens[3] : "";
  UpdateNotifyPresence(victim, 0);
  ExpireDelayedOps(victim);
  bool own = IsOwnNick(victim);
  std::string text;
  if (own) {
    text = std::string("*** You were killed by ") + killer + " (" + reason + ")";
  } else {
    // UpdateNickList with op 0 removes the victim and does nothing in channels where the nick is
    // not listed. The user's own kill leaves the nick lists alone here.
    for (WindowInfo* record = gWindowList; record; record = record->next)
      if (record->type == WT_CHANNEL) UpdateNickList(victim, record, 0, 0);
    text = std::string("*** ") + victim + " killed by " + killer + " (" + reason + ")";
  }
  gPrintTimestamp = 1;
  gPrintWrap = 0;
  PrintSeparated(gStatusWnd, text, gColourInfo);
  if (gIalOn) RemoveIalNick(victim, 0);
  // Only the user's own kill by an operator ends the reconnects; another user's kill changes nothing.
  if (own && !std::strchr(killer, '.')) {
    // A killer name with a dot is taken for a server, so such a kill leaves both values as they
    // were.
    gConnectAttempt = 0;
    gQuitSent = 1;
  }
}
