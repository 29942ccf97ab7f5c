// Text identifiers: length, case, parts, positions, counts, repetition, removal and replacement of
// substrings, character codes and the line-break characters.
#include "script/ident_common.h"
#include "script/ident_handlers.h"
#include "script/texthelpers.h"

#include "core/textutil.h"

#include <string>

// ReplaceOccurrences tests this before it adds a piece, so a piece is kept whole or left out,
// never cut. $remove passes npos instead, which no length can exceed.
constexpr size_t kReplaceResultMax = 600;  // $replace builds at most this many characters
// The test comes before each copy: a text of 200 characters repeated 5 times stops after three
// copies at 600, since a fourth would make 800.
constexpr size_t kRepeatResultMax = 650;   // $str adds a repetition only while the result stays within

// $left, $right and $str take (text, N) or (N, text): the text is the first unless the second is no
// integer.
static void TakeTextAndCount(const IdentWork& work, std::string_view* text, int* count) {
  // Only the second argument is tested. $left(hello,2) and $left(2,hello) both take "hello" and 2,
  // but with two integers, as in $left(2,3), the first is the text. The view handed back points
  // into work.args, so those must stay unchanged while it is in use.
  bool swapped = !IsInteger(work.args[1].text.c_str());
  *text = work.args[swapped ? 1 : 0].text;
  *count = ReadLeadingInt(work.args[swapped ? 0 : 1].text);
}

static int ComputeAsc(IdentWork& work) {
  // Through unsigned char, a byte of 128 or more gives 128 to 255 rather than a negative number.
  // Characters after the first are ignored.
  work.value = std::to_string(static_cast<unsigned char>(work.args[0].text[0]));
  return 1;
}

// The code is taken modulo 256 as a byte, so -191 gives "A" and 0 gives nothing.
static int ComputeChr(IdentWork& work) {
  // The mask keeps the low eight bits: 321 gives 65 just as -191 does.
  unsigned code = static_cast<unsigned>(ReadLeadingInt(work.args[0].text)) & 0xFFu;
  if (code != 0) work.value.assign(1, static_cast<char>(code));
  return 1;
}

// Occurrences found from the left without overlap, ignoring case.
static int CountOccurrences(std::string_view text, std::string_view sub) {
  int count = 0;
  // Each search resumes behind the last hit, so "aa" is counted twice in "aaaa", at 0 and 2. sub
  // must hold at least one character, as its length is what moves the search on.
  for (size_t at = FindNoCase(text, sub); at != std::string_view::npos; at = FindNoCase(text, sub, at + sub.size()))
    ++count;
  return count;
}

static int ComputeCount(IdentWork& work) {
  work.value = std::to_string(CountOccurrences(work.args[0].text, work.args[1].text));
  return 1;
}

static int ComputeLeft(IdentWork& work) {
  std::string_view text;
  int count = 0;
  TakeTextAndCount(work, &text, &count);
  // The test for a positive count comes first because a negative one would turn into a huge size_t
  // and return the whole text. A count past the end is harmless: substr stops at the last
  // character.
  if (count > 0) work.value = text.substr(0, static_cast<size_t>(count));
  return 1;
}

static int ComputeRight(IdentWork& work) {
  std::string_view text;
  int count = 0;
  TakeTextAndCount(work, &text, &count);
  // The length is compared before subtracting, since text.size() - count would wrap for a count
  // larger than the text. $right(hello,2) starts at index 3 and gives "lo"; $right(hello,9) gives
  // all of it.
  if (count > 0) work.value = static_cast<size_t>(count) >= text.size() ? text : text.substr(text.size() - count);
  return 1;
}

static int ComputeStr(IdentWork& work) {
  std::string_view text;
  int count = 0;
  TakeTextAndCount(work, &text, &count);
  for (int i = 0; i < count && work.value.size() + text.size() <= kRepeatResultMax; ++i) work.value += text;
  return 1;
}

static int ComputeLen(IdentWork& work) {
  work.value = std::to_string(work.args[0].text.size());
  return 1;
}

static int ComputeLower(IdentWork& work) {
  work.value = LowerAscii(work.args[0].text);
  return 1;
}

static int ComputeUpper(IdentWork& work) {
  work.value = UpperAscii(work.args[0].text);
  return 1;
}

// (text, S, N), or (S, N, text) when the third is no integer.
static int ComputeMid(IdentWork& work) {
  // $mid(hello,2,3) and $mid(2,3,hello) both give "ell". Only the third argument decides the
  // order.
  bool rotated = !IsInteger(work.args[2].text.c_str());
  std::string_view text = work.args[rotated ? 2 : 0].text;
  long long start = ReadLeadingInt(work.args[rotated ? 0 : 1].text);
  long long count = ReadLeadingInt(work.args[rotated ? 1 : 2].text);
  long long length = static_cast<long long>(text.size());
  // Positions start at 1. A start beyond the text must leave here, because substr throws when its
  // offset lies past the end.
  if (start <= 0 || count < 0 || start > length) return 1;
  if (count == 0) {
    // A count of 0 asks how many characters remain from the start position: $mid(hello,2,0) gives
    // 5 - 2 + 1 = 4.
    work.value = std::to_string(length - start + 1);
  } else {
    work.value = text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
  }
  return 1;
}

static int ComputePos(IdentWork& work) {
  std::string text = LowerAscii(work.args[0].text);
  std::string sub = LowerAscii(work.args[1].text);
  if (work.args.size() == 2) {
    size_t at = FindNoCase(text, sub);
    if (at != std::string::npos) work.value = std::to_string(at + 1);
    return 1;
  }
  long long from = ReadLeadingInt(work.args[2].text);
  // A third argument of 0 or less, or one that reads as such, turns the call into a count, and a
  // count of zero leaves the value unset.
  if (from <= 0) {
    int count = CountOccurrences(text, sub);
    if (count > 0) work.value = std::to_string(count);
    return 1;
  }
  // The third argument is a character position, not the number of a hit. Hits are still found from
  // the left without overlap: $pos(banana,an,3) passes the hit at 2 and gives 4, and
  // $pos(aaaa,aa,2) gives 3, not 2.
  for (size_t at = FindNoCase(text, sub); at != std::string::npos; at = FindNoCase(text, sub, at + sub.size())) {
    if (static_cast<long long>(at) + 1 >= from) {
      work.value = std::to_string(at + 1);
      break;
    }
  }
  return 1;
}

// Every occurrence of sub replaced by replacement, left to right, without searching the replacement
// again; with a limit, the result ends before the first piece that would pass it.
static std::string ReplaceOccurrences(std::string_view text, std::string_view sub, std::string_view replacement,
                                      size_t limit) {
  std::string out;
  // Start of the text not yet copied. "banana" with "an" replaced by "o" copies "b", adds "o",
  // copies an empty piece, adds "o", and ends with the tail "a": "booa".
  size_t from = 0;
  for (size_t at = FindNoCase(text, sub); at != std::string_view::npos; at = FindNoCase(text, sub, from)) {
    std::string_view piece = text.substr(from, at - from);
    if (out.size() + piece.size() > limit) return out;
    out += piece;
    if (out.size() + replacement.size() > limit) return out;
    out += replacement;
    from = at + sub.size();
  }
  std::string_view tail = text.substr(from);
  if (out.size() + tail.size() > limit) return out;
  out += tail;
  return out;
}

static int ComputeRemove(IdentWork& work) {
  std::string text = work.args[0].text;
  // Each pass works on the result of the one before, so the order of arguments counts:
  // $remove(abcabc,b,ac) first makes "acac" and then nothing. The views into text stay valid, as a
  // new string is complete before it is assigned.
  for (size_t i = 1; i < work.args.size(); ++i) text = ReplaceOccurrences(text, work.args[i].text, "", std::string::npos);
  work.value = std::move(text);
  return 1;
}

static int ComputeReplace(IdentWork& work) {
  std::string text = work.args[0].text;
  // A later pair also sees what an earlier one put in: $replace(abc,a,b,b,c) goes from "abc" to
  // "bbc" to "ccc". The length limit applies to each pass afresh.
  for (size_t i = 1; i + 1 < work.args.size(); i += 2)
    text = ReplaceOccurrences(text, work.args[i].text, work.args[i + 1].text, kReplaceResultMax);
  work.value = std::move(text);
  return 1;
}

static int ComputeStrip(IdentWork& work) {
  std::string text = work.args[0].text;
  StripCtrlFSpans(text);
  StripCodes(text, kStripAll);
  // Leading spaces are dropped last, from what both stripping steps left. Trailing spaces stay,
  // and a text of nothing but spaces leaves the value unset.
  size_t first = text.find_first_not_of(' ');
  if (first != std::string::npos) work.value = text.substr(first);
  return 1;
}

// The first two numbers bound how many arguments the call may have. The compute functions index
// work.args up to the lower bound without checking, so do not lower it without adding a test
// there.
IdentResult IdentAsc(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeAsc}); }
IdentResult IdentChr(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeChr}); }
IdentResult IdentCount(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeCount}); }
IdentResult IdentLeft(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeLeft}); }
IdentResult IdentLen(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeLen}); }
IdentResult IdentLower(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeLower}); }
IdentResult IdentMid(IdentCall& call) { return RunIdentSpec(call, {3, 3, 0, ComputeMid}); }
IdentResult IdentPos(IdentCall& call) { return RunIdentSpec(call, {2, 3, 0, ComputePos}); }
IdentResult IdentRemove(IdentCall& call) { return RunIdentSpec(call, {2, kIdentAnyCount, kIdentNullFirst, ComputeRemove}); }
IdentResult IdentReplace(IdentCall& call) {
  // One text and whole pairs make 3, 5, 7 or more arguments, always odd.
  return RunIdentSpec(call, {3, kIdentAnyCount, kIdentNullFirst | kIdentOddCount, ComputeReplace});
}
IdentResult IdentRight(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeRight}); }
IdentResult IdentStr(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeStr}); }
IdentResult IdentStrip(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeStrip}); }
IdentResult IdentUpper(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeUpper}); }

// $cr, and $crlf: the rest after "cr" decides.
IdentResult IdentCr(IdentCall& call) {
  std::string_view rest = call.rest;
  // The size test guards the comparison against a shorter rest. Text behind "lf" is kept:
  // "$crlfabc" gives the line break and then "abc".
  if (rest.size() >= 2 && EqualNoCase(rest.substr(0, 2), "lf")) {
    SetIdentValue(call.value, "\r\n");
    AppendIdentValue(call.value, rest.substr(2));
  } else {
    SetIdentValue(call.value, "\r");
    AppendIdentValue(call.value, rest);
  }
  return IR_VALUE;
}

IdentResult IdentLf(IdentCall& call) {
  // The table row for this name matches whole words only, so there is no rest to append.
  SetIdentValue(call.value, "\n");
  return IR_VALUE;
}
