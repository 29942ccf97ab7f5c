// Variables: the %name store kept as lines of the variables file, its index, and timed variables.
#pragma once

#include "core/linelist.h"
#include "platform/types.h"
#include "script/evaluate.h"

#include <array>
#include <cstddef>

enum TimedVarFlags : int {
  TV_SET = 1,
  TV_INC = 2,
  TV_DEC = 4,
  TV_EVERY_SECOND = 8,
  TV_COUNTDOWN = 16,
};

// Sets (value not empty) or removes (null or empty; with wildcard every match) a variable. 1 done, 0
// when no variables file is loaded or memory ran out. scratch holds kEvaluateBufferSize bytes.
int SetVariable(HWND window, const char* name, const char* value, char* scratch, int echo, int flags, int wildcard,
                int seconds);
// The variable's line with its value in buffer, or null (buffer empty) when it does not exist or has no
// value. A value of two double quotes or "$null" reads as empty.
ListNode* GetVariable(const char* name, char* buffer);
// The value a %word stands for in a command (or the name kept where the command takes a name); null
// when the variable has no value.
char* EvaluateVariableToken(Linklist words, ScriptToken* word, ScriptToken* rest, char* buffer);
constexpr int kVariableIndexLists = 27;

// The names of the variables file, each an entry whose link1 is its line: in lists by the name's second
// character (a to z, then the rest), in the file's order, which wildcard searches take; and in a table
// open-addressed on the folded name for exact look-ups (slots null when empty or kRemovedVariableSlot).
// Plain data, so that a test's fresh state empties it with the variables file.
struct VariableIndex {
  std::array<Linklist, kVariableIndexLists> lists;
  ListNode** slots;
  std::size_t capacity;  // a power of two, or 0
  std::size_t filled;    // slots holding an entry or a removed mark
};
extern VariableIndex gVariableIndex;

void BuildVariableIndex();
void AddVariableToIndex(ListNode* line, const char* name);
void RemoveVariableFromIndex(ListNode* line);
void DropTimedVariable(const char* name);
