// Text window procedure and creation details: keys, scrolling, layout of controls, titles, placement.
#include "textwindow_fixture.h"

#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace {

// Drives text windows with the messages a user's keys and scroll bar would send, then checks the
// window's record and real geometry. Make creates a window and pumps the messages its creation
// posted, so a test sees the settled state; Fill prints numbered lines to give it something to
// scroll. State passes through globals such as gCustomWindowRequest and gLastInvite, which have to
// be set before Make is called.
struct TextWindowProcedure : ::testing::Test {
  TextWindowFixture fixture;
  void SetUp() override { fixture.SetUp(); }
  void TearDown() override { fixture.TearDown(); }
  HWND Make(const char* title, int type, int quiet = 0) {
    HWND w = CreateWindowOfType(title, type, quiet);
    PumpMessages();
    return w;
  }
  static void Fill(HWND window, int lines) {
    for (int i = 0; i < lines; ++i) PrintToWindow(window, ("line " + std::to_string(i)).c_str(), 1);
  }
};

TEST_F(TextWindowProcedure, HomeEndAndPageKeysScrollTheText) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  Fill(status, 300);
  SendMessage(status, WMU_INPUT_KEY, VK_HOME, 0);
  EXPECT_EQ(r->scrollPos, 0);
  SendMessage(status, WMU_INPUT_KEY, VK_NEXT, 0);
  RECT area;
  GetTextArea(status, &area, 0);
  // scrollPos counts rows from 0 at the oldest, so one page down from 0 lands on the number of
  // whole rows in the text area: 20 for an area of 320 pixels with rows of 16.
  EXPECT_EQ(r->scrollPos, (area.bottom - area.top) / r->lineHeight);
  SendMessage(status, WMU_INPUT_KEY, VK_END, 0);
  EXPECT_EQ(r->scrollPos, r->scrollMax);
  EXPECT_EQ(r->scrollMax, r->rowCount - 1);
}

// The paging key is sent to the channel window, but the focus decides what it moves. The caret
// starts at 50 and goes up by one text page, to 30 for a page of 20, or stops at 0 when the page
// has 50 rows or more.
TEST_F(TextWindowProcedure, PageUpWithTheNickListFocusedMovesTheSelectionNotTheText) {
  HWND channel = Make("#list", WT_CHANNEL);
  WindowInfo* r = FindWindowByHandle(channel);
  ASSERT_NE(r->listWnd, nullptr);
  for (int i = 0; i < 60; ++i) SendMessage(r->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("nick" + std::to_string(i)).c_str()));
  Fill(channel, 100);
  SendMessage(r->listWnd, LB_SETCARETINDEX, 50, 0);
  SetFocus(r->listWnd);
  int pos = r->scrollPos;
  SendMessage(channel, WMU_INPUT_KEY, VK_PRIOR, 0);
  RECT area;
  GetTextArea(channel, &area, 0);
  int page = (area.bottom - area.top) / r->lineHeight;
  EXPECT_EQ(r->scrollPos, pos);
  EXPECT_EQ(SendMessage(r->listWnd, LB_GETCARETINDEX, 0, 0), page >= 50 ? 0 : 50 - page);
  // The moved caret also becomes the one selected row of the list.
  EXPECT_EQ(SendMessage(r->listWnd, LB_GETSELCOUNT, 0, 0), 1);
}

TEST_F(TextWindowProcedure, LayoutKeepsAScrolledBackViewAndFollowsTheBottom) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  Fill(status, 300);
  // One page up puts scrollPos below scrollMax. A layout must leave such a view where it is, yet
  // keep a view that stands at the bottom there.
  SendMessage(status, WM_VSCROLL, SB_PAGEUP, 0);
  int pos = r->scrollPos;
  LayoutWindowControls(status, 0);
  EXPECT_EQ(r->scrollPos, pos);
  SendMessage(status, WM_VSCROLL, SB_BOTTOM, 0);
  LayoutWindowControls(status, 0);
  EXPECT_EQ(r->scrollPos, r->scrollMax);
  // The text area ends where the scroll bar and the input line begin.
  RECT area, bar, input;
  GetTextArea(status, &area, 1);
  GetWindowRect(r->scrollWnd, &bar);
  GetWindowRect(r->inputWnd, &input);
  // GetWindowRect answers in screen coordinates while the text area is in client ones, so both
  // corners are converted before they are compared.
  POINT b = {bar.left, bar.top}, i = {input.left, input.top};
  ScreenToClient(status, &b);
  ScreenToClient(status, &i);
  EXPECT_EQ(area.right, b.x);
  EXPECT_EQ(area.bottom, i.y);
}

TEST_F(TextWindowProcedure, ALinksWindowWithFewRowsCannotScroll) {
  gLinksAsList = 0;
  HWND links = Make("Links List", WT_LINKS);
  WindowInfo* r = FindWindowByHandle(links);
  Fill(links, 3);
  UpdateScrollRange(r, 1);
  // The rowCount - 1 rule of the status window would give 2 for three rows; here a range of 0
  // keeps the view from moving.
  EXPECT_EQ(r->scrollMax, 0);
}

TEST_F(TextWindowProcedure, AListOnlyCustomWindowOverlapsItsEdgesByOnePixel) {
  // Creation takes a custom window's flags and placement from this global. Resetting it first
  // drops whatever an earlier request left.
  gCustomWindowRequest = CustomWindowRequest{};
  gCustomWindowRequest.flags = CWF_LIST;
  gCustomWindowRequest.x = gCustomWindowRequest.y = CW_USEDEFAULT;
  gCustomWindowRequest.width = gCustomWindowRequest.height = CW_USEDEFAULT;
  HWND custom = Make("@list", WT_CUSTOM);
  WindowInfo* r = FindWindowByHandle(custom);
  ASSERT_EQ(r->subType, WST_CUSTOM_LIST);
  RECT client, list;
  GetClientRect(custom, &client);
  GetWindowRect(r->listWnd, &list);
  POINT p = {list.left, list.top};
  ScreenToClient(custom, &p);
  EXPECT_EQ(p.x, -1);
  EXPECT_EQ(p.y, -1);
  // From -1 to one pixel past the right edge makes two pixels more than the client width: 202 for
  // a client of 200.
  EXPECT_EQ(list.right - list.left, client.right + 2);
}

TEST_F(TextWindowProcedure, LongTitlesAreCutWithAnEllipsis) {
  std::string title(300, 't');
  title[0] = '#';
  HWND channel = Make(title.c_str(), WT_CHANNEL);
  ASSERT_NE(channel, nullptr);
  // 246 characters are kept and three dots added, so the 300 characters become a name of 249.
  EXPECT_EQ(FindWindowByHandle(channel)->name, title.substr(0, 246) + "...");
}

TEST_F(TextWindowProcedure, CascadeSkipsOccupiedSlotsAndNewWindowsJoinAMaximisedSet) {
  HWND a = Make("#a", WT_CHANNEL);
  HWND b = Make("#b", WT_CHANNEL);
  RECT ra, rb;
  GetNormalRect(a, &ra);
  GetNormalRect(b, &rb);
  // Two slots may share one coordinate; only the same left and top together would put #b exactly
  // over #a.
  EXPECT_FALSE(ra.left == rb.left && ra.top == rb.top);
  SendMessage(gMdiClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
  PumpMessages();
  gActiveChild = b;
  HWND c = Make("#c", WT_CHANNEL);
  EXPECT_TRUE(IsZoomed(c));
}

// Creating the channel uses the invitation up: gLastInvite is emptied, so a second window of the
// same name opens normally.
TEST_F(TextWindowProcedure, AnInvitedChannelOpensMinimisedOnce) {
  gLastInvite = "#invited";
  HWND first = Make("#invited", WT_CHANNEL);
  // A minimised window may be iconic in the client or hidden behind its switchbar button, so
  // either counts.
  EXPECT_TRUE(IsIconic(first) || !IsWindowVisible(first));
  EXPECT_TRUE(gLastInvite.empty());
  SendMessage(first, WM_CLOSE, 0, 0);
  HWND second = Make("#invited", WT_CHANNEL);
  EXPECT_FALSE(IsIconic(second));
}

// A quiet value of 5 is turned into 0 and the window opens normally, while 1 is kept in the record
// and opens the window minimised.
TEST_F(TextWindowProcedure, AChatMadeWithQuietFiveOpensNormallyAndIsNotQuiet) {
  HWND chat = Make("Chat carol", WT_QUERY, 5);
  ASSERT_NE(chat, nullptr);
  EXPECT_FALSE(IsIconic(chat));
  EXPECT_EQ(FindWindowByHandle(chat)->quiet, 0);
  HWND quiet = Make("Chat dave", WT_QUERY, 1);
  EXPECT_TRUE(IsIconic(quiet) || !IsWindowVisible(quiet));
  EXPECT_EQ(FindWindowByHandle(quiet)->quiet, 1);
}

// The frame bits of a custom window, compared whole: a caption is the border and dialog-frame bits
// together, so "no dialog frame" shows as a frame without the dialog-frame bit (+b) or with exactly
// the caption's bits (+t), and the dialog frame added without +t, +f, +s and +b as that bit alone.
TEST_F(TextWindowProcedure, CustomWindowFrames) {
  constexpr DWORD kFrameBits = WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  struct Case {
    int flags;
    DWORD frame;
  };
  const Case cases[] = {
      {CWF_CAPTION, WS_CAPTION},
      {CWF_BORDER, WS_BORDER},
      {CWF_THICKFRAME, WS_THICKFRAME},
      {CWF_MINBOX, WS_DLGFRAME | WS_MINIMIZEBOX},
      {CWF_CAPTION | CWF_MAXBOX, WS_CAPTION | WS_MAXIMIZEBOX},
  };
  int n = 0;
  for (const Case& c : cases) {
    gCustomWindowRequest = CustomWindowRequest{};
    gCustomWindowRequest.flags = CWF_DESKTOP | CWF_SCROLLBAR | c.flags;
    gCustomWindowRequest.x = gCustomWindowRequest.y = CW_USEDEFAULT;
    gCustomWindowRequest.width = gCustomWindowRequest.height = CW_USEDEFAULT;
    // The running number gives each case its own window name, as the earlier windows are still
    // open.
    HWND w = Make(("@frame" + std::to_string(n++)).c_str(), WT_CUSTOM);
    ASSERT_NE(w, nullptr);
    DWORD style = static_cast<DWORD>(GetWindowLong(w, GWL_STYLE));
    // The whole mask is compared, so a surplus frame bit fails the case just as a lacking one
    // does.
    EXPECT_EQ(style & kFrameBits, c.frame) << std::hex << "flags " << c.flags;
  }
}

}  // namespace

namespace {

// Esc minimises as the user's own minimise does: into the switchbar, where the window lives iconic and
// hidden as its button.
TEST_F(TextWindowProcedure, EscMinimisesAsTheUsersOwnMinimise) {
  HWND query = Make("bob", WT_QUERY);
  ASSERT_TRUE(IsMdiChild(query));
  ShowWindow(query, SW_SHOWNORMAL);  // a query may open minimised
  ASSERT_FALSE(IsIconic(query));
  // Both settings are put back right after the key, before the checks, so that they do not reach
  // later tests.
  int savedEsc = gEscMinimises, savedBar = gSwitchbarOn;
  gEscMinimises = 1;
  gSwitchbarOn = 1;
  SendMessage(query, WMU_INPUT_KEY, VK_ESCAPE, 0);
  gEscMinimises = savedEsc;
  gSwitchbarOn = savedBar;
  EXPECT_TRUE(IsIconic(query));
  EXPECT_FALSE(IsWindowVisible(query));
}

}  // namespace

namespace {

// The scroll range belongs to windows with a scroll bar: a list window's scroll state stays as it is.
TEST_F(TextWindowProcedure, OnlyAWindowWithAScrollBarHasItsScrollRangeSet) {
  HWND list = Make("Channels List", WT_CHANNEL_LIST);
  WindowInfo* r = FindWindowByHandle(list);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->scrollWnd, nullptr);
  // These numbers do not fit together on purpose: a computed range for 40 rows would give 39, so a
  // surviving 7 and 3 prove that nothing was written in the three modes.
  r->rowCount = 40;
  r->scrollMax = 7;
  r->scrollPos = 3;
  for (int mode : {0, 1, 2}) {
    UpdateScrollRange(r, mode);
    EXPECT_EQ(r->scrollMax, 7) << "mode " << mode;
    EXPECT_EQ(r->scrollPos, 3) << "mode " << mode;
  }
  // No rows stand behind the made-up count, so it goes back to 0 before the window is closed.
  r->rowCount = 0;
}

}  // namespace
