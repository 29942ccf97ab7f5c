// The settings text scrambler: its stored forms, the round trip and the form kept in the settings file.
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

// Texts whose scrambled bytes include zero and control bytes, or bytes of other than printable text,
// come back whole from their stored form, which holds nothing but the mark and hex digits.
TEST(Scrambler, SettingsFormKeepsEveryByte) {
  const std::string texts[] = {"warez", "привет спам", "日本語", "©mark", "\xA9" "warez", "\x01\x7f\xff", "a"};
  for (const std::string& text : texts) {
    std::string stored = ScrambleForSettings(text);
    ASSERT_EQ(stored.size(), 1 + 2 * text.size()) << text;
    EXPECT_EQ(stored[0], '@') << text;
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << stored;
    EXPECT_EQ(UnscrambleFromSettings(stored), text) << stored;
  }
  EXPECT_EQ(ScrambleForSettings(""), "");
}

TEST(Scrambler, OlderStoredFormsStillRead) {
  for (std::string text : {"warez spam", "a", "@4142"}) {
    std::string old = text;
    ScrambleText(old.data());
    EXPECT_EQ(UnscrambleFromSettings(old), text) << old;
  }
}
