// Background pictures in the running program: loaded at window creation from [background], rendered in
// each style into the window's cache, written back, removed, and kept while a maximised window covers.
#include "core/background.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/profile.h"
#include "support/app_fixture.h"
#include "support/bmp_writer.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// 40 x 30: the left half red, the right half blue.
std::string HalvesPicture(int width = 40, int height = 30) {
  return MakeBmp24(width, height, [width](int x, int) { return x < width / 2 ? kRed : kBlue; });
}

COLORREF CachePixel(const WindowInfo* record, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP old = SelectObject(dc, record->bgCache);
  const COLORREF colour = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return colour;
}

std::string BackgroundEntry(const char* key) {
  char value[400] = {};
  GetPrivateProfileString("background", key, "", value, sizeof value, gSettingsFile.c_str());
  return value;
}

class Backgrounds : public WystAppTest {
 protected:
  void Prepare() override {
    WriteHomeFile("pic.bmp", HalvesPicture());
    WriteHomeFile("wyst.ini", "[background]\n#saved=pic.bmp,9\n");
  }
  WindowInfo* OpenChannel(const char* name) {
    EXPECT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    HWND window = CreateWindowOfType(name, WT_CHANNEL, 0);
    EXPECT_NE(window, nullptr);
    return FindWindowByHandle(window);
  }
};

TEST_F(Backgrounds, CreationLoadsTheSavedPictureAndAStyleOutOfRangeBecomesCentre) {
  WindowInfo* record = OpenChannel("#saved");
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->bgPicture, nullptr);
  EXPECT_EQ(record->bgStyle, BG_CENTER);
  EXPECT_EQ(record->bgPath, HomePath("pic.bmp"));
  ASSERT_NE(record->bgCache, nullptr);
  const int W = record->bgCacheWidth, H = record->bgCacheHeight;
  EXPECT_EQ(CachePixel(record, W / 2 - 10, H / 2), kRed);
  EXPECT_EQ(CachePixel(record, W / 2 + 10, H / 2), kBlue);
  EXPECT_EQ(CachePixel(record, 0, 0), ColourOf(gColourBackground));
  // What painting copies behind the text is in the window.
  PrintToWindow(record->hwnd, "x", 1);
  RunLoopFor(100);
}

TEST_F(Backgrounds, EachStyleRendersAndIsWrittenBack) {
  WindowInfo* record = OpenChannel("#styles");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(SetBackgroundPicture(record->hwnd, HomePath("pic.bmp").c_str()), 1);
  const COLORREF back = ColourOf(gColourBackground);
  struct Probe {
    int x, y;  // negative: from the right or bottom edge
    COLORREF colour;
  };
  struct Case {
    int style;
    Probe probes[3];
  };
  const Case cases[] = {
      {BG_FILL, {{0, 0, kRed}, {-1, -1, kBlue}, {-1, 0, kBlue}}},
      {BG_NORMAL, {{0, 0, kRed}, {39, 29, kBlue}, {41, 0, back}}},
      {BG_TILE, {{40, 0, kRed}, {79, 30, kBlue}, {0, 60, kRed}}},
      {BG_PHOTO, {{-40, 0, kRed}, {-1, 29, kBlue}, {-41, 0, back}}},
      {BG_CENTER, {{0, 0, back}, {-1, -1, back}, {0, 0, back}}},
  };
  for (const Case& c : cases) {
    SetBackgroundStyle(record->hwnd, c.style);
    EXPECT_EQ(record->bgStyle, c.style);
    ASSERT_NE(record->bgCache, nullptr);
    const int W = record->bgCacheWidth, H = record->bgCacheHeight;
    for (const Probe& p : c.probes) {
      const int x = p.x < 0 ? W + p.x : p.x, y = p.y < 0 ? H + p.y : p.y;
      EXPECT_EQ(CachePixel(record, x, y), p.colour) << "style " << c.style << " at " << x << "," << y;
    }
    EXPECT_EQ(BackgroundEntry("#styles"), "pic.bmp," + std::to_string(c.style));
  }
  // Stretch: the picture grows, keeping its shape, to the largest size that fits, centred.
  SetBackgroundStyle(record->hwnd, BG_STRETCH);
  const int W = record->bgCacheWidth, H = record->bgCacheHeight;
  const PictureRect place = PlaceBackground(BG_STRETCH, W, H, 40, 30);
  EXPECT_EQ(CachePixel(record, place.x + 1, H / 2), kRed);
  EXPECT_EQ(CachePixel(record, place.x + place.width - 2, H / 2), kBlue);
  // A style out of range is the centre.
  SetBackgroundStyle(record->hwnd, 7);
  EXPECT_EQ(record->bgStyle, BG_CENTER);
}

TEST_F(Backgrounds, RemovingSetsTheStyleByKindAndDeletesTheEntry) {
  WindowInfo* channel = OpenChannel("#gone");
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(SetBackgroundPicture(channel->hwnd, HomePath("pic.bmp").c_str()), 1);
  SaveBackgroundSetting(channel, 1);
  ASSERT_FALSE(BackgroundEntry("#gone").empty());
  RemoveBackgroundPicture(channel->hwnd);
  EXPECT_EQ(channel->bgStyle, BG_NORMAL);
  EXPECT_EQ(channel->bgPicture, nullptr);
  EXPECT_EQ(channel->bgCache, nullptr);
  EXPECT_TRUE(channel->bgPath.empty());
  EXPECT_EQ(BackgroundEntry("#gone"), "");

  HWND query = CreateWindowOfType("bob", WT_QUERY, 0);
  ASSERT_NE(query, nullptr);
  WindowInfo* record = FindWindowByHandle(query);
  EXPECT_EQ(record->bgStyle, BG_PHOTO);
  ASSERT_EQ(SetBackgroundPicture(query, HomePath("pic.bmp").c_str()), 1);
  SetBackgroundStyle(query, BG_TILE);
  RemoveBackgroundPicture(query);
  EXPECT_EQ(record->bgStyle, BG_PHOTO);
}

TEST_F(Backgrounds, AFileThatIsNotAPictureLoadsNothing) {
  WriteHomeFile("text.bmp", "just text, no picture");
  WindowInfo* record = OpenChannel("#text");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(SetBackgroundPicture(record->hwnd, HomePath("text.bmp").c_str()), 0);
  EXPECT_EQ(record->bgPicture, nullptr);
  EXPECT_EQ(SetBackgroundPicture(record->hwnd, HomePath("missing.bmp").c_str()), 0);
}

TEST_F(Backgrounds, AMaximisedWindowKeepsTheCachesBehindIt) {
  WindowInfo* behind = OpenChannel("#behind");
  WindowInfo* top = OpenChannel("#top");
  ASSERT_NE(behind, nullptr);
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(SetBackgroundPicture(behind->hwnd, HomePath("pic.bmp").c_str()), 1);
  ASSERT_EQ(SetBackgroundPicture(top->hwnd, HomePath("pic.bmp").c_str()), 1);
  SetBackgroundStyle(top->hwnd, BG_TILE);
  SendMessage(gMdiClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(top->hwnd), 0);
  RunLoopFor(50);
  ASSERT_TRUE(IsZoomed(top->hwnd));
  RenderBackground(top, 1);
  // A stale cache behind the maximised window is left for when it can be seen.
  behind->bgCacheWidth = 1;
  HBITMAP behindCache = behind->bgCache;
  EXPECT_EQ(RenderBackground(behind, 0), 1);
  EXPECT_EQ(behind->bgCache, behindCache);
  // A tiled cache at least as large as the top window's area is not rendered again.
  HBITMAP topCache = top->bgCache;
  top->bgCacheWidth += 5;
  EXPECT_EQ(RenderBackground(top, 0), 1);
  EXPECT_EQ(top->bgCache, topCache);
  // Other styles are.
  SetBackgroundStyle(top->hwnd, BG_FILL);
  topCache = top->bgCache;
  top->bgCacheWidth += 5;
  EXPECT_EQ(RenderBackground(top, 0), 1);
  EXPECT_NE(top->bgCache, topCache);
}

TEST_F(Backgrounds, BarPicturesAreCutToTheBarHeight) {
  WriteHomeFile("tall.bmp", HalvesPicture(30, 80));
  EXPECT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  SetBarPicture(&gToolbarPicture, HomePath("tall.bmp").c_str(), 1);
  EXPECT_EQ(gToolbarPicture.height, 50);
  EXPECT_EQ(gToolbarPicture.width, 30);
  EXPECT_EQ(BackgroundEntry("toolbar"), "tall.bmp");
  SetBarPicture(&gSwitchbarPicture, HomePath("tall.bmp").c_str(), 0);
  EXPECT_EQ(gSwitchbarPicture.height, 80);
  ClearBarPicture(&gToolbarPicture, 1);
  EXPECT_EQ(gToolbarPicture.bitmap, nullptr);
  EXPECT_EQ(BackgroundEntry("toolbar"), "");
}

// With WYST_SCREENSHOT naming a folder: one channel window per style, tiled, saved as backgrounds.png.
TEST_F(Backgrounds, PictureOfEveryStyle) {
  const char* folder = std::getenv("WYST_SCREENSHOT");
  if (folder == nullptr) GTEST_SKIP() << "WYST_SCREENSHOT names no folder";
  WriteHomeFile("photo.bmp", MakeBmp24(64, 48, [](int x, int y) {
                  return RGB(x * 4, y * 5, 255 - x * 2);
                }));
  const char* names[] = {"#center", "#fill", "#normal", "#stretch", "#tile", "#photo"};
  for (int style = BG_CENTER; style <= BG_PHOTO; ++style) {
    WindowInfo* record = OpenChannel(names[style]);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(SetBackgroundPicture(record->hwnd, HomePath("photo.bmp").c_str()), 1);
    SetBackgroundStyle(record->hwnd, style);
    PrintToWindow(record->hwnd, (std::string("* style ") + (names[style] + 1)).c_str(), 1);
    PrintToWindow(record->hwnd, "<alice> text over the picture", 1);
  }
  SendMessage(gMdiClient, WM_MDITILE, 0, 0);
  RunLoopFor(300);
  EXPECT_TRUE(GrabWindowPng(gMainWnd, std::string(folder) + "/backgrounds.png"));
}

}  // namespace
