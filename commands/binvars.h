// Binary variables: &name variables of raw bytes for one script run, /bread, /bwrite, /bset and $bvar.
#pragma once

#include <cstddef>

#include "core/linelist.h"
#include "script/evaluate.h"
#include "script/interp.h"

constexpr int kBinVarMax = 4096;  // bytes a command reads or sets at most

// The variable of that name (case-insensitive), or null.
ListNode* FindBinVar(const char* name);
// Gives the variable (found, or appended when null) the name as written and count bytes; null when
// memory ran out (an existing variable then stays as it was).
ListNode* StoreBinVar(ListNode* variable, const char* name, const char* bytes, int count);
inline int BinVarCount(const ListNode* variable) { return variable->aux1; }
inline const char* BinVarBytes(const ListNode* variable) { return variable->text + variable->aux2; }

CommandResult CmdBread(const CommandCall& call);   // /bread file start length &binvar
CommandResult CmdBwrite(const CommandCall& call);  // /bwrite file start [length] &binvar | %var | text
CommandResult CmdBset(const CommandCall& call);    // /bset &binvar N value
IdentResult IdentBvar(IdentCall& call);            // $bvar(&binvar, N)
