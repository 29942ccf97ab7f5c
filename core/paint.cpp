// Painting text windows: scrollback rows with bold, underline, reverse and colour codes.
#include "core/paint.h"

#include "core/colours.h"

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One or two digits at text; returns how many were read.
static int ReadColourNumber(const char* text, int* number) {
  if (!IsDigit(text[0])) return 0;
  *number = text[0] - '0';
  if (!IsDigit(text[1])) return 1;
  *number = *number * 10 + (text[1] - '0');
  return 2;
}

int ParseColourCode(const char* text, int* fg, int* bg, int defFg, int defBg) {
  int count = gColourCount > 0 ? gColourCount : kColourNumbers;
  int number = 0;
  int used = ReadColourNumber(text + 1, &number);
  if (used == 0) {
    *fg = defFg;
    *bg = defBg;
    return 0;
  }
  *fg = number % count;
  if (text[1 + used] == ',' && IsDigit(text[2 + used])) {
    int digits = ReadColourNumber(text + 2 + used, &number);
    *bg = number == 99 ? defBg : number % count;
    used += 1 + digits;
  }
  return used;
}
