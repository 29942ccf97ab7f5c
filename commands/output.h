// Output commands: /echo, /linesep, /editbox, /clipboard and /flash, and the chat look-up they share.
#pragma once

#include "script/interp.h"

struct DccChatSession;

CommandResult CmdEcho(const CommandCall& call);
CommandResult CmdLinesep(const CommandCall& call);
CommandResult CmdEditbox(const CommandCall& call);
CommandResult CmdClipboard(const CommandCall& call);
CommandResult CmdFlash(const CommandCall& call);

// The DCC chat of "=nick" (the text after "="): the chat of the event being fired when it is open and its
// nick matches, else the first chat in gDccChats with that nick (connected ones only with connectedOnly)
// that has a window. Null when none.
DccChatSession* FindChatByNick(const char* nick, bool connectedOnly);
