// Top-level window rectangles: what a window is given is what it reports, shown or not.
#include "platform/window.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
