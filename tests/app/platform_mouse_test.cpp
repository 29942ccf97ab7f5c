// Mouse input: client coordinates and key flags, double clicks by class style, parents told of presses.
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One list for all windows of both test classes, so it also shows the order in which parent and
// child hear of a press. Entries start with the kind of event and end with the receiver's title
// and the position.
std::vector<std::string> gMouse;

LRESULT CALLBACK MouseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool mouse = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK || message == WM_PARENTNOTIFY;
  if (!mouse) return DefWindowProc(window, message, wParam, lParam);
  char title[16];
  GetWindowText(window, title, sizeof title);
  // The position is relative to the receiving window. For WM_PARENTNOTIFY that is the parent, not
  // the child pressed.
  std::string where = std::string(title) + " " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_LBUTTONDOWN: gMouse.push_back("down " + where + ((wParam & MK_LBUTTON) ? " L" : "")); break;
    case WM_LBUTTONUP: gMouse.push_back("up " + where); break;
    case WM_LBUTTONDBLCLK: gMouse.push_back("double " + where); break;
    case WM_PARENTNOTIFY:
      // The low word is the event that happened to the child, the high word the child's id. A left
      // press on child 7 reads "notify 513 id 7".
      gMouse.push_back("notify " + std::to_string(LOWORD(wParam)) + " id " + std::to_string(HIWORD(wParam)) + " " + where);
      break;
    default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

struct Mouse : ::testing::Test {
  HWND top = nullptr;
  void SetUp() override {
    gMouse.clear();
    WNDCLASS cls{};
    cls.lpfnWndProc = MouseProc;
    cls.style = CS_DBLCLKS;
    cls.lpszClassName = "mousedbl";
    RegisterClass(&cls);
    // Both classes share the procedure and differ only in CS_DBLCLKS, so a difference in the log
    // comes from the style.
    cls.style = 0;
    cls.lpszClassName = "mouseplain";
    RegisterClass(&cls);
    top = CreateWindow("mousedbl", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(top); }
  void Pump() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  }
};

TEST_F(Mouse, DoubleClicksComeOnlyToClassesThatAskForThem) {
  HWND plain = CreateWindow("mouseplain", "plain", WS_CHILD | WS_VISIBLE, 100, 50, 80, 60, top,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(7)), nullptr, nullptr);
  // The plain child sits at 100,50, so a press at 5,6 in it reaches the parent as 105,56. The
  // parent is told before the child gets the press, and isn't told of releases.
  for (HWND window : {top, plain}) {
    SimulateMouse(window, WM_LBUTTONDOWN, 5, 6);
    SimulateMouse(window, WM_LBUTTONUP, 5, 6);
    SimulateMouse(window, WM_LBUTTONDBLCLK, 5, 6);
  }
  Pump();
  EXPECT_EQ(gMouse, (std::vector<std::string>{
                        "down top 5,6 L", "up top 5,6", "double top 5,6",
                        "notify 513 id 7 top 105,56", "down plain 5,6 L", "up plain 5,6",
                        "notify 513 id 7 top 105,56", "down plain 5,6 L",  // no CS_DBLCLKS: a second press
                    }));
}

TEST_F(Mouse, APressOnAControlTellsItsParentInTheParentsCoordinates) {
  // For a child window the menu argument carries its id. The list box has its own procedure and
  // logs nothing, so the first entry must be the parent's.
  HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE, 40, 30, 100, 80, top,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(1061)), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  SimulateMouse(list, WM_RBUTTONDOWN, 3, 4);
  SimulateMouse(list, WM_RBUTTONUP, 3, 4);
  Pump();
  ASSERT_FALSE(gMouse.empty());
  // A right press is 516, and 3,4 in a list box at 40,30 is 43,34 in the parent.
  EXPECT_EQ(gMouse.front(), "notify 516 id 1061 top 43,34");
}

TEST_F(Mouse, CaptureTakesTheMovesAndReleases) {
  HWND plain = CreateWindow("mouseplain", "plain", WS_CHILD | WS_VISIBLE, 100, 50, 80, 60, top, nullptr, nullptr, nullptr);
  SetCapture(plain);
  EXPECT_EQ(GetCapture(), plain);
  // Aimed at the top window, but the capture sends it to the child at 100,50, where 110,60 is
  // 10,10. After ReleaseCapture the same release stays with the top window, in that window's own
  // coordinates.
  SimulateMouse(top, WM_LBUTTONUP, 110, 60);
  ReleaseCapture();
  SimulateMouse(top, WM_LBUTTONUP, 110, 60);
  Pump();
  EXPECT_EQ(gMouse, (std::vector<std::string>{"up plain 10,10", "up top 110,60"}));
}

}  // namespace
