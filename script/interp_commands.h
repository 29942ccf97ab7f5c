// The commands that the interpreter carries out itself.
#pragma once

#include "script/interp.h"

CommandResult CmdExit(const CommandCall& call);
CommandResult CmdHalt(const CommandCall& call);
CommandResult CmdHaltdef(const CommandCall& call);
CommandResult CmdGoto(const CommandCall& call);
