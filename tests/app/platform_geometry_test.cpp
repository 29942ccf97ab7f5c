// Window rectangles and stacking: what a top-level window is given is what it reports; children's z-order.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// These tests create real windows through the platform layer and compare what the window calls
// report with fixed numbers and orders. The first creates and shows a top-level window, reads its
// rectangle, moves it to that same rectangle and reads it again. The second walks a parent's child
// list after each restacking and also asks which child lies under a point. Both use one window
// procedure that leaves every message to the default handling.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(TopLevelGeometry, OuterRectangleSurvivesTheFirstShow) {
  WNDCLASS cls{};
  cls.lpfnWndProc = PlainProc;
  cls.lpszClassName = "geometrytest";
  RegisterClass(&cls);
  HWND window = CreateWindow("geometrytest", "g", WS_OVERLAPPEDWINDOW, 100, 120, 600, 400, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 120);
  // The right and bottom edges lie just outside the window, so the width is a plain difference:
  // 700 - 100 = 600.
  EXPECT_EQ(rect.right - rect.left, 600);
  EXPECT_EQ(rect.bottom - rect.top, 400);
  // Moving it to where it reports keeps it there: a saved and restored rectangle does not grow.
  MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  RECT again{};
  GetWindowRect(window, &again);
  EXPECT_EQ(again.right - again.left, 600);
  EXPECT_EQ(again.bottom - again.top, 400);
  DestroyWindow(window);
}

// GW_CHILD gives the child at the top of the z-order and GW_HWNDNEXT the one below it, so the
// front of the vector is the topmost child. A parent without children gives an empty vector.
std::vector<HWND> ChildrenTopFirst(HWND parent) {
  std::vector<HWND> out;
  for (HWND h = GetWindow(parent, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
  return out;
}

TEST(ChildStacking, PlainChildrenStackInCreationOrderUntilMoved) {
  WNDCLASS cls{};
  cls.lpfnWndProc = PlainProc;
  cls.lpszClassName = "stackingtest";
  RegisterClass(&cls);
  HWND parent = CreateWindow("stackingtest", "p", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  // Three overlapping children, the first one made on top.
  HWND a = CreateWindow("stackingtest", "a", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent, nullptr, nullptr, nullptr);
  HWND b = CreateWindow("stackingtest", "b", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, parent, nullptr, nullptr, nullptr);
  HWND c = CreateWindow("stackingtest", "c", WS_CHILD | WS_VISIBLE, 20, 20, 100, 100, parent, nullptr, nullptr, nullptr);
  EXPECT_EQ(ChildrenTopFirst(parent), (std::vector<HWND>{a, b, c}));
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  // The point 50,50 lies inside all three children, since they start at 0, 10 and 20 and are 100
  // wide and high. Stacking alone decides the answer.
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{50, 50}), a);

  struct Move {
    HWND window;
    HWND after;
    std::vector<HWND> order;
  };
  // The moves build on one another, so their order matters: a, b, c becomes c, a, b, then a, b, c
  // again, then b, a, c. A window given as the second member ends up directly above the moved one.
  for (const Move& m : {Move{c, HWND_TOP, {c, a, b}}, Move{c, HWND_BOTTOM, {a, b, c}}, Move{a, b, {b, a, c}}}) {
    // The zeros for position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE. The
    // children therefore still overlap at 50,50 for the last check.
    SetWindowPos(m.window, m.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(ChildrenTopFirst(parent), m.order);
  }
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{50, 50}), b);
  DestroyWindow(parent);
}

}  // namespace
