// Colour codes after Ctrl+C, and the named colour table with its settings list.
#include "core/colours.h"
#include "core/paint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CodeCase {
  const char* text;  // starts at the Ctrl+C
  int used, fg, bg;
};

TEST(ParseColourCode, Table) {
  const int defFg = 7, defBg = 8;
  const CodeCase cases[] = {
      {"\x03" "4", 1, 4, -1},     {"\x03" "12,1", 4, 12, 1},  {"\x03" "4,a", 1, 4, -1},
      {"\x03" "1,99", 4, 1, defBg}, {"\x03" "123", 2, 12, -1}, {"\x03" "99", 2, 3, -1},
      {"\x03" "16", 2, 0, -1},    {"\x03", 0, defFg, defBg},  {"\x03" "x", 0, defFg, defBg},
      {"\x03" "04,05x", 5, 4, 5}, {"\x03" "4,", 1, 4, -1},    {"\x03" "1,234", 4, 1, 7},
  };
  for (const auto& c : cases) {
    int fg = -1, bg = -1;
    EXPECT_EQ(ParseColourCode(c.text, &fg, &bg, defFg, defBg), c.used) << c.text + 1;
    EXPECT_EQ(fg, c.fg) << c.text + 1;
    EXPECT_EQ(bg, c.bg) << c.text + 1;
  }
}

struct ColourTable : ::testing::Test {
  void SetUp() override { InitColourAssignments(); }
  void TearDown() override {
    InitColourAssignments();
    RefreshColourCache();
  }
  std::string Colours() {
    std::string s;
    for (int row = 0; row < kNamedColourRows; ++row) s += std::to_string(gColourAssignments[row].colour) + ",";
    return s;
  }
};

TEST_F(ColourTable, DefaultsAndLookupByName) {
  EXPECT_EQ(Colours(), "0,6,4,5,2,3,3,3,3,3,3,1,5,2,6,1,3,2,3,5,1,0,1,0,1,");
  EXPECT_EQ(GetColourByName("Ctcp text"), 4);
  gColourAssignments[11].colour = 9;
  RefreshColourCache();
  EXPECT_EQ(gColourNormal, 9);
  EXPECT_EQ(GetColourByName("normal text"), 9);  // small first letter: not found, gives Normal
  EXPECT_EQ(GetColourByName("No such text"), 9);
  EXPECT_EQ(FindColourRow("Editbox"), 21);
  EXPECT_EQ(FindColourRow("nothing"), 1);
}

TEST_F(ColourTable, ListsOfEveryLength) {
  // The older 24-value layout has no "Whois text": rows 20-23 move down and Whois gets 1.
  EXPECT_EQ(SetColourAssignmentsFromList("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0,1,2,3,4,5,6,7,8"), 24);
  EXPECT_EQ(Colours(), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0,1,2,3,4,1,5,6,7,8,");
  InitColourAssignments();
  SetColourAssignmentsFromList("9,9,9");
  EXPECT_EQ(Colours(), "9,9,9,5,2,3,3,3,3,3,3,1,5,2,6,1,3,2,3,5,1,0,1,0,1,");
  InitColourAssignments();
  // An empty piece ends the list; numbers outside 0-15 are reduced into the palette.
  SetColourAssignmentsFromList("4,,7");
  EXPECT_EQ(gColourAssignments[1].colour, 6);
  SetColourAssignmentsFromList("20,99,-1");
  EXPECT_EQ(Colours().substr(0, 8), "4,3,15,5");
  std::string many;
  for (int i = 0; i < 40; ++i) many += "2,";
  EXPECT_EQ(SetColourAssignmentsFromList(many.c_str()), 40);
  EXPECT_EQ(gColourAssignments[29].name[0], '\0');
}

}  // namespace
