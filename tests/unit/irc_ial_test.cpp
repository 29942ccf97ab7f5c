// The internal address list: buckets, the quick filter, adding, renaming and deleting entries.
#include <gtest/gtest.h>

#include <string>

#include "core/linelist.h"
#include "irc/irc.h"

namespace {

struct Ial : ::testing::Test {
  void TearDown() override { ClearIal(); }
};

TEST_F(Ial, BucketsAndFilters) {
  AddIalEntry("a", "u@h", 0);
  ASSERT_NE(gIalBuckets[0], nullptr);
  EXPECT_STREQ(gIalBuckets[0]->text, "a!u@h");
  EXPECT_EQ(gIalBuckets[0]->value, '!');
  AddIalEntry("[bracket]", "u@h", 0);
  AddIalEntry("9lives", "u@h", 0);
  EXPECT_EQ(ListCount(gIalBuckets[kIalBuckets - 1]), 2);
  char out[64];
  EXPECT_EQ(FindIalAddress("[BRACKET]", out, sizeof out), 1);
  EXPECT_STREQ(out, "[bracket]!u@h");
  // "ab" must not be found by the entry of "abc".
  AddIalEntry("abc", "x@y", 0);
  EXPECT_EQ(FindIalAddress("ab", out, sizeof out), 0);
}

TEST_F(Ial, AddingKeepsTheOldEntryAndRenamingMovesIt) {
  AddIalEntry("Joe", "old@host", 0);
  AddIalEntry("joe", "new@host", 0);
  char out[64];
  ASSERT_EQ(FindIalAddress("JOE", out, sizeof out), 1);
  EXPECT_STREQ(out, "Joe!old@host");
  AddIalEntry("joe", "Zed", 1);
  EXPECT_EQ(FindIalAddress("joe", out, sizeof out), 0);
  ASSERT_EQ(FindIalAddress("zed", out, sizeof out), 1);
  EXPECT_STREQ(out, "Zed!old@host");
  EXPECT_EQ(gIalBuckets['j' - 'a'], nullptr);
  ASSERT_NE(gIalBuckets['z' - 'a'], nullptr);
  // Without any joined channel nobody keeps an entry.
  RemoveIalNick("zed", 0);
  EXPECT_EQ(FindIalAddress("zed", out, sizeof out), 0);
  EXPECT_EQ(FindIalAddress(nullptr, out, sizeof out), 0);
}

}  // namespace
