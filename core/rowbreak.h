// The row-breaking rule: where a display row of a printed line ends, by columns or by pixel width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Measures characters for pixel breaking. width gets one character (one byte, or one UTF-8 sequence).
struct RowMeasurer {
  int (*width)(void* context, const char* text, int length, int bold);
  void* context;
  int overhang;   // subtracted from every character's width
  int areaWidth;  // text-area width in pixels
  // Widths of single bytes, plain and bold, read without calling width; -1 where none is kept (the
  // byte is measured through width, and the print path keeps the result here).
  const int* byteWidths[2] = {nullptr, nullptr};
};

constexpr size_t kMinPixelCut = 10;  // a pixel-broken row never ends before this index
constexpr int kMaxRowIndent = 25;

// Returns how many leading bytes of row (the rest of a line, prefix included, NUL after its end) form
// the next row.
// wrapMode > 0 breaks at that column; 0 or negative by pixel width, where *bold is the bold state at
// the start of the row on entry and at the break on return.
size_t BreakRow(std::string_view row, int wrapMode, const RowMeasurer* measurer, int* bold);

// The rows of a broken line, each ended by a NUL, one after another in one text that is kept and reused
// from line to line (a print makes no allocation once it has held a line as long).
struct BrokenRows {
  std::string bytes;
  std::vector<size_t> starts;
  size_t count() const { return starts.size(); }
  const char* row(size_t i) const { return bytes.data() + starts[i]; }
  size_t rowLength(size_t i) const { return (i + 1 < starts.size() ? starts[i + 1] : bytes.size()) - starts[i] - 1; }
};

// Breaks a whole line into rows: the first row is lead (a timestamp, or nothing) and the text, each
// continuation row indent spaces (at most 25) and the rest. A continuation row that would end within
// its indent is built again with one space less. Every row takes at least one character of the text.
void BreakLineInto(std::string_view lead, std::string_view text, int indent, int wrapMode, const RowMeasurer* measurer,
                   BrokenRows* rows);
std::vector<std::string> BreakLine(std::string_view lead, std::string_view text, int indent, int wrapMode,
                                   const RowMeasurer* measurer);
