// File identifiers against a temporary tree that holds a directory link back to its own root.
#include "script/script.h"
#include "script/errors.h"

#include "core/settings.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Evaluates file and path identifiers against a small tree on disk. SetUp points gProgramDir at
// the tree, so relative names such as "a.txt" resolve inside it, and TearDown restores the old
// value before removing the tree. Evaluate passes a line through EvaluateText and expects success,
// so a case that yields nothing is still a successful evaluation.
class IdentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = MakeTempDir("identfile");
    ASSERT_FALSE(tree_.path.empty());
    savedProgramDir_ = gProgramDir;
    // The final slash is needed, as "$wystdir" followed by "scripts/" must give a whole path.
    gProgramDir = tree_.path + "/";
    // tree: a.txt, sub/b.txt, sub/deeper/c.txt, sub/Case.TXT, loop -> the tree itself, empty.ini
    ASSERT_EQ(mkdir((tree_.path + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((tree_.path + "/sub/deeper").c_str(), 0700), 0);
    ASSERT_TRUE(WriteWholeFile(tree_.path + "/a.txt", "one\ntwo\nthree"));
    ASSERT_TRUE(WriteWholeFile(tree_.path + "/sub/b.txt", "x\n"));
    ASSERT_TRUE(WriteWholeFile(tree_.path + "/sub/deeper/c.txt", ""));
    ASSERT_TRUE(WriteWholeFile(tree_.path + "/empty.ini", ""));
    ASSERT_EQ(symlink(tree_.path.c_str(), (tree_.path + "/loop").c_str()), 0);
  }
  void TearDown() override {
    gProgramDir = savedProgramDir_;
    RemoveTempDir(tree_);
  }

  std::string Evaluate(const std::string& line) {
    // EvaluateText writes the result over the text, so the buffer has the full evaluation size and
    // not the line's length.
    char text[kEvaluateBufferSize] = {};
    std::snprintf(text, sizeof text, "%s", line.c_str());
    EXPECT_EQ(EvaluateText(nullptr, text, 0), 1) << line << ": " << gScriptError;
    return text;
  }

  TempDir tree_;
  std::string savedProgramDir_;
};

TEST_F(IdentFileTest, PathsAndFiles) {
  // a.txt holds "one\ntwo\nthree": 13 bytes and three lines, the last without a line end. The line
  // end in "x\n" starts no second line. A missing file gives an empty text for $lines, not 0.
  struct Case {
    std::string line, value;
  } cases[] = {
      {"$nofile(C:\\Dir\\File.TXT)", "C:/Dir/"},
      {"$nopath(C:\\Dir\\File.TXT)", "File.TXT"},
      {"$nopath(C:\\Dir\\)", ""},
      {"$exists(a.txt)", "$true"},
      {"$exists(sub\\)", "$true"},
      {"$exists(" + tree_.path + "/sub/deeper/c.txt)", "$true"},
      {"$exists(missing.txt)", "$false"},
      {"$lines(a.txt)", "3"},
      {"$lines(sub/b.txt)", "1"},
      {"$lines(missing.txt)", ""},
      {"$lof(empty.ini)", "0"},
      {"$lof(a.txt)", "13"},
      {"$lof(sub)", ""},
      {"$wystdir" + std::string("scripts/"), tree_.path + "/scripts/"},
      {"$shortfn(a.txt)", tree_.path + "/a.txt"},
      {"$shortfn(missing.txt)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(c.line), c.value) << c.line;
}

// The link back to the root is not followed, so every file is found once and the search ends.
TEST_F(IdentFileTest, FindfileCountsEachFileOnceThroughALinkLoop) {
  std::string root = tree_.path;
  // Index 0 asks for the count: a.txt, sub/b.txt and sub/deeper/c.txt.
  EXPECT_EQ(Evaluate("$findfile(" + root + ", *.txt, 0)"), "3");
  EXPECT_EQ(Evaluate("$findfile(" + root + ", *.txt, 1)"), root + "/a.txt");
  // An index past the last match gives an empty text.
  EXPECT_EQ(Evaluate("$findfile(" + root + ", *.txt, 9)"), "");
  // The three are sub, sub/deeper and loop: the link counts as a folder although the search does
  // not enter it.
  EXPECT_EQ(Evaluate("$finddir(" + root + ", *, 0)"), "3");
  // The folder is given relative to gProgramDir, but the answer is a full path.
  EXPECT_EQ(Evaluate("$finddir(sub, deep*, 1)"), root + "/sub/deeper");
  EXPECT_EQ(Evaluate("$findfile(" + root + ", *.txt, @nowindow)"), "");
}

}  // namespace
