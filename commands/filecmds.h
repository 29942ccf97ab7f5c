// File-system commands: /copy, /mkdir, /rmdir, /remove, /rename, /run, /help, /winhelp, /saveini,
// /flushini.
#pragma once

#include <string>
#include <vector>

#include "script/interp.h"

CommandResult CmdCopy(const CommandCall& call);     // /copy [-o] source target
CommandResult CmdMkdir(const CommandCall& call);    // mode 0 /mkdir folder, 1 /rmdir folder
CommandResult CmdRemove(const CommandCall& call);   // /remove file
CommandResult CmdRename(const CommandCall& call);   // /rename old new
CommandResult CmdRun(const CommandCall& call);      // /run [-n] program|document [parameters]
CommandResult CmdHelp(const CommandCall& call);     // mode 0 /help [keyword], 1 /winhelp file [keyword]
CommandResult CmdSaveini(const CommandCall& call);  // /saveini
CommandResult CmdFlushini(const CommandCall& call); // /flushini file

// The argument vector /run starts: a program found on the search path (or named with a path and
// executable) runs itself with the parameters split at blanks; anything else is opened with xdg-open.
std::vector<std::string> BuildRunArguments(const std::string& file, const std::string& parameters);
