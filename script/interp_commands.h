// The commands that the interpreter carries out itself, and the stand-ins of command handlers that its
// scripts need before the commands land.
#pragma once

#include "script/interp.h"

CommandResult CmdExit(const CommandCall& call);
CommandResult CmdHalt(const CommandCall& call);
CommandResult CmdHaltdef(const CommandCall& call);
CommandResult CmdGoto(const CommandCall& call);

// stand-in until the real one lands
CommandResult CmdEcho(const CommandCall& call);
