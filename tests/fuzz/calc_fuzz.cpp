// Fuzz target: the calculator's parser on any expression $calc can hand it, and $calc itself.
#include "script/calc.h"
#include "script/script.h"
#include "script/texthelpers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Gives each input to the expression parser directly, then wraps it in $calc( ) and sends it
// through EvaluateText, clearing the math error before each direct parse and after it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string expression;
  if (size > 0) expression.assign(reinterpret_cast<const char*>(data), size < kCalcTextLimit - 1 ? size : kCalcTextLimit - 1);
  // Cuts at the first zero byte, so both routes get the same expression.
  expression.resize(std::strlen(expression.c_str()));
  double result = 0;
  ClearMathError();
  if (EvaluateExpression(expression.c_str(), &result) && !TestMathError()) FormatTrimmedNumber(result);
  ClearMathError();

  std::string line = "$calc(" + expression + ")";
  char text[kEvaluateBufferSize] = {};
  std::memcpy(text, line.data(), line.size() < kEvaluateBufferSize - 1 ? line.size() : kEvaluateBufferSize - 1);
  EvaluateText(nullptr, text, 0);
  return 0;
}
