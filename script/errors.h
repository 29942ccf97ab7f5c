// Script error reporting: the one pending error text and the fixed command and identifier messages.
#pragma once

#include "platform/types.h"

#include <string>

struct ListNode;

constexpr int SCRIPT_ERROR_SIZE = 256;  // NUL included; longer messages are cut

// The pending error: empty means none. Printed at once when reported with a window, else at the end of
// the run of script lines that caused it.
extern char gScriptError[SCRIPT_ERROR_SIZE];

enum CommandErrorKind {
  CE_INSUFFICIENT_PARAMS = 0,
  CE_NO_SUCH_FILE = 1,
  CE_NO_MEMORY = 2,
  CE_INVALID_PARAMS = 3,
  CE_CANNOT_OPEN = 4,
  CE_NO_MEMORY_BOX = 5,  // a message box in place of a line
  CE_TEXT = 6,           // the command argument is the whole message
  CE_INVALID_WINDOW = 7,
};

enum IdentErrorKind {
  IE_INVALID_FORMAT = 1,  // also every value without a name of its own
  IE_EVALUATION = 3,
  IE_TOO_FEW = 4,
  IE_TOO_MANY = 5,
  IE_INVALID_PARAMS = 6,
  IE_BOUNDS = 7,
  IE_MEMORY = 8,
};

// Formats the kind's message into gScriptError; command is the name without "/", detail the file name
// or allocation tag. With a window the message is printed there and cleared. A kind outside the enum
// clears gScriptError. Always 0, so a handler can return it as its error result.
int ReportCommandError(HWND window, const char* command, const char* detail, int kind);

// gScriptError becomes the kind's text and the identifier's name (token up to its first "("). A null
// token writes nothing. Always 0.
int ReportIdentifierError(const char* token, int kind);

// Prints the pending error at the end of a failed run and clears it: with " (line N, file.ext)" when
// line belongs to a loaded alias, popup or remote file, in window when that is a status, channel or
// query window, else in the status window.
void PrintScriptError(HWND window, const ListNode* line);
// The number (from 1) of line in the loaded alias, popup and remote files, searched in that order, with
// the file's name and extension; a one-node copy of a definition's first command counts as the line
// before its next. 0 when it is in none of them.
int FindScriptLine(const ListNode* line, std::string& fileName);
