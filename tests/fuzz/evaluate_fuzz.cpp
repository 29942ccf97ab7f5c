// Fuzz target: EvaluateText over any line of up to one work buffer.
#include "script/script.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char text[kEvaluateBufferSize] = {};
  std::size_t length = size < kEvaluateBufferSize - 1 ? size : kEvaluateBufferSize - 1;
  if (length > 0) std::memcpy(text, data, length);
  EvaluateText(nullptr, text, 0);
  return 0;
}
