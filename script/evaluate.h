// The forms of identifier evaluation: the word under evaluation, the identifier handler and its call,
// a row of the identifier name table, and the evaluator's entry.
//
// Adding an identifier: write `IdentResult IdentName(IdentCall& call)` (declare it in
// script/ident_handlers.h), then add one row to kIdentRows in script/ident_table.cpp under the name's
// first character, in the order of testing: {"name(", IdentName, mode, flags}. A name matches when the
// word's text after "$" begins with it (any case); names that take arguments end in "(". IRF_WHOLE
// matches only the whole text; IRF_NOT_IN_EVENT lets the row pass while an event runs (the word then
// goes to the event identifiers). The handler finds the text after the matched name in call.rest.
//
// A handler with arguments visits twice or more:
//   IdentResult IdentLeft(IdentCall& call) {
//     ScriptToken* args[2];
//     IdentResult wait;
//     if (!TakeIdentArgs(call, 2, args, wait)) return wait;   // parsing, or arguments not final yet
//     ... write the value with SetIdentValue(call, ...) ...
//     return FinishIdent(call);                               // drops the argument words
//   }
// A handler without arguments writes the value and returns IR_VALUE.
#pragma once

#include "core/linelist.h"
#include "platform/types.h"
#include "script/script.h"

#include <cstdint>
#include <string_view>

// One word of a line under evaluation: a ListNode whose fields mean what the accessors below say.
using ScriptToken = ListNode;

inline std::int32_t& TokenArgCount(ScriptToken* token) { return token->aux1; }  // argument words after it
inline std::int32_t& TokenNull(ScriptToken* token) { return token->aux2; }      // value empty, text "$null"
inline std::int32_t& TokenProperty(ScriptToken* token) { return token->aux3; }  // ").property" followed
inline std::int32_t& TokenHold(ScriptToken* token) { return token->aux4; }      // final for this pass only
inline std::int32_t& TokenLastArg(ScriptToken* token) { return token->aux5; }   // last argument word
inline std::int32_t& TokenState(ScriptToken* token) { return token->value; }    // TokenStateKind
inline std::int32_t& TokenSpace(ScriptToken* token) { return token->aux6; }     // a blank before it
inline std::int32_t TokenNull(const ScriptToken* token) { return token->aux2; }
inline std::int32_t TokenState(const ScriptToken* token) { return token->value; }

enum TokenStateKind : int {
  TS_EVALUATE = 0,  // to be evaluated
  TS_FINAL = 1,     // its text is its value
  TS_JOIN = 2,      // a $+ waiting for its neighbours
};

enum IdentResult : int {
  IR_ERROR = 0,    // the evaluation fails; the message, if any, is in gScriptError
  IR_PENDING = 1,  // the arguments are not final yet; the word is visited again
  IR_VALUE = 2,    // the value buffer holds the value
};

// What the caller of EvaluateTokens owns and hands in; fields marked out are written back.
struct EvalContext {
  HWND window = nullptr;
  char* value = nullptr;     // kEvaluateBufferSize bytes each
  char* scratch1 = nullptr;
  char* scratch2 = nullptr;
  char** params = nullptr;   // $1- words from index 1 (slot 0 empty), or null
  int paramCount = 0;        // slots up to the last word, slot 0 included
  int starFlag = 0;          // out: a $* was met
  char* lastAnswer = nullptr;  // in/out: heap copy of the last non-empty $? answer
  int fromEvent = 0;
  Linklist* moreCommands = nullptr;  // in/out: commands a $read line brings, run after this one
  ScriptToken* tracked = nullptr;    // in/out: the word the caller must find again (after an /if)
  const ListNode* aliasLine = nullptr;  // the running alias's definition line
  const char* result = nullptr;      // $result: the last /return value of a called alias
  int show = 1;                      // $show
  int restarts = 0;                  // internal: $read restarts of this evaluation
};

// One visit of an identifier handler.
struct IdentCall {
  HWND window;
  Linklist* list;       // the word list head, in/out
  ScriptToken* token;   // the identifier's word
  char* value;          // the value buffer (kEvaluateBufferSize bytes), empty on entry
  char* scratch1;       // scratch buffers of kEvaluateBufferSize bytes, free to use
  char* scratch2;
  const char* name;     // the word's text after "$" (for $#x forms after the channel prefix)
  const char* rest;     // the text after the matched name
  int mode;             // from the row
  char channelPrefix;   // "#", "&" or "+" of #$name, else 0
  EvalContext* eval;    // the caller's state ($iif, $?, $result, parameters)
  // The walk would come straight back to the word once its arguments are split and final, and nothing
  // points at the words they span: a handler may compute at once without making argument words.
  int mayComputeAtOnce = 0;
  int computedAtOnce = 0;  // out: it did (the first and second visit were one)
};

using IdentHandler = IdentResult (*)(IdentCall& call);

enum IdentRowFlags : int {
  IRF_WHOLE = 1,
  IRF_NOT_IN_EVENT = 2,
};

struct IdentRow {
  const char* name;  // lower case, without "$"
  IdentHandler handler;
  int mode;
  int flags;
};

// The identifier name table (script/ident_table.cpp), grouped by first character in testing order.
extern const IdentRow kIdentRows[];
extern const int kIdentRowCount;
// The row that the text after "$" matches, or null.
const IdentRow* FindIdentRow(const char* name, int fromEvent);

// Longest value an identifier may write (the buffer's NUL not counted).
constexpr int kIdentValueMax = kEvaluateBufferSize - 1;
// The one way values reach the value buffer: copies or appends, cut at kIdentValueMax.
void SetIdentValue(char* value, std::string_view text);
void AppendIdentValue(char* value, std::string_view text);

// The visit protocol of handlers with arguments (expected count, 99 = one or more). 1 when the
// arguments are final (args gets up to kIdentMaxArgs words, argCount their number); else 0 with wait set:
// IR_PENDING (parsed, or not final yet), IR_ERROR (bad list), or IR_VALUE with an empty value (words
// missing, the words then dropped).
constexpr int kIdentMaxArgs = 64;
int TakeIdentArgs(IdentCall& call, int expected, ScriptToken** args, IdentResult& wait, int* argCount = nullptr);
// After the value is written: removes the argument words and returns IR_VALUE.
IdentResult FinishIdent(IdentCall& call);
// The text of an argument word: "" for a null-marked word.
const char* ArgText(const ScriptToken* arg);

// Evaluates a word list: 1 done, 0 failure (message in gScriptError), -1 a $read line was spliced in
// and the caller starts over on the new list.
int EvaluateTokens(EvalContext& context, Linklist& words);

// The evaluator's globals.
extern char* gIfMatch;           // heap copy of the first value of the last true condition, or null
extern int gReadLineNumber;      // line of the last $read search
