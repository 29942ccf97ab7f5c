// Users list and levels: the entries of the users file, their matching, the level algebra and the
// commands that change the list.
#pragma once

#include <string>

#include "platform/types.h"
#include "script/interp.h"

constexpr int kLevelItemsMax = 41;     // items of a level list that are used
constexpr int kUserLevelTextMax = 256; // level text handed out by GetUserLevel
constexpr int kUserLineMax = 650;      // a users line is never longer: longer lines are refused

enum MergeMode : int { ML_ADD = 0, ML_REMOVE = 1, ML_HAS = 2, ML_BELOW = 3, ML_ABOVE = 4 };

// The first level of the first entry matching nick (and user@host address, or null), else gDefaultLevel;
// levelText and mask (either may be null) receive the entry's level part and mask.
int GetUserLevel(const char* nick, const char* address, std::string* levelText, std::string* mask);
// 1 with the line's mask in mask (may be null) when the line matches.
int MatchUserLine(const char* line, const char* nick, const char* address, const char* levelName, std::string* mask);
int MatchMaskToMask(const char* stored, const char* given);
int ClassifyMaskHost(const char* host);
// Mode ML_ADD and ML_REMOVE write output; all modes return 1 when the test holds or something changed.
int MergeLevels(const char* existing, const char* added, std::string& output, int mode);
// AddUserEntry and RemoveUserEntry are declared in commands/commands.h.

CommandResult CmdAuser(const CommandCall& call);   // /auser [-a] levels nick|mask
CommandResult CmdGuser(const CommandCall& call);   // /guser [-a] levels nick [type]
CommandResult CmdRuser(const CommandCall& call);   // /ruser [levels] nick|mask [type]
CommandResult CmdRlevel(const CommandCall& call);  // /rlevel [-r] levels
CommandResult CmdUlist(const CommandCall& call);   // /ulist [<|>]level
CommandResult CmdFlush(const CommandCall& call);   // /flush [levels]
CommandResult CmdDlevel(const CommandCall& call);  // /dlevel [N]
