// List box top and caret index while items come and go faster than the view is laid out, and the places of
// its items in a scrolled view.
#include "platform/controls.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Pump() {
  MSG msg;
  for (int round = 0; round < 5; ++round) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

LPARAM Str(const char* s) { return reinterpret_cast<LPARAM>(s); }

class ListBoxTop : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      WNDCLASS cls{};
      cls.lpfnWndProc = DefWindowProc;
      cls.lpszClassName = "ListBoxTopParent";
      ASSERT_NE(RegisterClass(&cls), 0);
      registered = true;
    }
    parent_ = CreateWindow("ListBoxTopParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    Pump();
  }
  // A nick-list-like box: both bars, no integral height, 40 items.
  HWND FilledList(int extent) {
    HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_HASSTRINGS |
                             LBS_NOINTEGRALHEIGHT, 10, 10, 200, 100, parent_, nullptr, nullptr, nullptr);
    EXPECT_NE(list, nullptr);
    for (int i = 0; i < 40; ++i) SendMessage(list, LB_ADDSTRING, 0, Str(("item" + std::to_string(i)).c_str()));
    if (extent > 0) SendMessage(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
    Pump();
    return list;
  }
  // The highest top index, as the laid-out view's bar allows it.
  int LastTop(HWND list) {
    SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(SendMessage(list, LB_GETCOUNT, 0, 0) - 1), 0);
    Pump();
    return GetScrollPos(list, SB_VERT);
  }
  int Top(HWND list) { return static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0)); }
  HWND parent_ = nullptr;
};

TEST_F(ListBoxTop, TopIndexFollowsItemsAddedAndRemovedBeforeTheViewIsLaidOut) {
  for (int extent : {0, 500}) {
    SCOPED_TRACE("horizontal extent " + std::to_string(extent));
    HWND list = FilledList(extent);
    int last = LastTop(list);
    ASSERT_GT(last, 5);
    ASSERT_LT(last, 39);
    EXPECT_EQ(Top(list), last);
    // An item added above a view at its last page: the view moves down with its items at once.
    SendMessage(list, LB_INSERTSTRING, 0, Str("new"));
    SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(last + 1), 0);
    EXPECT_EQ(Top(list), last + 1);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), last + 1);
    Pump();
    EXPECT_EQ(Top(list), last + 1);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), last + 1);
    // Items removed: the top is held to the shorter list's last page before and after the layout.
    for (int i = 0; i < 6; ++i) SendMessage(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(Top(list), last - 5);
    Pump();
    EXPECT_EQ(Top(list), last - 5);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), last - 5);
    DestroyWindow(list);
  }
}

TEST_F(ListBoxTop, CaretIndexScrollsTheViewOnlyAsFarAsTheItemNeeds) {
  HWND list = FilledList(0);
  int fit = 40 - LastTop(list);  // whole items in view
  ASSERT_GT(fit, 2);
  struct Case {
    int caret;
    int top;  // after the caret was set with the view's top at 10
  };
  const Case cases[] = {
      {12, 10},                 // in view: no scroll
      {10 + fit - 1, 10},       // the last whole item: no scroll
      {10 + fit, 11},           // just below: one item
      {30, 30 - fit + 1},       // far below: the caret ends at the bottom
      {4, 4},                   // above: the caret ends at the top
  };
  for (const Case& c : cases) {
    SendMessage(list, LB_SETTOPINDEX, 10, 0);
    SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(c.caret), 0);
    EXPECT_EQ(Top(list), c.top) << "caret " << c.caret;
    EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), c.caret);
    Pump();
    EXPECT_EQ(GetScrollPos(list, SB_VERT), c.top) << "caret " << c.caret;
  }
}

// Items are placed from their row and the top index: the rect of an item and the item under a point agree
// with the item height wherever the view is scrolled, also far down a long list and at its last page.
TEST_F(ListBoxTop, ItemRectsAndItemsUnderPointsFollowTheTopIndex) {
  HWND list = FilledList(0);
  for (int i = 40; i < 50000; ++i) SendMessage(list, LB_ADDSTRING, 0, Str(("item" + std::to_string(i)).c_str()));
  Pump();
  int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(height, 0);
  int last = LastTop(list);
  for (int top : {0, 123, 25000, last}) {
    SCOPED_TRACE("top " + std::to_string(top));
    SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    Pump();
    ASSERT_EQ(Top(list), top);
    RECT rect{};
    ASSERT_EQ(SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(top + 2), reinterpret_cast<LPARAM>(&rect)), 0);
    EXPECT_EQ(rect.top, 2 * height);
    EXPECT_EQ(rect.bottom, 3 * height);
    EXPECT_EQ(rect.left, 0);
    LRESULT hit = SendMessage(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 2 * height + 1));
    EXPECT_EQ(LOWORD(hit), top + 2);
    EXPECT_EQ(HIWORD(hit), 0);
  }
}

// Items taken from the front of a long list, so that its first stretches of items empty one after another:
// the rest keep their order and their indices.
TEST_F(ListBoxTop, ItemsRemovedFromTheFrontOfALongListLeaveTheRestInOrder) {
  HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_HASSTRINGS, 10, 10, 200, 100,
                           parent_, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 5000; ++i) SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(i / 2), Str(std::to_string(i).c_str()));
  std::vector<std::string> expected;
  for (int i = 0; i < 5000; ++i) {
    char text[16];
    ASSERT_EQ(SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text)) > 0, true);
    expected.push_back(text);
  }
  for (int removed = 1; removed <= 4000; ++removed) {
    ASSERT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 5000 - removed);
    if (removed % 500 != 0) continue;
    for (int i : {0, 1, 4999 - removed}) {
      char text[16] = "";
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      ASSERT_EQ(text, expected[static_cast<std::size_t>(removed + i)]) << removed << " removed, item " << i;
    }
  }
  DestroyWindow(list);
}

}  // namespace
