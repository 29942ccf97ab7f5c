// DCC transfer switches: /fsend turns fast send on or off, /pdcc sets the send pump's amount and /sreq
// what happens to incoming file offers; each reports the setting when shown.
#include "commands/xfercmds.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/echo.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/options.h"
#include "core/print.h"
#include "core/linelist.h"
#include "core/util.h"
#include "core/window.h"
#include "script/texthelpers.h"

namespace {

HWND WindowOf(const CommandCall& call) { return call.window != nullptr ? call.window : gStatusWnd; }

bool Is(const char* word, const char* expected) { return CompareNoCase(word, expected) == 0; }

constexpr int kPumpBytesMax = INT_MAX;  // the pump's amount is kept in an integer option

// The amount of a /pdcc word: 0 for a word that is not a whole number or is negative; a larger number
// than the option holds is held at its largest.
int PumpAmount(const char* word) {
  if (!IsInteger(word)) return 0;
  return ClampedNumber(word, 0, kPumpBytesMax);
}

}  // namespace

CommandResult CmdFsend(const CommandCall& call) {
  const char* word = WordAt(call, 1);
  if (Is(word, "on")) gFastSend = 1;
  else if (Is(word, "off")) gFastSend = 0;
  if (call.show) PrintSeparated(gStatusWnd, gFastSend ? "*** Fast Send is ON" : "*** Fast Send is OFF", gColourInfo);
  return CR_CONTINUE;
}

CommandResult CmdPdcc(const CommandCall& call) {
  if (HasWord(call, 1)) gPumpDcc = PumpAmount(WordAt(call, 1));
  if (call.show) {
    char text[64];
    if (gPumpDcc > 0) std::snprintf(text, sizeof text, "* Pump DCC up to %ld bytes", static_cast<long>(gPumpDcc));
    else std::snprintf(text, sizeof text, "* Pump DCC is OFF");
    PrintSeparated(WindowOf(call), text, gColourInfo);
  }
  return CR_CONTINUE;
}

CommandResult CmdSreq(const CommandCall& call) {
  int index = 1;
  const char* word = WordAt(call, index);
  if (Is(word, "+m") || Is(word, "-m")) {
    gAutoGetMinimised = word[0] == '+' ? 1 : 0;
    word = WordAt(call, ++index);
  }
  if (Is(word, "ask")) gDccSendRequestMode = 0;
  else if (Is(word, "auto")) gDccSendRequestMode = 1;
  else if (Is(word, "ignore")) gDccSendRequestMode = 2;
  if (call.show) {
    static const char* const kModes[] = {"pop up a dialog", "are auto-accepted", "are ignored"};
    int mode = gDccSendRequestMode >= 0 && gDccSendRequestMode <= 2 ? gDccSendRequestMode : 0;
    PrintSeparated(WindowOf(call), std::string("*** DCC Send requests ") + kModes[mode], gColourInfo);
  }
  return CR_CONTINUE;
}
