// MDI: child ids from 500, activation order and messages, maximise-follows-active, tile, cascade, next.
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled by ChildProc and compared as a whole list, so the order of entries counts as much as
// their content. An entry is a sign and a window title, such as "+a" for a child gaining
// activation or "-b" for one losing it. The list outlives a single test, so SetUp empties it
// before it creates any window.
std::vector<std::string> gEvents;

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MDIACTIVATE) {
    char title[32];
    GetWindowText(window, title, sizeof title);
    // Both children get the same message, with the loser's handle in wParam and the gainer's in
    // lParam. Comparing lParam with its own handle tells a child which side it is on.
    bool gaining = reinterpret_cast<HWND>(lParam) == window;
    gEvents.push_back(std::string(gaining ? "+" : "-") + title);
  }
  // The logged message goes on as well. The default child procedure does the MDI work, and
  // recording must not take its place.
  return DefMDIChildProc(window, message, wParam, lParam);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

struct Mdi : ::testing::Test {
  HWND frame = nullptr;
  HWND client = nullptr;

  void SetUp() override {
    gEvents.clear();
    WNDCLASS cls{};
    cls.lpfnWndProc = FrameProc;
    cls.lpszClassName = "mditestframe";
    RegisterClass(&cls);
    cls.lpfnWndProc = ChildProc;
    cls.lpszClassName = "mditestchild";
    RegisterClass(&cls);
    frame = CreateWindow("mditestframe", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                         nullptr, nullptr);
    // The second field is the id of the first child; later children count up from it.
    CLIENTCREATESTRUCT ccs{nullptr, 500};
    // MDIS_ALLCHILDSTYLES lets the children keep the style bits they ask for. The structure above
    // travels as the creation parameter, so it must be filled in before this call.
    client = CreateWindow("mdiclient", "", WS_CHILD | WS_VISIBLE | MDIS_ALLCHILDSTYLES, 0, 0, 600, 400, frame, nullptr,
                          nullptr, &ccs);
    // A fatal failure in SetUp keeps the test body from running with a null client.
    ASSERT_NE(client, nullptr);
  }
  void TearDown() override { DestroyWindow(frame); }

  // Creates a child by asking the client, not by CreateWindow, so that the client numbers and
  // activates it. The request can live on the stack because SendMessage returns only after it has
  // been handled.
  HWND Child(const char* title, DWORD style = WS_VISIBLE, int x = 0, int y = 0, int w = 200, int h = 150) {
    MDICREATESTRUCT request{"mditestchild", title, nullptr, x, y, w, h, WS_CHILD | WS_OVERLAPPEDWINDOW | style, 0};
    return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&request)));
  }
  HWND Active() { return reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)); }
  // Gives a child's rectangle in client coordinates. Only the top left corner is converted, then
  // the unchanged width and height are added. With the client's origin at screen 100,80, a child
  // at 130,120 to 350,280 becomes 30,40 to 250,200.
  RECT Rect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(client, &corner);
    return RECT{corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
  }
};

TEST_F(Mdi, ChildIdsStartAt500AndStayContiguous) {
  HWND a = Child("a");
  HWND b = Child("b");
  HWND c = Child("c");
  EXPECT_EQ(GetDlgCtrlID(a), 500);
  EXPECT_EQ(GetDlgCtrlID(b), 501);
  EXPECT_EQ(GetDlgCtrlID(c), 502);
  // Frees id 500. The last child moves into the gap and b keeps 501, so the ids in use are 500 and
  // 501 and the next child gets 502.
  SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(GetDlgCtrlID(c), 500);  // the highest id fills the gap
  EXPECT_EQ(GetDlgCtrlID(Child("d")), 502);
}

TEST_F(Mdi, ActivationTellsBothChildrenAndFollowsCreationAndDestruction) {
  HWND a = Child("a");
  HWND b = Child("b");
  EXPECT_EQ(Active(), b);
  // Creating b takes activation from a, and the loser is told before the gainer.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"+a", "-a", "+b"}));
  gEvents.clear();
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"-b", "+a"}));
  EXPECT_EQ(GetWindow(client, GW_CHILD), a);  // activation brings it to the top
  DestroyWindow(a);
  EXPECT_EQ(Active(), b);
  // A hidden child can't stay active. With b the only child left, nothing is active although b
  // still exists.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(Active(), nullptr);
}

TEST_F(Mdi, MaximisedStateFollowsTheActiveChild) {
  HWND a = Child("a");
  HWND b = Child("b");
  ShowWindow(b, SW_SHOWMAXIMIZED);
  BOOL maximised = FALSE;
  // The optional pointer in lParam receives whether the active child is maximised.
  SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
  EXPECT_TRUE(maximised);
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_FALSE(IsZoomed(b));
  HWND c = Child("c");  // a new child joins the maximised set
  EXPECT_EQ(Active(), c);
  EXPECT_TRUE(IsZoomed(c));
  EXPECT_FALSE(IsZoomed(a));
  RECT area{};
  GetClientRect(client, &area);
  RECT inside{};
  GetClientRect(c, &inside);
  EXPECT_LE(inside.right, area.right);
  // The child's own frame may take some of the width, so the check is a range and not an exact
  // size. The client is created 600 wide, so a child left at its normal width of 200 would fail
  // here.
  EXPECT_GT(inside.right, area.right / 2);
}

TEST_F(Mdi, MinimisedChildKeepsItsNormalPlacement) {
  HWND a = Child("a", WS_VISIBLE, 30, 40, 220, 160);
  ShowWindow(a, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(a));
  WINDOWPLACEMENT placement{};
  ASSERT_TRUE(GetWindowPlacement(a, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  // The normal rectangle is kept apart from the minimised one, in client coordinates, and
  // SW_RESTORE below brings it back.
  EXPECT_EQ(placement.rcNormalPosition.left, 30);
  EXPECT_EQ(placement.rcNormalPosition.top, 40);
  EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 220);
  ShowWindow(a, SW_RESTORE);
  EXPECT_FALSE(IsIconic(a));
  RECT r = Rect(a);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.bottom - r.top, 160);
}

TEST_F(Mdi, TileShareTheClientAreaWithoutOverlap) {
  struct Case {
    UINT how;
    int count;
  };
  for (Case c : {Case{MDITILE_VERTICAL, 2}, Case{MDITILE_HORIZONTAL, 2}, Case{MDITILE_VERTICAL, 3}, Case{MDITILE_HORIZONTAL, 4}}) {
    SCOPED_TRACE(std::to_string(c.how) + " x" + std::to_string(c.count));
    std::vector<HWND> children;
    for (int i = 0; i < c.count; ++i) children.push_back(Child(("t" + std::to_string(i)).c_str()));
    SendMessage(client, WM_MDITILE, c.how, 0);
    RECT area{};
    GetClientRect(client, &area);
    long covered = 0;
    // Three checks work together: every child lies inside the area, no two overlap, and their
    // sizes add up to the whole area. Only a tiling without gaps passes all three. Two children in
    // 600 by 400 must cover 240000 together.
    for (size_t i = 0; i < children.size(); ++i) {
      RECT r = Rect(children[i]);
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right, area.right);
      EXPECT_LE(r.bottom, area.bottom);
      covered += (r.right - r.left) * (r.bottom - r.top);
      for (size_t j = 0; j < i; ++j) {
        RECT o = Rect(children[j]);
        // Right and bottom edges are exclusive, so tiles that merely touch count as apart.
        bool apart = r.right <= o.left || o.right <= r.left || r.bottom <= o.top || o.bottom <= r.top;
        EXPECT_TRUE(apart) << i << " overlaps " << j;
      }
    }
    EXPECT_EQ(covered, static_cast<long>(area.right) * area.bottom);
    if (c.count == 2) {
      RECT first = Rect(children[0]);
      RECT second = Rect(children[1]);
      if (c.how == MDITILE_VERTICAL)
        EXPECT_EQ(first.top, second.top);  // side by side
      else
        EXPECT_EQ(first.left, second.left);  // one above the other
    }
    // The next case must tile only its own children.
    for (HWND child : children) DestroyWindow(child);
  }
}

TEST_F(Mdi, CascadeStepsDownWithTheActiveChildOnTop) {
  HWND a = Child("a");
  HWND b = Child("b");
  HWND c = Child("c");
  SendMessage(client, WM_MDICASCADE, 0, 0);
  // One step is a caption plus a frame, so each title stays visible above the next child. The
  // offsets are 0, one step and two steps in order of creation, checked on the left edge for b and
  // on the top for c.
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  EXPECT_EQ(Rect(a).left, 0);
  EXPECT_EQ(Rect(b).left, step);
  EXPECT_EQ(Rect(c).top, 2 * step);
  EXPECT_EQ(GetWindow(client, GW_CHILD), c);
  EXPECT_EQ(Active(), c);
}

TEST_F(Mdi, NextWalksTheZOrderAndPreviousComesBack) {
  HWND a = Child("a");
  HWND b = Child("b");
  HWND c = Child("c");  // z-order c, b, a
  // With a null wParam the walk starts at the active child. The child left goes to the bottom: c,
  // b, a becomes b, a, c, then a, c, b, then c, b, a again. Were c left just below b, the second
  // step would return to c and never reach a.
  SendMessage(client, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(), b);
  SendMessage(client, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(), a);
  SendMessage(client, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(), c);
  SendMessage(client, WM_MDINEXT, 0, 1);
  EXPECT_EQ(Active(), a);  // z-order a, c, b
  SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(b), 1);
  EXPECT_EQ(Active(), c);  // the one above the given child
}

TEST_F(Mdi, SystemCloseOfAChildGoesThroughTheClient) {
  HWND a = Child("a");
  Child("b");
  // The active child is b, so the close must act on the child addressed.
  SendMessage(a, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(a));
}

TEST_F(Mdi, ADesktopWindowOfTheSameClassStandsAlone) {
  // Same procedure, but no MDI client above the window, so the child defaults must also work
  // without one. The position is in screen coordinates here.
  HWND desk = CreateWindow("mditestchild", "desk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(GetParent(desk), nullptr);
  EXPECT_EQ(GetActiveWindow(), desk);
  RECT r{};
  GetWindowRect(desk, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 60);
  SendMessage(desk, WM_CLOSE, 0, 0);  // the MDI child default closes it as any window
  EXPECT_FALSE(IsWindow(desk));
  EXPECT_EQ(GetActiveWindow(), frame);
}

}  // namespace
