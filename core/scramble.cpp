// The settings text scrambler.
#include "core/scramble.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Printable, so that printable texts never scramble into a zero byte.
constexpr std::string_view kScrambleKey = "Wyst.hides;these~words";

// Marks the hex form of a stored value. Scrambled printable text never holds a byte below 'N', so a
// value of an older file cannot begin with it.
constexpr char kHexFormMark = '@';
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The steps run over a known length: a scrambled text of other than printable bytes may hold zero bytes.
void SwapPairs(char* text, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; i += 2) std::swap(text[i], text[i + 1]);
}

void AddKey(char* text, std::size_t length, int sign) {
  for (std::size_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) +
                                sign * static_cast<unsigned char>(kScrambleKey[i % kScrambleKey.size()]));
}

void Scramble(char* text, std::size_t length) {
  AddKey(text, length, 1);
  std::reverse(text, text + length);
  SwapPairs(text, length);
}

void Unscramble(char* text, std::size_t length) {
  SwapPairs(text, length);
  std::reverse(text, text + length);
  AddKey(text, length, -1);
}

int HexValue(char digit) {
  const char* at = std::strchr(kHexDigits, digit);
  return digit != '\0' && at != nullptr ? static_cast<int>(at - kHexDigits) : -1;
}

// The bytes of a hex form, or false when the value is not one.
bool ReadHexForm(const std::string& stored, std::string& bytes) {
  if (stored.size() < 3 || stored[0] != kHexFormMark || stored.size() % 2 == 0) return false;
  bytes.clear();
  for (std::size_t i = 1; i < stored.size(); i += 2) {
    int high = HexValue(stored[i]);
    int low = HexValue(stored[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

}  // namespace

void SwapCharPairs(char* text) { SwapPairs(text, std::strlen(text)); }

void ReverseText(char* text) { std::reverse(text, text + std::strlen(text)); }

void ScrambleText(char* text) { Scramble(text, std::strlen(text)); }

void UnscrambleText(char* text) { Unscramble(text, std::strlen(text)); }

std::string ScrambleForSettings(const std::string& plain) {
  std::string bytes(plain.c_str());
  Scramble(bytes.data(), bytes.size());
  std::string stored(1, kHexFormMark);
  for (char byte : bytes) {
    stored.push_back(kHexDigits[static_cast<unsigned char>(byte) >> 4]);
    stored.push_back(kHexDigits[static_cast<unsigned char>(byte) & 15]);
  }
  return bytes.empty() ? std::string() : stored;
}

std::string UnscrambleFromSettings(const std::string& stored) {
  std::string bytes;
  if (!ReadHexForm(stored, bytes)) bytes = stored.c_str();
  Unscramble(bytes.data(), bytes.size());
  return std::string(bytes.c_str());
}
