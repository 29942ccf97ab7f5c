// The built-in command handlers of the commands folder, as the interpreter's command table names them.
#pragma once

#include "script/interp.h"

// Plain text: "/say text" sends the text as the window's plain text.
CommandResult CmdSay(const CommandCall& call);

// Messages.
CommandResult CmdMsg(const CommandCall& call);        // /msg [-s] target text; /query [-s] nick [text]
CommandResult CmdNotice(const CommandCall& call);     // /notice target text
CommandResult CmdMe(const CommandCall& call);         // /me text, /action text
CommandResult CmdDescribe(const CommandCall& call);   // /describe target text
CommandResult CmdAmsg(const CommandCall& call);       // /amsg text, /ame text: to every open channel
CommandResult CmdOmsg(const CommandCall& call);       // /omsg, /onotice, /wallchops [#channel] text
CommandResult CmdCtcp(const CommandCall& call);       // /ctcp target request [text]
CommandResult CmdCtcpreply(const CommandCall& call);  // /ctcpreply target text
CommandResult CmdRaw(const CommandCall& call);        // /raw [-q] line, /raw on|off, /quote line

// Channels.
CommandResult CmdJoin(const CommandCall& call);     // /join [-inx] #channel [keys]
CommandResult CmdPart(const CommandCall& call);     // /part [#channel [message]], /leave
CommandResult CmdPartall(const CommandCall& call);  // /partall [message]
CommandResult CmdList(const CommandCall& call);     // /list [-min N] [-max N] [>N] [<N] [#channel | match text]
CommandResult CmdChannel(const CommandCall& call);  // /channel: asks for the ban list of channel central
CommandResult CmdBan(const CommandCall& call);      // /ban [-uN] [-r] [#channel] nick|mask [type]
CommandResult CmdPop(const CommandCall& call);      // /pop delay [#channel] nick

// Connection and lookups.
CommandResult CmdNick(const CommandCall& call);        // /nick nick [alternate]
CommandResult CmdQuit(const CommandCall& call);        // /quit [message]
CommandResult CmdDisconnect(const CommandCall& call);  // /disconnect
CommandResult CmdServer(const CommandCall& call);      // /server [number | group | host[:port] [port] [password]]
CommandResult CmdAbook(const CommandCall& call);       // /abook [nick], /uwho [nick [nick]]
CommandResult CmdDns(const CommandCall& call);         // /dns [-c] [nick | host | address]
