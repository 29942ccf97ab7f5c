// Window fonts: the [fonts] keys read and written, and the size value form.
#include "textwindow_fixture.h"

#include "core/fonts.h"
#include "core/settings.h"
#include "platform/controls.h"
#include "platform/profile.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A positive value above 100 gives up whole hundreds as weight until 1 to 100 is left as height.
// So 700 splits into 600 and 100, not 700 and 0, while 100 and -12 stay plain heights with weight
// 0.
TEST(SplitFontSize, WeightIsTheWholeHundredsAboveOneHundred) {
  struct Case {
    int value, weight, height;
  };
  const Case cases[] = {{12, 0, 12}, {712, 700, 12}, {700, 600, 100}, {100, 0, 100}, {101, 100, 1}, {-12, 0, -12}};
  for (const Case& c : cases) {
    // Starting from -1, which no case expects, makes an output that SplitFontSize leaves unwritten
    // fail.
    int weight = -1, height = -1;
    SplitFontSize(c.value, &weight, &height);
    EXPECT_EQ(weight, c.weight) << c.value;
    EXPECT_EQ(height, c.height) << c.value;
  }
}

// The shared fixture is a member, not a base, so its SetUp and TearDown run because these
// overrides forward to them.
struct WindowFonts : ::testing::Test {
  TextWindowFixture fixture;
  void SetUp() override { fixture.SetUp(); }
  void TearDown() override {
    // Reset here as well as in the test, because a failed ASSERT leaves the test early with the
    // flag still 1.
    gFontDefaultFlag = 0;
    fixture.TearDown();
  }
  std::string Read(const char* key) {
    char value[200] = {};
    GetPrivateProfileString("fonts", key, "", value, sizeof value, gSettingsFile.c_str());
    return value;
  }
  // A null value deletes the key, which is how a case gets a missing entry.
  void Write(const char* key, const char* value) {
    WritePrivateProfileString("fonts", key, value, gSettingsFile.c_str());
  }
};

TEST_F(WindowFonts, ValuesReadAtCreation) {
  struct Case {
    const char* stored;
    const char* face;
    int size;
  };
  // A face without a comma is not accepted, so both parts fall back to FixedSys and 12. With a
  // comma the face stands and just a size of 0 or below becomes 12. 712 is kept whole, weight
  // included.
  const Case cases[] = {{"Courier", "FixedSys", 12}, {"Courier,0", "Courier", 12}, {"Courier,-5", "Courier", 12},
                        {"Courier,712", "Courier", 712}, {"", "FixedSys", 12}};
  for (const Case& c : cases) {
    Write("fstatus", c.stored[0] ? c.stored : nullptr);
    WindowInfo record;
    record.type = WT_STATUS;
    LoadWindowFont(&record);
    EXPECT_EQ(record.fontFace, c.face) << c.stored;
    EXPECT_EQ(record.fontSize, c.size) << c.stored;
  }
  WindowInfo channel;
  channel.type = WT_CHANNEL;
  channel.name = "#own";
  // While no f#own entry exists the channel uses the shared key; once one is stored, its own key
  // wins.
  EXPECT_EQ(FontKeyForWindow(&channel), "fchannel");
  Write("f#own", "Courier,10");
  EXPECT_EQ(FontKeyForWindow(&channel), "f#own");
}

TEST_F(WindowFonts, SettingAFontWritesTheKeyOfItsKind) {
  HWND channel = CreateWindowOfType("#chan", WT_CHANNEL, 0);
  HWND query = CreateWindowOfType("bob", WT_QUERY, 0);
  // This window has the query type too; its name alone leads to the key fmessage.
  HWND messages = CreateWindowOfType("Message Window", WT_QUERY, 0);
  ASSERT_TRUE(channel && query && messages);
  ASSERT_EQ(SetWindowFont(channel, "DejaVu Sans Mono", 714), 1);
  EXPECT_EQ(Read("f#chan"), "DejaVu Sans Mono,714");
  WindowInfo* r = FindWindowByHandle(channel);
  EXPECT_EQ(r->fontSize, 714);
  // 714 is weight 700 and height 14, and a line must be higher than its letters.
  EXPECT_GT(r->lineHeight, 14);
  // With the flag at 1 the font becomes the default of all channels: it goes to fchannel and the
  // channel's own entry is removed.
  gFontDefaultFlag = 1;
  ASSERT_EQ(SetWindowFont(channel, "DejaVu Sans Mono", 10), 1);
  EXPECT_EQ(Read("f#chan"), "");
  EXPECT_EQ(Read("fchannel"), "DejaVu Sans Mono,10");
  gFontDefaultFlag = 0;
  ASSERT_EQ(SetWindowFont(query, "DejaVu Sans Mono", 11), 1);
  // Without the flag a query's font is applied but not stored.
  EXPECT_EQ(Read("fquery"), "");
  ASSERT_EQ(SetWindowFont(messages, "DejaVu Sans Mono", 11), 1);
  EXPECT_EQ(Read("fmessage"), "DejaVu Sans Mono,11");
  EXPECT_EQ(SetWindowFont(nullptr, "DejaVu Sans Mono", 11), 0);
}

// A new font makes the list's rows as high as its lines, and a scrolled list keeps its place.
TEST_F(WindowFonts, AListTakesTheLineHeightAsItsItemHeight) {
  HWND channel = CreateWindowOfType("#rows", WT_CHANNEL, 0);
  WindowInfo* r = FindWindowByHandle(channel);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->listWnd, nullptr);
  for (int i = 0; i < 200; ++i) SendMessage(r->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("n" + std::to_string(i)).c_str()));
  SendMessage(r->listWnd, LB_SETTOPINDEX, 50, 0);
  // One size up and one down, so the rows change height both ways. The place is compared as an
  // item index, since a pixel offset would differ with the row height.
  for (int size : {20, 11}) {
    ASSERT_EQ(SetWindowFont(channel, "DejaVu Sans Mono", size), 1);
    EXPECT_EQ(SendMessage(r->listWnd, LB_GETITEMHEIGHT, 0, 0), r->lineHeight) << "size " << size;
    EXPECT_EQ(SendMessage(r->listWnd, LB_GETTOPINDEX, 0, 0), 50) << "size " << size;
  }
}

}  // namespace
