// The settings text scrambler: its stored forms and the round trip.
#include "core/scramble.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Key byte i, read off a text of ones: undoing only the reordering leaves 1 + key byte at each place.
unsigned char KeyByte(std::size_t index) {
  std::string probe(index + 1, '\x01');
  ScrambleText(probe.data());
  SwapCharPairs(probe.data());
  ReverseText(probe.data());
  return static_cast<unsigned char>(probe[index] - 1);
}

std::string Scrambled(std::string text) {
  ScrambleText(text.data());
  return text;
}

}  // namespace

TEST(Scrambler, StoredForms) {
  EXPECT_EQ(Scrambled(""), "");
  // One byte: only the key's first byte added.
  EXPECT_EQ(static_cast<unsigned char>(Scrambled("A")[0]), static_cast<unsigned char>('A' + KeyByte(0)));
  // Two bytes: the two sums, first sum first (reversing and swapping cancel out).
  std::string two = Scrambled("ab");
  EXPECT_EQ(static_cast<unsigned char>(two[0]), static_cast<unsigned char>('a' + KeyByte(0)));
  EXPECT_EQ(static_cast<unsigned char>(two[1]), static_cast<unsigned char>('b' + KeyByte(1)));
  // Three bytes: the second, third and first sums.
  std::string three = Scrambled("abc");
  EXPECT_EQ(static_cast<unsigned char>(three[0]), static_cast<unsigned char>('b' + KeyByte(1)));
  EXPECT_EQ(static_cast<unsigned char>(three[1]), static_cast<unsigned char>('c' + KeyByte(2)));
  EXPECT_EQ(static_cast<unsigned char>(three[2]), static_cast<unsigned char>('a' + KeyByte(0)));
}

TEST(Scrambler, RoundTripsEveryLengthAndKeepsPrintableTextsFreeOfZeroBytes) {
  std::string plain;
  for (int length = 0; length < 80; ++length) {
    std::string text = plain;
    ScrambleText(text.data());
    EXPECT_EQ(text.size(), plain.size());
    EXPECT_EQ(text.find('\0'), std::string::npos) << length;
    if (length > 2) {
      EXPECT_NE(text, plain);
    }
    UnscrambleText(text.data());
    EXPECT_EQ(text, plain) << length;
    plain.push_back(static_cast<char>(' ' + (length * 7) % 95));
  }
}

TEST(Scrambler, ReorderingSteps) {
  std::string odd = "abcde";
  SwapCharPairs(odd.data());
  EXPECT_EQ(odd, "badce");
  ReverseText(odd.data());
  EXPECT_EQ(odd, "ecdab");
}
