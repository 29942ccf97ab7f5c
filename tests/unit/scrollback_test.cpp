// Scrollback rows: trimming to the limit at the bottom and while scrolled back, and line ids.
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Scrollback : ::testing::Test {
  WindowInfo record;
  int savedLimit = gScrollbackLines;
  void TearDown() override {
    ListFree(record.rows);
    gScrollbackLines = savedLimit;
    gNextLineId = 0;
  }
  void Add(const std::string& text) {
    gNextLineId = gNextLineId >= kMaxLineId ? 1 : gNextLineId + 1;
    AppendScrollbackRow(&record, text.c_str(), 400, 1);
  }
  std::string FirstText() const { return record.rows ? record.rows->text : ""; }
};

TEST_F(Scrollback, AtTheBottomKeepsTheLimitAndNeverLessThan200) {
  gScrollbackLines = 50;
  for (int i = 0; i < 300; ++i) Add("line " + std::to_string(i));
  EXPECT_EQ(record.rowCount, 200);
  EXPECT_EQ(ListCount(record.rows), 200);
  EXPECT_EQ(FirstText(), "line 100");
  EXPECT_EQ(gScrollbackLines, 200);  // raised and kept so
}

TEST_F(Scrollback, ScrolledBackStillTrimsAndKeepsTheViewOnItsRows) {
  gScrollbackLines = 200;
  for (int i = 0; i < 200; ++i) Add("line " + std::to_string(i));
  // The view is 50 rows above the bottom: its bottom row is "line 149".
  record.scrollMax = 199;
  record.scrollPos = 149;
  for (int i = 200; i < 10000; ++i) Add("line " + std::to_string(i));
  EXPECT_EQ(record.rowCount, 200);
  EXPECT_EQ(ListCount(record.rows), 200);
  // The rows the view showed were trimmed away long ago; the view stays at the oldest row.
  EXPECT_EQ(record.scrollPos, 0);
  EXPECT_NE(record.scrollMax, record.scrollPos);

  // A small flood keeps the shown row in place.
  ListFree(record.rows);
  record.rows = nullptr;
  record.rowCount = 0;
  record.scrollMax = record.scrollPos = 0;
  for (int i = 0; i < 200; ++i) Add("row " + std::to_string(i));
  record.scrollMax = 199;
  record.scrollPos = 149;
  for (int i = 200; i < 230; ++i) Add("row " + std::to_string(i));
  ListNode* shown = record.rows;
  for (int i = 0; i < record.scrollPos; ++i) shown = shown->next;
  EXPECT_STREQ(shown->text, "row 149");
}

TEST_F(Scrollback, LineIdsWrapAfter9000AndNeverRepeatTheirNeighbour) {
  char text[32];
  gNextLineId = 8999;
  std::snprintf(text, sizeof text, "a");
  AddBufferLine(&record, text, 0, 1, 0);
  std::snprintf(text, sizeof text, "b");
  AddBufferLine(&record, text, 0, 1, 0);
  EXPECT_EQ(record.rows->aux1, 9000);
  EXPECT_EQ(record.rows->next->aux1, 1);
  // The next id would equal the last row's: it is skipped, so the two lines stay apart.
  gNextLineId = 0;
  std::snprintf(text, sizeof text, "c");
  AddBufferLine(&record, text, 0, 1, 0);
  EXPECT_EQ(record.rows->prev->aux1, 2);
  // A sorted insert between two rows differs from both of them.
  gNextLineId = 8999;
  std::snprintf(text, sizeof text, "a2");  // lands between "a" (9000) and "b" (1)
  AddBufferLine(&record, text, 1, 1, 0);
  ListNode* inserted = record.rows->next;
  ASSERT_STREQ(inserted->text, "a2");
  EXPECT_NE(inserted->aux1, inserted->prev->aux1);
  EXPECT_NE(inserted->aux1, inserted->next->aux1);
  EXPECT_EQ(record.rowCount, 4);
}

TEST_F(Scrollback, BufferLinesAreCutAndMarkedUnbroken) {
  char text[800];
  std::memset(text, 'x', 750);
  text[750] = '\0';
  AddBufferLine(&record, text, 0, 4, 0);
  EXPECT_EQ(std::strlen(text), kBufferLineMax);  // cut in the caller's buffer too
  EXPECT_EQ(std::strlen(record.rows->text), kBufferLineMax);
  EXPECT_EQ(record.rows->aux2, kWrapUnbroken);
  EXPECT_EQ(record.rows->value, 4);
  AddBufferLine(&record, text, 0, 4, 1);
  EXPECT_EQ(record.rows->prev->aux2, 0);
  EXPECT_EQ(record.rows->prev->aux4, 0);
}

}  // namespace
