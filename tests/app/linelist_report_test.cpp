// The line list's allocation failure shown in a real status window, whose printing needs the list too.
#include "textwindow_fixture.h"

#include "core/linelist.h"
#include "core/print.h"
#include "core/window.h"
#include "platform/testing.h"
#include "script/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gBoxes;
HWND gCloseWhileBoxShows = nullptr;  // a window that goes while the box is up, as if the user closed it

int RecordBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  if (gCloseWhileBoxShows != nullptr) SendMessage(gCloseWhileBoxShows, WM_CLOSE, 0, 0);
  gCloseWhileBoxShows = nullptr;
  return IDOK;
}

struct LinelistReport : ::testing::Test {
  TextWindowFixture fixture;
  HWND status = nullptr;
  void SetUp() override {
    fixture.SetUp();
    status = CreateWindowOfType("Status Window", WT_STATUS, 0);
    PumpMessages();
    ASSERT_EQ(status, gStatusWnd);
    gBoxes.clear();
    SetMessageBoxResponder(RecordBox);
  }
  void TearDown() override {
    gListFailAfter = -1;
    gListFailCount = 1;
    SetMessageBoxResponder(nullptr);
    fixture.TearDown();
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> texts;
    for (ListNode* row = FindWindowByHandle(status)->rows; row != nullptr; row = row->next) texts.push_back(row->text);
    return texts;
  }
};

TEST_F(LinelistReport, FailureIsPrintedInTheStatusWindow) {
  Linklist list = ListAdd(nullptr, "kept", LIST_APPEND, 0);
  gListFailAfter = 0;
  EXPECT_EQ(ListAdd(list, "lost", LIST_APPEND, 0), nullptr);
  std::vector<std::string> rows = Rows();
  bool shown = false;
  for (const std::string& row : rows) shown = shown || row.find("* Error allocating 'Linklist' memory") != std::string::npos;
  EXPECT_TRUE(shown) << "rows: " << rows.size();
  EXPECT_EQ(gScriptError[0], '\0');
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_EQ(ListCount(list), 1);
  ListFree(list);
}

// Printing the report adds rows, which fail as well: the report must not report itself again and again
// (the printer says once per row, in a box, that it could not add it).
TEST_F(LinelistReport, FailureWhileReportingDoesNotRecurse) {
  std::size_t before = Rows().size();
  Linklist list = ListAdd(nullptr, "kept", LIST_APPEND, 0);
  gListFailAfter = 0;
  gListFailCount = 1000000;
  EXPECT_EQ(ListAdd(list, "lost", LIST_APPEND, 0), nullptr);
  EXPECT_EQ(ListPushFront(list, "lost", 1, 0), nullptr);
  gListFailAfter = -1;
  gListFailCount = 1;
  EXPECT_EQ(Rows().size(), before);
  EXPECT_FALSE(gBoxes.empty());
  for (const std::string& box : gBoxes) EXPECT_EQ(box, "Error allocating 'Line' memory!");
  EXPECT_EQ(ListCount(list), 1);
  EXPECT_STREQ(list->text, "kept");
  ListFree(list);
}

// The box about a row that could not be added runs while the line is being printed; a window closed
// meanwhile is not touched again.
TEST_F(LinelistReport, AWindowClosedWhileTheRowFailureShowsIsLeftAlone) {
  HWND query = CreateWindowOfType("joe", WT_QUERY, 0);
  PumpMessages();
  ASSERT_NE(FindWindowByHandle(query), nullptr);
  gCloseWhileBoxShows = query;
  gListFailAfter = 0;
  PrintToWindow(query, std::string(600, 'w').c_str(), 1);  // several rows: the first one fails
  gListFailAfter = -1;
  PumpMessages();
  EXPECT_EQ(FindWindowByHandle(query), nullptr);
  EXPECT_EQ(gBoxes, std::vector<std::string>{"Error allocating 'Line' memory!"});
}

}  // namespace
