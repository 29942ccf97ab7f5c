// The forms of built-in commands: the call a handler gets, the handler, and a row of the command table.
//
// Adding a built-in command: write `CommandResult CmdName(const CommandCall& call)` (declare it in your
// own header), include that header in script/command_table.cpp and add one row under the command's first
// letter, in the order the words are tested: {"word", CmdName, mode, flags}. The mode is handed to the
// handler in call.mode; CRF_NO_WINDOW and CRF_NO_WORK2 hand it a null window or a null work2 (the "N"
// arguments, as for clearall and unsetall); CRF_PREFIX makes the row take every word that begins with it.
#pragma once

#include "platform/types.h"
#include "script/script.h"

struct ListNode;
struct ScriptRun;  // one run of ExecuteScript; only the interpreter looks inside

// Longest evaluated command line (the words of a CommandCall point into it, in work3).
constexpr int kCommandLineMax = 700;

struct CommandCall {
  HWND window;       // the window the command runs in (null for a CRF_NO_WINDOW row)
  char** words;      // words[0] the command word without "/" and "."; the first null entry ends it
  char* work1;       // the run's three work buffers of kEvaluateBufferSize bytes each; any handler may
  char* work2;       // overwrite them, and words point into work3, so a handler writing work3 must
  char* work3;       // be done with its words first (null work2 for a CRF_NO_WORK2 row)
  int fromEvent;     // 1 while a remote event runs the line
  int show;          // 0 for a command written with "." after its "/": no echo line
  LineKind kind;     // the run's kind
  int mode;          // from the row
  ScriptRun* run;    // the interpreter's run, for the handlers that move it (/goto)
};

using CommandHandler = CommandResult (*)(const CommandCall& call);

enum CommandRowFlags : int {
  CRF_NO_WINDOW = 1,
  CRF_NO_WORK2 = 2,
  CRF_PREFIX = 4,
};

struct CommandRow {
  const char* word;  // lower case
  CommandHandler handler;
  int mode;
  int flags;
};

// The command table, grouped by first letter in the order of testing (script/command_table.cpp).
extern const CommandRow kCommandRows[];
extern const int kCommandRowCount;

// The row a command word reaches, or null when the word goes to the server.
const CommandRow* FindCommandRow(const char* word);

// Number of words in a word vector.
int CountCallWords(const CommandCall& call);

// Fall-backs of the interpreter, built with the commands.
// Every command word that no row takes.
CommandResult PassCommandToServer(const CommandCall& call);
// Plain text of a window (work buffers as scratch); non-zero when it was sent.
int SendPlainText(HWND window, char* work1, char* work2, const char* text, int fromEvent);
// The next repetition of a command holding the $* marker (see Interp's dispatch); 0 when no parameter
// word is left, which also clears starFlag.
int BuildNextStarArgs(char** words, char** params, char* work3, char* work2, const char* saved,
                      int& position, int paramCount, int& starFlag);

// The marker a $* leaves in the evaluated line: a grave accent, a tilde and a dollar sign.
constexpr const char* kStarMarker = "`~$";
