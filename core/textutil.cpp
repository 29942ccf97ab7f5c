// Text helpers: blanks, control codes and Ctrl+F spans, changed in place.
#include "core/textutil.h"

#include "core/paint.h"

#include <climits>
#include <cstring>

// Edits text inside its own buffer: the reading position stays level with or ahead of the writing
// one, so results never outgrow the input and nothing is allocated. The std::string forms run the
// char* form on the string's storage and then resize to the new terminator. StripCodes asks
// StrippedCodeLength at each position how much to drop. ToInt stands apart and only reads.
char* CollapseSpaces(char* text) {
  char* out = text;
  for (const char* in = text; *in != '\0';) {
    while (*in == ' ') ++in;
    if (*in == '\0') break;
    if (out != text) *out++ = ' ';
    while (*in != '\0' && *in != ' ') *out++ = *in++;
  }
  *out = '\0';
  return text;
}

void KeepFirstWord(char* text) {
  const char* start = text;
  while (*start == ' ') ++start;
  size_t length = std::strcspn(start, " ");
  // Source and target overlap when blanks were skipped, hence memmove; a text of blanks only gives
  // length 0 and ends up empty.
  std::memmove(text, start, length);
  text[length] = '\0';
}

void TrimTrailingSpaces(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  text[length] = '\0';
}

// How many characters of the code at text go when stripping by mask; 0 keeps it.
static size_t StrippedCodeLength(const char* text, int mask) {
  int fg = 0;
  int bg = 0;
  switch (*text) {
    case kCodeBold: return (mask & kStripBold) ? 1 : 0;
    case kCodeUnderline: return (mask & kStripUnderline) ? 1 : 0;
    case kCodeReverse: return (mask & kStripReverse) ? 1 : 0;
    case kCodePlain: return mask == kStripAll ? 1 : 0;
    case kCodeColour:
      // The 1 is the code character itself, and ParseColourCode supplies the length of what
      // follows it; the colours it reports are not used.
      return (mask & kStripColour) ? 1 + static_cast<size_t>(ParseColourCode(text, &fg, &bg, 0, 0)) : 0;
    default: return 0;
  }
}

void StripCodes(char* text, int mask) {
  if (text == nullptr || mask <= 0) return;
  char* out = text;
  for (const char* in = text; *in != '\0';) {
    size_t drop = StrippedCodeLength(in, mask);
    if (drop > 0) {
      in += drop;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
}

void StripCodes(std::string& text, int mask) {
  StripCodes(text.data(), mask);
  text.resize(std::strlen(text.c_str()));
}

void StripCtrlFSpans(char* text) {
  if (text == nullptr) return;
  // Each pass removes the first pair and starts over, so "a", Ctrl+F, "b", Ctrl+F, "c" becomes
  // "ac". The text shrinks every time, which ends the loop.
  for (;;) {
    char* first = std::strchr(text, '\x06');
    if (first == nullptr) return;
    char* second = std::strchr(first + 1, '\x06');
    if (second == nullptr || second[1] == '\0') {
      *first = '\0';
      return;
    }
    // The extra 1 moves the terminator along with the rest.
    std::memmove(first, second + 1, std::strlen(second + 1) + 1);
  }
}

void StripCtrlFSpans(std::string& text) {
  StripCtrlFSpans(text.data());
  text.resize(std::strlen(text.c_str()));
}

int ToInt(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long long value = 0;
  constexpr long long kBeyondInt = 1LL << 40;  // past this the end of the range is taken anyway
  // Stopping at 2^40 keeps the next multiplication far inside long long, however many digits
  // follow.
  for (; *text >= '0' && *text <= '9' && value < kBeyondInt; ++text) value = value * 10 + (*text - '0');
  // Negated while still a long long, so "-2147483648" reaches INT_MIN without overflow.
  if (negative) value = -value;
  if (value < INT_MIN) return INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}
