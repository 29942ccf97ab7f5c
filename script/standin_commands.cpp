// Stand-in of the output command that scripts need before that command lands: /echo in its plain form.
#include "script/interp_commands.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/window.h"
#include "core/window.h"
#include "script/errors.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Prints a script's text in one window, after taking an optional colour number and then an
// optional "-s" off the front of the words. The remaining words are joined in the caller's work
// buffer. A target that is not a status, channel or query window gives way to the status window.
constexpr int kColourCount = 16;

}  // namespace

CommandResult CmdEcho(const CommandCall& call) {
  int index = 1;
  if (call.words[index] == nullptr) return CR_CONTINUE;
  int colour = gColourInfo;
  if (IsInteger(call.words[index])) {
    // 20 wraps to colour 4, and a negative remainder, as from -3, becomes 0 on the next line.
    colour = std::atoi(call.words[index]) % kColourCount;
    if (colour < 0) colour = 0;
    if (call.words[++index] == nullptr) return static_cast<CommandResult>(ReportCommandError(nullptr, "echo", nullptr, CE_INSUFFICIENT_PARAMS));
  }
  HWND window = call.window;
  if (std::strcmp(call.words[index], "-s") == 0) {
    window = gStatusWnd;
    if (call.words[++index] == nullptr) return static_cast<CommandResult>(ReportCommandError(nullptr, "echo", nullptr, CE_INSUFFICIENT_PARAMS));
  }
  const WindowInfo* record = window != nullptr ? FindWindowByHandle(window) : nullptr;
  if (record == nullptr || (record->type != WT_STATUS && record->type != WT_CHANNEL && record->type != WT_QUERY)) {
    window = gStatusWnd;
  }
  // JoinArgsFrom appends to what the buffer holds, so it must be emptied first.
  call.work1[0] = '\0';
  JoinArgsFrom(index, call.work1, call.words, 0);
  gPrintWrap = 0;
  PrintToWindow(window, call.work1, colour);
  return CR_CONTINUE;
}

