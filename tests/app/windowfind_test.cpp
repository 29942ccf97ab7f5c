// Finding text in a text window's scrollback: Find Prev and Find Next from the bottom row of the view,
// control codes and letter case ignored, and the find-text dialog that Ctrl+F opens.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"
#include "core/linelist.h"
#include "core/print.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/simulate.h"
#include "platform/testing.h"
#include "support/app_fixture.h"
#include "ui/ui.h"

namespace {

std::string gTyped;  // what the dialog's observer types before Find Prev
std::string gShownText;  // what the dialog's edit held when it opened

void FindPrevThenClose(HWND dialog) {
  char text[64] = "";
  GetDlgItemText(dialog, 130, text, sizeof text);
  gShownText = text;
  SetDlgItemText(dialog, 130, gTyped.c_str());
  PostMessage(dialog, WM_COMMAND, 135, 0);
  PostMessage(dialog, WM_COMMAND, IDOK, 0);
}

class WindowFind : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    window = CreateWindowOfType("joe", WT_QUERY, 0);
    ASSERT_NE(window, nullptr);
    for (const char* line : {"first beta", "middle", "\x03" "4be\x02ta\x02 second", "gamma", "last line"})
      PrintToWindow(window, line, 1);
    Activate();
    DrainMessages();
    record = FindWindowByHandle(window);
    ASSERT_EQ(record->scrollPos, record->scrollMax);
    ASSERT_EQ(gActiveChild, window);
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    WystAppTest::TearDown();
  }
  void Activate() { SendMessage(gMdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0); }
  void CtrlF() {
    Activate();
    HWND input = record->inputWnd;
    SetFocus(input);
    SimulateKey(input, VK_CONTROL, true);
    SimulateKeyStroke(input, 'F');
    SimulateKey(input, VK_CONTROL, false);
  }
  // The row at the bottom of the view.
  std::string Bottom() {
    ListNode* row = record->rows;
    for (int i = 0; row != nullptr && i < record->scrollPos; ++i) row = row->next;
    return row != nullptr ? row->text : "";
  }
  HWND window = nullptr;
  WindowInfo* record = nullptr;
};

TEST_F(WindowFind, SearchesRunFromTheBottomRowOfTheView) {
  EXPECT_EQ(FindInScrollback("beta", 1), 0);  // nothing below the bottom
  EXPECT_EQ(FindInScrollback("", 2), 0);
  EXPECT_EQ(FindInScrollback("BETA", 2), 1);
  EXPECT_NE(Bottom().find("second"), std::string::npos) << Bottom();  // codes inside the word ignored
  EXPECT_EQ(FindInScrollback("beta", 2), 1);
  EXPECT_EQ(Bottom(), "first beta");
  EXPECT_EQ(FindInScrollback("beta", 1), 1);
  EXPECT_NE(Bottom().find("second"), std::string::npos) << Bottom();
  EXPECT_EQ(FindInScrollback("nowhere", 2), 0);
  EXPECT_NE(Bottom().find("second"), std::string::npos) << "a failed search leaves the view";
}

TEST_F(WindowFind, CtrlFOpensTheDialogWhichKeepsItsTextForTheNextOpening) {
  SetModalDialogObserver(FindPrevThenClose);
  gTyped = "GAMMA";
  CtrlF();
  ASSERT_TRUE(RunLoopUntil([this] { return Bottom() == "gamma"; }, 5000, "the found row"));
  RunLoopFor(50);
  EXPECT_EQ(gShownText, "");
  gTyped = "beta";
  CtrlF();
  ASSERT_TRUE(RunLoopUntil([this] { return Bottom().find("second") != std::string::npos; }, 5000, "the next row"));
  EXPECT_EQ(gShownText, "GAMMA");  // the "Cancel" button keeps what the box held
}

}  // namespace
