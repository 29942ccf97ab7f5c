// Text helpers: control codes by mask, Ctrl+F spans and blanks.
#include "core/textutil.h"

#include <gtest/gtest.h>

#include <string>

// Runs the in-place text helpers on rows of input and expected result. The strip helpers work on a
// copy of each row's text, and the blank helpers on writable char arrays, since they change what
// they are given. The ToInt rows pin how signs, trailing letters, missing text and numbers beyond
// the int range are read.
TEST(StripCodes, ByMask) {
  struct Case {
    std::string text;
    int mask;
    std::string expected;
  };
  // The literals are split after an escape because \x takes all the hex digits that follow:
  // unsplit, the b of bold would join \x02. The -1 row expects no change although all its bits are
  // set.
  const Case cases[] = {
      {"\x03" "4,12red\x02" "bold", kStripColour, "red\x02" "bold"},
      {"\x03" "4,12red\x02" "bold", kStripBold, "\x03" "4,12redbold"},
      {"a\x0f" "b\x02" "c\x1f" "d\x16" "e\x03" "3f", kStripAll, "abcdef"},
      {"a\x0f" "b", 14, "a\x0f" "b"},
      {"\x03" "04,1x", kStripColour, "x"},
      {"\x03" "123", kStripColour, "3"},     // two digits at most
      {"\x03,5x", kStripColour, ",5x"},      // no foreground: the comma stays
      {"\x03" "5,x", kStripColour, ",x"},    // a comma without a number stays
      {"\x1f" "u\x16" "r", kStripUnderline | kStripReverse, "ur"},
      {"\x02" "b", 0, "\x02" "b"},
      {"\x02" "b", -1, "\x02" "b"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    StripCodes(text, c.mask);
    EXPECT_EQ(text, c.expected) << "mask " << c.mask;
  }
}

TEST(StripCtrlFSpans, Spans) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Markers pair off from the left: in the second row one pair removes x, the next removes y, and
  // the b between them stays.
  const Case cases[] = {
      {"a\x06xyz\x06" "b", "ab"},
      {"a\x06x\x06" "b\x06y\x06" "c", "abc"},
      {"a\x06xyz", "a"},        // no second marker
      {"a\x06", "a"},           // nothing after the first
      {"a\x06xyz\x06", "a"},    // nothing after the second
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    StripCtrlFSpans(text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(TextBlanks, CollapseKeepFirstTrim) {
  char text[] = "  a   b ";
  EXPECT_STREQ(CollapseSpaces(text), "a b");
  char blanks[] = "   ";
  EXPECT_STREQ(CollapseSpaces(blanks), "");
  char words[] = "  first second";
  KeepFirstWord(words);
  EXPECT_STREQ(words, "first");
  char none[] = "   ";
  KeepFirstWord(none);
  EXPECT_STREQ(none, "");
  char trailing[] = " x  ";
  TrimTrailingSpaces(trailing);
  EXPECT_STREQ(trailing, " x");
  char empty[] = "";
  TrimTrailingSpaces(empty);
  EXPECT_STREQ(empty, "");
}

TEST(ToInt, ReadsAsAtoiAndHoldsTheEndsOfTheRange) {
  struct Case {
    const char* text;
    int expected;
  };
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  const Case cases[] = {
      {"42", 42},
      {"  -7x", -7},
      {"+5", 5},
      {"abc", 0},
      {"", 0},
      {nullptr, 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"3000000000", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-9999999999999999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ToInt(c.text), c.expected) << (c.text ? c.text : "(null)");
}
