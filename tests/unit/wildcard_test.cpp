// Wildcard matching: the mask forms, "&" words, masks against masks, and agreement with a plain
// backtracking matcher on every small case.
#include "core/textutil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

// Pins the two wildcard matchers in two ways. Tables fix the result for hand-picked masks, then
// random masks and texts are compared with PlainMatch and PlainBoth, slow recursive matchers that
// spell out the same rules. The generators have fixed seeds, so a failing pair comes up again on
// the next run.
TEST(MatchWildcard, Forms) {
  struct Case {
    const char* pattern;
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"hello &", "hello world", 1},
      {"hello &", "hello big world", 0},
      {"& world", "hello world", 1},
      {"hi & there", "hi  there", 1},  // the word at a blank is empty
      {"a&b", "a&b", 1},               // "&" inside a word is only itself
      {"a&b", "axb", 0},
      {"x &", "x &", 1},               // meets a literal "&"
      {"x &", "x ", 0},                // a word needs the text to go on
      {"&", "word", 1},
      {"*.txt", "README.TXT", 1},
      {"a?c", "abc", 1},
      {"a?c", "ac", 0},
      {"a?c", "a c", 1},
      {"*", "", 1},
      {"*", "abc", 1},
      {"a**", "a", 0},
      {"a**", "ab", 1},
      {"a*", "a", 1},
      {"*!*@*.example.org", "Nick!user@host.EXAMPLE.org", 1},
      {"*!*@*.example.org", "nick!user@example.org", 0},
      {"*a*b*c*", "xxaxxbxxc", 1},
      {"*a*b*c", "xxaxxbxxcx", 0},
      {"", "", 1},
      {"", "x", 0},
      {"abc", "ab", 0},
      {"*x", "", 0},
      {"* &", "say hello", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.expected) << c.pattern << " / " << c.text;
  }
  EXPECT_EQ(MatchWildcard(nullptr, "x"), 0);
}

TEST(MatchWildcardBoth, MasksAgainstMasks) {
  struct Case {
    const char* first;
    const char* second;
    int expected;
  };
  const Case cases[] = {
      {"*!*@host", "nick!user@host", 1},
      {"nick!user@host", "*!*@host", 1},
      {"*!*@*.org", "*!user@example.*", 1},
      {"a?c", "ab?", 1},
      {"abc", "abd", 0},
      {"*", "", 1},
      {"", "*", 1},
      {"a*", "b*", 0},
      {"NICK*", "nick!x@y", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcardBoth(c.first, c.second), c.expected) << c.first << " / " << c.second;
  }
}

// The matchers written the plain recursive way, exponential but simple, for small cases only.
static char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

static int PlainMatch(const char* p, const char* t) {
  while (*p != '\0' && *t != '\0' && *p != '*') {
    // An & in the text is taken here as an ordinary character before the word rule is tried, so
    // "&" against "&a" fails with the a left over.
    if (*p == '?' || Fold(*p) == Fold(*t)) {
      ++p;
      ++t;
    } else if (*p == '&' && (p[1] == ' ' || p[1] == '\0')) {
      while (*t != '\0' && *t != ' ') ++t;
      // The text now stands at a blank or at its end. With "hello &" against "hello big world" the
      // word takes big, the pattern is used up and the text is not, so the result is 0.
      ++p;
    } else {
      return 0;
    }
  }
  if (*p == '*') {
    if (p[1] == '\0') return 1;
    // The loop ends before the terminator, so a star with more pattern behind it needs at least
    // one character: "a**" matches "ab" but not "a".
    for (const char* s = t; *s != '\0'; ++s) {
      if (PlainMatch(p + 1, s)) return 1;
    }
    return 0;
  }
  return *p == '\0' && *t == '\0';
}

static int PlainBoth(const char* a, const char* b) {
  while (*a != '\0' && *b != '\0' && *a != '*' && *b != '*') {
    // After a mismatch neither side stands at a star or at its end, so both star branches are
    // skipped and the last line gives 0.
    if (*a != '?' && *b != '?' && Fold(*a) != Fold(*b)) break;
    ++a;
    ++b;
  }
  if (*b == '*') {
    // The empty tail is tried too before the loop ends, unlike in PlainMatch, so here "a**" does
    // match "a".
    for (const char* s = a;; ++s) {
      if (PlainBoth(b + 1, s)) return 1;
      if (*s == '\0') break;
    }
  }
  if (*a == '*') {
    for (const char* s = b;; ++s) {
      if (PlainBoth(a + 1, s)) return 1;
      if (*s == '\0') break;
    }
  }
  return *a == '\0' && *b == '\0';
}

static std::string RandomText(std::mt19937& random, const char* alphabet, int maxLength) {
  std::string text(random() % (maxLength + 1), ' ');
  size_t letters = std::char_traits<char>::length(alphabet);
  for (char& c : text) c = alphabet[random() % letters];
  return text;
}

TEST(MatchWildcard, AgreesWithThePlainMatcher) {
  std::mt19937 random(20261218);
  for (int i = 0; i < 60000; ++i) {
    // Short strings over few letters keep the exponential matcher quick and make matches likely.
    // The pattern alphabet holds both & and the blank, so the word rule is reached.
    std::string pattern = RandomText(random, "ab*?& A", 7);
    std::string text = RandomText(random, "abAB& ", 8);
    ASSERT_EQ(MatchWildcard(pattern.c_str(), text.c_str()), PlainMatch(pattern.c_str(), text.c_str()))
        << "'" << pattern << "' / '" << text << "'";
  }
}

TEST(MatchWildcardBoth, AgreesWithThePlainMatcher) {
  std::mt19937 random(7);
  for (int i = 0; i < 60000; ++i) {
    // PlainBoth gives & no special meaning, so neither alphabet contains it.
    std::string first = RandomText(random, "ab*?A", 6);
    std::string second = RandomText(random, "abB*?", 6);
    ASSERT_EQ(MatchWildcardBoth(first.c_str(), second.c_str()), PlainBoth(first.c_str(), second.c_str()))
        << "'" << first << "' / '" << second << "'";
    // Either argument may be the mask, so swapping them must not change the result.
    ASSERT_EQ(MatchWildcardBoth(first.c_str(), second.c_str()), MatchWildcardBoth(second.c_str(), first.c_str()));
  }
}
