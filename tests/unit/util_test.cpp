// Shared routines: highlight words, file arguments, absolute and relative paths, C time text.
#include "core/util.h"

#include <gtest/gtest.h>

#include <string>

#include "core/linelist.h"
#include "core/settings.h"

namespace {

// Checks highlight words, file arguments, path conversion and C time text under a made-up program
// directory. SetUp swaps gProgramDir so that the expected paths do not depend on the machine.
// TearDown restores it and resets the highlight words, as both are globals that would carry over
// into later tests.
class UtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gProgramDir;
    gProgramDir = "/home/u/.wyst/";
  }
  void TearDown() override {
    gProgramDir = saved_;
    SetHighlightWords("");
  }
  std::string saved_;
};

}  // namespace

TEST_F(UtilTest, HighlightWordsStopAtAnEmptyPiece) {
  // The empty piece between the two commas ends the reading, so bar is not stored. Foo is kept in
  // lower case, and $me carries value 1 where a plain word carries 0.
  SetHighlightWords("Foo,$me,,bar");
  ASSERT_NE(gHighlightWords, nullptr);
  EXPECT_STREQ(gHighlightWords->text, "foo");
  EXPECT_EQ(gHighlightWords->value, 0);
  ASSERT_NE(gHighlightWords->next, nullptr);
  EXPECT_STREQ(gHighlightWords->next->text, "$me");
  EXPECT_EQ(gHighlightWords->next->value, 1);
  EXPECT_EQ(gHighlightWords->next->next, nullptr);
  EXPECT_EQ(GetHighlightWords(), "foo,$me");
  // A second call replaces the list instead of adding to it.
  SetHighlightWords("  Big   Word,\x02x\x02");
  EXPECT_EQ(GetHighlightWords(), "big word,x");
}

TEST_F(UtilTest, FileArguments) {
  struct Case {
    const char* path;
    int result;
    const char* output;
  } cases[] = {
      {"logs\\x.txt", 1, "/home/u/.wyst/logs/x.txt"},
      {"x.txt", 1, "/home/u/.wyst/x.txt"},
      {"/tmp/x.txt", 1, "/tmp/x.txt"},
      {"\\x.txt", 1, "/x.txt"},
      {"logs\\", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(ResolveFileArgument(c.path, &output), c.result) << c.path;
    EXPECT_EQ(output, c.output) << c.path;
  }
}

TEST_F(UtilTest, AbsoluteAndRelativePaths) {
  std::string path = "a.ini";
  MakeAbsolutePath(path);
  EXPECT_EQ(path, "/home/u/.wyst/a.ini");
  path = "/etc/data/a.ini";
  MakeAbsolutePath(path);
  EXPECT_EQ(path, "/etc/data/a.ini");
  path = "";
  MakeAbsolutePath(path);
  EXPECT_EQ(path, "");
  EXPECT_STREQ(MakeRelativePath("/home/u/.wyst/logs/x.log"), "logs/x.log");
  EXPECT_STREQ(MakeRelativePath("/home/U/.wyst/x.log"), "/home/U/.wyst/x.log");  // case is kept
  EXPECT_STREQ(MakeRelativePath(""), "");
}

TEST_F(UtilTest, CTimeText) {
  // The zone is set before ReadTimeZone so that second 0 reads as midnight whatever zone the
  // machine uses.
  setenv("TZ", "UTC", 1);
  ReadTimeZone();
  const char* text = FormatCTime(0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Thu Jan  1 00:00:00 1970\n");
  EXPECT_EQ(FormatCTime(2147483647LL), nullptr);
}
