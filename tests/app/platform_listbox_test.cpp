// List box top and caret index while items come and go faster than the view is laid out, the places of
// its items in a scrolled view, and a burst of items added between two turns of the toolkit.
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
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

std::string ItemText(HWND list, int row) {
  char text[64] = "";
  if (SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0) >= static_cast<LRESULT>(sizeof text)) return "?";
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  return text;
}

// A nick list's steps for one added item: the top and the caret read, the item put at its place with its
// data, then top and caret set again so that they stay on their items.
void AddKeepingView(HWND list, int place, const std::string& text) {
  int top = static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0));
  int caret = static_cast<int>(SendMessage(list, LB_GETCARETINDEX, 0, 0));
  int at = static_cast<int>(SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(place), Str(text.c_str())));
  ASSERT_EQ(at, place);
  SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(1000 + at));
  if (top >= at) ++top;
  if (caret >= at) ++caret;
  SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(caret), 0);
}

// Places spread over the list, before, inside and after the view, as a channel's names come.
std::vector<int> BurstPlaces(int count, int firstSize) {
  std::vector<int> places;
  unsigned seed = 7;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    places.push_back(static_cast<int>((seed >> 8) % static_cast<unsigned>(firstSize + i + 1)));
  }
  return places;
}

// Many items added with no turn of the toolkit between them end as each added step by step would leave
// the list: the same items in order, the top and the caret on the same items, before and after the view
// is laid out, and a selection made after it on the item asked for.
TEST_F(ListBoxTop, ABurstOfItemsLeavesTopCaretAndSelectionAsStepByStep) {
  const std::vector<int> places = BurstPlaces(3000, 40);
  HWND stepped = FilledList(0);
  HWND burst = FilledList(0);
  for (HWND list : {stepped, burst}) {
    SendMessage(list, LB_SETTOPINDEX, 10, 0);
    SendMessage(list, LB_SETCARETINDEX, 14, 0);
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    std::string text = "new" + std::to_string(i);
    AddKeepingView(stepped, places[i], text);
    Pump();  // the view is told of each item before the next
    AddKeepingView(burst, places[i], text);
    if (i == places.size() / 2) {
      // The caret set to another item inside the burst, as a click on a nick would.
      SendMessage(stepped, LB_SETCARETINDEX, 20, 0);
      SendMessage(burst, LB_SETCARETINDEX, 20, 0);
    }
  }
  ASSERT_EQ(SendMessage(burst, LB_GETCOUNT, 0, 0), 3040);
  auto expectSameView = [&] {
    EXPECT_EQ(Top(burst), Top(stepped));
    EXPECT_EQ(SendMessage(burst, LB_GETCARETINDEX, 0, 0), SendMessage(stepped, LB_GETCARETINDEX, 0, 0));
    for (int row : {0, 1, Top(stepped), Top(stepped) + 3, 1500, 3039}) {
      EXPECT_EQ(ItemText(burst, row), ItemText(stepped, row)) << "row " << row;
      EXPECT_EQ(SendMessage(burst, LB_GETITEMDATA, static_cast<WPARAM>(row), 0),
                SendMessage(stepped, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    }
  };
  {
    SCOPED_TRACE("before the view is laid out");
    expectSameView();
  }
  Pump();
  {
    SCOPED_TRACE("after the layout, the caret read from the view's own");
    expectSameView();
  }
  EXPECT_EQ(GetScrollPos(burst, SB_VERT), GetScrollPos(stepped, SB_VERT));
  for (int row = 0; row < 3040; ++row) ASSERT_EQ(ItemText(burst, row), ItemText(stepped, row)) << row;
  // A selection made right after a burst is on the item asked for, and moves with items added before it.
  SendMessage(burst, LB_INSERTSTRING, 0, Str("first"));
  ASSERT_EQ(SendMessage(burst, LB_SETCURSEL, 2, 0), 2);
  std::string selected = ItemText(burst, 2);
  SendMessage(burst, LB_INSERTSTRING, 0, Str("before"));
  EXPECT_EQ(SendMessage(burst, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(ItemText(burst, 3), selected);
  DestroyWindow(stepped);
  DestroyWindow(burst);
}

// A multiple-selection list: the caret set before a burst of items stays on its item through the burst and
// the layout after it; items selected then stay selected, and only they, through items added around them.
TEST_F(ListBoxTop, CaretAndSelectedItemsStayOnTheirItemsThroughItemsAddedAroundThem) {
  HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_HASSTRINGS | LBS_EXTENDEDSEL,
                           10, 10, 200, 100, parent_, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  const std::vector<int> places = BurstPlaces(500, 0);
  for (std::size_t i = 0; i < places.size(); ++i)
    SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(places[i]), Str(("item" + std::to_string(i)).c_str()));
  Pump();
  SendMessage(list, LB_SETCARETINDEX, 100, 0);
  std::string caretItem = ItemText(list, 100);
  for (int place : BurstPlaces(300, 500)) SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(place), Str("burst"));
  EXPECT_EQ(ItemText(list, static_cast<int>(SendMessage(list, LB_GETCARETINDEX, 0, 0))), caretItem);
  Pump();
  EXPECT_EQ(ItemText(list, static_cast<int>(SendMessage(list, LB_GETCARETINDEX, 0, 0))), caretItem);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
  std::vector<std::string> chosen;
  for (int row : {3, 4, 250, 799}) {
    ASSERT_EQ(SendMessage(list, LB_SETSEL, TRUE, row), 0);
    chosen.push_back(ItemText(list, row));
  }
  for (int place : BurstPlaces(300, 800)) SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(place), Str("later"));
  Pump();
  int rows[16] = {};
  ASSERT_EQ(SendMessage(list, LB_GETSELITEMS, 16, reinterpret_cast<LPARAM>(rows)), 4);
  std::vector<std::string> still;
  for (int i = 0; i < 4; ++i) still.push_back(ItemText(list, rows[i]));
  EXPECT_EQ(still, chosen);
  DestroyWindow(list);
}

// The items an owner-drawn list asked its parent to draw, with their data.
std::vector<std::pair<UINT, std::uintptr_t>> gDrawn;

LRESULT CALLBACK DrawingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_DRAWITEM) return DefWindowProc(window, message, wParam, lParam);
  const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  gDrawn.emplace_back(draw->itemID, draw->itemData);
  return TRUE;
}

// The paint after a burst draws the items that stand in view then, each with its own data.
TEST_F(ListBoxTop, APaintAfterABurstDrawsTheItemsThenInView) {
  WNDCLASS cls{};
  cls.lpfnWndProc = DrawingParentProc;
  cls.lpszClassName = "ListBoxDrawingParent";
  RegisterClass(&cls);
  HWND parent = CreateWindow("ListBoxDrawingParent", "drawing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT,
                           10, 10, 200, 100, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 40; ++i) SendMessage(list, LB_ADDSTRING, 0, 500 + i);
  SendMessage(list, LB_SETTOPINDEX, 5, 0);
  Pump();
  int top = Top(list);
  ASSERT_EQ(top, 5);
  const std::vector<int> places = BurstPlaces(1000, 40);
  for (std::size_t i = 0; i < places.size(); ++i) {
    SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(places[i]), static_cast<LPARAM>(10000 + i));
    if (places[i] <= top) SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(++top), 0);
  }
  gDrawn.clear();
  UpdateWindow(parent);
  for (int round = 0; round < 20 && gDrawn.empty(); ++round) Pump();
  ASSERT_FALSE(gDrawn.empty());
  std::vector<UINT> rows;
  for (const auto& [row, data] : gDrawn) {
    rows.push_back(row);
    EXPECT_EQ(data, static_cast<std::uintptr_t>(SendMessage(list, LB_GETITEMDATA, row, 0))) << "row " << row;
  }
  for (UINT row = static_cast<UINT>(top); row < static_cast<UINT>(top) + 3; ++row)
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << "row " << row << " not drawn";
  EXPECT_EQ(Top(list), top);
  DestroyWindow(parent);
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
