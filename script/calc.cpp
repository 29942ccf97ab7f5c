// The calculator behind $calc: the expression tokenizer, the recursive-descent parser and the
// floating-point error flag that the math identifiers share.
#include "script/calc.h"

#include "script/errors.h"
#include "script/evaluate.h"
#include "script/ident_handlers.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char gCalcToken[kCalcTokenSize];
CalcTokenKind gCalcTokenKind = CT_OTHER;
int gMathError = 0;

static const char* gCalcReadPos = "";

static constexpr int kMathErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

void ClearMathError() {
  std::feclearexcept(FE_ALL_EXCEPT);
  gMathError = 0;
}

int TestMathError() {
  if (std::fetestexcept(kMathErrorFlags) != 0) gMathError = 1;
  return gMathError;
}

// ---------------------------------------------------------------------------------------------------
// Tokens

void StartCalcTokens(const char* text) { gCalcReadPos = text != nullptr ? text : ""; }

// Appends one character to the token, dropping what does not fit.
static void PutTokenChar(int& length, char c) {
  if (length < kCalcTokenSize - 1) gCalcToken[length++] = c;
}

void NextCalcToken() {
  gCalcTokenKind = CT_OTHER;
  int length = 0;
  const char* p = gCalcReadPos;
  while (*p == ' ') ++p;
  char c = *p;
  if (c == '\0') {
    // end of the text: the token stays empty
  } else if (c == '$') {
    gCalcTokenKind = CT_WORD;
    int depth = 0;
    while (*p != '\0') {
      if (*p == ' ' && depth == 0) break;
      if (*p == ')') {
        if (depth == 0) break;  // closes nothing: left for the parser
        PutTokenChar(length, *p++);
        if (--depth == 0 && *p != '.') break;  // the word's own closing parenthesis
        continue;
      }
      if (*p == '(') ++depth;
      PutTokenChar(length, *p++);
    }
  } else if (c == '%') {
    if (p[1] == ' ') {
      gCalcTokenKind = CT_OPERATOR;
      PutTokenChar(length, *p++);
    } else {
      gCalcTokenKind = CT_WORD;
      while (*p != '\0' && *p != ' ' && *p != ')') PutTokenChar(length, *p++);
    }
  } else if (c == '(' || c == ')') {
    gCalcTokenKind = CT_OPERATOR;
    PutTokenChar(length, *p++);
  } else if (c == '*' || c == '+' || c == '-' || c == '/' || c == '^') {
    gCalcTokenKind = p[1] == ' ' ? CT_OPERATOR : CT_OTHER;
    PutTokenChar(length, *p++);
  } else if ((c >= '0' && c <= '9') || c == '.') {
    gCalcTokenKind = CT_NUMBER;
    while ((*p >= '0' && *p <= '9') || *p == '.') PutTokenChar(length, *p++);
  } else {
    PutTokenChar(length, *p++);
  }
  gCalcToken[length] = '\0';
  gCalcReadPos = p;
}

// ---------------------------------------------------------------------------------------------------
// Parser: each level returns 1 with its value, 0 on a syntax fault or a division by zero; the current
// token is the one after it.

static int ParseSum(double* result);

// A number read as text-to-double does; too many digits for a double count as a math error.
static double ReadCalcNumber(const char* text) {
  double value = ReadNumber(text);
  if (!std::isfinite(value)) gMathError = 1;
  return value;
}

// The value of a variable word read as a number, 0 when it has none.
static double ReadCalcVariable(const char* name) {
  char value[kEvaluateBufferSize];
  if (GetVariable(name, value) == nullptr) return 0;
  return ReadCalcNumber(value);
}

static int ParsePrimary(double* result) {
  if (gCalcToken[0] == '(') {
    NextCalcToken();
    if (gCalcToken[0] == ')') return 0;  // "()" holds nothing
    if (!ParseSum(result)) return 0;
    if (gCalcToken[0] != ')') return 0;
    NextCalcToken();
    return 1;
  }
  if (gCalcTokenKind == CT_NUMBER) {
    *result = ReadCalcNumber(gCalcToken);
    NextCalcToken();
    return 1;
  }
  if (gCalcTokenKind == CT_WORD && gCalcToken[0] == '%') {
    *result = ReadCalcVariable(gCalcToken);
    NextCalcToken();
    return 1;
  }
  *result = 0;  // anything else counts as 0 and stays for the caller
  return 1;
}

static int ParseUnary(double* result) {
  char sign = gCalcToken[0];
  if (sign == '+' || sign == '-') NextCalcToken();
  if (!ParsePrimary(result)) return 0;
  if (sign == '-') *result = -*result;
  return 1;
}

static int ParsePower(double* result) {
  if (!ParseUnary(result)) return 0;
  while (gCalcToken[0] == '^') {
    NextCalcToken();
    double exponent = 0;
    if (!ParseUnary(&exponent)) return 0;
    volatile double value = std::pow(*result, exponent);
    *result = value;
  }
  return 1;
}

static int ParseProduct(double* result) {
  if (!ParsePower(result)) return 0;
  for (;;) {
    char op = gCalcToken[0];
    if (op != '*' && op != '/' && op != '%') return 1;
    NextCalcToken();
    double right = 0;
    if (!ParsePower(&right)) return 0;
    volatile double value = 0;
    if (op == '*') {
      value = *result * right;
    } else {
      if (right == 0) return 0;
      value = op == '/' ? *result / right : std::fmod(*result, right);
    }
    *result = value;
  }
}

static int ParseSum(double* result) {
  if (!ParseProduct(result)) return 0;
  for (;;) {
    char op = gCalcToken[0];
    if (op != '+' && op != '-') return 1;
    NextCalcToken();
    double right = 0;
    if (!ParseProduct(&right)) return 0;
    volatile double value = op == '+' ? *result + right : *result - right;
    *result = value;
  }
}

int EvaluateExpression(const char* text, double* result) {
  *result = 0;
  if (text == nullptr || *text == '\0') return 0;
  StartCalcTokens(text);
  NextCalcToken();
  // The floating-point flags stay set once raised, so one test after the parse finds a fault of any
  // operation, number or variable on the way (reading the flags costs more than an operation).
  return ParseSum(result) && !TestMathError();
}

// ---------------------------------------------------------------------------------------------------
// $calc(expression)

static IdentResult MakeCalcWords(IdentCall& call);

// First visit: the one argument is cut into calculator tokens, which become the argument words, so
// that the evaluator replaces the identifiers and variables among them.
static IdentResult SplitCalcArgument(IdentCall& call) {
  if (ParseIdentifierArgs(call.window, *call.list, call.token, call.scratch1, call.scratch2, kIdentArgsOneOrMore) ==
      IR_ERROR)
    return IR_ERROR;
  if (TokenArgCount(call.token) != 1) {
    std::snprintf(gScriptError, sizeof gScriptError, "* Invalid format: $calc(...)");
    return IR_ERROR;
  }
  ScriptToken* argument = call.token->next;
  std::size_t length = std::strlen(argument->text);
  if (length >= static_cast<std::size_t>(kEvaluateBufferSize)) length = kEvaluateBufferSize - 1;
  std::memcpy(call.scratch2, argument->text, length);
  call.scratch2[length] = '\0';
  *call.list = UnlinkToken(*call.list, argument, SpareTokens());
  TokenArgCount(call.token) = 0;
  return MakeCalcWords(call);
}

// The calculator tokens of the argument text in scratch2 made the argument words, numbers final at once.
static IdentResult MakeCalcWords(IdentCall& call) {
  Linklist words = nullptr;
  int count = 0;
  StartCalcTokens(call.scratch2);
  for (NextCalcToken(); gCalcToken[0] != '\0'; NextCalcToken()) {
    ScriptToken* word = NewToken(gCalcToken, std::strlen(gCalcToken));
    if (word == nullptr) {
      RecycleTokens(words);
      return static_cast<IdentResult>(ReportIdentifierError(call.token->text, IE_MEMORY));
    }
    words = ListSplice(words, nullptr, word);
    if (StartsAlphanumeric(word->text)) {  // numbers are final at once, as SplitWords makes them
      TokenState(word) = TS_FINAL;
      TokenSpace(word) = 1;
    }
    ++count;
  }
  if (words == nullptr) return IR_ERROR;
  TokenLastArg(words->prev) = 1;
  *call.list = ListSplice(*call.list, call.token->next, words);
  TokenArgCount(call.token) = count;
  return IR_PENDING;
}

// The split argument of $calc, used only until its text is copied out (nothing runs in between).
static IdentArgTexts gCalcArgTexts;

// The length a calculator token keeps as a word.
static std::size_t WordLength(const char* token) {
  std::size_t length = std::strlen(token);
  return length < static_cast<std::size_t>(LIST_TEXT_MAX) ? length : LIST_TEXT_MAX;
}

// Whether text has calculator tokens and each would be final or plain as a word (the walk would evaluate
// none of them to anything but its own text); joined then gets them with single blanks as the second
// visit joins its words, and fits whether that text stays below kCalcTextLimit.
static bool JoinPlainTokens(const char* text, char* joined, bool& fits) {
  std::size_t length = 0;
  joined[0] = '\0';
  fits = true;
  StartCalcTokens(text);
  NextCalcToken();
  if (gCalcToken[0] == '\0') return false;
  for (; gCalcToken[0] != '\0'; NextCalcToken()) {
    std::size_t wordLength = WordLength(gCalcToken);
    gCalcToken[wordLength] = '\0';
    if (!IsPlainWordText(gCalcToken)) return false;
    std::size_t needed = length + (length != 0 ? 1 : 0) + wordLength;
    if (!fits || needed >= static_cast<std::size_t>(kCalcTextLimit)) {
      fits = false;
      continue;
    }
    if (length != 0) joined[length++] = ' ';
    std::memcpy(joined + length, gCalcToken, wordLength);
    length += wordLength;
    joined[length] = '\0';
  }
  return true;
}

// The value of an expression text as the second visit writes it: empty when too long, invalid or faulty.
static void WriteCalcValue(IdentCall& call, const char* text) {
  double result = 0;
  ClearMathError();
  int valid = EvaluateExpression(text, &result);
  if (TestMathError()) {
    ClearMathError();
    return;
  }
  if (valid) SetIdentValue(call.value, FormatTrimmedNumber(result));
}

// Both visits in one when the tokens of the argument are all plain: computed from the texts, no words made.
static IdentResult CalcAtOnce(IdentCall& call) {
  IdentArgTexts& texts = gCalcArgTexts;
  if (SplitIdentifierArgTexts(*call.list, call.token, call.scratch1, call.scratch2, kIdentArgsOneOrMore, texts) ==
      IR_ERROR)
    return IR_ERROR;
  if (texts.starts.size() != 1) {
    SpliceIdentifierArgs(*call.list, call.token, texts, false);
    std::snprintf(gScriptError, sizeof gScriptError, "* Invalid format: $calc(...)");
    return IR_ERROR;
  }
  std::size_t length = 0;
  const char* argument = texts.Text(0, length);
  if (length >= static_cast<std::size_t>(kEvaluateBufferSize)) length = kEvaluateBufferSize - 1;
  std::memcpy(call.scratch2, argument, length);
  call.scratch2[length] = '\0';
  bool fits = true;
  // Words for the walk, as the first visit makes them, unless every token is plain.
  if (!JoinPlainTokens(call.scratch2, call.scratch1, fits)) return MakeCalcWords(call);
  call.computedAtOnce = 1;
  if (fits) WriteCalcValue(call, call.scratch1);
  return IR_VALUE;
}

IdentResult IdentCalc(IdentCall& call) {
  if (TokenArgCount(call.token) == 0) return call.mayComputeAtOnce ? CalcAtOnce(call) : SplitCalcArgument(call);
  int count = TokenArgCount(call.token);
  ScriptToken* word = call.token->next;
  for (int i = 0; i < count; ++i, word = word->next) {
    if (word == nullptr) {  // words went missing: an empty value
      TokenArgCount(call.token) = 0;
      return IR_VALUE;
    }
    if (TokenState(word) != TS_FINAL) return IR_PENDING;
    if (TokenNull(word)) return IR_ERROR;  // an empty identifier or variable inside the expression
  }

  char* text = call.scratch2;
  text[0] = '\0';
  size_t length = 0;
  bool tooLong = false;
  for (int i = 0; i < count; ++i) {
    ScriptToken* argument = call.token->next;
    size_t wordLength = std::strlen(argument->text);
    size_t needed = length + (length != 0 ? 1 : 0) + wordLength;
    if (!tooLong && needed < static_cast<size_t>(kCalcTextLimit)) {
      if (length != 0) text[length++] = ' ';
      std::memcpy(text + length, argument->text, wordLength + 1);
      length += wordLength;
    } else {
      tooLong = true;
    }
    *call.list = UnlinkToken(*call.list, argument, SpareTokens());
  }
  TokenArgCount(call.token) = 0;
  if (!tooLong) WriteCalcValue(call, text);
  return IR_VALUE;
}
