// Running script lines: plain text or commands, splitting, comments, labels, parameters, conditions with
// their blocks and connectives, evaluation and joining, and the end of a run.
#include "script/interp_run.h"

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/window.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/evaluate.h"
#include "script/line_forms.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <cstdlib>
#include <malloc.h>
#include <cstring>
#include <string>

int gHalted = 0;
char gCommandChar = '/';
int gRunDepth = 0;

namespace {

constexpr int kRestartLimit = 200;  // $read restarts of one command

int gActiveRuns = 0;             // runs of ExecuteScript now on the stack, nested outermost runs included
Linklist gRetiredLines = nullptr;  // line lists replaced while a run was active, each as one node's link1

void FreeRetiredLines() {
  for (ListNode* node = gRetiredLines; node != nullptr; node = node->next) {
    ListFree(static_cast<ListNode*>(node->link1));
  }
  ListFree(gRetiredLines);
  gRetiredLines = nullptr;
}

bool IsBlank(char c) { return c == ' '; }

void EnsureWindow(ScriptRun& run) {
  if (run.window == nullptr || !IsWindow(run.window)) run.window = gStatusWnd;
}

void FreeSplit(ScriptRun& run) {
  ListFree(run.split);
  run.split = nullptr;
  run.command = nullptr;
}

// The parameter vector of $1-, built once per run.
bool BuildParameters(ScriptRun& run) {
  run.paramsBuilt = true;
  if (run.parameters == nullptr) return true;
  const char* text = run.parameters;
  while (IsBlank(*text)) ++text;
  if (*text == '\0') return true;
  run.paramCopy = text;
  int slots = CountWords(run.paramCopy.c_str()) + 10;
  run.params.assign(static_cast<std::size_t>(slots), nullptr);
  int count = 0;
  char* cursor = run.paramCopy.data();
  while (*cursor != '\0') {
    while (IsBlank(*cursor)) *cursor++ = '\0';
    if (*cursor == '\0') break;
    run.params[static_cast<std::size_t>(++count)] = cursor;
    while (*cursor != '\0' && !IsBlank(*cursor)) ++cursor;
  }
  run.paramCount = count + 1;
  return true;
}

enum Flow {
  FLOW_NEXT,      // advance to the next command
  FLOW_STAY,      // the run's position already stands on the command before the next one
  FLOW_END,       // end the run with result
};

struct Outcome {
  Flow flow;
  CommandResult result = CR_CONTINUE;
};

Outcome End(CommandResult result) { return Outcome{FLOW_END, result}; }

Outcome Fail(const char* format, const char* command, const char* detail = nullptr) {
  std::snprintf(gScriptError, SCRIPT_ERROR_SIZE, format, command, detail);
  return End(CR_ERROR);
}

// The first word's text after "/" and "." (show set to 0 by "."); null when nothing is left.
const char* BranchWord(ScriptRun& run, const ScriptToken* first) {
  const char* text = first->text;
  if (*text == '/') {
    ++text;
    if (*text == '\0') return nullptr;
  }
  if (*text == '.') {
    run.show = 0;
    ++text;
    if (*text == '\0') return nullptr;
  }
  return text;
}

// Whether the run may go on at its current position after a block was skipped.
bool StandsOnRunnableLine(const ScriptRun& run) {
  return run.line != nullptr && (run.line == run.firstLine || run.line->value == 0);
}

// Joins the final words into work3, stopping before the first word that would reach the limit.
void JoinWords(ScriptRun& run, Linklist words) {
  char* out = run.work3;
  std::size_t used = 0;
  out[0] = '\0';
  for (ScriptToken* word = words; word != nullptr; word = word->next) {
    if (TokenState(word) != TS_FINAL || TokenNull(word)) continue;
    std::size_t length = std::strlen(word->text);
    if (used + length >= static_cast<std::size_t>(kCommandLineMax)) break;
    if (used > 0 && TokenSpace(word)) out[used++] = ' ';
    std::memcpy(out + used, word->text, length + 1);
    used += length;
  }
}

// Evaluates a word list of the run; 1 done, 0 failure, -1 start over.
int EvaluateRunWords(ScriptRun& run, Linklist& words, ScriptToken*& tracked, int& starFlag) {
  EvalContext context;
  context.window = run.window;
  context.value = run.work3;
  context.scratch1 = run.work1;
  context.scratch2 = run.work2;
  context.params = run.params.empty() ? nullptr : run.params.data();
  context.paramCount = run.paramCount;
  context.lastAnswer = run.lastAnswer;
  context.fromEvent = run.fromEvent;
  context.moreCommands = &run.moreCommands;
  context.tracked = tracked;
  context.aliasLine = run.aliasLine;
  context.result = run.result;
  context.show = run.show;
  int status = EvaluateTokens(context, words);
  starFlag |= context.starFlag;
  run.lastAnswer = context.lastAnswer;
  tracked = context.tracked;
  return status;
}

// gIfMatch becomes a copy of text (left empty when memory runs out).
void SetIfMatch(const char* text) {
  std::size_t length = std::strlen(text);
  if (gIfMatch == nullptr || malloc_usable_size(gIfMatch) < length + 1) {
    auto* grown = static_cast<char*>(std::realloc(gIfMatch, length + 1));
    if (grown == nullptr) return;
    gIfMatch = grown;
  }
  std::memcpy(gIfMatch, text, length + 1);
}

// A word as SplitWords makes it: no marks, final at once when it begins with a letter or digit.
void ResetToken(ScriptToken* word) {
  char* text = word->text;
  ListNode* next = word->next;
  ListNode* prev = word->prev;
  *word = ListNode{};
  word->text = text;
  word->next = next;
  word->prev = prev;
  if (StartsAlphanumeric(text)) {
    TokenState(word) = TS_FINAL;
    TokenSpace(word) = 1;
  }
}

// Drops the condition that follows a connective: a parenthesised group, or the words up to the next
// group, "{" or the other connective.
Linklist DropCondition(Linklist words, const char* other) {
  if (words != nullptr && words->text[0] == '(') {
    int depth = 0;
    while (words != nullptr && std::strcmp(words->text, "{") != 0) {
      depth = CountParenDepth(words->text, depth);
      words = ListRemove(words, words);
      if (depth <= 0) break;
    }
    return words;
  }
  while (words != nullptr && words->text[0] != '(' && std::strcmp(words->text, "{") != 0 &&
         std::strcmp(words->text, other) != 0) {
    words = ListRemove(words, words);
  }
  if (words != nullptr && words->text[0] == '(') return DropCondition(words, other);
  return words;
}

// Joins words[from, to) into the first of them with single blanks.
void JoinRange(Linklist& list, ScriptToken* from, ScriptToken* to) {
  if (from == nullptr || from == to || from->next == to) return;
  std::string joined = from->text;
  while (from->next != to) {
    joined += ' ';
    joined += from->next->text;
    list = ListRemove(list, from->next);
  }
  Linklist fresh = ListAdd(static_cast<Linklist>(nullptr), joined.c_str(), LIST_APPEND, 0);
  if (fresh == nullptr) return;
  std::free(from->text);
  from->text = fresh->text;
  fresh->text = nullptr;
  ListFree(fresh);
}

// Where the run goes after a command ran with result.
Outcome AfterCommand(ScriptRun& run, CommandResult result) {
  if (result == CR_CONTINUE) return Outcome{FLOW_NEXT};
  if (result == CR_GOTO) {
    run.gotoPending = true;
    run.gotoLine = run.line;
    return Outcome{FLOW_NEXT};
  }
  return End(result);
}

struct Interpreter {
  ScriptRun& run;
  Linklist words = nullptr;  // the current command's words
  int starFlag = 0;
  int restarts = 0;          // $read restarts of this command

  ~Interpreter() { Recycle(words); }

  void Recycle(Linklist& list) {
    RecycleTokens(list);
    list = nullptr;
  }

  Outcome RunCondition(const char* name);
  Outcome RunBranchWords();
  Outcome EvaluateAndRun();
  Outcome SkipElseBlock();
  Outcome AfterFalseBlock(const char* name);
};

Outcome Interpreter::SkipElseBlock() {
  const char* start = FindBlockStart(run.command, run.line);
  if (start != nullptr) {
    if (!SkipBlock(run, start) || !StandsOnRunnableLine(run)) return End(CR_CONTINUE);
  }
  run.branch = BRANCH_NONE;
  return Outcome{FLOW_NEXT};
}

Outcome Interpreter::AfterFalseBlock(const char* name) {
  const char* start = FindBlockStart(run.command, run.line);
  if (start == nullptr) return Fail("* /%s: open bracket not found", name);
  ListNode* conditionLine = run.line;
  if (!SkipBlock(run, start)) {
    run.line = conditionLine;  // reported against the line of the condition
    return Fail("* /%s: close bracket not found", name);
  }
  if (!StandsOnRunnableLine(run)) return End(CR_CONTINUE);
  run.branch = BRANCH_FALSE;
  return Outcome{FLOW_NEXT};
}

Outcome Interpreter::RunCondition(const char* name) {
  words = UnlinkToken(words, words, SpareTokens());
  if (words == nullptr) return Fail("* /%s: insufficient parameters", name);
  run.work2[0] = '\0';
  // The words of the condition text are the collected words themselves, made new words again.
  Linklist condition = nullptr;
  Linklist rest = CollectCondition(words, run.work1, run.work2, SpareTokens(), &condition);
  words = nullptr;
  if (run.work2[0] == '\0') {
    Recycle(rest);
    Recycle(condition);
    return Fail("* /%s: invalid format", name);
  }
  for (ScriptToken* word = condition; word != nullptr; word = word->next) ResetToken(word);
  bool hasRest = rest != nullptr;
  run.branch = BRANCH_TESTING;
  ScriptToken* tracked = rest;
  while (true) {
    int status = EvaluateRunWords(run, condition, tracked, starFlag);
    if (status == 1) break;
    if (status == 0 || ++restarts > kRestartLimit) {
      if (status != 0) PrintSeparated(gStatusWnd, "* Error evaluating command!", gColourCtcp);
      Recycle(condition);
      Recycle(rest);
      return End(CR_ERROR);
    }
  }
  if (gIfMatch != nullptr) gIfMatch[0] = '\0';  // emptied for every test; its storage is reused
  if (hasRest && condition != nullptr && condition->next != nullptr) {
    ScriptToken* op = condition->next;
    while (op != nullptr && !IsConditionOperator(op->text)) op = op->next;
    if (op != nullptr) {
      JoinRange(condition, condition, op);
      JoinRange(condition, op->next, nullptr);
    }
  }
  int test = EvaluateCondition(condition);
  if (test < 0) {
    std::string second = condition != nullptr && condition->next != nullptr ? condition->next->text : "";
    Recycle(condition);
    Recycle(rest);
    if (test == -1) return Fail("* /%s: invalid format", name);
    return Fail("* /%s: '%s' unknown operator", name, second.c_str());
  }
  bool outcome = test == 1;
  if (outcome && condition != nullptr) SetIfMatch(condition->text);
  while (condition != nullptr && condition->aux1 == 1) condition = UnlinkToken(condition, condition, SpareTokens());
  if (hasRest) condition = ListSplice(condition, nullptr, rest);
  words = condition;
  if (words == nullptr) return Fail("* /%s: insufficient parameters", name);
  run.branch = BRANCH_NONE;
  while (words != nullptr && (std::strcmp(words->text, "&&") == 0 || std::strcmp(words->text, "||") == 0)) {
    bool isAnd = words->text[0] == '&';
    if (isAnd == outcome) {
      std::strcpy(words->text, "if");
      outcome = true;
      break;
    }
    words = ListRemove(words, words);
    words = DropCondition(words, isAnd ? "||" : "&&");
  }
  if (outcome) {
    if (words == nullptr) return Fail("* /%s: ambiguous format", name);
    return RunBranchWords();
  }
  if (words != nullptr && std::strcmp(words->text, "{") == 0) return AfterFalseBlock(name);
  run.branch = BRANCH_FALSE;
  for (ScriptToken* word = words; word != nullptr; word = word->next) {
    if (std::strcmp(word->text, "{") == 0) break;
    if (std::strcmp(word->text, "}") == 0) {
      run.branch = BRANCH_NONE;
      break;
    }
  }
  return Outcome{FLOW_NEXT};
}

Outcome Interpreter::RunBranchWords() {
  while (true) {
    while (words != nullptr && std::strcmp(words->text, "{") == 0) words = UnlinkToken(words, words, SpareTokens());
    if (words == nullptr) return Outcome{FLOW_NEXT};
    const char* word = BranchWord(run, words);
    if (word == nullptr) return Outcome{FLOW_NEXT};
    char first = FoldLower(word[0]);
    if (first == 'i' && EqualsNoCase(word, "if")) return RunCondition("if");
    bool isElseif = first == 'e' && EqualsNoCase(word, "elseif");
    bool isElse = first == 'e' && EqualsNoCase(word, "else");
    if (run.branch == BRANCH_FALSE) {
      if (isElseif) return RunCondition("elseif");
      if (isElse) {
        words = ListRemove(words, words);
        if (words == nullptr) return Fail("* /%s: insufficient parameters", "else");
        run.branch = BRANCH_NONE;
        continue;
      }
    } else if (isElseif || isElse) {
      return SkipElseBlock();
    }
    run.branch = BRANCH_NONE;
    return EvaluateAndRun();
  }
}

Outcome Interpreter::EvaluateAndRun() {
  ScriptToken* tracked = nullptr;
  int status = EvaluateRunWords(run, words, tracked, starFlag);
  if (status == 0) return End(CR_ERROR);
  if (status < 0) {
    if (++restarts > kRestartLimit) {
      PrintSeparated(gStatusWnd, "* Error evaluating command!", gColourCtcp);
      return End(CR_ERROR);
    }
    return RunBranchWords();
  }
  JoinWords(run, words);
  return AfterCommand(run, RunEvaluatedCommand(run, starFlag));
}

// The prefixes of a command: blanks, "/" or "//", "." (no echo). Null when nothing is left.
const char* SkipPrefixes(ScriptRun& run, const char* text) {
  run.show = run.baseShow;
  while (IsBlank(*text)) ++text;
  if (*text == '/') ++text;
  if (*text == '/') ++text;
  if (*text == '.') {
    run.show = 0;
    ++text;
  }
  while (IsBlank(*text)) ++text;
  return *text == '\0' ? nullptr : text;
}

void CopyToWork3(ScriptRun& run, const char* text) {
  std::size_t length = std::strlen(text);
  if (length >= static_cast<std::size_t>(kEvaluateBufferSize)) length = kEvaluateBufferSize - 1;
  std::memmove(run.work3, text, length);
  run.work3[length] = '\0';
}

// Advances to the next command; false when the run ends there.
bool Advance(ScriptRun& run) {
  EnsureWindow(run);
  gCurrentScript = run.savedScript;
  // The commands that a $read line brought run next, before the rest of the line.
  if (run.moreCommands != nullptr) {
    Linklist more = run.moreCommands;
    run.moreCommands = nullptr;
    if (run.command == nullptr) {
      ListFree(run.split);
      run.split = more;
      run.command = more;
      return true;
    }
    run.split = ListSplice(run.split, run.command->next, more);
  }
  if (run.command != nullptr) {
    run.command = run.command->next;
    if (run.command != nullptr) return true;
    FreeSplit(run);
  }
  if (run.line == nullptr) return false;
  run.line = run.line->next;
  return run.line != nullptr && run.line->value == 0;
}

// A label command; false when the run must end.
bool HandleLabel(ScriptRun& run, const char* text) {
  if (!AddGotoLabel(run, text)) return false;
  if (run.gotoPending) {
    const char* label = text + 1;
    while (IsBlank(*label)) ++label;
    std::string name(label, std::strcspn(label, " "));
    if (LabelMatches(name.c_str(), run.pendingLabel.c_str(), run.work2)) run.gotoPending = false;
  }
  return true;
}

// The word nodes of a kept form's command from its word first on; null when out of memory.
Linklist WordsOfForm(const char* command, const LineForm& form, std::size_t first) {
  Linklist list = nullptr;
  for (std::size_t i = first; i < form.words.size(); ++i) {
    const LineWord& word = form.words[i];
    ScriptToken* token = NewToken(command + word.offset, word.length);
    if (token == nullptr) {
      RecycleTokens(list);
      return nullptr;
    }
    if (list == nullptr) {
      list = token;
    } else {
      token->prev = list->prev;
      list->prev->next = token;
      list->prev = token;
    }
    if (word.final) {
      TokenState(token) = TS_FINAL;
      TokenSpace(token) = 1;
    }
  }
  return list;
}

// The command's words, split or made from a kept form, run; none means they could not be allocated.
Outcome RunWords(Interpreter& interpreter, Linklist words) {
  if (words == nullptr) {
    ReportCommandError(nullptr, nullptr, "Penguin", CE_NO_MEMORY);
    return End(CR_ERROR);
  }
  interpreter.words = words;
  return interpreter.RunBranchWords();
}

// The label in work3: kept for /goto. A duplicate is reported against the pending /goto, or without a line.
Outcome RunLabel(ScriptRun& run) {
  if (!HandleLabel(run, run.work3)) {
    run.line = run.gotoPending ? run.gotoLine : nullptr;
    return End(CR_ERROR);
  }
  return Outcome{FLOW_NEXT};
}

// Words that evaluate to themselves: their joined text runs as the evaluated command.
Outcome RunStaticCommand(ScriptRun& run, const std::string& joined) {
  run.branch = BRANCH_NONE;
  std::memcpy(run.work3, joined.c_str(), joined.size() + 1);
  int starFlag = 0;
  return AfterCommand(run, RunEvaluatedCommand(run, starFlag));
}

// The value a simple operand's word evaluates to in a condition ("$null" for an empty one).
const char* OperandValue(const std::string& word, bool variable, bool keptAsName, char* buffer) {
  if (!variable || keptAsName) return word.c_str();
  if (word.size() == 1) return "%";
  GetVariable(word.c_str(), buffer);
  return buffer[0] != '\0' ? buffer : "$null";
}

// Whether the second word of a condition stays a variable's name: the first word's value is read as a
// command word there, as the evaluation reads the first word of any list.
bool KeptAsName(const char* firstValue) {
  while (*firstValue == '/' || *firstValue == '.') ++firstValue;
  return EqualsNoCase(firstValue, "unset") || EqualsNoCase(firstValue, "sockread");
}

// "if (A op B) rest" from its kept shape: the same test and the same branch as RunCondition makes of the
// line's words.
Outcome RunSimpleCondition(ScriptRun& run, const LineForm& form) {
  const SimpleCondition& shape = form.condition;
  run.branch = BRANCH_TESTING;
  const char* first = OperandValue(shape.first, shape.firstVariable, false, run.work1);
  const char* second = OperandValue(shape.second, shape.secondVariable, KeptAsName(first), run.work2);
  if (gIfMatch != nullptr) gIfMatch[0] = '\0';
  int test = TestSymbolCondition(first, shape.op.c_str(), second);
  if (test < 0) return Fail("* /%s: '%s' unknown operator", "if", shape.op.c_str());
  bool outcome = test == 1;
  if (outcome) SetIfMatch(first);
  run.branch = BRANCH_NONE;
  if (outcome) {
    if (shape.restCommand.holds) return RunStaticCommand(run, shape.restCommand.joined);
    Interpreter interpreter{run};
    return RunWords(interpreter, WordsOfForm(run.line->text + form.commandOffset, form, shape.rest));
  }
  if (shape.restOpensBlock) return Interpreter{run}.AfterFalseBlock("if");
  run.branch = shape.restClosesBranch ? BRANCH_NONE : BRANCH_FALSE;
  return Outcome{FLOW_NEXT};
}

// A line that does not split, from its kept form: as the steps below, without finding its prefixes,
// its kind and its words in the text again.
Outcome RunFormedLine(ScriptRun& run, const LineForm& form) {
  run.show = form.hidden ? 0 : run.baseShow;
  if (form.kind == LF_EMPTY || form.kind == LF_COMMENT) return Outcome{FLOW_NEXT};
  const char* command = run.line->text + form.commandOffset;
  if (form.kind == LF_LABEL) {
    CopyToWork3(run, command);
    return RunLabel(run);
  }
  if (run.gotoPending) return Outcome{FLOW_NEXT};
  if (!run.paramsBuilt) BuildParameters(run);
  if (form.condition.holds) return RunSimpleCondition(run, form);
  if (form.command.holds) return RunStaticCommand(run, form.command.joined);
  Interpreter interpreter{run};
  return RunWords(interpreter, WordsOfForm(command, form, 0));
}

// One command of the run at its current position.
Outcome RunOneCommand(ScriptRun& run) {
  EnsureWindow(run);
  const char* text = nullptr;
  if (run.command != nullptr) {
    text = run.command->text;
  } else if (run.kind == LK_TYPED) {
    const char* typed = run.line->text;
    while (IsBlank(*typed)) ++typed;
    if (std::strcmp(typed, "/") == 0 || std::strcmp(typed, "//") == 0) return Outcome{FLOW_NEXT};
    if (typed[0] == '/' && typed[1] == '/') {
      run.kind = LK_SCRIPT;
      return RunOneCommand(run);
    }
    text = typed;
  } else {
    const LineForm& form = FormOfLine(run.line);
    if (form.kind != LF_SEPARATED && form.kind != LF_LONG) return RunFormedLine(run, form);
    int status = 1;
    const char* lineText = run.line->text;
    if (form.kind == LF_SEPARATED) {
      run.split = SplitCommands(lineText, run.work3, status);
      if (status == 0) return End(CR_ERROR);
      run.command = run.split;
    }
    text = run.command != nullptr ? run.command->text : lineText;
  }
  const char* command = SkipPrefixes(run, text);
  if (command == nullptr) return Outcome{FLOW_NEXT};
  CopyToWork3(run, command);
  Interpreter interpreter{run};
  if (run.kind == LK_TYPED) return AfterCommand(run, RunEvaluatedCommand(run, interpreter.starFlag));
  if (IsCommentText(run.work3)) return Outcome{FLOW_NEXT};
  if (run.work3[0] == ':') return RunLabel(run);
  if (run.gotoPending) return Outcome{FLOW_NEXT};
  if (!run.paramsBuilt) BuildParameters(run);
  return RunWords(interpreter, SplitWordsReusing(run.work3, SpareTokens()));
}

// Plain text: the first line whole goes to the window's conversation.
CommandResult SendText(ScriptRun& run) {
  CopyToWork3(run, run.firstLine->text);
  EnsureWindow(run);
  return SendPlainText(run.window, run.work1, run.work2, run.work3, run.fromEvent) ? CR_CONTINUE : CR_ERROR;
}

// Whether a typed line is a command (the command character becomes "/" in the line itself).
bool TypedLineIsCommand(ListNode* line) {
  char* text = line->text;
  while (IsBlank(*text)) ++text;
  if (*text == '\0') return true;
  if (*text == '/') return true;
  if (*text == gCommandChar) {
    *text = '/';
    return true;
  }
  return false;
}

// Runs the commands from the run's first line on.
CommandResult RunCommands(ScriptRun& run) {
  CommandResult last = CR_CONTINUE;
  run.line = run.firstLine;
  while (true) {
    Outcome outcome = RunOneCommand(run);
    if (outcome.flow == FLOW_END) return outcome.result;
    last = outcome.result;
    if (!Advance(run)) return last;
  }
}

void FreeLabels(ScriptRun& run) {
  ListFree(run.labels);
  run.labels = nullptr;
}

}  // namespace

void RetireScriptLines(ListNode* lines) {
  if (lines == nullptr) return;
  if (gActiveRuns == 0) {
    ListFree(lines);
    return;
  }
  Linklist grown = ListAdd(gRetiredLines, "", LIST_APPEND, 0);
  if (grown == nullptr) return;  // kept alive rather than freed under a running script
  gRetiredLines = grown;
  grown->prev->link1 = lines;
}

CommandResult ExecuteScript(HWND window, ListNode* lines, const char* parameters, int kind, int depth, char* work1,
                            char* work2, char* work3, const ListNode* aliasLine, int show) {
  gScriptError[0] = '\0';
  ScriptFile* savedScript = gCurrentScript;
  ScriptRun run;
  run.savedScript = savedScript;
  run.window = window;
  run.kind = kind;
  run.depth = depth;
  run.aliasLine = aliasLine;
  run.baseShow = show;
  run.show = show;
  run.parameters = parameters;
  run.firstLine = lines;
  run.fromEvent = kind == LK_EVENT;
  ++gActiveRuns;
  int savedDepth = gRunDepth;
  gRunDepth = depth;

  char* owned = nullptr;
  CommandResult result = CR_CONTINUE;
  if (lines != nullptr && depth == 0) {
    owned = static_cast<char*>(std::malloc(3 * static_cast<std::size_t>(kEvaluateBufferSize)));
    if (owned == nullptr) {
      ReportCommandError(nullptr, nullptr, "Moose", CE_NO_MEMORY);
      result = CR_ERROR;
      lines = nullptr;
    } else {
      work1 = owned;
      work2 = owned + kEvaluateBufferSize;
      work3 = owned + 2 * kEvaluateBufferSize;
      work1[0] = work2[0] = work3[0] = '\0';
    }
  }
  run.work1 = work1;
  run.work2 = work2;
  run.work3 = work3;
  if (lines != nullptr) {
    gPrintWrap = 100;
    gPrintIndent = 0;
    gPrintBeep = 0;
    bool text = kind == LK_TEXT;
    if (kind == LK_TYPED || kind == LK_TYPED_EVAL) {
      if (kind == LK_TYPED_EVAL) run.kind = LK_SCRIPT;
      text = !TypedLineIsCommand(lines);
    }
    result = text ? SendText(run) : RunCommands(run);
  }

  gCurrentScript = savedScript;
  if (run.gotoPending) {
    std::snprintf(gScriptError, SCRIPT_ERROR_SIZE, "* /goto: '%s' not found", run.pendingLabel.c_str());
    run.line = run.gotoLine;
    result = CR_ERROR;
  }
  ListNode* failingLine = run.line;
  FreeSplit(run);
  FreeLabels(run);
  ListFree(run.moreCommands);
  std::free(run.result);
  std::free(run.lastAnswer);
  if (result == CR_ERROR && gScriptError[0] != '\0') PrintScriptError(run.window, failingLine);
  gRunDepth = savedDepth;
  if (--gActiveRuns == 0) {
    // Only when no run waits: a nested outermost run must not free what the waiting one uses.
    ListFree(gBinaryVariables);
    gBinaryVariables = nullptr;
    FreeRetiredLines();
  }
  std::free(owned);
  return result;
}

CommandResult RunCommandLine(HWND window, const char* line, const char* parameters, int kind) {
  Linklist lines = ListAdd(static_cast<Linklist>(nullptr), line, LIST_APPEND, 0);
  if (lines == nullptr) return static_cast<CommandResult>(ReportCommandError(window, nullptr, "Peacock", CE_NO_MEMORY));
  CommandResult result = ExecuteScript(window, lines, parameters, kind, 0, nullptr, nullptr, nullptr, nullptr, 1);
  ListFree(lines);
  return result;
}
