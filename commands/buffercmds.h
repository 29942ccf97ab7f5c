// Buffer commands: /loadbuf, /savebuf and /filter move lines between files, text buffers and custom
// window lists; /log starts and stops logging a window.
#pragma once

#include "script/interp.h"

CommandResult CmdLoadbuf(const CommandCall& call);
CommandResult CmdSavebuf(const CommandCall& call);
CommandResult CmdFilter(const CommandCall& call);
CommandResult CmdLog(const CommandCall& call);
