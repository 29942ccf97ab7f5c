// Number identifiers: absolute value, whole part, rounding, trigonometry, logarithm and square root,
// random numbers and letters, a hash of a text, colour values and dotted and numeric IP addresses.
#include "script/calc.h"
#include "script/errors.h"
#include "script/ident_common.h"
#include "script/ident_handlers.h"
#include "script/texthelpers.h"

#include "core/colours.h"
#include "platform/socket.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// $round prints at most this many decimals, so that the widest double still fits the value buffer.
constexpr int kRoundMaxDecimals = 300;

static double ReadReal(const IdentArg& arg) { return ReadNumber(arg.text.c_str()); }

static int StartsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

static int ComputeAbs(IdentWork& work) {
  work.value = FormatTrimmedNumber(std::fabs(ReadReal(work.args[0])));
  return 1;
}

// The text before its first point, without conversion.
static int ComputeInt(IdentWork& work) {
  const ArgView& text = work.args[0].text;
  work.value = text.substr(0, text.find('.'));
  return 1;
}

static int ComputeRound(IdentWork& work) {
  int decimals = ReadLeadingInt(work.args[1].text);
  if (decimals < 0) decimals = 0;
  if (decimals > kRoundMaxDecimals) decimals = kRoundMaxDecimals;
  char text[kEvaluateBufferSize];
  int length = std::snprintf(text, sizeof text, "%0.*f", decimals, ReadReal(work.args[0]));
  if (length > 0 && length < static_cast<int>(sizeof text)) work.value = text;
  return 1;
}

// Modes of IdentMath, in the order of the names that share it.
enum MathFunction : int { MF_SIN = 1, MF_ASIN, MF_COS, MF_ACOS, MF_TAN, MF_ATAN, MF_LOG, MF_SQRT };

static double ApplyMathFunction(int mode, double x) {
  switch (mode) {
    case MF_SIN: return std::sin(x);
    case MF_ASIN: return std::asin(x);
    case MF_COS: return std::cos(x);
    case MF_ACOS: return std::acos(x);
    case MF_TAN: return std::tan(x);
    case MF_ATAN: return std::atan(x);
    case MF_LOG: return std::log(x);
    default: return std::sqrt(x);
  }
}

// A domain or range error, or a result that prints as no plain number, gives an empty value.
static int ComputeMath(IdentWork& work) {
  double x = ReadReal(work.args[0]);
  ClearMathError();
  volatile double result = ApplyMathFunction(work.mode, x);
  if (TestMathError()) {
    ClearMathError();
    return 1;
  }
  std::string text = FormatTrimmedNumber(result);
  if (IsDecimalNumber(text.c_str())) work.value = std::move(text);
  return 1;
}

// $rand(a, b): a number from a to b, or a letter from a to b of one case.
static int ComputeRand(IdentWork& work) {
  const ArgView& low = work.args[0].text;
  const ArgView& high = work.args[1].text;
  if (StartsWithDigit(low) && StartsWithDigit(high)) {
    long long a = ReadLeadingLong(low);
    long long b = ReadLeadingLong(high);
    if (b < a) {
      work.value = std::to_string(a);
      return 1;
    }
    // Unsigned: b - a + 1 may pass the range of long long.
    unsigned long long span = static_cast<unsigned long long>(b - a) + 1;
    unsigned long long offset = static_cast<unsigned long long>(std::rand()) % span;
    work.value = std::to_string(a + static_cast<long long>(offset));
    return 1;
  }
  if (StartsWithDigit(low) || StartsWithDigit(high)) return 1;
  char first = low[0];
  char last = high[0];
  bool lower = first >= 'a' && first <= 'z' && last >= 'a' && last <= 'z';
  bool upper = first >= 'A' && first <= 'Z' && last >= 'A' && last <= 'Z';
  if ((lower || upper) && first <= last) work.value.assign(1, static_cast<char>(first + std::rand() % (last - first + 1)));
  return 1;
}

static int ComputeHash(IdentWork& work) {
  int bits = ReadLeadingInt(work.args[1].text);
  if (bits < 2 || bits > 32) return 1;
  std::uint32_t h = 0;
  for (unsigned char c : work.args[0].text) h = (h + c + (h >> 24)) << 8;
  for (int i = 0; i < 32 - bits; ++i) h = (h >> 1) + (h & 1u);
  std::uint64_t value = bits == 32 ? h : h % (std::uint64_t{1} << bits);
  work.value = std::to_string(value);
  return 1;
}

// $longip(addr): dotted to number, number to dotted.
static int ComputeLongip(IdentWork& work) {
  const ArgView& text = work.args[0].text;
  if (!StartsWithDigit(text)) return 1;
  if (text.find('.') != std::string::npos) {
    ULONG address = inet_addr(text.c_str());
    if (address == INADDR_NONE) return 1;
    work.value = std::to_string(ntohl(address));
    return 1;
  }
  unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
  if (number > 0xFFFFFFFFull) number = 0xFFFFFFFFull;
  char dotted[16];
  std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", static_cast<unsigned>(number >> 24) & 0xFFu,
                static_cast<unsigned>(number >> 16) & 0xFFu, static_cast<unsigned>(number >> 8) & 0xFFu,
                static_cast<unsigned>(number) & 0xFFu);
  work.value = dotted;
  return 1;
}

struct SystemColourName {
  const char* name;
  int paletteEntry;
};

constexpr SystemColourName kSystemColourNames[] = {
    {"face", kPaletteButtonFace},         {"shadow", kPaletteButtonShadow}, {"hilight", kPaletteButtonHighlight},
    {"frame", kPaletteWindowFrame},       {"text", kPaletteButtonText},
};

static unsigned ComponentOf(const IdentArg& arg) { return static_cast<unsigned>(ReadLeadingInt(arg.text)) & 0xFFu; }

// $rgb(r, g, b) gives the colour value; $rgb(N) its components "r,g,b"; $rgb(name) a system colour.
static int ComputeRgb(IdentWork& work) {
  if (work.args.size() == 2) return ReportIdentifierError(work.word.data(), IE_INVALID_PARAMS);
  if (work.args.size() == 3) {
    unsigned long colour = ComponentOf(work.args[0]) + 256ul * ComponentOf(work.args[1]) + 65536ul * ComponentOf(work.args[2]);
    work.value = std::to_string(colour);
    return 1;
  }
  const ArgView& text = work.args[0].text;
  if (StartsWithDigit(text)) {
    unsigned long long colour = std::strtoull(text.c_str(), nullptr, 10);
    char components[16];
    std::snprintf(components, sizeof components, "%u,%u,%u", static_cast<unsigned>(colour) & 0xFFu,
                  static_cast<unsigned>(colour >> 8) & 0xFFu, static_cast<unsigned>(colour >> 16) & 0xFFu);
    work.value = components;
    return 1;
  }
  for (const SystemColourName& entry : kSystemColourNames)
    if (EqualNoCase(text, entry.name)) work.value = std::to_string(static_cast<unsigned long>(gColourPalette[entry.paletteEntry]));
  return 1;
}

IdentResult IdentAbs(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeAbs}); }
IdentResult IdentHash(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeHash}); }
IdentResult IdentInt(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeInt}); }
IdentResult IdentLongip(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeLongip}); }
IdentResult IdentMath(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeMath}); }
IdentResult IdentRand(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeRand}); }
IdentResult IdentRgb(IdentCall& call) { return RunIdentSpec(call, {1, 3, 0, ComputeRgb}); }
IdentResult IdentRound(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeRound}); }
