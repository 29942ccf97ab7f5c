// The URL List window: its rows in order (marked entries sorted before the unmarked ones), a newly
// caught address added to an open window, and a match text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/linelist.h"
#include "core/options.h"
#include "core/window.h"
#include "platform/controls.h"
#include "support/app_fixture.h"
#include "ui/ui.h"

namespace {

// Opens the URL List window over a known gUrlList and reads the list box back through this helper.
// The fixture adds the unmarked entry first and the marked ones in reverse, so a window that kept
// the list's order would fail.
std::vector<std::string> UrlRows() {
  std::vector<std::string> rows;
  HWND list = GetDlgItem(gUrlListWnd, IDC_LISTBOX);
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; i++) {
    // LB_GETTEXT takes no buffer size, so the test rows must stay below 800 characters.
    char text[800] = "";
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    rows.push_back(text);
  }
  return rows;
}

class UrlWindowTest : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    ListFree(gUrlList);
    gUrlList = nullptr;
    for (const char* entry : {"?:newURL:http://new.org", "b:BeeURL:http://b.org", "a:AyURL:http://a.org"})
      gUrlList = ListAdd(gUrlList, entry, LIST_APPEND, 0);
  }
};

TEST_F(UrlWindowTest, RowsAreOrderedAndCaughtAddressesJoin) {
  // With 0 the marked rows a and b come before the ? row; the next test sets 1 and expects the ?
  // row on top.
  gUrlMarkedTop = 0;
  OpenUrlWindow();
  ASSERT_NE(gUrlListWnd, nullptr);
  EXPECT_EQ(UrlRows(), (std::vector<std::string>{" a\tAy\tURL:http://a.org", " b\tBee\tURL:http://b.org",
                                                 " ?\tnew\tURL:http://new.org"}));
  gCatchUrls = 1;
  CatchUrls("look at http://caught.org/x");
  gCatchUrls = 0;
  // The address reaches the open window without a call to fill it again.
  EXPECT_EQ(UrlRows().back(), " ?\thttp://caught.org/x\tURL:http://caught.org/x");
  FillUrlWindow("B.ORG");
  EXPECT_EQ(UrlRows(), (std::vector<std::string>{" b\tBee\tURL:http://b.org"}));
}

TEST_F(UrlWindowTest, UnmarkedRowsFirstWhenAsked) {
  gUrlMarkedTop = 1;
  OpenUrlWindow();
  ASSERT_NE(gUrlListWnd, nullptr);
  EXPECT_EQ(UrlRows().front(), " ?\tnew\tURL:http://new.org");
  gUrlMarkedTop = 0;
}

}  // namespace
