// Text and ini file access: $read and $readini (declared with the identifier handlers), /write,
// /writeini and /remini, and the line count that $read, $lines and /play share.
#pragma once

#include <cstdio>
#include <string>

#include "script/interp.h"

constexpr int kFileLinePiece = 699;   // lines are read in pieces of at most this many characters
constexpr long kIniFileMax = 64000;   // /writeini and /remini refuse files of this size or more
constexpr int kWriteSearchMax = 90;   // longest search word of /write -s

// Lines from the current position on (a longer line counts once per piece); the position is kept.
// work holds kFileLinePiece + 1 bytes.
int CountFileLines(std::FILE* file, char* work);

CommandResult CmdWrite(const CommandCall& call);     // /write [-cdial<N>s<word>] file [text]
CommandResult CmdWriteini(const CommandCall& call);  // mode 0 /writeini file section item value; 1 /remini
