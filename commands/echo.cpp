// What the commands share: the words of a call, the nick in use, the echo lines of what the user sends,
// their errors and the one way a line goes to the server.
#include "commands/echo.h"

#include <vector>


#include "core/colours.h"
#include "core/options.h"
#include "core/print.h"
#include "core/window.h"
#include "irc/irc.h"
#include "script/errors.h"

// Gives command handlers safe access to their words, shared tests of window kind, and common paths
// for printing, reporting errors and sending. Word lookup walks the null-terminated list from its
// start, so an index past the end yields an empty string instead of a read beyond the terminator.
// The error reporters return CR_ERROR, so a handler can report and leave in one statement.
const char* WordAt(const CommandCall& call, int index) {
  if (call.words == nullptr) return "";
  for (int i = 0; i <= index; ++i)
    if (call.words[i] == nullptr) return "";
  return call.words[index];
}

// Words are rejoined with single spaces; with no word at the starting index the result is empty.
std::string JoinWordsFrom(const CommandCall& call, int from) {
  std::string text;
  for (int i = from; HasWord(call, i); ++i) {
    if (!text.empty()) text += ' ';
    text += WordAt(call, i);
  }
  return text;
}

const char* NickInUse() { return gAltNickInUse ? gAltNick : gNick; }

std::string OwnPrefix() { return gPrefixOwnText ? std::string("<") + NickInUse() + "> " : std::string("> "); }

// An own colour equal to the normal one counts as not set apart, so the action colour is used
// instead.
int OwnActionColour() { return gColourOwn == gColourNormal ? gColourAction : gColourOwn; }

void PrintOwnLine(HWND window, const std::string& text, int colour, int indent, bool separated) {
  // Wrap and indent are globals, so both must be set before the print call.
  gPrintWrap = 0;
  gPrintIndent = indent;
  if (separated)
    PrintSeparated(window, text, colour);
  else
    PrintToWindow(window, text, colour);
}

bool IsChannelWindow(const WindowInfo* record) { return record != nullptr && record->type == WT_CHANNEL; }

bool IsQueryLikeWindow(const WindowInfo* record) { return record != nullptr && record->type == WT_QUERY; }

bool IsChatWindow(const WindowInfo* record) {
  // The query test comes first because it also rejects null before subType is read.
  return IsQueryLikeWindow(record) && (record->subType == WST_CHAT || record->subType == WST_FSERV);
}

CommandResult ReportInsufficient(const CommandCall& call) {
  ReportCommandError(nullptr, WordAt(call, 0), nullptr, CE_INSUFFICIENT_PARAMS);
  return CR_ERROR;
}

CommandResult ReportInvalid(const CommandCall& call) {
  ReportCommandError(nullptr, WordAt(call, 0), nullptr, CE_INVALID_PARAMS);
  return CR_ERROR;
}

CommandResult ReportText(const std::string& text) {
  ReportCommandError(nullptr, text.c_str(), nullptr, CE_TEXT);
  return CR_ERROR;
}

void SendServerLine(const std::string& line, int fromEvent) { SendToServer(line.c_str(), fromEvent); }

// On false, the caller's string is left untouched; an empty address counts as not found.
bool LookUpIalAddress(const char* nick, std::string* address) {
  if (!gIalOn) return false;
  char buffer[kEvaluateBufferSize] = {};
  if (!FindIalAddress(nick, buffer, sizeof buffer) || buffer[0] == '\0') return false;
  *address = buffer;
  return true;
}

std::string ShapeAddressMask(const std::string& address, int maskType) {
  // Room for the mask to grow past the address ("*!*" and the like).
  std::vector<char> shaped(address.begin(), address.end());
  // The zero fill also terminates the copied address, which has no terminator of its own.
  shaped.resize(address.size() + kEvaluateBufferSize, '\0');
  if (!MakeAddressMask(shaped.data(), shaped.size(), maskType)) return address;
  return shaped.data();
}
