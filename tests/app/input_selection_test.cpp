// Selecting text with the mouse in a channel window: the drag shown inverted, the copy with wrapped rows
// joined, codes removed and CR LF between lines (between rows with Shift); with WYST_SCREENSHOT naming a
// folder, a picture of the window with the selection shown is saved there.
#include "support/app_fixture.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/input.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/window.h"
#include "platform/gdi.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const kLongLine =
    "<alice> \x03" "4red\x03 and \x02" "bold\x02 and \x16reverse\x16 text that goes on long enough to wrap onto "
    "the next rows of this narrow window, at least once or twice";
const char* const kShortLine = "<bob> short line";

class Selection : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
    ASSERT_NE(channel, nullptr);
    MoveWindow(channel, 0, 0, 420, 300, TRUE);
    DrainMessages();
    record = FindWindowByHandle(channel);
    gPrintWrap = 0;
    PrintToWindow(channel, "* Now talking in #wyst", gColourNormal);
    gPrintWrap = 0;
    gPrintIndent = 4;
    PrintToWindow(channel, kLongLine, gColourNormal);
    gPrintWrap = 0;
    PrintToWindow(channel, kShortLine, gColourNormal);
    ASSERT_TRUE(RunUntilPainted(channel));
    ASSERT_TRUE(GetTextArea(channel, &area, 1) != nullptr);
    HDC dc = GetDC(channel);
    HFONT old = SelectObject(dc, record->font);
    SIZE size{};
    GetTextExtentPoint32(dc, "x", 1, &size);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    cell = size.cx - metrics.tmOverhang;
    SelectObject(dc, old);
    ReleaseDC(channel, dc);
    longRows = 0;  // the long line's rows; its first is row longRows, as the short line is row 0
    for (ListNode* row = record->rows; row != nullptr; row = row->next)
      if (row->aux1 == record->rows->next->aux1) ++longRows;
    ASSERT_GE(longRows, 2) << WindowText(channel);
    SetClipboardText("untouched");
  }

  // The middle of a column of a row (row 0 is the lowest), in client coordinates.
  int X(int column) const { return 2 + column * cell + cell / 2; }
  int Y(int row) const { return area.bottom - record->lineHeight - 1 - row * record->lineHeight + record->lineHeight / 2; }

  void Press(int x, int y) {
    SimulateMouse(channel, WM_LBUTTONDOWN, x, y);
    DrainMessages();
  }
  void Move(int x, int y, int times = 1) {
    for (int i = 0; i < times; ++i) {
      SimulateMouse(channel, WM_MOUSEMOVE, x, y);
      DrainMessages();
    }
  }
  void Release(int x, int y) {
    SimulateMouse(channel, WM_LBUTTONUP, x, y);
    DrainMessages();
  }
  // From the "r" of "red" on the long line's first row to the "r" of "short" on the last row.
  void DragOverBothLines() {
    Press(X(8), Y(longRows));
    Move(X(8), Y(longRows), 5);  // the threshold counts moves
    Move(X(9), Y(0));
  }
  COLORREF PixelAt(int x, int y) {
    HDC dc = GetDC(channel);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(channel, dc);
    return colour;
  }

  HWND channel = nullptr;
  WindowInfo* record = nullptr;
  RECT area{};
  int cell = 0;
  int longRows = 0;
};

std::string Plain(const char* text) {
  std::string plain = text;
  StripCodes(plain, 15);
  return plain;
}

TEST_F(Selection, ADragCopiesTheLinesJoinedAndPlain) {
  DragOverBothLines();
  ASSERT_EQ(GetCapture(), channel);
  Release(X(9), Y(0));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(gSelectionWnd, nullptr);
  std::string expected = Plain(kLongLine).substr(8) + "\r\n" + std::string(kShortLine).substr(0, 10);
  EXPECT_EQ(GetClipboardText(), expected);
}

TEST_F(Selection, WithShiftEveryRowIsALine) {
  DragOverBothLines();
  SimulateKey(record->inputWnd, VK_SHIFT, true);
  DrainMessages();
  Release(X(9), Y(0));
  SimulateKey(record->inputWnd, VK_SHIFT, false);
  DrainMessages();
  std::string copied = GetClipboardText();
  size_t breaks = 0;
  for (size_t at = copied.find("\r\n"); at != std::string::npos; at = copied.find("\r\n", at + 2)) ++breaks;
  EXPECT_EQ(breaks, static_cast<size_t>(longRows));
  EXPECT_EQ(copied.rfind("red and bold and reverse", 0), 0u) << copied;
  EXPECT_NE(copied.find("\r\n    "), std::string::npos) << "continuation rows keep their indent: " << copied;
  EXPECT_EQ(copied.substr(copied.size() - 12), "\r\n<bob> shor");
}

TEST_F(Selection, TheSelectionIsShownInvertedWhileTheButtonIsHeld) {
  DragOverBothLines();
  const COLORREF paper = ColourOf(gColourBackground), ink = ColourOf(gColourNormal);
  const int top = Y(longRows) - record->lineHeight / 2;
  EXPECT_EQ(PixelAt(2 + 8 * cell, top), ink) << "the first selected character";
  EXPECT_EQ(PixelAt(2 + 7 * cell, top), paper) << "the blank before it";
  EXPECT_EQ(PixelAt(2 + 9 * cell + cell / 2, Y(0) - record->lineHeight / 2), ink) << "the last selected character";
  EXPECT_EQ(PixelAt(2 + 11 * cell, Y(0) - record->lineHeight / 2), paper) << "after the end";
  if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
    EXPECT_TRUE(GrabWindowPng(channel, std::string(folder) + "/selection.png"));
  }
  Release(X(9), Y(0));
  EXPECT_EQ(PixelAt(2 + 8 * cell, top), paper) << "painted back when the selection ends";
}

TEST_F(Selection, NothingIsCopiedBelowTheThresholdOrAboveTheAnchor) {
  Press(X(3), Y(0));
  Move(X(8), Y(0));  // one move: below the threshold
  EXPECT_EQ(GetCapture(), nullptr);
  Release(X(8), Y(0));
  EXPECT_EQ(GetClipboardText(), "untouched");

  Press(X(3), Y(0));
  Move(X(3), Y(0), 5);
  Move(X(3), Y(longRows));  // above the anchor: collapses to the anchor character
  Release(X(3), Y(longRows));
  EXPECT_EQ(GetClipboardText(), "untouched");

  Press(X(30), Y(0));  // right of the short line's end
  Move(X(30), Y(0), 5);
  EXPECT_EQ(gSelectionWnd, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  Release(X(30), Y(0));
  EXPECT_EQ(GetClipboardText(), "untouched");
}

TEST_F(Selection, LinesPrintedDuringASelectionAppearWhenItEnds) {
  DragOverBothLines();
  const int before = record->scrollPos;
  gPrintWrap = 0;
  PrintToWindow(channel, "<carol> while selecting", gColourNormal);
  EXPECT_EQ(record->scrollPos, before) << "the view holds still under the mouse";
  Release(X(9), Y(0));
  EXPECT_EQ(record->scrollPos, record->scrollMax);
  EXPECT_EQ(GetClipboardText().substr(GetClipboardText().size() - 10), "<bob> shor");
}

}  // namespace
