// Window commands: clearing, closing, renaming and titling windows, timestamps, fonts, backgrounds, the
// message window, the main window's state, code stripping and the URL catcher.
#pragma once

#include "script/interp.h"


CommandResult CmdClear(const CommandCall& call);  // /clear; /clearall (no window) clears every window
CommandResult CmdClose(const CommandCall& call);
CommandResult CmdClosemsg(const CommandCall& call);
CommandResult CmdRenwin(const CommandCall& call);
CommandResult CmdTitlebar(const CommandCall& call);
CommandResult CmdTimestamp(const CommandCall& call);
CommandResult CmdFont(const CommandCall& call);
CommandResult CmdBackground(const CommandCall& call);
CommandResult CmdDqwindow(const CommandCall& call);
CommandResult CmdShowwyst(const CommandCall& call);
CommandResult CmdStrip(const CommandCall& call);
CommandResult CmdUrl(const CommandCall& call);
