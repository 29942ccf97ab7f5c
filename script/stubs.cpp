// Stand-ins for the interpreter until its own code is built.
#include "script/script.h"
#include "core/util.h"

// stand-in until the real one lands
int gHalted = 0;
// stand-in until the real one lands
char gCommandChar = '/';
// stand-in until the real one lands
ListNode* gTimedVariables = nullptr;
// stand-in until the real one lands
ScriptFile* gAliasFiles = nullptr;

// stand-in until the real one lands
CommandResult RunCommandLine(HWND, const char* line, const char* parameters, int) {
  NoteFakeCall("RunCommandLine", line);
  if (parameters != nullptr) NoteFakeCall("RunCommandLine.parameters", parameters);
  return CR_CONTINUE;
}
// stand-in until the real one lands
void LoadAliasFiles() { NoteFakeCall("LoadAliasFiles"); }
// stand-in until the real one lands
void SaveAliasFileList(int) { NoteFakeCall("SaveAliasFileList"); }
// stand-in until the real one lands
void FreeAliasFiles() { NoteFakeCall("FreeAliasFiles"); }
// stand-in until the real one lands
void ClearAliasIndex() {}
// stand-in until the real one lands
void ClearVariableIndex() {}
// stand-in until the real one lands
void TickTimedVariables(int all) { NoteFakeCall("TickTimedVariables", all ? "1" : "0"); }
// stand-in until the real one lands
int EvaluateText(HWND, char*, int) { return 1; }
