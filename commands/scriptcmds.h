// Script state commands: script files, groups and remote switches, perform, timers, old remote files,
// the session's lists and switches, variables and aliases.
#pragma once

#include "commands/commands.h"
#include "script/evaluate.h"
#include "script/interp.h"

#include <string>

// Script files, groups and remote switches.
CommandResult CmdLoad(const CommandCall& call);    // /load and /reload (mode 1) -a|-p?|-ru|-rv|-rs file
CommandResult CmdUnload(const CommandCall& call);  // /unload -a|-rs file
CommandResult CmdSave(const CommandCall& call);    // /save -p?|-ru|-rv file
CommandResult CmdEnable(const CommandCall& call);  // /enable (mode 1) and /disable #group patterns
CommandResult CmdGroups(const CommandCall& call);  // /groups [-e|-d]
CommandResult CmdEvents(const CommandCall& call);  // /events, /ctcps (mode 1), /remote (mode 2) [on|off]

// Perform list.
void SavePerformList();
CommandResult CmdPerform(const CommandCall& call);  // /perform [on|off]

// Script timers.
CommandResult CmdTimer(const CommandCall& call);  // /timer[name] ..., /timers [off]
void SweepTimers();
// The timer with that serial, or null once it is gone (serials are never reused).
ScriptTimer* FindTimerBySerial(unsigned long long serial);
// 1 while a timer's command runs.
int TimerCommandRunning();
IdentResult IdentLtimer(IdentCall& call);  // $ltimer
const std::string& LastTimerName();

// Old remote files.
void ConvertOldFileKeys();
// Converts and loads the old sections of one .ini file; the number converted (0-3). first (may be
// null) receives the first record loaded.
int ConvertOldRemoteIni(const char* path, ScriptFile** first);
enum ConvertKind : int { CK_COMMANDS = 0, CK_EVENTS = 1, CK_RAW = 2 };
void ConvertOldScriptLines(ListNode* lines, int kind);

// The session's lists and switches.
CommandResult CmdAuto(const CommandCall& call);
CommandResult CmdProtect(const CommandCall& call);
CommandResult CmdIgnore(const CommandCall& call);
CommandResult CmdNotify(const CommandCall& call);
CommandResult CmdFlood(const CommandCall& call);
CommandResult CmdIal(const CommandCall& call);
CommandResult CmdIdentd(const CommandCall& call);
CommandResult CmdDebug(const CommandCall& call);
CommandResult CmdUpdatenl(const CommandCall& call);
CommandResult CmdResetidle(const CommandCall& call);

// Variables and aliases.
CommandResult CmdSet(const CommandCall& call);
CommandResult CmdInc(const CommandCall& call);    // mode 1 /inc, 0 /dec
CommandResult CmdUnset(const CommandCall& call);  // /unset, and /unsetall with a null work2
CommandResult CmdReturn(const CommandCall& call);
CommandResult CmdAlias(const CommandCall& call);
