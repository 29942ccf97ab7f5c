// DCC transfer switches: /fsend (fast send), /pdcc (the send pump) and /sreq (incoming file offers).
#pragma once

#include "script/interp.h"

CommandResult CmdFsend(const CommandCall& call);  // /fsend [on|off]
CommandResult CmdPdcc(const CommandCall& call);   // /pdcc [amount]
CommandResult CmdSreq(const CommandCall& call);   // /sreq [+m|-m] [ask|auto|ignore]
