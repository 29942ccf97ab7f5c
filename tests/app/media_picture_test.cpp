// Picture windows in the running program: the drawing commands and /drawpic draw into the window's
// bitmap, grow its drawn extent, report their errors, keep pictures in the cache, and survive resizing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "commands/bitmapcache.h"
#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/gdi.h"
#include "platform/snapshot.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/bmp_writer.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class PictureWindows : public WystAppTest {
 protected:
  void Prepare() override {
    // 20 x 10: left half red, right half blue.
    WriteHomeFile("pic.bmp", MakeBmp24(20, 10, [](int x, int) { return x < 10 ? kRed : kBlue; }));
    WriteHomeFile("other.bmp", MakeBmp24(4, 4, [](int, int) { return kBlue; }));
  }
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    window = OpenPicture("@pic", 320, 260);
    ASSERT_NE(window, nullptr);
    record = FindWindowByHandle(window);
    ASSERT_NE(record->bgCache, nullptr);
    ASSERT_GE(record->bgCacheWidth, 250);
  }
  // A picture window as /window -p makes it, moved to the size given.
  HWND OpenPicture(const char* name, int width, int height) {
    gCustomWindowRequest = CustomWindowRequest{};
    HWND made = CreateWindowOfType(name, WT_CUSTOM, 0);
    if (made != nullptr) MoveWindow(made, 0, 0, width, height, TRUE);
    DrainMessages();
    return made;
  }
  void Run(const std::string& line) {
    RunCommandLine(gStatusWnd, line.c_str(), "", LK_TYPED);
    DrainMessages();
  }
  COLORREF Pixel(int x, int y, const WindowInfo* of = nullptr) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP old = SelectObject(dc, (of ? of : record)->bgCache);
    const COLORREF colour = GetPixel(dc, x, y) & 0xFFFFFF;
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return colour;
  }
  // A client point of the window as the screen shows it (inside its frame).
  COLORREF Shown(int x, int y) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT outer{};
    GetWindowRect(window, &outer);
    return GrabbedPixel(window, x + origin.x - outer.left, y + origin.y - outer.top) & 0xFFFFFF;
  }
  COLORREF Background() const { return gColourPalette[gColourBackground] & 0xFFFFFF; }
  bool StatusShows(const std::string& text) { return WindowLinesText(gStatusWnd).find(text) != std::string::npos; }

  HWND window = nullptr;
  WindowInfo* record = nullptr;
};

TEST_F(PictureWindows, DotsLinesAndRectanglesGoIntoTheBitmapAndGrowTheExtent) {
  Run("/drawdot @pic 4 1 10 12");
  EXPECT_EQ(Pixel(10, 12), gColourPalette[4] & 0xFFFFFF);
  EXPECT_EQ(record->drawnRight, 10);
  EXPECT_EQ(record->drawnBottom, 12);
  // -3 and 19 are colour 3, like 3 itself.
  Run("/drawdot @pic -3 1 20 20 /drawdot");
  Run("/drawdot @pic 19 1 21 20");
  EXPECT_EQ(Pixel(20, 20), gColourPalette[3] & 0xFFFFFF);
  EXPECT_EQ(Pixel(21, 20), gColourPalette[3] & 0xFFFFFF);
  // Red as 0x00BBGGRR with the r switch; one point only moves the pen.
  Run("/drawline -r @pic 255 1 30 40");
  EXPECT_EQ(Pixel(30, 40), Background());
  Run("/drawline -r @pic 255 1 30 40 60 40");
  EXPECT_EQ(Pixel(45, 40), kRed);
  EXPECT_EQ(record->drawnRight, 60);
  // Three nested outlines; the inside stays.
  Run("/drawrect -r @pic 16711680 3 100 100 20 20");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Pixel(100 + k, 110), kBlue) << k;
  EXPECT_EQ(Pixel(103, 110), Background());
  EXPECT_EQ(Pixel(120, 110), kBlue);
  EXPECT_EQ(record->drawnRight, 120);
  EXPECT_EQ(record->drawnBottom, 120);
  // A width of 0 draws nothing.
  Run("/drawrect -fr @pic 255 1 150 10 0 20");
  EXPECT_EQ(Pixel(150, 15), Background());
  Run("/drawrect -fr @pic 255 1 150 10 10 10");
  EXPECT_EQ(Pixel(155, 15), kRed);
  // Drawing twice with i restores the picture.
  Run("/drawrect -fi @pic 5 1 150 10 10 10");
  Run("/drawrect -fi @pic 5 1 150 10 10 10");
  EXPECT_EQ(Pixel(155, 15), kRed);
}

// Numbers far beyond the picture are held at what it can show: the commands return with the shapes
// they would draw, and no sum overflows.
TEST_F(PictureWindows, HugeNumbersDrawWhatThePictureCanShow) {
  // A size beyond the box: as many nested outlines as the 10 by 10 box holds.
  Run("/drawrect -r @pic 255 2000000000 0 0 10 10");
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Pixel(k, 5), kRed) << k;
  EXPECT_EQ(Pixel(5, 5), Background());
  EXPECT_EQ(record->drawnRight, 10);
  // Filled shapes covering the whole bitmap: three not-exclusive-or paints change it, six restore it.
  const COLORREF before = Pixel(150, 150);
  Run("/drawrect -fir @pic 255 3 -30000 -30000 60000 60000");
  EXPECT_NE(Pixel(150, 150), before);
  Run("/drawrect -fir @pic 255 3 -30000 -30000 60000 60000");
  EXPECT_EQ(Pixel(150, 150), before);
  Run("/drawrect -er @pic 16711680 2000000000 -30000 -30000 60000 60000");
  EXPECT_EQ(Pixel(150, 150), kBlue);
  // Dotted outlines: most run round the bitmap; below its diagonal a pixel x, y lies on the right edge of
  // one of the others, drawn there when x + y is even.
  Run("/drawrect -cr @pic 255 2000000000 -30000 -30000 60000 60000");
  EXPECT_EQ(Pixel(102, 100), kRed);
  EXPECT_EQ(Pixel(101, 100), kBlue);
  // Beyond the largest bitmap side a coordinate is held there: this box still covers the bitmap.
  Run("/drawrect -fr @pic 16711680 2000000000 -2000000000 -2000000000 4000000000 4000000000");
  EXPECT_EQ(Pixel(102, 100), kBlue);
  for (const char* line : {"/drawdot @pic 4 2000000000 10 10", "/drawline @pic 4 1 0 0 2000000000 -2000000000",
                           "/drawscroll @pic 5 0 -2000000000 0 4000000000 50",
                           "/drawcopy @pic 0 0 2000000000 2000000000 @pic 2000000000 0",
                           "/drawtext @pic 4 Arial 2000000000 0 0 hi", "/drawpic -s @pic 0 0 2000000000 9 pic.bmp"})
    Run(line);
  EXPECT_LE(record->drawnRight, 32767 + 2 * 32767 + 3);
}

TEST_F(PictureWindows, ErrorsAndTheBareWindowWord) {
  Run("/drawdot @nowhere 1 1 5 5");
  EXPECT_TRUE(StatusShows("* /drawdot: invalid window"));
  Run("/drawdot @mdi 1 1 5 5");
  Run("/drawdot -n @pic");
  EXPECT_TRUE(StatusShows("* /drawdot: insufficient parameters"));
  Run("/drawline @pic 1 1 5");
  EXPECT_TRUE(StatusShows("* /drawline: insufficient parameters"));
  Run("/drawfill @pic 1 2 5 5 notapicture.txt");
  EXPECT_TRUE(StatusShows("* /drawfill: invalid parameters"));
  Run("/drawpic @pic 0 0 missing.bmp");
  EXPECT_TRUE(StatusShows("* /drawpic: error loading '" + HomePath("missing.bmp") + "'"));
  Run("/drawpic @pic 0 0 picture.txt");
  EXPECT_TRUE(StatusShows("* /drawpic: invalid parameters"));
  WriteHomeFile("bad.bmp", "not a picture");
  Run("/drawpic @pic 0 0 bad.bmp");
  EXPECT_TRUE(StatusShows("* /drawpic: error loading '" + HomePath("bad.bmp") + "'"));
  Run("/drawfill @pic 1 2 5 5 bad.bmp");
  EXPECT_TRUE(StatusShows("* /drawfill: error loading '" + HomePath("bad.bmp") + "'"));
  const std::string before = WindowText(gStatusWnd);
  Run("/drawdot @pic");  // repaints, no message
  EXPECT_EQ(WindowText(gStatusWnd), before);
}

TEST_F(PictureWindows, FillsTextScrollsAndCopies) {
  Run("/drawrect -r @pic 255 1 10 10 40 40");
  Run("/drawfill -r @pic 65280 255 20 20");
  EXPECT_EQ(Pixel(30, 30), RGB(0, 255, 0));
  EXPECT_EQ(Pixel(60, 60), Background());
  EXPECT_EQ(record->drawnRight, record->bgCacheWidth);

  Run("/drawtext -r @pic 255 200 150 Hello");
  EXPECT_GT(record->drawnRight, 200);
  EXPECT_GT(record->drawnBottom, 150);
  bool red = false;
  for (int x = 200; x < record->drawnRight && !red; ++x)
    for (int y = 150; y < record->drawnBottom && !red; ++y) red = Pixel(x, y) == kRed;
  EXPECT_TRUE(red);

  // The filled square moves 5 to the right inside its own box; the uncovered strip keeps its pixels.
  Run("/drawscroll @pic 5 0 10 10 41 41");
  EXPECT_EQ(Pixel(15, 30), kRed);
  EXPECT_EQ(Pixel(10, 30), kRed);

  ASSERT_NE(OpenPicture("@two", 120, 120), nullptr);
  WindowInfo* two = FindWindowByName("@two");
  const int sourceRight = record->drawnRight;
  Run("/drawcopy @pic 20 20 10 10 @two 0 0");
  EXPECT_EQ(Pixel(10, 10, two), RGB(0, 255, 0));  // 11 by 11 pixels
  EXPECT_EQ(Pixel(11, 11, two), Background());
  EXPECT_EQ(record->drawnRight, sourceRight);
  EXPECT_GT(two->drawnRight, 0);
  Run("/drawcopy @pic 20 20 10 10 @none 0 0");
  EXPECT_TRUE(StatusShows("* /drawcopy: invalid window"));
  // The transparent colour leaves the destination as it was.
  Run("/drawrect -fr @two 16711680 1 50 50 20 20");
  Run("/drawcopy -t @pic 65280 5 5 30 30 @two 45 45");
  EXPECT_EQ(Pixel(60, 60, two), kBlue);   // green in the source: transparent
  EXPECT_EQ(Pixel(50, 60, two), kRed);    // the source's outline, at 10,20
}

TEST_F(PictureWindows, DrawpicDrawsPartsStretchesAndUsesTheCache) {
  Run("/drawpic @pic 0 0 pic.bmp");
  EXPECT_EQ(Pixel(2, 2), kRed);
  EXPECT_EQ(Pixel(15, 2), kBlue);
  EXPECT_EQ(record->drawnRight, 20);
  EXPECT_EQ(gBitmapCache, nullptr);
  // A part of the picture at 100,100: extent 100 + 5.
  Run("/drawpic @pic 100 100 10 0 5 5 pic.bmp");
  EXPECT_EQ(Pixel(102, 102), kBlue);
  EXPECT_EQ(record->drawnRight, 105);
  // Stretched to 40 by 20; with s and no size it keeps its own.
  Run("/drawpic -s @pic 0 50 40 20 pic.bmp");
  EXPECT_EQ(Pixel(15, 60), kRed);
  EXPECT_EQ(Pixel(25, 60), kBlue);
  Run("/drawpic -s @pic 0 80 pic.bmp");
  EXPECT_EQ(Pixel(15, 85), kBlue);
  // Transparent blue: only the red half is drawn.
  Run("/drawrect -fr @pic 65280 1 200 0 30 20");
  Run("/drawpic -t @pic 16711680 200 0 pic.bmp");
  EXPECT_EQ(Pixel(205, 5), kRed);
  EXPECT_EQ(Pixel(215, 5), RGB(0, 255, 0));

  Run("/drawpic -c @pic 0 0 pic.bmp");
  ASSERT_NE(gBitmapCache, nullptr);
  EXPECT_EQ(gBitmapCache->useCount, 1);
  // A second use reads the cache even after the file has changed.
  WriteHomeFile("pic.bmp", MakeBmp24(20, 10, [](int, int) { return RGB(0, 255, 0); }));
  Run("/drawpic -c @pic 0 0 pic.bmp");
  EXPECT_EQ(gBitmapCache->useCount, 2);
  EXPECT_EQ(Pixel(2, 2), kRed);
  // Without c the file is read again and its entry goes.
  Run("/drawpic @pic 0 0 pic.bmp");
  EXPECT_EQ(Pixel(2, 2), RGB(0, 255, 0));
  EXPECT_EQ(gBitmapCache, nullptr);
  Run("/drawpic -c @pic 0 0 other.bmp");
  ASSERT_NE(gBitmapCache, nullptr);
  Run("/drawpic -c");
  EXPECT_EQ(gBitmapCache, nullptr);
  Run("/drawpic -n");
  EXPECT_TRUE(StatusShows("* /drawpic: insufficient parameters"));
}

TEST_F(PictureWindows, AFullCacheEvictsTheLeastUsedFirstOfEquals) {
  for (int i = 0; i < kBitmapCacheMax; ++i)
    ASSERT_EQ(CacheBitmap(("/p" + std::to_string(i) + ".bmp").c_str(), CreateBitmap(1, 1, 1, 32, nullptr), nullptr), 1);
  HPALETTE palette = nullptr;
  for (int i = 0; i < 3; ++i) ASSERT_NE(FindCachedBitmap(("/p" + std::to_string(i) + ".bmp").c_str(), &palette, 0), nullptr);
  EXPECT_EQ(CacheBitmap("/p0.bmp", nullptr, nullptr), 1);  // already there: nothing added
  ASSERT_EQ(CacheBitmap("/new.bmp", CreateBitmap(1, 1, 1, 32, nullptr), nullptr), 1);
  EXPECT_EQ(FindCachedBitmap("/p3.bmp", &palette, 0), nullptr);  // the first with one use went
  EXPECT_NE(FindCachedBitmap("/p4.bmp", &palette, 0), nullptr);
  EXPECT_NE(FindCachedBitmap("/new.bmp", &palette, 0), nullptr);
  int count = 0;
  for (BitmapCacheEntry* e = gBitmapCache; e != nullptr; e = e->next) ++count;
  EXPECT_EQ(count, kBitmapCacheMax);
  FreeBitmapCache(1);
  EXPECT_EQ(gBitmapCache, nullptr);
}

TEST_F(PictureWindows, ShrinkingAndGrowingKeepsTheDrawnExtent) {
  Run("/drawrect -fr @pic 255 1 200 150 20 20");
  RECT outer;
  GetNormalRect(window, &outer);
  MoveWindow(window, outer.left, outer.top, 120, 100, TRUE);
  DrainMessages();
  EXPECT_GE(record->bgCacheWidth, 223);
  MoveWindow(window, outer.left, outer.top, outer.right, outer.bottom, TRUE);
  DrainMessages();
  EXPECT_EQ(Pixel(210, 160), kRed);
  Run("/clear @pic");
}

TEST_F(PictureWindows, WindowDashPMakesOneAndCodedTextIsDrawn) {
  Run("/window -p @made 10 10 200 120");
  WindowInfo* made = FindWindowByName("@made");
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->bgCache, nullptr);
  Run("/drawtext -pb @made 4 1 10 10 \x02bold\x02 text");
  EXPECT_GT(made->drawnRight, 10);
  bool red = false;
  for (int x = 10; x < made->drawnRight && !red; ++x)
    for (int y = 10; y < made->drawnBottom && !red; ++y) red = Pixel(x, y, made) == (gColourPalette[4] & 0xFFFFFF);
  EXPECT_TRUE(red);
}

TEST_F(PictureWindows, TheWindowShowsWhatWasDrawn) {
  Run("/drawrect -fr @pic 16711680 1 0 0 300 220");
  Run("/drawrect -er @pic 65535 1 20 20 120 80");
  Run("/drawline -r @pic 255 3 10 200 290 120 150 10");
  Run("/drawrect -c @pic 0 2 160 120 100 60");
  Run("/drawdot @pic 8 4 250 30 270 40");
  Run("/drawtext -rbo @pic 16777215 0 Arial 16 30 150 Picture window");
  Run("/drawpic -s @pic 180 20 60 40 pic.bmp");
  Run("/drawfill -rs @pic 65280 65535 70 60");
  ASSERT_TRUE(RunUntilPainted(window));
  // What the window shows, not only what its bitmap holds.
  EXPECT_EQ(Shown(5, 5), kBlue);                               // the filled rectangle
  EXPECT_EQ(Shown(80, 60), RGB(0, 255, 0));                   // the ellipse's inside, flood-filled
  EXPECT_EQ(Shown(190, 40), kRed);                            // the stretched picture's left half
  EXPECT_EQ(Shown(250, 30), gColourPalette[8] & 0xFFFFFF);    // a dot
  EXPECT_EQ(Shown(80, 180), kRed);                            // the line from 10,200 to 290,120
  int white = 0, black = 0;                                   // a row through the text on its background
  for (int x = 30; x < 140; ++x) {
    const COLORREF colour = Shown(x, 158);
    white += colour == RGB(255, 255, 255);
    black += colour == RGB(0, 0, 0);
  }
  EXPECT_GT(white, 10);
  EXPECT_GT(black, 10);
  if (const char* keep = std::getenv("WYST_SHOTS")) GrabWindowPng(window, std::string(keep) + "/media_picture.png");
}

}  // namespace
