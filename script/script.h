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

// Size of the buffer EvaluateText works in.
constexpr int kEvaluateBufferSize = 720;
// stand-in until the real one lands: evaluates identifiers and variables of text in place (the buffer
// holds kEvaluateBufferSize bytes); 1 when it succeeded.
int EvaluateText(HWND window, char* text, int fromEvent);

CommandResult RunCommandLine(HWND window, const char* line, const char* parameters, int kind);

// Aliases and variables: start-up load, index and exit.
void LoadAliasFiles();
void SaveAliasFileList(int saveModified);
void FreeAliasFiles();
void ClearAliasIndex();
void ClearVariableIndex();
void TickTimedVariables(int all);

// The calculator: its floating-point fault handling, installed at start-up.
void InstallCalculatorFaultHandler();
