// Identifier evaluation: passes over a word list until every word holds its value, bracket groups,
// $+ joining, parameters, variables and identifier names.
#include "script/evaluate.h"

#include "commands/commands.h"
#include "commands/dde.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/ident_handlers.h"
#include "script/interp_run.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <cstdlib>
#include <cstring>
#include <string>

char* gIfMatch = nullptr;
int gReadLineNumber = 0;

namespace {

constexpr int kPassLimit = 200;

enum Phase { PH_SCAN, PH_GROUP, PH_NORMAL };

// One call of EvaluateTokens.
struct Walk {
  EvalContext& context;
  Linklist& head;
  Phase phase = PH_SCAN;
  int passes = 1;
  int brackets = 0;            // lone "[" words met in this scan
  ScriptToken* open = nullptr;  // the last lone "["
  ScriptToken* groupFirst = nullptr;
  ScriptToken* end = nullptr;   // the word after the group's "]"
  bool pending = false;
  long visits = 0;              // guards a walk that makes no progress inside one pass
};

// Removes a word, keeping every pointer of the walk and the caller valid; returns the word after it.
ScriptToken* RemoveWord(Walk& walk, ScriptToken* word) {
  ScriptToken* next = word->next;
  if (walk.context.tracked == word) walk.context.tracked = next;
  if (walk.groupFirst == word) walk.groupFirst = next;
  if (walk.end == word) walk.end = next;
  if (walk.open == word) walk.open = nullptr;
  walk.head = UnlinkToken(walk.head, word, SpareTokens());
  return next;
}

ScriptToken* PreviousWord(const Walk& walk, ScriptToken* word) { return word == walk.head ? nullptr : word->prev; }

// The nearest word before word whose argument count is not 0 (the head included), or null.
ScriptToken* FindOwner(const Walk& walk, ScriptToken* word) {
  for (ScriptToken* owner = PreviousWord(walk, word); owner != nullptr; owner = PreviousWord(walk, owner)) {
    if (TokenArgCount(owner) != 0) return owner;
  }
  return nullptr;
}

// A final word with the last-argument mark: the walk goes back to its owner.
ScriptToken* ReturnToOwner(Walk& walk, ScriptToken* word) {
  ScriptToken* owner = FindOwner(walk, word);
  if (owner == nullptr) return word->next;
  if (TokenState(owner) != TS_EVALUATE) {
    TokenLastArg(word) = 0;
    TokenArgCount(owner) = 0;
  }
  return owner;
}

void FailPassLimit() { PrintSeparated(gStatusWnd, "* Error evaluating command!", gColourCtcp); }

void SetFinal(Walk& walk, ScriptToken* word, const char* text) {
  SetIdentValue(walk.context.value, text);
  SetTokenValue(walk.head, word, walk.context.value, 1);
}

// The text of a word for joining: a null-marked word counts as empty.
const char* JoinText(const ScriptToken* word) { return TokenNull(word) ? "" : word->text; }

// Replaces word's text with text (state and marks unchanged); false when out of memory.
bool ReplaceText(ScriptToken* word, const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  std::free(word->text);
  word->text = copy;
  return true;
}

enum StepKind { STEP_NEXT, STEP_AT, STEP_END_PASS, STEP_FAIL, STEP_VALUE, STEP_RESTART };

struct Step {
  StepKind kind;
  ScriptToken* at = nullptr;  // STEP_AT: the word to visit next
};

// $+ outside bracket groups.
Step JoinWithNeighbours(Walk& walk, ScriptToken* word, const char* s) {
  if (s[1] == ' ') {
    if (s[2] == '\0') return Step{STEP_VALUE};
    std::string rest(s + 2);
    ReplaceText(word, rest);
    TokenState(word) = TS_EVALUATE;
    return Step{STEP_AT, word};
  }
  ScriptToken* before = PreviousWord(walk, word);
  if (before == nullptr) return Step{STEP_AT, RemoveWord(walk, word)};
  if (TokenState(before) == TS_JOIN) {
    RemoveWord(walk, before);
    return Step{STEP_AT, word};
  }
  ScriptToken* after = word->next;
  if (after == nullptr) {
    RemoveWord(walk, word);
    return Step{STEP_END_PASS};
  }
  if (TokenHold(after)) {
    TokenState(word) = TS_JOIN;
    return Step{STEP_NEXT};
  }
  if (TokenState(before) == TS_FINAL && TokenState(after) == TS_FINAL) {
    std::string joined = std::string(JoinText(before)) + JoinText(after);
    int space = TokenSpace(before);
    SetIdentValue(walk.context.value, joined);
    SetTokenValue(walk.head, before, walk.context.value, space);
    RemoveWord(walk, word);
    return Step{STEP_AT, RemoveWord(walk, after)};
  }
  TokenState(word) = TS_JOIN;
  return Step{STEP_NEXT};
}

// A lone "$+" inside a bracket group: the raw text of the next word joins the word before.
Step JoinInGroup(Walk& walk, ScriptToken* word) {
  ScriptToken* before = PreviousWord(walk, word);
  bool outsideGroup = word == walk.groupFirst;
  ScriptToken* after = RemoveWord(walk, word);
  if (after == nullptr) return Step{STEP_END_PASS};
  if (std::strcmp(after->text, "$+") == 0) return Step{STEP_AT, after};
  if (before == nullptr) {
    TokenState(after) = TS_EVALUATE;
    return Step{STEP_AT, after};
  }
  std::string joined = std::string(JoinText(before)) + JoinText(after);
  ScriptToken* next = RemoveWord(walk, after);
  ReplaceText(before, joined);
  TokenNull(before) = 0;
  TokenState(before) = TS_EVALUATE;
  if (outsideGroup) return Step{STEP_AT, next};
  return Step{STEP_AT, before};
}

// "=$nick" outside events: the nick of the window's DCC chat.
bool ChatNickValue(Walk& walk, const char* text) {
  if (!StartsWithNoCase(text, "=$nick")) return false;
  const DccChatSession* chat = FindDccChatByWindow(walk.context.window);
  if (chat == nullptr) return false;
  SetIdentValue(walk.context.value, "=");
  AppendIdentValue(walk.context.value, chat->nick);
  AppendIdentValue(walk.context.value, text + 6);
  return true;
}

// $! and $!text.
void LastAnswerValue(Walk& walk, const char* s, bool doubled) {
  if (s[1] == '\0') {
    SetIdentValue(walk.context.value, walk.context.lastAnswer != nullptr ? walk.context.lastAnswer : "");
    return;
  }
  SetIdentValue(walk.context.value, doubled ? "$$" : "$");
  AppendIdentValue(walk.context.value, s + 1);
}

// $parms and $parm<reference>.
void ParmValue(Walk& walk, const char* s, char prefix) {
  std::string reference;
  if (FoldLower(s[4]) == 's') {
    reference = std::string("1-") + (s + 5);
  } else {
    reference = s + 4;
    std::size_t star = reference.find('*');
    if (star != std::string::npos) reference[star] = '-';
  }
  ExpandParameters(reference.c_str(), walk.context.value, walk.context.params, walk.context.paramCount, prefix);
}

// $read, $readini, $dde: they take the words after them, which must be final.
Step ReaderValue(Walk& walk, ScriptToken* word, const char* s) {
  bool dde = EqualsNoCase(s, "dde");
  bool ini = EqualsNoCase(s, "readini");
  const char* name = dde ? "dde" : ini ? "readini" : "read";
  ScriptToken* first = word->next;
  int needed = dde || ini ? 3 : 1;
  if (!dde && first != nullptr && first->text[0] == '-') ++needed;
  int have = 0;
  for (ScriptToken* arg = first; arg != nullptr && have < needed; arg = arg->next) ++have;
  if (have < needed) {
    std::snprintf(gScriptError, SCRIPT_ERROR_SIZE, "* $%s: insufficient parameters", name);
    return Step{STEP_FAIL};
  }
  ScriptToken* arg = first;
  for (int i = 0; i < needed; ++i, arg = arg->next) {
    if (TokenState(arg) != TS_FINAL) return Step{STEP_NEXT};
  }
  EvalContext& context = walk.context;
  if (dde) {
    const std::string reply = RequestDdeReply(first->text, first->next->text, first->next->next->text);
    SetIdentValue(context.value, reply.c_str());
    for (int i = 0; i < needed; ++i) RemoveWord(walk, word->next);
    return Step{STEP_VALUE};
  }
  int evaluate = 1;
  Linklist head = ini ? IdentReadini(walk.head, word, context.moreCommands, context.scratch2, context.scratch1, evaluate)
                      : IdentRead(walk.head, word, context.moreCommands, context.value, context.scratch1,
                                  context.scratch2, evaluate);
  if (head == nullptr) return Step{STEP_FAIL};
  walk.head = head;
  const char* line = ini ? context.scratch2 : context.scratch1;
  if (line[0] == '\0' || word->next == nullptr) {
    context.value[0] = '\0';
    return Step{STEP_VALUE};
  }
  std::string text(line);
  ScriptToken* next = RemoveWord(walk, word);
  if (!evaluate) {
    SetFinal(walk, next, text.c_str());
    return Step{STEP_AT, next};
  }
  return Step{STEP_RESTART};
}

// A word the walk would make final with its own text and nothing else read or changed.
bool IsPlainWord(const Walk& walk, const ScriptToken* word) {
  return !walk.context.fromEvent && IsPlainWordText(word->text);
}

// Whether a handler may split word's arguments and compute in its first visit, making no argument words,
// when they are all final or plain: outside events, in a pass over the whole list (no group end the walk
// watches for), the word not yet split, and no word the caller tracks among the words the arguments
// span (they leave the list, and which spare node a later word takes must not matter).
bool MayComputeAtOnce(const Walk& walk, const ScriptToken* word) {
  if (walk.context.fromEvent || walk.phase != PH_NORMAL || TokenState(word) != TS_EVALUATE) return false;
  const ScriptToken* tracked = walk.context.tracked;
  if (tracked == nullptr) return true;
  for (const ScriptToken* other = walk.head; other != nullptr; other = other->next) {
    if (other == tracked) return false;
  }
  return true;
}

// Whether the walk, after a first visit that split word's arguments, would come straight back to word
// having only turned plain argument words into their values: every argument up to the one marked last
// is final or plain, and none of them is a place where the walk turns (another owner, the end of a
// group).
bool ArgumentsFinalAtOnce(const Walk& walk, ScriptToken* word) {
  if (TokenState(word) != TS_EVALUATE) return false;
  int count = TokenArgCount(word);
  ScriptToken* arg = word->next;
  for (int i = 0; i < count && arg != nullptr; ++i, arg = arg->next) {
    if (TokenState(arg) != TS_FINAL && (TokenState(arg) != TS_EVALUATE || !IsPlainWord(walk, arg))) return false;
    if (walk.phase == PH_GROUP && arg == walk.end) return false;
    if (TokenLastArg(arg)) return true;
    if (TokenArgCount(arg) != 0) return false;
  }
  return false;
}

// The second visit of an identifier whose arguments were final or plain as they were split, made at
// once with the row already found: what the walk would do on its way through the arguments and back.
// The pass is marked unfinished as that first visit left it, so that the passes run as before.
IdentResult VisitAgain(Walk& walk, IdentCall& call, const IdentRow* row, std::size_t nameOffset) {
  ScriptToken* word = call.token;
  if (TokenLastArg(word)) walk.pending = true;
  for (ScriptToken* arg = word->next;; arg = arg->next) {
    if (TokenState(arg) == TS_EVALUATE) {
      SetIdentValue(call.value, arg->text);
      SetTokenValue(walk.head, arg, call.value, 1);
    }
    if (TokenLastArg(arg)) break;
  }
  // Splitting cut the text after its "(" (and may have given it new storage); the name up to it stands.
  call.name = word->text + nameOffset;
  call.rest = call.name + std::strlen(row->name);
  call.value[0] = '\0';
  return row->handler(call);
}

// A $name that is no parameter reference.
Step NameValue(Walk& walk, ScriptToken* word, const char* s, char prefix, bool doubled) {
  EvalContext& context = walk.context;
  switch (s[0]) {
    case '!': LastAnswerValue(walk, s, doubled); return Step{STEP_VALUE};
    case '*':
      SetIdentValue(context.value, kStarMarker);
      AppendIdentValue(context.value, s);
      context.starFlag = 1;
      return Step{STEP_VALUE};
    case '+': return JoinWithNeighbours(walk, word, s);
    default: break;
  }
  char first = FoldLower(s[0]);
  if (first == 'p' && StartsWithNoCase(s, "parm")) {
    ParmValue(walk, s, prefix);
    return Step{STEP_VALUE};
  }
  if ((first == 'r' && (EqualsNoCase(s, "read") || EqualsNoCase(s, "readini"))) ||
      (first == 'd' && EqualsNoCase(s, "dde"))) {
    return ReaderValue(walk, word, s);
  }
  IdentCall call{context.window, &walk.head, word, context.value, context.scratch1, context.scratch2, s, s, 0,
                 prefix, &context};
  const IdentRow* row = FindIdentRow(s, context.fromEvent);
  IdentResult result;
  if (row != nullptr) {
    call.rest = s + std::strlen(row->name);
    call.mode = row->mode;
    bool unparsed = TokenArgCount(word) == 0;
    std::size_t nameOffset = static_cast<std::size_t>(s - word->text);
    call.mayComputeAtOnce = unparsed && MayComputeAtOnce(walk, word) ? 1 : 0;
    result = row->handler(call);
    if (call.computedAtOnce && TokenLastArg(word)) walk.pending = true;  // as the first visit would have
    if (result == IR_PENDING && unparsed && ArgumentsFinalAtOnce(walk, word)) {
      result = VisitAgain(walk, call, row, nameOffset);
    }
  } else {
    if (context.fromEvent) {
      int taken = IdentEventContext(word->text, context.value);
      if (taken != 2) return Step{STEP_VALUE};
    }
    result = IdentAliasCall(call);
  }
  if (result == IR_ERROR) return Step{STEP_FAIL};
  if (result == IR_PENDING) return Step{STEP_NEXT};
  return Step{STEP_VALUE};
}

// One word that is not final yet.
Step WordValue(Walk& walk, ScriptToken* word, bool& mustNotBeEmpty) {
  EvalContext& context = walk.context;
  context.value[0] = '\0';
  const char* text = word->text;
  char prefix = 0;
  if (text[0] != '\0' && text[1] == '$' && (text[0] == '#' || text[0] == '&' || text[0] == '+')) prefix = text[0];
  if (prefix == 0 && text[0] == '#') {
    if (text[1] != '\0') {
      SetIdentValue(context.value, text);
    } else {
      if (context.fromEvent) IdentEventContext("$chan", context.value);
      if (context.value[0] == '\0') AppendChannelName(context.window, context.value);
    }
    return Step{STEP_VALUE};
  }
  if (prefix != 0 || text[0] == '$') {
    const char* s = text + 1;
    if (*s == '\0') {
      SetIdentValue(context.value, "$");
      return Step{STEP_VALUE};
    }
    if (prefix != 0) {
      ++s;
      if (*s == '\0') return Step{STEP_VALUE};
    }
    bool doubled = false;
    if (*s == '$') {
      mustNotBeEmpty = true;
      doubled = true;
      ++s;
      if (*s == '\0') {
        SetIdentValue(context.value, "$$");
        return Step{STEP_VALUE};
      }
    }
    if (*s >= '0' && *s <= '9') {
      ExpandParameters(s, context.value, context.params, context.paramCount, prefix);
      return Step{STEP_VALUE};
    }
    return NameValue(walk, word, s, prefix, doubled);
  }
  if (text[0] == '%') {
    ScriptToken* rest = context.tracked;
    if (EvaluateVariableToken(walk.head, word, rest, context.value) == nullptr) context.value[0] = '\0';
    return Step{STEP_VALUE};
  }
  if (text[0] == '*') {
    bool reference = text[1] != '\0' && std::strspn(text + 1, "0123456789-") == std::strlen(text + 1);
    if (!reference) {
      SetIdentValue(context.value, text);
    } else {
      std::string ref(text + 1);
      if (ref.find('-') == std::string::npos) ref += '-';
      ExpandParameters(ref.c_str(), context.value, context.params, context.paramCount, 0);
    }
    return Step{STEP_VALUE};
  }
  if ((text[0] == '{' || text[0] == '}') && text[1] == '\0') {
    ScriptToken* next = RemoveWord(walk, word);
    return Step{STEP_AT, next != nullptr ? next->next : nullptr};
  }
  if (context.fromEvent) {
    if (IdentEventContext(text, context.value) != 2) return Step{STEP_VALUE};
  } else if (ChatNickValue(walk, text)) {
    return Step{STEP_VALUE};
  }
  SetIdentValue(context.value, text);
  return Step{STEP_VALUE};
}

// Evaluates one word; the next word to visit, or the step that ends it.
Step EvaluateWord(Walk& walk, ScriptToken* word) {
  bool mustNotBeEmpty = false;
  Step step = WordValue(walk, word, mustNotBeEmpty);
  if (step.kind != STEP_VALUE && step.kind != STEP_NEXT) return step;
  if (step.kind == STEP_VALUE) {
    if (mustNotBeEmpty && walk.context.value[0] == '\0') return Step{STEP_FAIL};
    if (TokenState(word) == TS_EVALUATE) SetTokenValue(walk.head, word, walk.context.value, 1);
  }
  if (TokenLastArg(word)) {
    if (TokenState(word) == TS_EVALUATE) {
      walk.pending = true;
      return Step{STEP_AT, word->next};
    }
    if (TokenState(word) == TS_FINAL) return Step{STEP_AT, ReturnToOwner(walk, word)};
  }
  return Step{STEP_AT, word->next};
}

// A word not final in the scan phase.
Step ScanWord(Walk& walk, ScriptToken* word) {
  const char* text = word->text;
  if (std::strcmp(text, "[") == 0) {
    ++walk.brackets;
    walk.open = word;
    return Step{STEP_AT, word->next};
  }
  if (text[0] == '[' || text[0] == ']') {
    if (text[1] == text[0]) {
      SetFinal(walk, word, text + 1);
    } else if (text[0] == '[' || text[1] != '\0') {
      SetFinal(walk, word, text);
    } else if (walk.open == nullptr) {
      return Step{STEP_AT, word->next};
    } else if (walk.open->next == word) {
      RemoveWord(walk, walk.open);
      RemoveWord(walk, word);
      walk.brackets = 0;
      return Step{STEP_AT, walk.head};
    } else {
      walk.end = word->next;
      RemoveWord(walk, word);
      ScriptToken* first = walk.open->next;
      if (first->next == walk.end) {
        TokenState(first) = TS_EVALUATE;
        TokenSpace(first) = 0;
      }
      if (walk.context.tracked == walk.open) walk.context.tracked = first;
      RemoveWord(walk, walk.open);
      walk.groupFirst = first;
      walk.phase = PH_GROUP;
      return Step{STEP_AT, first};
    }
    return Step{STEP_AT, word->next};
  }
  return Step{STEP_AT, word->next};
}

void RestartScan(Walk& walk) {
  walk.phase = PH_SCAN;
  walk.open = nullptr;
  walk.end = nullptr;
  walk.groupFirst = nullptr;
  walk.brackets = 0;
}

// End of a group: sweep it again until every word is final. The next word, or STEP_FAIL.
Step EndGroup(Walk& walk) {
  if (++walk.passes > kPassLimit) {
    FailPassLimit();
    return Step{STEP_FAIL};
  }
  if (walk.pending) {
    walk.pending = false;
    return Step{STEP_AT, walk.groupFirst};
  }
  for (ScriptToken* word = walk.groupFirst; word != nullptr && word != walk.end; word = word->next) {
    if (TokenState(word) != TS_FINAL) return Step{STEP_AT, walk.groupFirst};
    if (TokenHold(word)) {
      TokenHold(word) = 0;
      TokenState(word) = TS_EVALUATE;
      return Step{STEP_AT, walk.groupFirst};
    }
  }
  ScriptToken* end = walk.end;
  bool fromHead = walk.brackets > 1;
  RestartScan(walk);
  return Step{STEP_AT, fromHead ? walk.head : end};
}

// End of a pass over the whole list: 1 done, 0 failure, -1 another pass.
int EndPass(Walk& walk) {
  ++walk.passes;
  walk.open = nullptr;
  walk.end = nullptr;
  if (walk.phase != PH_NORMAL) {
    walk.phase = PH_NORMAL;
    walk.pending = false;
    return -1;
  }
  if (walk.pending) {
    walk.pending = false;
    return -1;
  }
  bool unfinished = false;
  for (ScriptToken* word = walk.head; word != nullptr; word = word->next) {
    if (TokenHold(word)) {
      TokenHold(word) = 0;
      TokenState(word) = TS_EVALUATE;
    }
    if (TokenState(word) != TS_FINAL) unfinished = true;
  }
  if (!unfinished) return 1;
  if (walk.passes > kPassLimit) {
    FailPassLimit();
    return 0;
  }
  return -1;
}

// Visits one word; the step that follows.
Step VisitWord(Walk& walk, ScriptToken* word) {
  if (TokenState(word) == TS_FINAL) {
    if (walk.phase == PH_GROUP && word == walk.end) return EndGroup(walk);
    if (TokenLastArg(word)) return Step{STEP_AT, ReturnToOwner(walk, word)};
    return Step{STEP_AT, word->next};
  }
  switch (walk.phase) {
    case PH_SCAN: return ScanWord(walk, word);
    case PH_GROUP:
      if (word == walk.end) return EndGroup(walk);
      if ((std::strcmp(word->text, "[") == 0) || (std::strcmp(word->text, "]") == 0)) {
        RestartScan(walk);
        return Step{STEP_AT, walk.head};
      }
      if (std::strcmp(word->text, "$+") == 0) return JoinInGroup(walk, word);
      return EvaluateWord(walk, word);
    case PH_NORMAL: return EvaluateWord(walk, word);
  }
  return Step{STEP_FAIL};
}

// Words visited before a walk that never ends a pass is given up: checked against the list's length
// only once a walk has gone on for long.
constexpr long kVisitsBeforeCounting = 10000;
long VisitLimit(Linklist head) { return kVisitsBeforeCounting + 200L * 200L * (ListCount(head) + 1); }

// What a first look at the words finds: all final already, and whether any could be a bracket.
struct FirstLook {
  bool allFinal = true;
  bool brackets = false;
};

FirstLook LookAtWords(Linklist words) {
  FirstLook look;
  for (ScriptToken* word = words; word != nullptr; word = word->next) {
    if (TokenState(word) != TS_FINAL || TokenLastArg(word) || TokenHold(word)) look.allFinal = false;
    if (word->text[0] == '[' || word->text[0] == ']') look.brackets = true;
  }
  return look;
}

}  // namespace

int EvaluateTokens(EvalContext& context, Linklist& words) {
  // A line without bracket words has nothing for the scan phase, and one whose words are all final has
  // nothing to evaluate.
  FirstLook look = LookAtWords(words);
  if (look.allFinal) return 1;
  Walk walk{context, words};
  if (!look.brackets) {
    walk.phase = PH_NORMAL;
    ++walk.passes;
  }
  long limit = kVisitsBeforeCounting;
  ScriptToken* word = walk.head;
  while (true) {
    if (word == nullptr) {
      int status = EndPass(walk);
      if (status >= 0) return status;
      word = walk.head;
      continue;
    }
    if (++walk.visits > limit) {
      if (limit == kVisitsBeforeCounting) {
        limit = VisitLimit(walk.head);
      } else {
        FailPassLimit();
        return 0;
      }
    }
    Step step = VisitWord(walk, word);
    switch (step.kind) {
      case STEP_AT: word = step.at; break;
      case STEP_NEXT: word = word->next; break;
      case STEP_END_PASS: word = nullptr; break;
      case STEP_FAIL: return 0;
      case STEP_RESTART: return -1;
      case STEP_VALUE: word = word->next; break;
    }
  }
}

void SetIdentValue(char* value, std::string_view text) {
  std::size_t length = text.size() < static_cast<std::size_t>(kIdentValueMax) ? text.size() : kIdentValueMax;
  std::memmove(value, text.data(), length);
  value[length] = '\0';
}

void AppendIdentValue(char* value, std::string_view text) {
  std::size_t used = std::strlen(value);
  std::size_t room = kIdentValueMax - used;
  std::size_t length = text.size() < room ? text.size() : room;
  std::memmove(value + used, text.data(), length);
  value[used + length] = '\0';
}

const char* ArgText(const ScriptToken* arg) { return TokenNull(arg) ? "" : arg->text; }

int TakeIdentArgs(IdentCall& call, int expected, ScriptToken** args, IdentResult& wait, int* argCount) {
  ScriptToken* token = call.token;
  if (TokenArgCount(token) == 0) {
    wait = ParseIdentifierArgs(call.window, *call.list, token, call.scratch1, call.scratch2, expected);
    return 0;
  }
  int count = TokenArgCount(token);
  int have = 0;
  ScriptToken* arg = token->next;
  for (; arg != nullptr && have < count; arg = arg->next, ++have) {
    if (TokenState(arg) != TS_FINAL) {
      wait = IR_PENDING;
      return 0;
    }
    if (have < kIdentMaxArgs) args[have] = arg;
  }
  if (have < count) {
    call.value[0] = '\0';
    FinishIdent(call);
    wait = IR_VALUE;
    return 0;
  }
  if (argCount != nullptr) *argCount = have < kIdentMaxArgs ? have : kIdentMaxArgs;
  return 1;
}

IdentResult FinishIdent(IdentCall& call) {
  ScriptToken* token = call.token;
  int count = TokenArgCount(token);
  for (int i = 0; i < count && token->next != nullptr; ++i) {
    ScriptToken* arg = token->next;
    bool last = TokenLastArg(arg) != 0;
    *call.list = UnlinkToken(*call.list, arg, SpareTokens());
    if (last) break;
  }
  TokenArgCount(token) = 0;
  return IR_VALUE;
}
