// Token identifiers: a text read as tokens between one separator character, to read, find, count,
// add, insert, replace and remove tokens.
#include "script/ident_common.h"
#include "script/ident_handlers.h"

#include "core/textutil.h"

#include <string>
#include <vector>

constexpr size_t kTokenResultLimit = 600;  // texts that grow stay below this many characters

using Tokens = std::vector<std::string_view>;

// The separator is a character code taken modulo 256; 0 (or no number) means none.
static char ReadSeparator(const IdentArg& arg) {
  return static_cast<char>(static_cast<unsigned>(ReadLeadingInt(arg.text)) & 0xFFu);
}

// The pieces between separators; runs of separators and separators at either end give no tokens.
static Tokens SplitTokens(std::string_view text, char separator) {
  Tokens tokens;
  if (separator == '\0') {
    if (!text.empty()) tokens.push_back(text);
    return tokens;
  }
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) tokens.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

// Tokens joined by single separators. With a limit, a token that would bring the text to the limit or
// beyond is refused. Without a separator the text holds one token: more are lost, as after a NUL.
struct TokenJoin {
  char separator;
  size_t limit = std::string::npos;
  std::string text;

  bool Add(std::string_view token) {
    if (separator == '\0' && !text.empty()) return true;
    size_t length = text.size() + (text.empty() ? 0 : 1) + token.size();
    if (limit != std::string::npos && length >= limit) return false;
    if (!text.empty()) text += separator;
    text += token;
    return true;
  }
};

static std::string JoinTokens(const Tokens& tokens, char separator) {
  TokenJoin join{separator, std::string::npos, {}};
  for (std::string_view token : tokens) join.Add(token);
  return join.text;
}

// Joins until the first token that does not fit under the limit.
static std::string JoinTokensBounded(const Tokens& tokens, char separator) {
  TokenJoin join{separator, kTokenResultLimit, {}};
  for (std::string_view token : tokens)
    if (!join.Add(token)) break;
  return join.text;
}

// The index (from 0) of the n-th token (from 1) that equals wanted, or -1.
static long long FindEqualToken(const Tokens& tokens, std::string_view wanted, long long n) {
  for (size_t i = 0; i < tokens.size(); ++i)
    if (EqualNoCase(tokens[i], wanted) && --n == 0) return static_cast<long long>(i);
  return -1;
}

static long long CountEqualTokens(const Tokens& tokens, std::string_view wanted) {
  long long count = 0;
  for (std::string_view token : tokens) count += EqualNoCase(token, wanted);
  return count;
}

// Calls visit(token) for the tokens of text in order, as SplitTokens finds them, while it returns true.
template <typename Visit>
static void VisitTokens(std::string_view text, char separator, Visit visit) {
  if (separator == '\0') {
    if (!text.empty()) visit(text);
    return;
  }
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start && !visit(text.substr(start, end - start))) return;
    start = end + 1;
  }
}

// $gettok(text, N, C) and, in mode 1, $token(N, C, text). N may be "N-" or "N-M". The tokens are read in
// place: the range is joined straight into the value.
static int ComputeGettok(IdentWork& work) {
  bool tokenOrder = work.mode == 1;
  std::string_view text = work.args[tokenOrder ? 2 : 0].text;
  std::string_view position = work.args[tokenOrder ? 0 : 1].text;
  char separator = ReadSeparator(work.args[tokenOrder ? 1 : 2]);
  long long count = 0;
  VisitTokens(text, separator, [&](std::string_view) { return ++count, true; });

  long long first = ReadLeadingLong(position);
  if (first <= 0) {
    work.value = std::to_string(count);
    return 1;
  }
  if (first > count) return 1;
  size_t digits = position.find_first_not_of("+0123456789");
  long long last = first;
  if (digits != std::string_view::npos && position[digits] == '-') {
    std::string_view end = position.substr(digits + 1);
    last = !end.empty() && end[0] >= '0' && end[0] <= '9' ? ReadLeadingLong(end) : count;
    if (last < first) last = first;
    if (last > count) last = count;
  }
  TokenJoin join{separator, std::string::npos, std::move(work.value)};
  join.text.clear();
  long long index = 0;
  VisitTokens(text, separator, [&](std::string_view token) {
    ++index;
    if (index >= first) join.Add(token);
    return index < last;
  });
  work.value = std::move(join.text);
  return 1;
}

// $addtok(text, token, C): an empty text with a token gives the token.
static int ComputeAddtok(IdentWork& work) {
  if (work.args[1].isNull || work.args[2].isNull) return 1;
  if (work.args[0].isNull) {
    work.value = work.args[1].text;
    return 1;
  }
  char separator = ReadSeparator(work.args[2]);
  Tokens tokens = SplitTokens(work.args[0].text, separator);
  TokenJoin join{separator, std::string::npos, {}};
  for (std::string_view token : tokens) join.Add(token);
  if (CountEqualTokens(tokens, work.args[1].text) == 0) {
    join.limit = kTokenResultLimit;
    join.Add(work.args[1].text);
  }
  work.value = std::move(join.text);
  return 1;
}

// $deltok(text, N, C)
static int ComputeDeltok(IdentWork& work) {
  char separator = ReadSeparator(work.args[2]);
  Tokens tokens = SplitTokens(work.args[0].text, separator);
  long long n = ReadLeadingLong(work.args[1].text);
  if (n >= 1 && n <= static_cast<long long>(tokens.size())) tokens.erase(tokens.begin() + (n - 1));
  work.value = JoinTokens(tokens, separator);
  return 1;
}

// $findtok(text, token, C) or (text, token, N, C); N 0 counts.
static int ComputeFindtok(IdentWork& work) {
  bool withN = work.args.size() == 4;
  char separator = ReadSeparator(work.args[withN ? 3 : 2]);
  Tokens tokens = SplitTokens(work.args[0].text, separator);
  long long n = withN ? ReadLeadingLong(work.args[2].text) : 1;
  if (n < 0) return 1;
  if (n == 0) {
    work.value = std::to_string(CountEqualTokens(tokens, work.args[1].text));
    return 1;
  }
  long long at = FindEqualToken(tokens, work.args[1].text, n);
  if (at >= 0) work.value = std::to_string(at + 1);
  return 1;
}

// $instok(text, token, N, C): N 0 or less counts as 5000; an empty text with a token gives the token.
static int ComputeInstok(IdentWork& work) {
  if (work.args[1].isNull || work.args[2].isNull || work.args[3].isNull) return 1;
  if (work.args[0].isNull) {
    work.value = work.args[1].text;
    return 1;
  }
  char separator = ReadSeparator(work.args[3]);
  Tokens tokens = SplitTokens(work.args[0].text, separator);
  long long n = ReadLeadingLong(work.args[2].text);
  if (n <= 0) n = 5000;
  size_t at = n > static_cast<long long>(tokens.size()) ? tokens.size() : static_cast<size_t>(n - 1);
  tokens.insert(tokens.begin() + at, work.args[1].text);
  work.value = JoinTokensBounded(tokens, separator);
  return 1;
}

// $matchtok(text, str, N, C) in mode 0, $wildtok(text, pattern, N, C) in mode 1; lower case throughout.
static int ComputeMatchtok(IdentWork& work) {
  std::string text = LowerAscii(work.args[0].text);
  std::string pattern = LowerAscii(work.args[1].text);
  long long n = ReadLeadingLong(work.args[2].text);
  Tokens tokens = SplitTokens(text, ReadSeparator(work.args[3]));
  if (n < 0) return 1;
  std::string token;
  long long found = 0;
  for (std::string_view candidate : tokens) {
    token.assign(candidate);
    bool matches = work.mode == 1 ? MatchWildcard(pattern.c_str(), token.c_str()) != 0
                                  : token.find(pattern) != std::string::npos;
    if (matches && ++found == n) {
      work.value = token;
      return 1;
    }
  }
  if (n == 0) work.value = std::to_string(found);
  return 1;
}

// $puttok(text, token, N, C)
static int ComputePuttok(IdentWork& work) {
  char separator = ReadSeparator(work.args[3]);
  Tokens tokens = SplitTokens(work.args[0].text, separator);
  long long n = ReadLeadingLong(work.args[2].text);
  if (n >= 1 && n <= static_cast<long long>(tokens.size())) tokens[n - 1] = work.args[1].text;
  work.value = JoinTokensBounded(tokens, separator);
  return 1;
}

// $remtok(text, token, C) or (text, token, N, C); N 0 or less gives the text as it was.
static int ComputeRemtok(IdentWork& work) {
  bool withN = work.args.size() == 4;
  char separator = ReadSeparator(work.args[withN ? 3 : 2]);
  long long n = withN ? ReadLeadingLong(work.args[2].text) : 1;
  if (n <= 0) {
    work.value = work.args[0].text;
    return 1;
  }
  Tokens tokens = SplitTokens(work.args[0].text, separator);
  long long at = FindEqualToken(tokens, work.args[1].text, n);
  if (at >= 0) tokens.erase(tokens.begin() + at);
  work.value = JoinTokens(tokens, separator);
  return 1;
}

// $reptok(text, token, new, C) or (text, token, new, N, C); N 0 or less gives the text as it was.
static int ComputeReptok(IdentWork& work) {
  bool withN = work.args.size() == 5;
  char separator = ReadSeparator(work.args[withN ? 4 : 3]);
  long long n = withN ? ReadLeadingLong(work.args[3].text) : 1;
  if (n <= 0) {
    work.value = work.args[0].text;
    return 1;
  }
  Tokens tokens = SplitTokens(work.args[0].text, separator);
  long long at = FindEqualToken(tokens, work.args[1].text, n);
  if (at >= 0) tokens[at] = work.args[2].text;
  work.value = JoinTokensBounded(tokens, separator);
  return 1;
}

IdentResult IdentAddtok(IdentCall& call) { return RunIdentSpec(call, {3, 3, kIdentSeesNull, ComputeAddtok}); }
IdentResult IdentDeltok(IdentCall& call) { return RunIdentSpec(call, {3, 3, 0, ComputeDeltok}); }
IdentResult IdentFindtok(IdentCall& call) { return RunIdentSpec(call, {3, 4, 0, ComputeFindtok}); }
IdentResult IdentGettok(IdentCall& call) { return RunIdentSpec(call, {3, 3, 0, ComputeGettok}); }
IdentResult IdentInstok(IdentCall& call) { return RunIdentSpec(call, {4, 4, kIdentSeesNull, ComputeInstok}); }
IdentResult IdentMatchtok(IdentCall& call) { return RunIdentSpec(call, {4, 4, 0, ComputeMatchtok}); }
IdentResult IdentPuttok(IdentCall& call) { return RunIdentSpec(call, {4, 4, 0, ComputePuttok}); }
IdentResult IdentRemtok(IdentCall& call) { return RunIdentSpec(call, {3, 4, 0, ComputeRemtok}); }
IdentResult IdentReptok(IdentCall& call) { return RunIdentSpec(call, {4, 5, 0, ComputeReptok}); }
