// The switchbar in the running program: labels, layout, painting, clicks, minimising into the bar,
// system menu items and docking by dragging.
#include "support/app_fixture.h"

#include "core/core.h"
#include "core/frame.h"
#include "core/options.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "ui/switchbar.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests lay the bar out at a known size, then read each record's buttonRect or click in the
// middle of it. Settings such as gSwitchbarSide are globals, so tests that change them put them
// back at the end.
class Switchbar : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    // A fatal failure here keeps the test body from running, so the tests can use both windows
    // without checking them again.
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr && gSwitchbarWnd != nullptr; }, 5000, "the bar"));
  }
  // Gives the bar a client width and lays it out again.
  static void SetBarWidth(int width) {
    SetWindowPos(gSwitchbarWnd, nullptr, 0, 0, width, gSwitchbarSize + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Called directly rather than left to the message loop, so the button rectangles are up to
    // date when this returns.
    LayoutSwitchbar();
  }
  // Gives a useful point only after a layout in which the window has a button.
  static POINT MiddleOf(HWND window) {
    const RECT& r = FindWindowByHandle(window)->buttonRect;
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static void Click(HWND window) {
    POINT at = MiddleOf(window);
    SimulateMouse(gSwitchbarWnd, WM_LBUTTONDOWN, at.x, at.y);
    SimulateMouse(gSwitchbarWnd, WM_LBUTTONUP, at.x, at.y);
    // Gives the program time to carry out what the click started before the caller looks at the
    // windows.
    RunLoopFor(50);
  }
};

TEST_F(Switchbar, LabelsByKindOfWindow) {
  struct Case {
    int type, subType;
    const char* name;
    const char* label;  // null: no button
  } cases[] = {
      {WT_STATUS, 0, "Status Window", "Status"},     {WT_CHANNEL, 0, "#wyst", "#wyst"},
      {WT_CUSTOM, 0, "@pic", "@pic"},                 {WT_QUERY, WST_QUERY, "bob", "bob"},
      {WT_QUERY, WST_MESSAGES, "Message Window", "Messages"}, {WT_QUERY, WST_CHAT, "Chat carol", "carol"},
      {WT_QUERY, WST_FSERV, "Fserve", "Fserve"},     {WT_DCC, WST_SEND, "Send a.txt", "Send a.txt"},
      {WT_CHANNEL_LIST, 0, "x", "Channels"},          {WT_FINGER, 0, "x", "Finger"},
      {WT_LINKS, 0, "x", "Links"},                    {WT_URL_LIST, 0, "x", nullptr},
      {WT_NOTIFY_LIST, 0, "x", nullptr},              {WT_DISCARDED, 0, "x", nullptr},
  };
  // The records are filled in by hand and belong to no real window, so only the type, subtype and
  // name decide the label. Some kinds ignore the name (a channel list called x is labelled
  // Channels), and a chat drops its first word.
  for (const Case& c : cases) {
    WindowInfo record;
    record.type = static_cast<BYTE>(c.type);
    record.subType = static_cast<BYTE>(c.subType);
    record.name = c.name;
    const char* label = GetSwitchbarLabel(&record);
    // The text needs EXPECT_STREQ, which compares characters; EXPECT_EQ on two char pointers would
    // compare addresses.
    if (c.label == nullptr)
      EXPECT_EQ(label, nullptr) << c.name;
    else
      EXPECT_STREQ(label, c.label) << c.name;
  }
  EXPECT_EQ(GetSwitchbarLabel(nullptr), nullptr);
  WindowInfo send;
  send.type = WT_DCC;
  send.name = "Send a.txt";
  // The table above needed this option on for its DCC row. Off, the same kind of window gets null,
  // meaning no button.
  gSwitchbarDccs = 0;
  EXPECT_EQ(GetSwitchbarLabel(&send), nullptr) << "DCC windows get buttons only with the option";
  gSwitchbarDccs = 1;
}

TEST_F(Switchbar, ButtonWidthsOfATopBar) {
  std::vector<HWND> windows = {gStatusWnd};
  for (int i = 1; i < 20; ++i) windows.push_back(CreateWindowOfType(("#c" + std::to_string(i)).c_str(), WT_CHANNEL, 1));
  struct Case {
    int shown;  // windows with a button, the status window first
    int fixed;
    int labelWidth;
    // The bar is 300 wide and a button is its label plus 5, with 3 more to the next one. Eight
    // buttons take 8 x 37 = 296. Twenty stay at 26 instead of shrinking to 300 / 20 = 15. A single
    // button stops at 85 when fixed and takes 297 when not.
    int buttonWidth;
  } cases[] = {{8, 1, 29, 34}, {20, 1, 21, 26}, {1, 1, 80, 85}, {1, 0, 292, 297}};
  gSwitchbarSide = SBS_TOP;
  for (const Case& c : cases) {
    // Chooses the number of buttons by flag, so no windows have to be closed between cases. It
    // must come before the layout, which counts the flagged windows.
    for (size_t i = 0; i < windows.size(); ++i) FindWindowByHandle(windows[i])->inSwitchbar = i < static_cast<size_t>(c.shown);
    gSwitchbarFixedButtons = c.fixed;
    SetBarWidth(300);
    EXPECT_EQ(gSwitchbarButtonWidth, c.labelWidth) << c.shown << " windows";
    const WindowInfo* first = FindWindowByHandle(windows[0]);
    EXPECT_EQ(first->buttonPos, 1);
    EXPECT_EQ(first->buttonRect.left, 1);
    EXPECT_EQ(first->buttonRect.right - first->buttonRect.left, c.buttonWidth);
    EXPECT_EQ(first->buttonRect.top, 2);
    EXPECT_EQ(first->buttonRect.bottom, gSwitchbarSize - 4);
    if (c.shown > 1) {
      const WindowInfo* second = FindWindowByHandle(windows[1]);
      EXPECT_EQ(second->buttonPos, 2);
      EXPECT_EQ(second->buttonRect.left, first->buttonRect.right + 3);
    }
    // Position 0 means no button. The one-window cases run after the twenty-window case, so they
    // also show that a layout clears the position left by an earlier one.
    EXPECT_EQ(FindWindowByHandle(windows.back())->buttonPos, c.shown == 20 ? 20 : 0);
  }
  gSwitchbarFixedButtons = 1;
}

TEST_F(Switchbar, ButtonHeightsOfASideBar) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 1);
  struct Case {
    int side, fixed, height;
    // Two windows share the bar, with 4 pixels between buttons. Fixed buttons are 18 high.
    // Otherwise each gets half the bar: 400 / 2 - 4 = 196. In a bar 30 high that would leave 11,
    // but the height stops at 20 and the second button runs past the end.
    int left, right, buttonHeight;  // of each button: x span and bottom - top
  } cases[] = {{SBS_LEFT, 1, 400, 1, 76, 21 - 3 + 0}, {SBS_RIGHT, 1, 400, 4, 78, 21 - 3},
               {SBS_LEFT, 0, 400, 1, 76, 199 - 3}, {SBS_LEFT, 0, 30, 1, 76, 23 - 3}};
  for (const Case& c : cases) {
    gSwitchbarSide = c.side;
    gSwitchbarFixedButtons = c.fixed;
    SetWindowPos(gSwitchbarWnd, nullptr, 0, 0, 80, c.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayoutSwitchbar();
    const WindowInfo* status = FindWindowByHandle(gStatusWnd);
    const WindowInfo* second = FindWindowByHandle(channel);
    EXPECT_EQ(status->buttonRect.left, c.left);
    EXPECT_EQ(status->buttonRect.right, c.right);
    EXPECT_EQ(status->buttonRect.top, 2);
    EXPECT_EQ(status->buttonRect.bottom - status->buttonRect.top, c.buttonHeight) << c.side << c.fixed << c.height;
    EXPECT_EQ(second->buttonRect.top, status->buttonRect.bottom + 4);
  }
  gSwitchbarSide = SBS_TOP;
  gSwitchbarFixedButtons = 1;
}

TEST_F(Switchbar, TuckingAWindowAwayHidesTheOtherMinimisedOnes) {
  HWND a = CreateWindowOfType("#a", WT_CHANNEL, 0);
  HWND b = CreateWindowOfType("#b", WT_CHANNEL, 0);
  HWND c = CreateWindowOfType("#c", WT_CHANNEL, 0);
  // Minimised the ordinary way, so the window starts out iconic but still visible; the calls below
  // differ in whether they hide it.
  ShowWindow(a, SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(IsIconic(a) && IsWindowVisible(a));
  MinimizeToSwitchbar(b, 0);
  EXPECT_TRUE(IsWindowVisible(a)) << "without the flag the others stay";
  // Brings the window back so that the second call, now with the flag, starts from the same state
  // as the first.
  ShowWindow(b, SW_SHOWNORMAL);
  MinimizeToSwitchbar(b, 1);
  EXPECT_FALSE(IsWindowVisible(a));
  EXPECT_TRUE(IsIconic(a));
  EXPECT_TRUE(IsIconic(b) && !IsWindowVisible(b));
  EXPECT_TRUE(IsWindowVisible(c) && !IsIconic(c));
}

TEST_F(Switchbar, LongLabelsAreCutWithDotsAndKeepOneCharacter) {
  HDC dc = GetDC(gSwitchbarWnd);
  // Width 0 stands for a bar not laid out yet: the label is returned whole instead of being cut to
  // nothing.
  gSwitchbarButtonWidth = 0;
  EXPECT_EQ(FitSwitchbarLabel(dc, "#a-very-long-channel-name"), "#a-very-long-channel-name") << "before a layout";
  gSwitchbarButtonWidth = 200;
  EXPECT_EQ(FitSwitchbarLabel(dc, "#wyst"), "#wyst");
  gSwitchbarButtonWidth = 60;
  std::string cut = FitSwitchbarLabel(dc, "#a-very-long-channel-name");
  // The checks below subtract 3 from an unsigned size, which would wrap round for a shorter
  // string, so this one must stop the test.
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  // Compares with a prefix of whatever length was kept, because how many characters fit depends on
  // the font.
  EXPECT_EQ(cut.substr(0, cut.size() - 3), std::string("#a-very-long-channel-name").substr(0, cut.size() - 3));
  // Even the shortest result is wider than this button; keeping the first character takes
  // precedence over fitting.
  gSwitchbarButtonWidth = 1;
  EXPECT_EQ(FitSwitchbarLabel(dc, "#abc"), "#...") << "never fewer than one character";
  ReleaseDC(gSwitchbarWnd, dc);
}

TEST_F(Switchbar, ClickingTheActiveButtonTucksItsWindowAwayAndAgainBringsItBack) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  ShowWindow(channel, SW_SHOWNORMAL);
  ActivateWindow(channel);
  // The new channel needs a laid-out button before it can be clicked.
  SetBarWidth(600);
  RunLoopFor(50);
  Click(channel);
  EXPECT_TRUE(IsIconic(channel));
  EXPECT_FALSE(IsWindowVisible(channel));
  EXPECT_TRUE(IsWindowVisible(gStatusWnd)) << "the next child comes to the top";
  Click(channel);
  EXPECT_FALSE(IsIconic(channel));
  EXPECT_TRUE(IsWindowVisible(channel));
  EXPECT_EQ(gActiveChild, channel);
  // Ctrl+click on a tucked-away window does nothing; Shift+click closes through the close command.
  Click(channel);
  ASSERT_TRUE(IsIconic(channel));
  SimulateKey(nullptr, VK_CONTROL, true);
  Click(channel);
  // The key goes up only after Click has run the loop, so the click is handled with it held.
  // Leaving it down would change the meaning of the next click.
  SimulateKey(nullptr, VK_CONTROL, false);
  EXPECT_TRUE(IsIconic(channel));
  EXPECT_FALSE(IsWindowVisible(channel));
  SimulateKey(nullptr, VK_SHIFT, true);
  Click(channel);
  SimulateKey(nullptr, VK_SHIFT, false);
  RunLoopUntil([&] { return !IsWindow(channel); }, 2000, "the channel closed");
}

TEST_F(Switchbar, RestoringFromTheBarTilesWhenAutomaticTilingIsOn) {
  HWND a = CreateWindowOfType("#a", WT_CHANNEL, 0);
  HWND b = CreateWindowOfType("#b", WT_CHANNEL, 0);
  SetBarWidth(600);
  MinimizeToSwitchbar(a, 1);
  ActivateWindow(b);
  gAutoTile = 1;
  // Automatic tiling is on only for this click, which restores the first window from the bar while
  // the second is active.
  Click(a);
  gAutoTile = 0;
  EXPECT_TRUE(RunLoopUntil(
      [&] {
        RECT ra = {}, rb = {}, overlap = {};
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        // Windows that merely share an edge count as side by side: IntersectRect returns zero when
        // the overlap is empty.
        return !IsIconic(a) && !IntersectRect(&overlap, &ra, &rb);
      },
      10000, "the windows tiled side by side"));
}

TEST_F(Switchbar, SystemMenuItemsFollowTheWindowsState) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  HMENU menu = GetSystemMenu(channel, FALSE);
  ASSERT_NE(menu, nullptr);
  // GetMenuState returns -1 for an item that isn't in the menu, and that value has the grey bit
  // set, so a missing item would read as greyed.
  auto grey = [&](UINT item) { return (GetMenuState(menu, item, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  struct Case {
    int show;
    bool restore, move, size, minimise, maximise;  // greyed
  } cases[] = {{SW_SHOWNORMAL, true, false, false, false, false},
               {SW_SHOWMAXIMIZED, false, true, true, false, true},
               {SW_SHOWMINIMIZED, false, true, true, true, false}};
  for (const Case& c : cases) {
    // The window is put in the state first, since the menu items are worked out from what it is at
    // the time of the call. Restore is grey only for the normal state, while move and size are
    // grey for the other two.
    ShowWindow(channel, c.show);
    UpdateSystemMenuItems(channel);
    EXPECT_EQ(grey(SC_RESTORE), c.restore) << c.show;
    EXPECT_EQ(grey(SC_MOVE), c.move) << c.show;
    EXPECT_EQ(grey(SC_SIZE), c.size) << c.show;
    EXPECT_EQ(grey(SC_MINIMIZE), c.minimise) << c.show;
    EXPECT_EQ(grey(SC_MAXIMIZE), c.maximise) << c.show;
  }
}

TEST_F(Switchbar, TheSideOfAPointIsTheTriangleItFallsIn) {
  struct Case {
    POINT point;
    // The two diagonals of the 400 x 300 area make four triangles. At x 10 they cross at y 7.5 and
    // 292.5, and 150 lies between them, so the side is left. A point outside the area gives back
    // the side passed as the last argument.
    int side;
  } cases[] = {{{200, 10}, SBS_TOP}, {{200, 290}, SBS_BOTTOM}, {{10, 150}, SBS_LEFT},
               {{390, 150}, SBS_RIGHT}, {{-5, 150}, SBS_TOP /* outside: the last one */}};
  for (const Case& c : cases) EXPECT_EQ(SwitchbarSideOfPoint(c.point, 400, 300, SBS_TOP), c.side) << c.point.x << "," << c.point.y;
}

TEST_F(Switchbar, DraggingEmptySpaceDocksTheBarAfterFourMoves) {
  gSwitchbarSide = SBS_TOP;
  LayoutFrame();
  RunLoopFor(50);
  RECT client = {};
  GetClientRect(gMainWnd, &client);
  POINT bar = {0, 0};
  // Mouse messages to the bar use its own client coordinates, so the bar's origin within the main
  // window is needed to aim at a point far below the bar.
  MapWindowPoints(gSwitchbarWnd, gMainWnd, &bar, 1);
  RECT barRect = {};
  GetClientRect(gSwitchbarWnd, &barRect);
  // Near the right end, beyond the few buttons: a press on a button would be a click and not a
  // drag.
  int emptyX = barRect.right - 5, emptyY = 5;
  // A point in the left triangle, in bar client coordinates.
  int leftX = 10, leftY = client.bottom / 2 + gToolbarHeight / 2 - bar.y;
  auto drag = [&](int moves) {
    SimulateMouse(gSwitchbarWnd, WM_LBUTTONDOWN, emptyX, emptyY);
    // Each move lands one pixel further on, so no two moves repeat the same position.
    for (int i = 0; i < moves; ++i) SimulateMouse(gSwitchbarWnd, WM_MOUSEMOVE, leftX + i, leftY);
    SimulateMouse(gSwitchbarWnd, WM_LBUTTONUP, leftX, leftY);
    RunLoopFor(100);
    EXPECT_EQ(gSwitchbarDragState, SBD_IDLE);
  };
  // The release comes far from the press, in the left triangle, yet nothing docks: the number of
  // moves decides, not the distance.
  drag(0);
  EXPECT_EQ(gSwitchbarSide, SBS_TOP) << "a press and release without movement";
  drag(3);
  EXPECT_EQ(gSwitchbarSide, SBS_TOP) << "three small movements";
  drag(4);
  EXPECT_EQ(gSwitchbarSide, SBS_LEFT);
  RECT docked = {};
  GetClientRect(gSwitchbarWnd, &docked);
  EXPECT_EQ(docked.right, kSwitchbarSideWidth);
  gSwitchbarSide = SBS_TOP;
  LayoutFrame();
}

// The colour at a point of the bar's backing image.
COLORREF BarPixel(int x, int y) {
  HDC dc = GetDC(gSwitchbarWnd);
  COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(gSwitchbarWnd, dc);
  return colour;
}

TEST_F(Switchbar, ATransfersProgressFillsItsButton) {
  HWND window = CreateWindowOfType("Send a.txt", WT_DCC, 1);
  ASSERT_NE(window, nullptr);
  WindowInfo* record = FindWindowByHandle(window);
  record->subType = WST_SEND;
  SetBarWidth(600);
  auto* session = new DccSendSession();
  session->window = window;
  // Linked at the head of the program's own list, so that painting can find the transfer belonging
  // to this window. The test owns the session and takes it out of the list again before deleting
  // it.
  session->next = gDccSends;
  gDccSends = session;
  const RECT r = record->buttonRect;
  // A row below the text, so that label pixels can't be mistaken for the fill.
  int y = r.bottom - 1;  // below the label
  auto filledAt = [&](int x) {
    PaintSwitchbar(record);
    return BarPixel(x, y);
  };
  int left = r.left + 2;
  session->percentage = 0;
  EXPECT_NE(filledAt(left), 0xFFFFFFu) << "nothing at 0 %";
  session->percentage = 1;
  // White inverted is black, so the filled column reads 0x000000; the column next to it must still
  // be unfilled at 1 %.
  EXPECT_EQ(filledAt(left) & 0xFFFFFF, 0x000000u) << "one inverted white pixel at 1 %";
  EXPECT_NE(BarPixel(left + 1, y) & 0xFFFFFF, 0x000000u);
  // Painting at 1 % has moved the threshold on to the next percentage.
  EXPECT_EQ(session->switchbarThreshold, 2);
  session->percentage = 50;
  // A threshold of -1 marks the transfer as ended. The grey 0x808080 inverted reads as 0x7F7F7F,
  // and at 50 % the first column is well inside the fill.
  session->switchbarThreshold = -1;
  EXPECT_EQ(filledAt(left) & 0xFFFFFF, 0x7F7F7Fu) << "an ended transfer fills grey (inverted)";
  gDccSends = session->next;
  delete session;
}

TEST_F(Switchbar, NewTextAndHighlightColourTheLabel) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 1);
  WindowInfo* record = FindWindowByHandle(channel);
  SetBarWidth(600);
  auto count = [&](COLORREF colour) {
    // Changing the activity alters only the record, so the button is painted again before its
    // pixels are counted.
    PaintSwitchbar(record);
    int n = 0;
    const RECT r = record->buttonRect;
    for (int x = r.left; x <= r.right; ++x)
      for (int y = r.top; y <= r.bottom; ++y) n += (BarPixel(x, y) & 0xFFFFFF) == colour;
    return n;
  };
  record->activity = SBM_NONE;
  // Shows that the button doesn't contain this colour by itself, which gives the count in the next
  // step its meaning.
  EXPECT_EQ(count(kSwitchbarNewTextColour), 0);
  record->activity = SBM_NEW_TEXT;
  EXPECT_GT(count(kSwitchbarNewTextColour), 5);
  record->activity = SBM_HIGHLIGHT;
  EXPECT_GT(count(kSwitchbarHighlightColour), 5);
}

}  // namespace
