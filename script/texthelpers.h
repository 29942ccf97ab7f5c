// Script text helpers: numbers, commands and words, identifier argument lists, parameter references,
// brace balance, quoted arguments and the windows' channel and nick.
#pragma once

#include "core/linelist.h"
#include "platform/types.h"
#include "script/evaluate.h"
#include "script/script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ScriptFile;

constexpr int kIdentArgMax = 600;        // longest text of one identifier argument
constexpr int kIdentArgsOneOrMore = 99;  // expected count meaning one or more arguments
constexpr int kJoinArgsLastIndex = 511;  // last word index that JoinArgsFrom appends
constexpr int kQuotedArgLastIndex = 50;  // highest word index at which a quoted argument may close
constexpr int kOpenRangeLast = 999;      // last word of an open range such as $2-

int IsInteger(const char* text);
// The leading whole number of a text as atoi reads it (blanks, a sign, digits), held to low..high without
// ever overflowing; a text without digits reads as 0, held the same way.
int ClampedNumber(const char* text, int low, int high);
int IsDecimalNumber(const char* text);
// Cuts a "%0.5f" text of length length after its last significant digit (and its point when none is left).
void TrimTrailingZeros(char* text, std::size_t length);
int StartsAlphanumeric(const char* text);
// Runs of non-blank characters, plus one when the text begins with a blank.
int CountWords(const char* text);
// Appends words[first...] with single blanks (and one before the first with spaceFirst).
void JoinArgsFrom(int first, char* output, char** words, int spaceFirst);
// Splits text at blanks (cutting it in place) into ScriptTokens; null when an allocation failed.
Linklist SplitWords(char* text);
// First visit of a handler with arguments: IR_PENDING when split, IR_ERROR with a message.
IdentResult ParseIdentifierArgs(HWND window, Linklist& list, ScriptToken* token, char* scratch, char* collect,
                                int expected);
// The argument texts of an identifier word, split as ParseIdentifierArgs splits them but not made words.
struct IdentArgTexts {
  std::vector<char> storage;          // the texts one after another, each with its NUL, in the first used bytes
  std::size_t used = 0;
  std::vector<std::uint32_t> starts;  // where each begins in storage
  // The text of argument i (its length without the NUL in length).
  const char* Text(std::size_t i, std::size_t& length) const {
    std::size_t end = i + 1 < starts.size() ? starts[i + 1] : used;
    length = end - starts[i] - 1;
    return storage.data() + starts[i];
  }
};
// ParseIdentifierArgs without the argument words: the same checks, messages and changes to the list and
// to token's text, the texts left in texts. IR_PENDING when split, else IR_ERROR with a message.
IdentResult SplitIdentifierArgTexts(Linklist& list, ScriptToken* token, char* scratch, char* collect, int expected,
                                    IdentArgTexts& texts);
// Makes the split texts the argument words after token as ParseIdentifierArgs leaves them, or (evaluated)
// as the walk leaves them once each holds its value; false when out of memory.
bool SpliceIdentifierArgs(Linklist& list, ScriptToken* token, const IdentArgTexts& texts, bool evaluated);
// Whether a word's value is its own text, computed with nothing else read or changed (outside events):
// it begins with a letter or digit, or with no character that starts an identifier, variable,
// parameter, channel, group or chat nick.
inline bool IsPlainWordText(const char* text) {
  switch (text[0]) {
    case '\0': case '#': case '$': case '%': case '{': case '}': case '[': case ']': case '=': return false;
    case '*': return text[1] == '\0';
    case '&': case '+': return text[1] != '$';
    default: return true;
  }
}
// Makes token final with value (empty becomes "$null" with the null mark, in value itself).
void SetTokenValue(Linklist head, ScriptToken* token, char* value, int space);
// $1, $1-, $1-3 (reference is the text after "$"); 1 when the output is non-empty.
int ExpandParameters(const char* reference, char* output, char** params, int slotCount, char channel);
// Splits a line at " | " (and before a nested "{ if "); status 0 failure, 1 done, 2 comment.
Linklist SplitCommands(const char* line, char* work, int& status);
int CountBraceDepth(const char* line, int depth);
int CheckScriptBraces(const ScriptFile* file);
int CountParenDepth(const char* line, int depth);
int TakeQuotedArg(char** words, int index, char* output, std::size_t size, int equalsFlag);
ScriptToken* SkipQuotedTokens(ScriptToken* token);
int TakeQuotedToken(Linklist& head, ScriptToken* token, char* output, int equalsFlag);
int AppendChannelName(HWND window, char* output);
int GetWindowNick(HWND window, char* output, char* scratch);
int RunCommandOrBlock(HWND window, ListNode* definition, const char* text, const char* parameters, int kind);

// A comment command: ";" or "rem" followed by a blank or the end (text after its leading blanks).
bool IsCommentText(const char* text);
// ASCII-only case folding as the system compares names.
inline char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Inline: the interpreter tests words against names many times in each command.
inline bool EqualsNoCase(const char* a, const char* b) {
  for (; *a != '\0' && FoldLower(*a) == FoldLower(*b); ++a, ++b) {
  }
  return FoldLower(*a) == FoldLower(*b);
}
inline bool StartsWithNoCase(const char* text, const char* start) {
  for (; *start != '\0'; ++text, ++start) {
    if (FoldLower(*text) != FoldLower(*start)) return false;
  }
  return true;
}

// "%0.5f" of value with its trailing zeros (and a bare point) removed; whole numbers are written
// directly, with the same text.
std::string FormatTrimmedNumber(double value);
// The value of a number text as the standard conversion reads it; plain integers are read directly.
double ReadNumber(const char* text);
// IsDecimalNumber and ReadNumber in one: false when the text is no decimal number (value untouched).
bool ReadDecimalNumber(const char* text, double& value);

// Words reuse the nodes of earlier words: SplitWords draws its nodes from spare (SplitWords from the
// shared spare list), UnlinkToken takes a word out of its list into spare, RecycleTokens gives a whole
// list back. The shared list keeps at most kSpareTokensMax nodes; more are freed.
constexpr int kSpareTokensMax = 256;
Linklist& SpareTokens();
Linklist SplitWordsReusing(char* text, Linklist& spare);
Linklist UnlinkToken(Linklist head, ScriptToken* token, Linklist& spare);
// Takes a word out of its list, leaving it a list of its own; the list's new head.
Linklist DetachToken(Linklist head, ScriptToken* token);
void RecycleTokens(Linklist list);
// Frees the shared spare list.
void FreeSpareTokens();
// A new word of text (its state and marks 0), from the shared spare list when it has one; null when out
// of memory.
ScriptToken* NewToken(const char* text, std::size_t length);
// Whether SplitCommands could split the line: it holds " | " or " { ".
bool MayHoldSeparators(const char* line);
