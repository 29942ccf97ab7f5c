// Where printed lines break into rows, in column and in pixel mode.
#include "core/rowbreak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Every character is 7 pixels wide, 9 in bold.
int FixedWidth(void*, const char*, int, int bold) { return bold ? 9 : 7; }

RowMeasurer Pixels(int areaWidth) { return RowMeasurer{FixedWidth, nullptr, 0, areaWidth}; }

std::vector<size_t> Lengths(const std::vector<std::string>& rows) {
  std::vector<size_t> lengths;
  for (const auto& r : rows) lengths.push_back(r.size());
  return lengths;
}

std::string WithBlankAt(size_t length, std::initializer_list<size_t> blanks) {
  std::string s(length, 'x');
  for (size_t b : blanks) s[b] = ' ';
  return s;
}

struct ColumnCase {
  const char* what;
  std::string text;
  int indent;
  std::vector<size_t> lengths;
};

TEST(BreakLine, ColumnModeTable) {
  const ColumnCase cases[] = {
      {"200 characters without blanks", std::string(200, 'x'), 0, {86, 86, 28}},
      {"ends at the last blank in range", WithBlankAt(120, {70, 80}), 0, {81, 39}},
      {"blank at the lower bound is out of range", WithBlankAt(120, {64}), 0, {86, 34}},
      {"blank just above the lower bound is used", WithBlankAt(120, {65}), 0, {66, 54}},
      {"a short line is one row", "hello", 0, {5}},
      {"continuation rows carry the indent", std::string(100, 'x'), 4, {86, 18}},
  };
  for (const auto& c : cases) {
    auto rows = BreakLine("", c.text, c.indent, 85, nullptr);
    EXPECT_EQ(Lengths(rows), c.lengths) << c.what;
  }
}

TEST(BreakLine, IndentAbove25CountsAs25) {
  auto rows = BreakLine("", std::string(150, 'x'), 30, 85, nullptr);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].find_first_not_of(' '), 25u);
}

TEST(BreakLine, IndentAndTimestampPlacement) {
  auto rows = BreakLine("[12:34] ", std::string(150, 'y'), 3, 85, nullptr);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 8), "[12:34] ");
  EXPECT_EQ(rows[1].substr(0, 4), "   y");
  EXPECT_EQ(rows[1].find('['), std::string::npos);
  // The whole text survives the break: 78 y's on the first row, the rest after the indent.
  EXPECT_EQ(rows[0].size() - 8 + rows[1].size() - 3, 150u);
}

TEST(BreakLine, IndentShrinksWhenTheRowWouldEndInsideIt) {
  // Column 5 with indent 8: a continuation row would hold nothing but indent, so the indent
  // shrinks until the row reaches past it, and stays shrunk for the rows after it.
  auto rows = BreakLine("", "abcdefghij", 8, 5, nullptr);
  EXPECT_EQ(rows, (std::vector<std::string>{"abcdef", "     g", "     h", "     i", "     j"}));
}

TEST(BreakLine, PixelModeCutsWhereTheWidthReachesTheArea) {
  // Width 2 + 7 per character reaches 100 at the 14th character: the row keeps 13.
  RowMeasurer m = Pixels(100);
  auto rows = BreakLine("", std::string(30, 'x'), 0, 0, &m);
  EXPECT_EQ(Lengths(rows), (std::vector<size_t>{13, 13, 4}));
}

TEST(BreakLine, PixelModeNeverCutsBelowTenCharacters) {
  RowMeasurer m = Pixels(20);
  auto rows = BreakLine("", std::string(25, 'x'), 0, 0, &m);
  EXPECT_EQ(Lengths(rows), (std::vector<size_t>{11, 11, 3}));
}

TEST(BreakLine, PixelModeSkipsCodesAndCarriesBold) {
  RowMeasurer m = Pixels(100);
  // Colour digits measure nothing: the same 13 x's fit after the code.
  auto coloured = BreakLine("", "\x03" "12,4" + std::string(30, 'x'), 0, 0, &m);
  EXPECT_EQ(coloured[0], "\x03" "12,4" + std::string(13, 'x'));
  // Bold from the first row goes on measuring bold on the second: 2 + 9n reaches 100 at n = 11.
  auto bold = BreakLine("", "\x02" + std::string(40, 'x'), 0, 0, &m);
  ASSERT_GE(bold.size(), 3u);
  EXPECT_EQ(bold[0].size(), 11u);   // the code and 10 x's: the cut is never below index 10
  EXPECT_EQ(bold[1].size(), 11u);   // still bold, 11 x's would reach the area: 10 kept plus 1
  // Ctrl+O ends bold, so the next row measures plain again.
  auto plain = BreakLine("", "\x02xxxxxxxxxx\x0f" + std::string(30, 'x'), 0, 0, &m);
  EXPECT_EQ(plain[1].size(), 13u);
}

TEST(BreakLine, HardCutKeepsUtf8SequencesWhole) {
  std::string text = std::string(85, 'x') + "\xC3\xA9" + std::string(20, 'x');
  auto rows = BreakLine("", text, 0, 85, nullptr);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], std::string(85, 'x'));
  EXPECT_EQ(rows[1].substr(0, 2), "\xC3\xA9");
}

TEST(BreakLine, RowsKeptFromTheLineBeforeAreReplaced) {
  BrokenRows rows;
  BreakLineInto("[12:34] ", std::string(200, 'x'), 2, 85, nullptr, &rows);
  ASSERT_EQ(rows.count(), 3u);
  BreakLineInto("", "short", 2, 85, nullptr, &rows);
  ASSERT_EQ(rows.count(), 1u);
  EXPECT_STREQ(rows.row(0), "short");
  EXPECT_EQ(rows.rowLength(0), 5u);
  BreakLineInto("", std::string(100, 'y'), 4, 85, nullptr, &rows);
  ASSERT_EQ(rows.count(), 2u);
  EXPECT_EQ(std::string(rows.row(1)), "    " + std::string(14, 'y'));
  EXPECT_EQ(rows.rowLength(1), 18u);
}

}  // namespace

TEST(BreakLine, KnownByteWidthsAreUsedForTheirOwnBoldStateAndUnknownOnesAreMeasured) {
  // Tables that disagree with the measurer (7 plain, 9 bold): 'x' is 11 plain and 20 bold, other bytes unknown.
  int plain[256], bold[256];
  std::fill(std::begin(plain), std::end(plain), -1);
  std::fill(std::begin(bold), std::end(bold), -1);
  plain['x'] = 11;
  bold['x'] = 20;
  RowMeasurer m = Pixels(100);
  m.byteWidths[0] = plain;
  m.byteWidths[1] = bold;
  // 2 + 11n reaches 100 at n = 9: the row keeps the minimum of ten plus one (13 by the measurer).
  EXPECT_EQ(BreakLine("", std::string(30, 'x'), 0, 0, &m)[0].size(), 11u);
  // 'y' is not in the tables: the measurer's 7 applies, as without tables.
  EXPECT_EQ(BreakLine("", std::string(30, 'y'), 0, 0, &m)[0].size(), 13u);
  // Ten y's make 72; bold x's of 20 reach 112 at the second, so the row ends after the first
  // (the plain table would give 13 bytes, the measurer 14).
  auto rows = BreakLine("", std::string(10, 'y') + "\x02" + std::string(30, 'x'), 0, 0, &m);
  EXPECT_EQ(rows[0].size(), 12u);
}

namespace {

// Widths that differ from byte to byte (a multi-byte character counts its first byte), 2 more in bold.
int VaryingWidth(void*, const char* text, int, int bold) {
  return 3 + static_cast<unsigned char>(text[0]) % 7 + (bold ? 2 : 0);
}

}  // namespace

TEST(BreakLine, KnownByteWidthsBreakEveryRowWhereMeasuringEachCharacterWould) {
  // Long runs of plain ASCII, read eight bytes at a time from the tables, between bold, colour and
  // multi-byte characters that are measured one by one.
  int plain[256], bold[256];
  std::fill(std::begin(plain), std::end(plain), -1);
  std::fill(std::begin(bold), std::end(bold), -1);
  for (int c = 0x20; c < 0x80; ++c) {
    char byte = static_cast<char>(c);
    plain[c] = VaryingWidth(nullptr, &byte, 1, 0);
    bold[c] = VaryingWidth(nullptr, &byte, 1, 1);
  }
  plain['q'] = -1;  // one printable byte the tables hold no width for
  const std::string text =
      "the quick brown fox jumps over the lazy dog and keeps running far beyond the edge "
      "\x02" "bold words in the middle\x02 then \x03" "4,12coloured\x03 text, caf\xC3\xA9 na\xC3\xAFve "
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E and a very_long_word_without_any_blank_in_it_at_all_here ~123";
  for (int area = 30; area <= 400; area += 7) {
    RowMeasurer measured{VaryingWidth, nullptr, 0, area};
    RowMeasurer tabled = measured;
    tabled.byteWidths[0] = plain;
    tabled.byteWidths[1] = bold;
    EXPECT_EQ(BreakLine("[12:00] ", text, 4, 0, &tabled), BreakLine("[12:00] ", text, 4, 0, &measured)) << area;
  }
}

namespace {

// As the print path measures: a single byte's width is kept in the table the break reads.
struct LearningTables {
  int widths[2][256];
};

int LearningWidth(void* context, const char* text, int length, int bold) {
  int width = VaryingWidth(nullptr, text, length, bold);
  if (length == 1) static_cast<LearningTables*>(context)->widths[bold ? 1 : 0][static_cast<unsigned char>(text[0])] = width;
  return width;
}

}  // namespace

TEST(BreakLine, TablesFilledWhileBreakingGiveTheRowsOfMeasuringEachCharacter) {
  // The first line finds the tables empty and fills them; the second reads them eight bytes at a time.
  const std::string text =
      "pack my box with five dozen liquor jugs \x02" "and then some more\x02 while the sphinx of black "
      "quartz judges my vow, again and again and again";
  LearningTables tables;
  std::fill(&tables.widths[0][0], &tables.widths[0][0] + 2 * 256, -1);
  for (int area = 40; area <= 300; area += 13) {
    RowMeasurer measured{VaryingWidth, nullptr, 0, area};
    RowMeasurer learning{LearningWidth, &tables, 0, area, {tables.widths[0], tables.widths[1]}};
    const auto expected = BreakLine("", text, 0, 0, &measured);
    EXPECT_EQ(BreakLine("", text, 0, 0, &learning), expected) << area;
    EXPECT_EQ(BreakLine("", text, 0, 0, &learning), expected) << area;
  }
  EXPECT_GE(tables.widths[0][static_cast<unsigned char>('q')], 0);
}
