// Fuzz target: EvaluateText over any line of up to one work buffer.
#include "script/script.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <strings.h>

// Lines that name identifiers which act outside the evaluator are left alone: $iif runs its
// condition as a script line (any command could run), and $findfile and $finddir walk whole trees.
static bool ActsOutside(const char* text) {
  static const char* const kWords[] = {"iif(", "find"};
  for (const char* p = text; *p != '\0'; ++p)
    for (const char* word : kWords)
      if (strncasecmp(p, word, std::strlen(word)) == 0) return true;
  return false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char text[kEvaluateBufferSize] = {};
  std::size_t length = size < kEvaluateBufferSize - 1 ? size : kEvaluateBufferSize - 1;
  if (length > 0) std::memcpy(text, data, length);
  if (ActsOutside(text)) return 0;
  EvaluateText(nullptr, text, 0);
  return 0;
}
