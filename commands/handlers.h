// The built-in command handlers of the commands folder, as the interpreter's command table names them.
#pragma once

#include "script/interp.h"

// Plain text.
CommandResult CmdSay(const CommandCall& call);

// Messages.
CommandResult CmdMsg(const CommandCall& call);       // msg, query
CommandResult CmdNotice(const CommandCall& call);
CommandResult CmdMe(const CommandCall& call);        // me, action
CommandResult CmdDescribe(const CommandCall& call);
CommandResult CmdAmsg(const CommandCall& call);      // amsg, ame
CommandResult CmdOmsg(const CommandCall& call);      // omsg, onotice, and wallchops from the server pass-through
CommandResult CmdCtcp(const CommandCall& call);
CommandResult CmdCtcpreply(const CommandCall& call);
CommandResult CmdRaw(const CommandCall& call);       // raw, quote

// Channels.
CommandResult CmdJoin(const CommandCall& call);
CommandResult CmdPart(const CommandCall& call);      // part, leave
CommandResult CmdPartall(const CommandCall& call);
CommandResult CmdList(const CommandCall& call);
CommandResult CmdChannel(const CommandCall& call);
CommandResult CmdBan(const CommandCall& call);
CommandResult CmdPop(const CommandCall& call);

// Connection and lookups.
CommandResult CmdNick(const CommandCall& call);
CommandResult CmdQuit(const CommandCall& call);
CommandResult CmdDisconnect(const CommandCall& call);
CommandResult CmdServer(const CommandCall& call);
CommandResult CmdAbook(const CommandCall& call);     // abook, uwho
CommandResult CmdDns(const CommandCall& call);
