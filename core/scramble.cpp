// The settings text scrambler.
#include "core/scramble.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Printable, so that printable texts never scramble into a zero byte.
constexpr std::string_view kScrambleKey = "Wyst.hides;these~words";

}  // namespace

void SwapCharPairs(char* text) {
  const std::size_t length = std::strlen(text);
  for (std::size_t i = 0; i + 1 < length; i += 2) std::swap(text[i], text[i + 1]);
}

void ReverseText(char* text) { std::reverse(text, text + std::strlen(text)); }

void ScrambleText(char* text) {
  const std::size_t length = std::strlen(text);
  for (std::size_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) +
                                static_cast<unsigned char>(kScrambleKey[i % kScrambleKey.size()]));
  ReverseText(text);
  SwapCharPairs(text);
}

void UnscrambleText(char* text) {
  SwapCharPairs(text);
  ReverseText(text);
  const std::size_t length = std::strlen(text);
  for (std::size_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) -
                                static_cast<unsigned char>(kScrambleKey[i % kScrambleKey.size()]));
}
