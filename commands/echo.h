// What the commands share: the words of a call, the nick in use, the echo lines of what the user sends,
// their errors and the one way a line goes to the server.
#pragma once

#include <string>

#include "platform/types.h"
#include "script/interp.h"

struct WindowInfo;

// Word i of the call (0 the command word), or "" past the last one.
const char* WordAt(const CommandCall& call, int index);
inline bool HasWord(const CommandCall& call, int index) { return WordAt(call, index)[0] != '\0'; }
// Words from `from` on, joined with single blanks.
std::string JoinWordsFrom(const CommandCall& call, int from);

// The nick in use: the alternate nick while it is in use, else the nick.
const char* NickInUse();
// "<nick> " with the own-prefix option, else "> ".
std::string OwnPrefix();
// The colour of own actions: "Action text" while "Own text" is the normal colour, else "Own text".
int OwnActionColour();

// An own echo line: wrapped at the window's width with continuation rows indented by `indent` blanks;
// separated prints it framed in the status window.
void PrintOwnLine(HWND window, const std::string& text, int colour, int indent, bool separated);

bool IsChannelWindow(const WindowInfo* record);
bool IsQueryLikeWindow(const WindowInfo* record);  // query, message window, chat or fileserver
bool IsChatWindow(const WindowInfo* record);       // DCC chat or fileserver

// Error results for the interpreter to print when the run stops (all return CR_ERROR).
CommandResult ReportInsufficient(const CommandCall& call);
CommandResult ReportInvalid(const CommandCall& call);
CommandResult ReportText(const std::string& text);

// The nick's nick!user@host from the internal address list (when it is kept); false when unknown.
bool LookUpIalAddress(const char* nick, std::string* address);
// The address shaped as a mask of the type; the address itself when it is malformed.
std::string ShapeAddressMask(const std::string& address, int maskType);

// Sends one server line ending in "\n"; fromEvent is its flood class.
void SendServerLine(const std::string& line, int fromEvent);
