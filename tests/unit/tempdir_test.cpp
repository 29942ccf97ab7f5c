// The test helpers' temporary folders.
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

// Writes and reads back three bytes with a NUL in the middle, given by length so the text does not
// end there, then removes the folder.
TEST(TempDir, MadeWrittenAndRemoved) {
  TempDir dir = MakeTempDir("wyst-unit");
  ASSERT_FALSE(dir.path.empty());
  ASSERT_TRUE(WriteWholeFile(dir.path + "/a.txt", std::string("x\0y", 3)));
  EXPECT_EQ(ReadWholeFile(dir.path + "/a.txt"), std::string("x\0y", 3));
  std::string path = dir.path;
  RemoveTempDir(dir);
  EXPECT_FALSE(std::filesystem::exists(path));
}
