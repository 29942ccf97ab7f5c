// What the identifier families share: the call record their computations read and write, and the
// number and text helpers they agree on.
#pragma once

#include "script/evaluate.h"
#include "script/texthelpers.h"

#include <string>
#include <string_view>
#include <vector>

// The text of a final argument word, seen in place: the word outlives the computation, and its text is
// NUL-terminated at size(), so c_str() and reading the character at size() (the NUL) hold as for a string.
class ArgView : public std::string_view {
 public:
  ArgView() : std::string_view("") {}
  ArgView(const char* text, std::size_t length) : std::string_view(text, length) {}
  const char* c_str() const { return data(); }
  char operator[](std::size_t at) const { return data()[at]; }
  operator std::string() const { return std::string(data(), size()); }
};

// One argument word of an identifier, final.
struct IdentArg {
  ArgView text;    // the value ("" when isNull)
  int isNull = 0;  // the value was empty
};

// One identifier call as a family computes it: the arguments in order, the identifier's own word
// ("$gettok(", "$timer().reps") and the mode of a shared handler; the computation leaves the value in
// value (empty for an empty value) and returns 1, or returns 0 after reporting an error.
struct IdentWork {
  std::vector<IdentArg> args;
  IdentArgTexts texts;  // the split argument texts when computed in the first visit
  std::string_view word;  // the identifier word's own text, NUL-terminated
  int hasProperty = 0;  // word ends in ").property"
  int mode = 0;
  std::string value;
};

using IdentCompute = int (*)(IdentWork& work);

constexpr int kIdentAnyCount = 1000;  // maxArgs of identifiers that take one or more

enum IdentSpecFlags : int {
  kIdentNullFirst = 1,  // arguments are looked at from the first on: a null one ends the call at once
  kIdentSeesNull = 2,   // the computation decides what null arguments mean
  kIdentOddCount = 4,   // the argument count must be odd
};

// How a family identifier with arguments is called: its argument counts (equal for a fixed count; a
// count outside a range fails with "* Invalid parameters: "), its flags and its computation. Without
// kIdentSeesNull, a null argument gives an empty value.
struct IdentSpec {
  int minArgs;
  int maxArgs;
  int flags;
  IdentCompute compute;
};

// The whole visit protocol of a family identifier: parse, wait, check, compute, write the value
// (bounded) and drop the argument words.
IdentResult RunIdentSpec(IdentCall& call, const IdentSpec& form);

// The decimal integer at the start of text (an optional sign and digits; "3x" is 3, "x" is 0), held to
// the range of int.
int ReadLeadingInt(std::string_view text);
// The same held to the range of long long.
long long ReadLeadingLong(std::string_view text);

// ASCII case folding and search.
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
int EqualNoCase(std::string_view a, std::string_view b);
// The position of sub in text at or after from, ignoring ASCII case; npos when none.
size_t FindNoCase(std::string_view text, std::string_view sub, size_t from = 0);
