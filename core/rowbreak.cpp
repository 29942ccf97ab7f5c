// The row-breaking rule: where a display row of a printed line ends, by columns or by pixel width.
#include "core/rowbreak.h"

#include "core/paint.h"

#include <cstdint>
#include <cstring>

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 sequence at p (1 for a byte that does not start a whole sequence).
int SequenceLength(std::string_view text, size_t at) {
  unsigned char c = static_cast<unsigned char>(text[at]);
  int n = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
  if (n == 1 || at + n > text.size()) return 1;
  for (int k = 1; k < n; ++k)
    if (!IsContinuation(static_cast<unsigned char>(text[at + k]))) return 1;
  return n;
}

// The eight bytes at p are all printable ASCII (0x20 to 0x7F).
bool EightPrintable(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  if ((x & kHigh) != 0) return false;
  return ((x - 0x20 * kOnes) & ~x & kHigh) == 0;  // no byte below 0x20
}

// The width of eight printable bytes from the table, or -1 when the table holds no width for one of them:
// the byte-by-byte walk then measures it (the print path keeps what it measures in that table).
int EightKnownWidth(const char* p, const int* known) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  int w0 = known[b[0]], w1 = known[b[1]], w2 = known[b[2]], w3 = known[b[3]];
  int w4 = known[b[4]], w5 = known[b[5]], w6 = known[b[6]], w7 = known[b[7]];
  if ((w0 | w1 | w2 | w3 | w4 | w5 | w6 | w7) < 0) return -1;
  return w0 + w1 + w2 + w3 + w4 + w5 + w6 + w7;
}

// Index of the last byte whose width still keeps the row short of the area, at least kMinPixelCut.
size_t PixelCut(std::string_view row, const RowMeasurer* m, int bold) {
  const int area = m->areaWidth, overhang = m->overhang;
  const int* known = m->byteWidths[bold ? 1 : 0];
  int width = 2;
  size_t i = 0;
  auto cutBefore = [](size_t at) { return at == 0 || at - 1 < kMinPixelCut ? kMinPixelCut : at - 1; };
  while (i < row.size()) {
    // Runs of printable ASCII go eight bytes at a time while the row stays short of the area (without an
    // overhang no character narrows the row, so no byte inside the eight reached it either).
    if (known != nullptr && overhang == 0) {
      while (i + 8 <= row.size() && EightPrintable(row.data() + i)) {
        int eight = EightKnownWidth(row.data() + i, known);
        if (eight < 0 || width + eight >= area) break;
        width += eight;
        i += 8;
      }
      if (i >= row.size()) break;
    }
    unsigned char c = static_cast<unsigned char>(row[i]);
    // Printable ASCII of a known width, the bulk of a line, takes the short way.
    if (c >= 0x20 && c < 0x80 && known != nullptr && known[c] >= 0) {
      width += known[c] - overhang;
      if (width >= area) return cutBefore(i);
      ++i;
      continue;
    }
    if (c == kCodeBold) {
      bold = !bold;
      known = m->byteWidths[bold ? 1 : 0];
      ++i;
    } else if (c == kCodePlain) {
      bold = 0;
      known = m->byteWidths[0];
      ++i;
    } else if (c == kCodeColour) {
      int fg = 0, bg = 0;
      i += 1 + static_cast<size_t>(ParseColourCode(row.data() + i, &fg, &bg, 0, 0));
    } else if (c == kCodeReverse || c == kCodeUnderline) {
      ++i;
    } else {
      int n = SequenceLength(row, i);
      int character = n == 1 && known != nullptr ? known[c] : -1;
      if (character < 0) character = m->width(m->context, row.data() + i, n, bold);
      width += character - overhang;
      if (width >= area) return cutBefore(i);
      i += static_cast<size_t>(n);
    }
  }
  return row.size();
}

int BoldAfterRow(std::string_view row, int bold) {
  // Most rows hold neither code: two byte searches tell so faster than the walk.
  if (row.find(kCodeBold) == std::string_view::npos && row.find(kCodePlain) == std::string_view::npos) return bold;
  for (char c : row) {
    if (c == kCodeBold) bold = !bold;
    else if (c == kCodePlain) bold = 0;
  }
  return bold;
}

}  // namespace

size_t BreakRow(std::string_view row, int wrapMode, const RowMeasurer* measurer, int* bold) {
  if (row.empty()) return 0;
  bool pixels = wrapMode <= 0;
  size_t last = row.size() - 1;
  size_t cut = pixels ? PixelCut(row, measurer, *bold) : static_cast<size_t>(wrapMode);
  size_t end = cut < last ? cut : last;
  size_t kept;
  if (end == last) {
    kept = row.size();
  } else {
    size_t low = end - end / 4;
    size_t at = end;
    while (at > low && row[at] != ' ') --at;
    if (at > low) {
      kept = at + 1;
    } else {
      // A hard cut never splits a UTF-8 sequence, so each row still decodes on its own.
      kept = end + 1;
      if (IsContinuation(static_cast<unsigned char>(row[kept]))) {
        size_t lead = kept - 1;
        while (lead > 0 && IsContinuation(static_cast<unsigned char>(row[lead]))) --lead;
        if (lead > 0 && lead + static_cast<size_t>(SequenceLength(row, lead)) > kept) kept = lead;
      }
    }
  }
  if (pixels) *bold = BoldAfterRow(row.substr(0, kept), *bold);
  return kept;
}

void BreakLineInto(std::string_view lead, std::string_view text, int indent, int wrapMode, const RowMeasurer* measurer,
                   BrokenRows* rows) {
  rows->bytes.clear();
  rows->starts.clear();
  size_t indentLength = indent < 0 ? 0 : static_cast<size_t>(indent > kMaxRowIndent ? kMaxRowIndent : indent);
  int bold = 0;
  bool first = true;
  std::string& bytes = rows->bytes;
  while (!text.empty()) {
    // The row is built in place at the end of the text: its prefix and all the rest of the line, cut after.
    const size_t start = bytes.size();
    size_t prefix = first ? lead.size() : indentLength;
    if (first) bytes.append(lead);
    else bytes.append(indentLength, ' ');
    bytes.append(text);
    std::string_view row = std::string_view(bytes).substr(start);
    int boldBefore = bold;
    size_t kept = BreakRow(row, wrapMode, measurer, &bold);
    if (!first && kept <= prefix && indentLength > 0) {
      --indentLength;
      bold = boldBefore;
      bytes.resize(start);
      continue;
    }
    if (kept <= prefix) {
      kept = prefix + 1;
      if (wrapMode <= 0) bold = BoldAfterRow(row.substr(0, kept), boldBefore);
    }
    bytes.resize(start + kept);
    bytes.push_back('\0');
    rows->starts.push_back(start);
    text.remove_prefix(kept - prefix);
    first = false;
  }
}

std::vector<std::string> BreakLine(std::string_view lead, std::string_view text, int indent, int wrapMode,
                                   const RowMeasurer* measurer) {
  BrokenRows broken;
  BreakLineInto(lead, text, indent, wrapMode, measurer, &broken);
  std::vector<std::string> rows;
  for (size_t i = 0; i < broken.count(); ++i) rows.emplace_back(broken.row(i), broken.rowLength(i));
  return rows;
}
