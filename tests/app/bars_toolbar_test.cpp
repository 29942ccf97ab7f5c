// The toolbar in the running program: its messages, clicks, state images, sizes, drawing and tool tip.
#include "support/app_fixture.h"
#include "support/bmp_writer.h"

#include "core/background.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/testing.h"
#include "ui/toolbar.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Global because a window procedure can't reach the test object. RecordCommands empties it, so
// commands from an earlier test don't count.
std::vector<int> gCommandsSeen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The low word of wParam is the command id; the high word is a notification code the tests don't
  // need.
  if (message == WM_COMMAND) gCommandsSeen.push_back(LOWORD(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

class Toolbar : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr && gToolbarWnd != nullptr; }, 5000, "the toolbar"));
    data = GetToolbarData(gToolbarWnd);
    ASSERT_NE(data, nullptr);
  }
  void TearDown() override {
    // Runs even if SetUp stopped early, when there is no recorder to remove. The toolbar gets its
    // real parent back before the recorder is destroyed, so it never points at a dead window.
    if (recorder != nullptr) {
      data->parent = gMainWnd;
      DestroyWindow(recorder);
    }
    WystAppTest::TearDown();
  }
  // Commands go to a window of the test instead of the frame.
  void RecordCommands() {
    WNDCLASS wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "BarsRecorder";
    RegisterClass(&wc);
    recorder = CreateWindow("BarsRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The toolbar sends its commands to data->parent, so replacing that one field is enough to
    // divert them.
    data->parent = recorder;
    gCommandsSeen.clear();
    gAppActive = gMainWnd;  // the toolbar answers the mouse only while the program is active
  }
  // The extra pixel matches the drawing, which puts a button one row lower than
  // GetToolbarButtonRect reports; ButtonPixels shifts its rectangle in the same way.
  POINT MiddleOf(int button) {
    RECT r = {};
    EXPECT_TRUE(GetToolbarButtonRect(data, button, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2 + 1};
  }
  void Mouse(UINT message, POINT at) { SimulateMouse(gToolbarWnd, message, at.x, at.y); }
  ToolbarData* data = nullptr;
  HWND recorder = nullptr;
};

TEST_F(Toolbar, MessagesByCommandId) {
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_BUTTONCOUNT, 0, 0), kToolbarButtonCount);
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_GETSTATE, 9999, 0), -1) << "an id no button has";
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_ENABLEBUTTON, 9999, 1), 0);
  // Ids run with the buttons: 1125 plus the index, so 1136 is button 11 and 1151 is button 26.
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_COMMANDTOINDEX, 1136, 0), 11);
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_GETSTATE, 1151, 0), 0) << "the notify button starts disabled";
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_GETSTATE, 1126, 0), TBSTATE_HIDDEN);
  EnableToolbarOnlineButtons(1);
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_GETSTATE, 1151, 0), TBSTATE_ENABLED);
  EnableToolbarOnlineButtons(0);
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_GETSTATE, 1151, 0), 0);
  EnableToolbarListButton(0);
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_GETSTATE, 1132, 0), 0);
  EnableToolbarListButton(1);
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_GETSTATE, 1132, 0), TBSTATE_ENABLED);
  ToolbarButton b = {};
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&b)), 1);
  EXPECT_EQ(b.style, TBSTYLE_SEP);
  EXPECT_EQ(b.image, kSeparatorWidth) << "separators stored with -1 become 5 wide";
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_DELETEBUTTON, kToolbarButtonCount, 0), 0) << "past the end";
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_ADDBITMAP, 10, MAKELPARAM(0, kToolbarBitmap)), 0) << "the same bitmap again";
  // The result is the index of the bitmap's first image. Adding the known bitmap gives 0 and adds
  // nothing, while a new one starts right after the built-in images, which is why the extra button
  // below uses kToolbarImageCount as its image.
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_ADDBITMAP, 4, MAKELPARAM(0, 99)), kToolbarImageCount) << "a new one follows";
  ToolbarButton extra = {kToolbarImageCount, 4242, TBSTATE_ENABLED, 0, {0, 0}};
  // Position 1000 is past the end, so the button is appended. Its index is then
  // kToolbarButtonCount, the one that was refused for deletion above and is accepted below.
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_INSERTBUTTON, 1000, reinterpret_cast<LPARAM>(&extra)), 1);
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_COMMANDTOINDEX, 4242, 0), kToolbarButtonCount) << "inserted at the end";
  EXPECT_EQ(SendMessage(gToolbarWnd, TB_DELETEBUTTON, kToolbarButtonCount, 0), 1);
}

TEST_F(Toolbar, StateImagesFollowTheirSwitches) {
  struct Case {
    void (*set)(int);
    int button, off, on;
  } cases[] = {{SetToolbarConnectImage, 0, 0, 1},
               {SetToolbarFingerImage, 16, 16, 17},
               {SetToolbarNotifyImage, 26, 26, 27},
               {SetToolbarUrlImage, 28, 28, 29}};
  for (const Case& c : cases) {
    // On comes before off, so both results are real changes and the button is left with its off
    // image.
    c.set(1);
    EXPECT_EQ(data->buttons[c.button].image, c.on) << c.button;
    c.set(0);
    EXPECT_EQ(data->buttons[c.button].image, c.off) << c.button;
  }
  struct Remote {
    int events, ctcps, image;
  } remotes[] = {{1, 1, 12}, {1, 0, 13}, {0, 1, 14}, {0, 0, 11}};
  // The remote button's image depends on two switches together: 12 for both, 13 for events alone,
  // 14 for CTCPs alone and 11 for neither.
  for (const Remote& r : remotes) {
    gEventsOn = r.events;
    gCtcpsOn = r.ctcps;
    SetToolbarRemoteImage(1);
    EXPECT_EQ(data->buttons[11].image, r.image);
  }
  gEventsOn = gCtcpsOn = 1;
}

TEST_F(Toolbar, HitTestingWalksTheVisibleButtons) {
  // With the built-in images the bar is 30 high and a button 24, so the row starts at (30 - 24) /
  // 2 + 2 = 5.
  int top = (gToolbarHeight - gToolbarButtonHeight) / 2 + 2;
  EXPECT_EQ(HitTestToolbar(data, 3, top + 2), -1) << "left of x 4";
  EXPECT_EQ(HitTestToolbar(data, 10, 0), -1) << "above the row";
  EXPECT_EQ(HitTestToolbar(data, 4, top), 0);
  int sepX = 4 + gToolbarButtonWidth + 8 - 1 + 1;  // button 1 is hidden; the separator follows button 0
  // A separator is reported as the complement of its index, here -3 for 2. A caller can therefore
  // treat any negative result as no button and still find out which separator was hit.
  EXPECT_EQ(HitTestToolbar(data, sepX, top), ~2);
  EXPECT_EQ(HitTestToolbar(data, sepX + kSeparatorWidth, top), 3);
  EXPECT_LT(HitTestToolbar(data, 5000, top), 0) << "past the last button";
}

TEST_F(Toolbar, AClickSendsItsCommandOnlyWhenReleasedOnTheButton) {
  RecordCommands();
  POINT tile = MiddleOf(31);
  POINT away = MiddleOf(35);
  Mouse(WM_LBUTTONDOWN, tile);
  Mouse(WM_LBUTTONUP, tile);
  RunLoopFor(50);
  // Button 31 sends 1125 + 31 = 1156, exactly once for a press and release.
  EXPECT_EQ(gCommandsSeen, std::vector<int>{kToolbarFirstCommand + 31});
  gCommandsSeen.clear();
  Mouse(WM_LBUTTONDOWN, tile);
  Mouse(WM_MOUSEMOVE, away);
  Mouse(WM_LBUTTONUP, away);
  RunLoopFor(50);
  EXPECT_TRUE(gCommandsSeen.empty()) << "released elsewhere";
  Mouse(WM_LBUTTONDOWN, tile);
  Mouse(WM_MOUSEMOVE, away);
  RunLoopFor(20);
  // While the mouse button is held, leaving the toolbar button only lifts it; the press isn't
  // given up, and coming back sinks it again.
  EXPECT_EQ(data->buttons[31].state & TBSTATE_PRESSED, 0);
  Mouse(WM_MOUSEMOVE, tile);
  RunLoopFor(20);
  EXPECT_NE(data->buttons[31].state & TBSTATE_PRESSED, 0) << "back over the button it sinks again";
  Mouse(WM_LBUTTONUP, tile);
  RunLoopFor(50);
  EXPECT_EQ(gCommandsSeen, std::vector<int>{kToolbarFirstCommand + 31});
  gCommandsSeen.clear();
  POINT notify = MiddleOf(26);  // disabled while offline
  Mouse(WM_LBUTTONDOWN, notify);
  Mouse(WM_LBUTTONUP, notify);
  RunLoopFor(50);
  EXPECT_TRUE(gCommandsSeen.empty()) << "a disabled button";
}

TEST_F(Toolbar, ARaisedButtonIsClearedOnceTheMouseIsOffTheBar) {
  RecordCommands();
  // Tool tips are off so that only the raised state of the button is at work here.
  gTooltipsOn = 0;
  Mouse(WM_MOUSEMOVE, MiddleOf(31));
  RunLoopFor(20);
  EXPECT_EQ(data->hot, 31);
  // The move goes to another window and the toolbar isn't told, so it has to notice by its timer
  // that the mouse has gone.
  SimulateMouse(gStatusWnd, WM_MOUSEMOVE, 5, 5);
  EXPECT_TRUE(RunLoopUntil([&] { return data->hot == -1; }, 1000, "the hover timer clears the raised button"));
  Mouse(WM_MOUSEMOVE, MiddleOf(31));
  RunLoopFor(20);
  gAppActive = nullptr;
  Mouse(WM_MOUSEMOVE, MiddleOf(31));
  RunLoopFor(20);
  EXPECT_EQ(data->hot, -1) << "a move while the program is not active";
  gTooltipsOn = 1;
}

TEST_F(Toolbar, AUserButtonPictureSetsTheSizes) {
  std::string path = HomePath("buttons.bmp");
  // The strip is divided evenly among the images: 370 / 37 gives a width of 10.
  std::ofstream(path, std::ios::binary) << MakeBmp24(370, 20, [](int x, int) { return x % 2 ? 0xFF0000u : 0x00FF00u; });
  ASSERT_EQ(SetBarPicture(&gToolButtonsPicture, path.c_str(), 0), 1);
  EXPECT_EQ(gToolbarImageWidth, 10);
  EXPECT_EQ(gToolbarImageHeight, 20);
  // A button is its image plus 9 each way, and the bar is the button's height plus 6: 20 becomes
  // 29, then 35.
  EXPECT_EQ(gToolbarButtonWidth, 19);
  EXPECT_EQ(gToolbarButtonHeight, 29);
  EXPECT_EQ(gToolbarHeight, 35);
  ClearBarPicture(&gToolButtonsPicture, 0);
  EXPECT_EQ(gToolbarImageWidth, 15);
  EXPECT_EQ(gToolbarHeight, 30);
  EXPECT_EQ(MeasureToolbarButtons(), 0) << "no change";
}

// The colours of the toolbar's backing image inside a button's rectangle.
std::vector<COLORREF> ButtonPixels(ToolbarData* data, int button, RECT* where) {
  InvalidateRect(gToolbarWnd, nullptr, TRUE);
  // Paints at once, so the pixels read below show the button's current state and picture, not an
  // earlier one.
  UpdateWindow(gToolbarWnd);
  GetToolbarButtonRect(data, button, where);
  OffsetRect(where, 0, 1);
  HDC dc = GetDC(gToolbarWnd);
  std::vector<COLORREF> pixels;
  // Stored row by row, so the pixel at (x, y) is at y * width + x. The test of the pressed image
  // indexes the vector this way.
  for (int y = where->top; y < where->bottom; ++y)
    for (int x = where->left; x < where->right; ++x) pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
  ReleaseDC(gToolbarWnd, dc);
  return pixels;
}

int Count(const std::vector<COLORREF>& pixels, COLORREF colour) {
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
}

TEST_F(Toolbar, ADisabledButtonIsEmbossedAndAnIndeterminateOneShowsOnlyItsShadow) {
  RECT r = {};
  COLORREF shadow = gColourPalette[kPaletteButtonShadow], light = gColourPalette[kPaletteButtonHighlight];
  std::vector<COLORREF> enabled = ButtonPixels(data, 31, &r);
  // An enabled button already has some shadow-coloured pixels, so the later counts are compared
  // with this one and not with zero.
  int enabledShadow = Count(enabled, shadow);
  SendMessage(gToolbarWnd, TB_ENABLEBUTTON, 1156, 0);
  std::vector<COLORREF> disabled = ButtonPixels(data, 31, &r);
  EXPECT_GT(Count(disabled, shadow), enabledShadow + 10);
  EXPECT_GT(Count(disabled, light), 10);
  SendMessage(gToolbarWnd, TB_SETSTATE, 1156, TBSTATE_ENABLED | TBSTATE_INDETERMINATE);
  std::vector<COLORREF> indeterminate = ButtonPixels(data, 31, &r);
  EXPECT_GT(Count(indeterminate, shadow), enabledShadow + 10);
  EXPECT_LT(Count(indeterminate, light), Count(disabled, light));
  SendMessage(gToolbarWnd, TB_SETSTATE, 1156, TBSTATE_ENABLED);
}

TEST_F(Toolbar, APressedImageSitsOnePixelRightAndLower) {
  RECT r = {};
  std::vector<COLORREF> raised = ButtonPixels(data, 31, &r);
  // The flag is set directly, which changes the drawing without a click and so sends no command.
  data->buttons[31].state |= TBSTATE_PRESSED;
  std::vector<COLORREF> pressed = ButtonPixels(data, 31, &r);
  data->buttons[31].state &= static_cast<BYTE>(~TBSTATE_PRESSED);
  int width = r.right - r.left, height = r.bottom - r.top;
  // The image's pixels of the window-tiling picture's blue, raised at (x, y), pressed at (x + 1, y + 1).
  const COLORREF blue = 0x944A1B;
  int seen = 0, moved = 0;
  // The margins leave out the button's edges and keep the shifted index (y + 1, x + 1) inside the
  // vector.
  for (int y = 3; y < height - 4; ++y)
    for (int x = 3; x < width - 4; ++x) {
      if (raised[static_cast<size_t>(y * width + x)] != blue) continue;
      ++seen;
      moved += pressed[static_cast<size_t>((y + 1) * width + x + 1)] == blue;
    }
  // Without this, an image with no blue at all would pass the next check as 0 equals 0.
  EXPECT_GT(seen, 10);
  EXPECT_EQ(moved, seen);
}

TEST_F(Toolbar, AUserButtonPictureReplacesTheImagesUntilItIsCleared) {
  RECT r = {};
  const COLORREF blue = 0x944A1B, red = 0x0000FF;  // a colour of the built-in tile image, the picture's
  ASSERT_GT(Count(ButtonPixels(data, 31, &r), blue), 10);
  std::string path = HomePath("buttons.bmp");
  // Fifteen pixels per image is the built-in size, so the layout stays the same and only the
  // pictures change, here to plain red.
  std::ofstream(path, std::ios::binary) << MakeBmp24(15 * kToolbarImageCount, 15, [](int, int) { return 0x0000FFu; });
  ASSERT_EQ(SetBarPicture(&gToolButtonsPicture, path.c_str(), 0), 1);
  std::vector<COLORREF> pictured = ButtonPixels(data, 31, &r);
  EXPECT_EQ(Count(pictured, blue), 0);
  EXPECT_GT(Count(pictured, red), 100);
  ClearBarPicture(&gToolButtonsPicture, 0);
  std::vector<COLORREF> plain = ButtonPixels(data, 31, &r);
  EXPECT_GT(Count(plain, blue), 10) << "the built-in images come back";
  EXPECT_EQ(Count(plain, red), 0);
}

TEST_F(Toolbar, ItsLastRowMeetsABottomSwitchbarInTheFrameColour) {
  gColourPalette[kPaletteWindowFrame] = 0x123456;  // apart from the highlight colour, whatever the theme
  // Side 0 is the bottom: there the toolbar's last row takes the frame colour, and for side 1 the
  // highlight colour.
  for (int side : {1, 0}) {
    gSwitchbarSide = side;
    InvalidateRect(gToolbarWnd, nullptr, TRUE);
    UpdateWindow(gToolbarWnd);
    RECT client = {};
    GetClientRect(gToolbarWnd, &client);
    HDC dc = GetDC(gToolbarWnd);
    COLORREF last = GetPixel(dc, client.right / 2, client.bottom - 1) & 0xFFFFFF;
    ReleaseDC(gToolbarWnd, dc);
    EXPECT_EQ(last, side == 0 ? 0x123456u : gColourPalette[kPaletteButtonHighlight] & 0xFFFFFF) << "side " << side;
  }
  gSwitchbarSide = 1;
}

TEST_F(Toolbar, TheBarPaintsNothingWhileTheHighlightColourIsBlack) {
  RECT r = {};
  COLORREF saved = gColourPalette[kPaletteButtonHighlight];
  gColourPalette[kPaletteButtonHighlight] = 0;
  std::vector<COLORREF> pixels = ButtonPixels(data, 31, &r);
  // Put back right after the painting, before the check, so that a failure can't leave the colour
  // black.
  gColourPalette[kPaletteButtonHighlight] = saved;
  EXPECT_EQ(Count(pixels, 0x944A1B), 0);
}

TEST_F(Toolbar, AHoveredButtonsTipComesAfterADelayAndGoesWhenTheMouseLeaves) {
  RecordCommands();
  gTooltipsOn = 1;
  // Zero means no tip was shown recently, so the first one has to wait for its delay.
  gTooltipTime = 0;
  // The moves are handled as they come, without waiting: the tip's delay must not pass meanwhile.
  Mouse(WM_MOUSEMOVE, MiddleOf(31));
  DrainMessages();
  ASSERT_NE(gTooltipWnd, nullptr);
  EXPECT_FALSE(IsWindowVisible(gTooltipWnd)) << "the first tip waits";
  EXPECT_TRUE(RunLoopUntil([] { return gTooltipWnd != nullptr && IsWindowVisible(gTooltipWnd); }, 2000, "the tip"));
  EXPECT_EQ(gTooltipButton, 31);
  HWND tip = gTooltipWnd;
  Mouse(WM_MOUSEMOVE, MiddleOf(32));
  DrainMessages();
  // The tip's window is kept and only hidden while it changes buttons; it is destroyed when the
  // mouse leaves the bar.
  EXPECT_EQ(gTooltipWnd, tip);
  EXPECT_FALSE(IsWindowVisible(tip)) << "another button's tip is hidden first";
  EXPECT_TRUE(RunLoopUntil([] { return IsWindowVisible(gTooltipWnd) && gTooltipButton == 32; }, 2000, "the next tip"));
  SimulateMouse(gStatusWnd, WM_MOUSEMOVE, 5, 5);
  EXPECT_TRUE(RunLoopUntil([] { return gTooltipWnd == nullptr; }, 2000, "the tip gone"));
  EXPECT_EQ(gTooltipButton, -1);
  gTooltipTime = static_cast<long long>(time(nullptr));  // as if a tip was up a moment ago, whatever the load
  Mouse(WM_MOUSEMOVE, MiddleOf(31));
  DrainMessages();
  ASSERT_NE(gTooltipWnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(gTooltipWnd)) << "soon after the last tip the next one comes at once";
  Mouse(WM_LBUTTONDOWN, MiddleOf(31));
  DrainMessages();
  EXPECT_EQ(gTooltipWnd, nullptr) << "a press removes the tip";
  // Ends the press at x 2, left of the first button, so no command is sent.
  Mouse(WM_LBUTTONUP, POINT{2, 2});
  DrainMessages();
}

TEST_F(Toolbar, HoverTextsFollowTheButtonsState) {
  EXPECT_STREQ(TooltipHoverText(0), "connect to IRC server");
  // The text is chosen from the program's state at each call, so changing the variable is enough,
  // with no repainting or mouse move.
  gConnecting = 1;
  EXPECT_STREQ(TooltipHoverText(0), "disconnect from IRC server");
  gConnecting = 0;
  EXPECT_STREQ(TooltipHoverText(16), "Finger");
  gFingerActive = 1;
  EXPECT_STREQ(TooltipHoverText(16), "Cancel Finger");
  gFingerActive = 0;
  EXPECT_STREQ(TooltipHoverText(35), "Help!");
  // Index 2 is a separator, which has a text of its own instead of a button's.
  EXPECT_STREQ(TooltipHoverText(2), "Where am I?");
}

TEST_F(Toolbar, RightClickTextsRunRoundAndTheTipStaysOverTheBar) {
  std::strcpy(gNick, "wysty");
  gAltNickInUse = 0;
  // Starts the run at its first text; each right-click tip then moves the index on by one.
  gTooltipRunIndex = 0;
  ShowTooltip(POINT{0, 5}, 0, 1);
  ASSERT_NE(gTooltipWnd, nullptr);
  RECT bar = {}, tip = {};
  GetWindowRect(gToolbarWnd, &bar);
  GetWindowRect(gTooltipWnd, &tip);
  EXPECT_EQ(tip.left, bar.left) << "a tip for the leftmost button starts at the bar's left edge";
  EXPECT_EQ(tip.top, bar.top + gToolbarHeight + 2);
  int first = gTooltipRunIndex;
  EXPECT_EQ(first, 1);
  int shown = 0;
  do {
    // The x of 10000 lies far beyond the bar, so these tips also test the limit at its right edge.
    // The count stops the loop after 20 rounds if the index never comes back to 1.
    ShowTooltip(POINT{10000, 5}, 35, 1);
  } while (gTooltipRunIndex != 1 && ++shown < 20);
  EXPECT_GT(shown, 2) << "the run has several texts";
  GetWindowRect(gTooltipWnd, &tip);
  EXPECT_LE(tip.right, bar.right) << "never past the bar's right edge";
  EXPECT_EQ(gTooltipRunIndex, 1) << "the run starts over after its last text";
  DestroyTooltip();
  EXPECT_EQ(gTooltipWnd, nullptr);
  EXPECT_EQ(gTooltipButton, -1);
}

}  // namespace
