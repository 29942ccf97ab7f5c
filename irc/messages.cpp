// Server messages that need no channel or query: PING, PONG and ERROR.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "script/script.h"

// PING :token, answered at once; nothing is shown.
void OnIrcPing() {
  char line[SERVER_TEXT_SIZE];
  if (gServerTokens[1])
    std::snprintf(line, sizeof line, "PONG :%s\n", gServerTokens[1]);
  else
    std::snprintf(line, sizeof line, "PONG\n");
  SendToServer(line, 0);
}

// :server PONG server :token. A PONG during a flood hold ends it.
void OnIrcPong() {
  if (!std::strchr(gServerTokens[0], '.')) return;
  if (gFloodHold) {
    EndFloodHold();
    return;
  }
  char text[SERVER_TEXT_SIZE];
  int length = std::snprintf(text, sizeof text, "*** PONG from %s", gServerTokens[0]);
  const char* reply = gServerTokenCount > 3 ? gServerTokens[3] : nullptr;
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
    bool closing = first && std::strlen(first) >= 13 && CompareNoCase(std::string(first, 13).c_str(), "Closing link:") == 0;
    PrintServerTokens(closing ? 1 : 0);
  }
  if (gEventsOn) {
    gHalted = 0;
    FireEvent("ERROR", EP_ON);
  }
}
