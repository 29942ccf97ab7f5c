// Perform list: the command lines run after every log-on, [Perform] of the settings, and /perform.
#include "commands/echo.h"
#include "commands/scriptcmds.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/window.h"
#include "script/texthelpers.h"

#include <string>

ListNode* gPerformList = nullptr;

void LoadPerformList() {
  gPerformList = LoadSettingList("Perform", "n", gPerformList, nullptr, 0);
  // Older settings kept the lines under p0, p1, ...; the next save writes them as n keys.
  if (gPerformList == nullptr) gPerformList = LoadSettingList("Perform", "p", nullptr, nullptr, 0);
  if (gPerformList == nullptr) gPerformOn = 0;
}

void SavePerformList() { SaveSettingList(gPerformList, "Perform", "n", 0); }

void RunPerformOnConnect() {
  if (gEventsOn) {
    gHalted = 0;
    FireEvent("CONNECT", EP_ON);  // a halted CONNECT does not stop the perform lines
  }
  if (gPerformOn) {
    // A line may change the list (a script editing the options): each next node is taken by position.
    for (int position = 0;; ++position) {
      ListNode* node = gPerformList;
      for (int i = 0; node != nullptr && i < position; ++i) node = node->next;
      if (node == nullptr) break;
      std::string line = node->text;
      RunCommandLine(gStatusWnd, line.c_str(), nullptr, LK_SCRIPT);
    }
  }
  if (gChannelsFolderOnConnect && gMainWnd != nullptr) PostMessage(gMainWnd, WM_COMMAND, IDM_CHANNELS_FOLDER, 0);
}

CommandResult CmdPerform(const CommandCall& call) {
  const char* word = WordAt(call, 1);
  if (EqualsNoCase(word, "on")) gPerformOn = 1;
  else if (EqualsNoCase(word, "off")) gPerformOn = 0;
  if (call.show)
    PrintSeparated(call.window != nullptr ? call.window : gStatusWnd, gPerformOn ? "* Perform is ON" : "* Perform is OFF",
                   gColourInfo);
  return CR_CONTINUE;
}
