// The state of one run of ExecuteScript, shared by the interpreter's own parts (flow, conditions, labels,
// dispatch) and nothing else.
#pragma once

#include "core/linelist.h"
#include "platform/types.h"
#include "script/interp.h"
#include "script/script.h"

#include <string>
#include <vector>

struct ScriptFile;

constexpr int kAliasDepthMax = 100;

enum BranchState { BRANCH_NONE, BRANCH_TESTING, BRANCH_FALSE };

struct ScriptRun {
  HWND window = nullptr;
  int kind = LK_SCRIPT;
  int depth = 0;
  char* work1 = nullptr;
  char* work2 = nullptr;
  char* work3 = nullptr;
  const ListNode* aliasLine = nullptr;
  int baseShow = 1;
  int show = 1;
  int fromEvent = 0;
  const char* parameters = nullptr;
  ScriptFile* savedScript = nullptr;  // gCurrentScript when the run began, put back after every command

  ListNode* firstLine = nullptr;
  ListNode* line = nullptr;     // the current line
  Linklist split = nullptr;     // the commands of the current line when it splits
  ListNode* command = nullptr;  // the current command of split

  Linklist labels = nullptr;
  bool gotoPending = false;
  std::string pendingLabel;
  ListNode* gotoLine = nullptr;

  bool paramsBuilt = false;
  std::string paramCopy;
  std::vector<char*> params;
  int paramCount = 0;

  BranchState branch = BRANCH_NONE;
  char* result = nullptr;      // $result, heap
  char* lastAnswer = nullptr;  // $!, heap
  Linklist moreCommands = nullptr;
};

// The depth of the innermost running ExecuteScript (0 outside any run).
extern int gRunDepth;


// Conditions.
// Moves the condition's words out of words (into spare; with moved, the words of the condition text are
// appended there instead) and its text into condition; the words that follow it.
Linklist CollectCondition(Linklist& words, char* scratch, char* condition, Linklist& spare, Linklist* moved = nullptr);
int IsConditionOperator(const char* word);
int EvaluateCondition(Linklist words);
// The test of two values by an operator that begins with no letter after an optional "!" ("<", "==",
// "//", "&", ...), as EvaluateCondition makes it of three words: 1 or 0, negative for a bad operator.
int TestSymbolCondition(const char* first, const char* op, const char* second);
int CompareValues(const char* first, const char* second, int mode);
const char* FindBlockStart(const ListNode* command, const ListNode* line);
// Moves the run to the command or line in which the block opened before position closes; false when it
// does not close before the run's lines end.
bool SkipBlock(ScriptRun& run, const char* position);

// Labels.
int AddGotoLabel(ScriptRun& run, const char* text);
// Whether the label (its text, or a %variable's first word) equals word.
bool LabelMatches(const char* label, const char* word, char* scratch);

// Dispatch of an evaluated command in work3.
CommandResult RunEvaluatedCommand(ScriptRun& run, int& starFlag);
