// The commands that the interpreter carries out itself, and the stand-ins of command handlers that its
// scripts need before the commands land.
#pragma once

#include "script/interp.h"

CommandResult CmdExit(const CommandCall& call);
CommandResult CmdHalt(const CommandCall& call);
CommandResult CmdHaltdef(const CommandCall& call);
CommandResult CmdGoto(const CommandCall& call);

// stand-in until the real one lands
CommandResult CmdSet(const CommandCall& call);
// stand-in until the real one lands: mode 1 /inc, 0 /dec
CommandResult CmdInc(const CommandCall& call);
// stand-in until the real one lands: /unset, and /unsetall with a null work2
CommandResult CmdUnset(const CommandCall& call);
// stand-in until the real one lands
CommandResult CmdReturn(const CommandCall& call);
