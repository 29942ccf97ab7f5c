// The palette's [rgb] overrides and the [colours] list, read from and written to the settings file.
#include "core/colours.h"
#include "core/settings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tempdir.h"

namespace {

// Checks that palette overrides and the list of colour assignments survive a trip through the
// settings file. Each test points gSettingsFile at a file in its own temporary folder, writes raw
// text there, loads it into the global colour tables and reads back what saving produced. TearDown
// puts the old path back before it rebuilds those tables, so that later tests do not inherit this
// file's colours.
struct ColourSettings : ::testing::Test {
  TempDir dir = MakeTempDir("wyst-colours");
  std::string saved = gSettingsFile;
  void SetUp() override { gSettingsFile = dir.path + "/wyst.ini"; }
  void TearDown() override {
    gSettingsFile = saved;
    InitColourAssignments();
    RefreshColourCache();
    InitColourPalette();
    RemoveTempDir(dir);
  }
  std::string Read(const char* section, const char* key) {
    char value[700] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, gSettingsFile.c_str());
    return value;
  }
};

TEST_F(ColourSettings, RgbOverridesOneNumberAndOnlyChangesAreSaved) {
  WriteWholeFile(gSettingsFile, "[rgb]\nn4=16515072\n");
  InitColourPalette();
  EXPECT_EQ(gColourPalette[4], 0xFC0000u);  // the blue of colour 12
  EXPECT_EQ(gColourPalette[12], 0xFC0000u);
  EXPECT_EQ(gColourPalette[0], 0xFFFFFFu);
  EXPECT_EQ(gColourPalette[16], gColourPalette[0]);
  EXPECT_EQ(gColourCount, 16);
  gColourPalette[0] = 0x123456;
  SavePaletteSettings();
  EXPECT_EQ(Read("rgb", "n4"), "16515072");
  EXPECT_EQ(Read("rgb", "n0"), "1193046");
  // n1 still has its default, so no key is written for it and the empty fallback comes back.
  EXPECT_EQ(Read("rgb", "n1"), "");
}

TEST_F(ColourSettings, ColoursListLoadsAndSavesInRowOrder) {
  WriteWholeFile(gSettingsFile, "[colours]\nn0=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0,1,2,3,4,5,6,7,8\n");
  LoadColourAssignments();
  EXPECT_EQ(gColourBackground, 1);
  EXPECT_EQ(gColourWhois, 1);
  EXPECT_EQ(gColourListboxText, 8);
  SaveColourAssignments();
  // The 24 numbers loaded come back as 25: a 1 stands in twenty-first place, and 5,6,7,8 follow it
  // in their old order.
  EXPECT_EQ(Read("colours", "n0"), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0,1,2,3,4,1,5,6,7,8");
}

}  // namespace
