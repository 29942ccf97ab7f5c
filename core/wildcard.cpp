// Wildcard matching of masks against texts, and of two masks against each other.
//
// Both matchers decide what a backtracking matcher would, without its exponential time: MatchWildcard
// works through the pattern's "*" from the last to the first, keeping per text position whether the rest
// of the pattern matches from there; MatchWildcardBoth remembers every pair of positions it has tried.
#include "core/textutil.h"

#include <cstdint>
#include <cstring>
#include <vector>

static char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

namespace {

enum RunEnd { kRunFailed, kRunBothUsedUp, kRunAtStar };

struct WildcardText {
  const char* text;
  size_t length;
  std::vector<uint32_t>* nextBlank;  // per position the next blank or the end; null when no "&" in use
};

// Runs the pattern from p, up to its next "*" or its end, against the text from t. A pattern character
// matches when it is "?" or equal after folding; else an "&" before a blank or at the pattern's end
// takes the whole word up to the next blank (which may be empty). On kRunAtStar, p stands at the "*"
// and t where the text stood then.
RunEnd RunSegment(const char* pattern, size_t& p, const WildcardText& text, size_t& t) {
  while (pattern[p] != '\0' && pattern[p] != '*' && t < text.length) {
    char pc = pattern[p];
    if (pc == '?' || FoldLower(pc) == FoldLower(text.text[t])) {
      ++t;
    } else if (pc == '&' && (pattern[p + 1] == ' ' || pattern[p + 1] == '\0')) {
      t = (*text.nextBlank)[t];
    } else {
      return kRunFailed;
    }
    ++p;
  }
  if (pattern[p] == '*') return kRunAtStar;
  return pattern[p] == '\0' && t == text.length ? kRunBothUsedUp : kRunFailed;
}

// Reused between calls; the matchers call nothing that could come back into them.
std::vector<uint32_t> gNextBlank;
std::vector<uint8_t> gRestMatches;  // per text position u: the rest after a "*" matches from some i >= u, i < length
std::vector<uint8_t> gStartsHere;
std::vector<size_t> gStars;

}  // namespace

// Masks without "&" and not ending in "**" are plain globs: going back only to the last "*" finds every
// match, in at most pattern-times-text steps.
static int MatchGlob(const char* pattern, const char* text) {
  const char* starPattern = nullptr;
  const char* starText = nullptr;
  while (*text != '\0') {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starText = text;
    } else if (*pattern != '\0' && (*pattern == '?' || FoldLower(*pattern) == FoldLower(*text))) {
      ++pattern;
      ++text;
    } else if (starPattern != nullptr) {
      pattern = starPattern;
      text = ++starText;
    } else {
      return 0;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

int MatchWildcard(const char* pattern, const char* text) {
  if (pattern == nullptr || text == nullptr) return 0;
  size_t patternLength = std::strlen(pattern);
  bool doubleStarEnd = patternLength >= 2 && pattern[patternLength - 1] == '*' && pattern[patternLength - 2] == '*';
  if (std::strchr(pattern, '&') == nullptr && !doubleStarEnd) return MatchGlob(pattern, text);
  size_t length = std::strlen(text);
  WildcardText subject{text, length, nullptr};
  if (std::strchr(pattern, '&') != nullptr) {
    gNextBlank.resize(length + 1);
    uint32_t next = static_cast<uint32_t>(length);
    for (size_t i = length + 1; i-- > 0;) {
      if (i < length && text[i] == ' ') next = static_cast<uint32_t>(i);
      gNextBlank[i] = next;
    }
    subject.nextBlank = &gNextBlank;
  }

  gStars.clear();
  for (size_t p = 0; pattern[p] != '\0'; ++p) {
    if (pattern[p] == '*') gStars.push_back(p);
  }
  // A "*" that ends the pattern takes whatever text is left, none included; every other "*" tries the
  // rest of the pattern from each of the remaining characters (so "a**" needs a character after "a").
  auto endsPattern = [&](size_t star) { return pattern[star + 1] == '\0'; };

  gRestMatches.assign(length + 1, 0);
  gStartsHere.assign(length + 1, 0);
  for (size_t level = gStars.size(); level-- > 0;) {
    size_t star = gStars[level];
    for (size_t t = 0; t <= length; ++t) {
      if (endsPattern(star)) {
        gStartsHere[t] = 1;
        continue;
      }
      size_t p = star + 1;
      size_t at = t;
      RunEnd end = RunSegment(pattern, p, subject, at);
      if (end == kRunAtStar) {
        gStartsHere[t] = endsPattern(p) ? 1 : gRestMatches[at];
      } else {
        gStartsHere[t] = end == kRunBothUsedUp;
      }
    }
    gRestMatches[length] = 0;
    for (size_t u = length; u-- > 0;) gRestMatches[u] = gStartsHere[u] || gRestMatches[u + 1];
  }

  size_t p = 0;
  size_t t = 0;
  RunEnd end = RunSegment(pattern, p, subject, t);
  if (end == kRunAtStar) return endsPattern(p) ? 1 : gRestMatches[t];
  return end == kRunBothUsedUp;
}

namespace {

struct BothMatcher {
  const char* a;
  const char* b;
  size_t lengthA;
  size_t lengthB;
  size_t width;  // lengthB + 1
  std::vector<int8_t> matches;  // per (i, j): a from i matches b from j; -1 until worked out
  std::vector<int8_t> anyA;     // per (i, j): some k >= i has a from k matching b from j
  std::vector<int8_t> anyB;     // per (i, j): some k >= j has a from i matching b from k

  int Match(size_t i, size_t j) {
    int8_t& known = matches[i * width + j];
    if (known >= 0) return known;
    size_t x = i;
    size_t y = j;
    int result = 0;
    while (x < lengthA && y < lengthB && a[x] != '*' && b[y] != '*') {
      if (a[x] != '?' && b[y] != '?' && FoldLower(a[x]) != FoldLower(b[y])) break;
      ++x;
      ++y;
    }
    if (y < lengthB && b[y] == '*') result = AnyA(x, y + 1);
    if (!result && x < lengthA && a[x] == '*') result = AnyB(x + 1, y);
    if (!result) result = x == lengthA && y == lengthB;
    known = static_cast<int8_t>(result);
    return result;
  }

  int AnyA(size_t i, size_t j) {
    int result = 0;
    size_t k = i;
    for (; k <= lengthA; ++k) {
      int8_t known = anyA[k * width + j];
      if (known >= 0) {
        result = known;
        break;
      }
      if (Match(k, j)) {
        result = 1;
        break;
      }
    }
    for (size_t m = i; m <= k && m <= lengthA; ++m) anyA[m * width + j] = static_cast<int8_t>(result);
    return result;
  }

  int AnyB(size_t i, size_t j) {
    int result = 0;
    size_t k = j;
    for (; k <= lengthB; ++k) {
      int8_t known = anyB[i * width + k];
      if (known >= 0) {
        result = known;
        break;
      }
      if (Match(i, k)) {
        result = 1;
        break;
      }
    }
    for (size_t m = j; m <= k && m <= lengthB; ++m) anyB[i * width + m] = static_cast<int8_t>(result);
    return result;
  }
};

}  // namespace

int MatchWildcardBoth(const char* first, const char* second) {
  if (first == nullptr || second == nullptr) return 0;
  BothMatcher matcher{first, second, std::strlen(first), std::strlen(second), 0, {}, {}, {}};
  matcher.width = matcher.lengthB + 1;
  size_t cells = (matcher.lengthA + 1) * matcher.width;
  matcher.matches.assign(cells, -1);
  matcher.anyA.assign(cells, -1);
  matcher.anyB.assign(cells, -1);
  return matcher.Match(0, 0);
}
