// The calculator behind $calc: the expression tokenizer, the recursive-descent parser and the
// floating-point error flag that the math identifiers share.
#pragma once

constexpr int kCalcTokenSize = 700;   // gCalcToken, NUL included
constexpr int kCalcTextLimit = 650;   // a joined expression of this many characters or more is dropped

enum CalcTokenKind : int {
  CT_OTHER = 0,
  CT_WORD = 1,      // a "$" identifier word or a "%" variable word
  CT_OPERATOR = 2,
  CT_NUMBER = 3,
};

extern char gCalcToken[kCalcTokenSize];  // the current token; its first character decides the operator
extern CalcTokenKind gCalcTokenKind;
extern int gMathError;                   // set when a floating-point operation failed

// Sets the text that NextCalcToken reads from its start; the text must outlive the reading.
void StartCalcTokens(const char* text);
// Reads the next token into gCalcToken and gCalcTokenKind; an empty token at the end of the text.
void NextCalcToken();

// 1 with the value in result; 0 for an empty text, a syntax fault, a division or remainder by zero or
// a floating-point error. Text after a complete sum is ignored. Never re-entered.
int EvaluateExpression(const char* text, double* result);

// The floating-point environment is the only error source: clear it before a computation, and ask
// afterwards whether an invalid operation, a division by zero or an overflow happened (which also sets
// gMathError). Inexact results and underflows are no errors.
void ClearMathError();
int TestMathError();
