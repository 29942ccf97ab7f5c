// DCC transfer panes drawn into send and get windows from their session records: the percent bar's
// pixels, the status lines, the times and peer texts, and nothing drawn while minimised.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/core.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "support/app_fixture.h"

namespace {

// The fill of the bar; red is its number and white its empty part. Pixels are compared for exact
// equality, so these must match the drawing code.
constexpr COLORREF kBlue = RGB(0, 100, 200);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Fixture with one send window and one hand-made session. The tests set the session's fields, call
// the draw function directly and read pixels back from the window.
class DccPanes : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    window = CreateWindowOfType("Send bob report.txt", WT_DCC, 0);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    // A fixed size, so the bar's position depends just on the font's line height and the window's
    // borders.
    MoveWindow(window, 0, 0, 420, 320, TRUE);
    send = new DccSendSession;
    send->window = window;
    send->nick = "bob";
    send->ipText = "127.0.0.1";
    send->fileName = "report.txt";
    send->fileSize = 1000;
    send->state = DSEND_SENDING;
    send->lastActivity = GetTimeNow();  // a tick must not find the transfer idle
    // Put at the head of the global list, so that the program finds the session for this window,
    // as the paint in the minimised test needs.
    send->next = gDccSends;
    gDccSends = send;
    DrainMessages();
  }
  void TearDown() override {
    // Taken out of the list before the delete, so the base teardown does not meet a freed record.
    if (gDccSends == send) gDccSends = send->next;
    delete send;
    WystAppTest::TearDown();
  }
  // The row of the bar: the middle of its height, from the pane's metrics.
  int BarMiddle() const {
    const int h = FindWindowByHandle(window)->lineHeight;
    // The bar starts at 9 * h + 27 and is h + 6 high. A line height of 16 gives a top of 171 and a
    // middle of 171 + 11 = 182.
    return 9 * h + 27 + (h + 6) / 2;
  }
  int BarRight() const {
    RECT client{};
    GetClientRect(window, &client);
    return client.right - 5;
  }
  COLORREF Pixel(int x, int y) const {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
  }
  // Searches the rows inside the frame, from column from up to but not including to, and stops at
  // the first match. It looks for the number, whose exact pixels depend on the font.
  bool BarHas(COLORREF colour, int from, int to) const {
    HDC dc = GetDC(window);
    bool found = false;
    const int h = FindWindowByHandle(window)->lineHeight;
    for (int y = 9 * h + 28; y < 9 * h + 27 + h + 5 && !found; ++y) {
      for (int x = from; x < to && !found; ++x) found = GetPixel(dc, x, y) == colour;
    }
    ReleaseDC(window, dc);
    return found;
  }
  HWND window = nullptr;
  DccSendSession* send = nullptr;
};

TEST_F(DccPanes, TheBarFillsItsPercentInBlueAndWritesTheNumberInRed) {
  send->percentage = 40;
  send->sent = 400;
  send->acknowledged = 380;
  send->startTime = 1000;
  send->endTime = 1010;
  DrawDccSendPane(send, DCC_PANE_ALL, "Sending file...");
  const int y = BarMiddle();
  const int right = BarRight();
  // Same whole-number division as the bar: with right at 395 it is 40 * 391 / 100 = 156, so blue
  // ends at column 159 and column 161 is white.
  const int filled = 40 * (right - 4) / 100;
  EXPECT_EQ(Pixel(4, y), RGB(0, 0, 0));  // the frame
  EXPECT_EQ(Pixel(6, y), kBlue);
  EXPECT_EQ(Pixel(4 + filled - 1, y), kBlue);
  EXPECT_EQ(Pixel(4 + filled + 1, y), kWhite);
  // At 40 percent the number stands just right of the fill; the next check makes sure none of it
  // lies on the blue.
  EXPECT_TRUE(BarHas(kRed, 4 + filled + 2, 4 + filled + 40));
  EXPECT_FALSE(BarHas(kRed, 5, 4 + filled));
  const std::string picture = HomePath("dcc-send-pane.png");
  EXPECT_TRUE(GrabWindowPng(window, picture));
  if (const char* keep = std::getenv("WYST_KEEP_PICTURES")) {
    EXPECT_EQ(std::system(("cp " + picture + " " + keep).c_str()), 0);
  }
}

TEST_F(DccPanes, NoBlueAtZeroAndNoNumberAtAHundredPercent) {
  send->percentage = 0;
  DrawDccSendPane(send, DCC_PANE_ALL);
  const int right = BarRight();
  EXPECT_FALSE(BarHas(kBlue, 4, right));
  EXPECT_TRUE(BarHas(kRed, 5, 30));  // "0%" near the left edge
  send->percentage = 100;
  // Redraws the bar alone over the 0 percent picture, so it must cover the old number too.
  DrawDccSendPane(send, DCC_PANE_BAR);
  EXPECT_EQ(Pixel(right - 2, BarMiddle()), kBlue);
  EXPECT_FALSE(BarHas(kRed, 4, right));
  EXPECT_FALSE(BarHas(kWhite, 5, right - 1));
}

TEST_F(DccPanes, TheLastTwoStatusTextsStayTheNewerBelow) {
  // Three texts for two places: each new one pushes the older up, and "one" drops out.
  for (const char* text : {"one", "two", "three"}) DrawDccSendPane(send, DCC_PANE_TEXT, text);
  EXPECT_EQ(send->statusText1, "two");
  EXPECT_EQ(send->statusText2, "three");
}

TEST_F(DccPanes, AMinimisedWindowDrawsNothingButKeepsTheTextForItsPaint) {
  send->percentage = 50;
  ShowWindow(window, SW_MINIMIZE);
  DrainMessages();
  // The window's picture is marked: a pane drawn into it would show over the mark.
  constexpr COLORREF kMark = RGB(255, 0, 255);
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  HBRUSH mark = CreateSolidBrush(kMark);
  FillRect(dc, &client, mark);
  DeleteObject(mark);
  ReleaseDC(window, dc);
  // Makes sure the mark really landed in the minimised window; without that the checks below would
  // prove nothing.
  ASSERT_EQ(Pixel(6, BarMiddle()), kMark);
  DrawDccSendPane(send, DCC_PANE_ALL, "Waiting for acknowledgement...");
  // The first text goes into the upper place, since no text came before it.
  EXPECT_EQ(send->statusText1, "Waiting for acknowledgement...");
  EXPECT_EQ(Pixel(6, BarMiddle()), kMark) << "the bar was drawn while minimised";
  EXPECT_EQ(Pixel(4, BarMiddle()), kMark) << "the bar's frame was drawn while minimised";
  EXPECT_EQ(Pixel(client.right / 2, client.bottom / 3), kMark) << "the fields were drawn while minimised";
  ShowWindow(window, SW_RESTORE);
  // Back to the size the pixel positions are worked out for, before the paint is forced.
  MoveWindow(window, 0, 0, 420, 320, TRUE);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  DrainMessages();
  EXPECT_EQ(Pixel(6, BarMiddle()), kBlue);  // the paint drew the whole pane
}

TEST_F(DccPanes, AGetPaneDrawsItsBarOneRowHigher) {
  HWND getWindow = CreateWindowOfType("Get alice song.mp3", WT_DCC, 0);
  ASSERT_NE(getWindow, nullptr);
  ShowWindow(getWindow, SW_SHOWNORMAL);
  MoveWindow(getWindow, 0, 0, 420, 320, TRUE);
  DrainMessages();
  // A local record that is not linked into gDccGets; the draw function needs just the pointer. Its
  // window is destroyed at the end, while the record still exists.
  DccGetSession get;
  get.window = getWindow;
  get.nick = "alice";
  get.percentage = 100;
  DrawDccGetPane(&get, DCC_PANE_ALL, "Receiving file...");
  const int h = FindWindowByHandle(getWindow)->lineHeight;
  HDC dc = GetDC(getWindow);
  // The top is 8 * h + 26 here instead of 9 * h + 27. With a line height of 16 the middle is at
  // 165, against 182 in a send pane.
  EXPECT_EQ(GetPixel(dc, 10, 8 * h + 26 + (h + 6) / 2), kBlue);
  ReleaseDC(getWindow, dc);
  EXPECT_EQ(get.statusText1, "Receiving file...");
  EXPECT_TRUE(GrabWindowPng(getWindow, HomePath("dcc-get-pane.png")));
  if (const char* keep = std::getenv("WYST_KEEP_PICTURES")) {
    EXPECT_EQ(std::system(("cp " + HomePath("dcc-get-pane.png") + " " + keep).c_str()), 0);
  }
  DestroyWindow(getWindow);
}

TEST(DccPaneTexts, TimesAndRate) {
  struct Case {
    long long start, last;
    std::uint64_t moved, remaining;
    int sizeKnown;
    const char *time, *left, *rate;
  };
  // The third row worked through: 110 - 100 is 10 seconds, 500 bytes in 10 seconds is a rate of
  // 50, and the remaining 500 at that rate take 10 seconds more. In the fourth row 3661 seconds
  // make one hour, one minute and one second.
  const Case cases[] = {
      {0, 50, 100, 100, 1, "n/a", "n/a", "n/a"},             // not started
      {100, 100, 0, 900, 1, "00:00:00", "n/a", "n/a"},       // started this second
      {100, 110, 500, 500, 1, "00:00:10", "00:00:10", "50"},
      {100, 3761, 3661, 0, 1, "01:01:01", "00:00:00", "1"},  // nothing left
      {100, 110, 5, 500, 1, "00:00:10", "n/a", "0"},         // a rate of 0 gives no time left
      {100, 110, 500, 500, 0, "00:00:10", "n/a", "50"},      // a get of unknown size
  };
  for (const Case& c : cases) {
    PaneTimes times;
    FormatDccPaneTimes(c.start, c.last, c.moved, c.remaining, c.sizeKnown, &times);
    EXPECT_EQ(times.time, c.time) << c.start << " " << c.last;
    EXPECT_EQ(times.left, c.left) << c.start << " " << c.last;
    EXPECT_EQ(times.rate, c.rate) << c.start << " " << c.last;
  }
}

// The last argument marks a DCC server session. Its host is added in brackets while it differs
// from the nick; when the two are equal apart from case, the text appears once.
TEST(DccPaneTexts, ThePeerOfADccServerSessionShowsItsHostUntilItsNickIsKnown) {
  EXPECT_EQ(DccPanePeerText("bob", "10.0.0.1", 0), "bob");
  EXPECT_EQ(DccPanePeerText("bob", "10.0.0.1", 1), "bob (10.0.0.1)");
  EXPECT_EQ(DccPanePeerText("Host.Example", "host.example", 1), "Host.Example");
}

}  // namespace
