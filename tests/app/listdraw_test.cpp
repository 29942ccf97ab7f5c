// Owner-drawn list lines of the text windows: which parts of a line are drawn where.
#include "textwindow_fixture.h"

#include "core/colours.h"
#include "core/core.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ListDrawing : ::testing::Test {
  TextWindowFixture fixture;
  void SetUp() override { fixture.SetUp(); }
  void TearDown() override { fixture.TearDown(); }

  // Draws item 0 of the window's list holding text into a white bitmap; returns the columns (in
  // character widths) where text-coloured pixels were found, as a string of '#' and '.'.
  std::string Draw(HWND window, const char* text, int columns = 40) {
    WindowInfo* r = FindWindowByHandle(window);
    SendMessage(r->listWnd, LB_RESETCONTENT, 0, 0);
    SendMessage(r->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    const int c = r->charWidth, width = c * columns, height = r->lineHeight;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HBITMAP old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT d{ODT_LISTBOX, IDC_LISTBOX, 0, ODA_DRAWENTIRE, 0, r->listWnd, dc, {0, 0, width, height}, 1};
    SendMessage(window, WM_DRAWITEM, IDC_LISTBOX, reinterpret_cast<LPARAM>(&d));
    std::string columnsInk(static_cast<size_t>(columns), '.');
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        if (GetPixel(dc, x, y) == ColourOf(1)) columnsInk[static_cast<size_t>(x / c)] = '#';
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return columnsInk;
  }
};

TEST_F(ListDrawing, ChannelsListLinesNeedATabAndPlaceTheUsersInTheirColumn) {
  HWND list = CreateWindowOfType("Channels List", WT_CHANNEL_LIST, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Draw(list, "#notab"), std::string(40, '.'));
  EXPECT_EQ(Draw(list, "#chan\t"), std::string(40, '.'));
  std::string ink = Draw(list, "#a\t7\t");
  EXPECT_EQ(ink[0], '#');  // the channel at x = 2
  EXPECT_EQ(ink.substr(3, 19), std::string(19, '.'));
  EXPECT_EQ(ink[22], '#');  // the users at 22 character widths
  // A long channel name ends where the users' column begins.
  ink = Draw(list, "#aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\t7\t");
  EXPECT_EQ(ink.substr(0, 22), std::string(22, '#'));
  EXPECT_EQ(ink.substr(23, 10), std::string(10, '.'));
}

TEST_F(ListDrawing, NotifyListLinesAreDrawnWhole) {
  HWND notify = CreateWindowOfType("Notify List", WT_NOTIFY_LIST, 0);
  ASSERT_NE(notify, nullptr);
  std::string ink = Draw(notify, "alice and bob");
  EXPECT_EQ(ink.substr(0, 5), "#####");
  EXPECT_NE(ink.substr(6, 8).find('#'), std::string::npos);
  EXPECT_EQ(ink.substr(16), std::string(24, '.'));
}

}  // namespace
