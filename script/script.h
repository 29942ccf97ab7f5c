// The script interpreter as the core and the IRC session reach it.
#pragma once

#include "platform/types.h"

struct ListNode;

// How a line runs.
enum LineKind : int {
  LK_TYPED = 0,       // typed input: command or plain text
  LK_SCRIPT = 1,      // always commands, evaluated
  LK_EVENT = 2,       // as LK_SCRIPT, run by a remote event
  LK_TEXT = 3,        // always plain text
  LK_TYPED_EVAL = 4,  // as LK_TYPED, a command line evaluated
};

enum CommandResult : int {
  CR_ERROR = 0,
  CR_CONTINUE = 1,
  CR_HALT = 2,
  CR_RETURN = 3,
  CR_GOTO = 4,
};

extern int gHalted;        // set by /halt and /haltdef; cleared by whoever fires an event
extern char gCommandChar;  // the command character, "/" by default
extern ListNode* gTimedVariables;
struct ScriptFile;
extern ScriptFile* gAliasFiles;  // the loaded alias files in [afiles] order

// Size of the interpreter's work buffers and of the buffer EvaluateText works in.
constexpr int kEvaluateBufferSize = 720;
// Evaluates identifiers and variables of text in place (the buffer holds kEvaluateBufferSize bytes); 1
// when it succeeded, 0 when it failed (message in gScriptError).
int EvaluateText(HWND window, char* text, int fromEvent);

// Runs one line in a window.
CommandResult RunCommandLine(HWND window, const char* line, const char* parameters, int kind);
// Runs lines from the first given one to the next definition line (value not 0); depth 0 with null work
// buffers for an outermost run, which allocates its own; aliasLine is the running alias's definition.
CommandResult ExecuteScript(HWND window, ListNode* lines, const char* parameters, int kind, int depth, char* work1,
                            char* work2, char* work3, const ListNode* aliasLine, int show);

// Aliases and variables: start-up load, index and exit.
void LoadAliasFiles();
void SaveAliasFileList(int saveModified);
void FreeAliasFiles();
void ClearAliasIndex();
void ClearVariableIndex();
void TickTimedVariables(int all);

// Lines of a script file that are being replaced: freed at once when no run is active, else when the
// last active run ends.
void RetireScriptLines(ListNode* lines);

// The calculator's floating-point state, cleared at start-up (its faults are flags, never a signal).
void ClearMathError();
