// DCC and finger commands: /dcc, /fserve, /dccserver, /creq and /finger.
#pragma once

#include "script/interp.h"

CommandResult CmdDcc(const CommandCall& call);        // /dcc packetsize [N] | send nick file... | chat [nick] | fserve [target]
CommandResult CmdFserve(const CommandCall& call);     // /fserve nick maxgets homefolder [welcomefile]
CommandResult CmdDccserver(const CommandCall& call);  // /dccserver [-c|-s|-f] [+c|+s|+f] [on [port] | off]
CommandResult CmdCreq(const CommandCall& call);       // /creq [+m|-m] [ask|auto|ignore]
CommandResult CmdFinger(const CommandCall& call);     // /finger [nick | user@host | @host | host]
