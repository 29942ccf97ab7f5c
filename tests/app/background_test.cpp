// Background pictures in the running program: loaded at window creation from [background], rendered in
// each style into the window's cache, written back, removed, and kept while a maximised window covers.
#include "core/background.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/profile.h"
#include "platform/snapshot.h"
#include "support/app_fixture.h"
#include "support/bmp_writer.h"

namespace {

// Both are COLORREF values with red in the low byte (kRed is 0x0000FF), so the same constants feed
// the bitmap writer and compare directly with what GetPixel returns.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// 40 x 30: the left half red, the right half blue.
std::string HalvesPicture(int width = 40, int height = 30) {
  // The split column is blue: at width 40, x 0 to 19 is red and 20 to 39 is blue. The probe
  // positions in the tests below depend on this split.
  return MakeBmp24(width, height, [width](int x, int) { return x < width / 2 ? kRed : kBlue; });
}

// Reads one pixel by selecting the cache into a memory DC. The cache must exist, so callers assert
// on bgCache first; a point outside the bitmap gives CLR_INVALID, which matches no expected
// colour.
COLORREF CachePixel(const WindowInfo* record, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP old = SelectObject(dc, record->bgCache);
  const COLORREF colour = GetPixel(dc, x, y);
  // The old bitmap goes back before the DC is deleted. A bitmap can be selected into only one DC
  // at a time, so the cache must be released for the program's next use of it.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return colour;
}

// A missing key and an empty value both come back as "", which is how the tests recognise a
// deleted entry.
std::string BackgroundEntry(const char* key) {
  char value[400] = {};
  GetPrivateProfileString("background", key, "", value, sizeof value, gSettingsFile.c_str());
  return value;
}

class Backgrounds : public WystAppTest {
 protected:
  void Prepare() override {
    WriteHomeFile("pic.bmp", HalvesPicture());
    // Only #saved has an entry, so channels with other names start without one. Its style, 9, lies
    // outside BG_CENTER to BG_PHOTO on purpose.
    WriteHomeFile("wyst.ini", "[background]\n#saved=pic.bmp,9\n");
  }
  // Waits for the status window before creating a channel. It returns a value, so it can't use
  // ASSERT; a failure may leave the result null, and callers must check the record before using
  // it.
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
  // Centred, the 40-wide picture has its colour split at W / 2, so 10 pixels to either side is the
  // middle of each half. The corner tested below lies outside the picture and shows the workspace
  // colour.
  EXPECT_EQ(CachePixel(record, W / 2 - 10, H / 2), kRed);
  EXPECT_EQ(CachePixel(record, W / 2 + 10, H / 2), kBlue);
  EXPECT_EQ(CachePixel(record, 0, 0), ColourOf(gColourBackground));
  // What painting copies behind the text is in the window.
  PrintToWindow(record->hwnd, "x", 1);
  EXPECT_TRUE(RunUntilPainted(record->hwnd));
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
  // The picture is 40 x 30. Normal puts it top left, so x 41 is already background; photo puts it
  // top right, so its first column is W - 40. Tiled, x 79 is column 39 of the second copy and y 60
  // starts the third row. The centre case repeats a corner because an omitted third probe would be
  // zeroed and expect black.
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
    // The size is read again for each style, since the edge-relative probes must match the cache
    // that was just rendered.
    const int W = record->bgCacheWidth, H = record->bgCacheHeight;
    for (const Probe& p : c.probes) {
      // Turns an edge-relative probe into a cache position: with W at 500, -40 becomes 460 and -1
      // becomes 499, the last column.
      const int x = p.x < 0 ? W + p.x : p.x, y = p.y < 0 ? H + p.y : p.y;
      EXPECT_EQ(CachePixel(record, x, y), p.colour) << "style " << c.style << " at " << x << "," << y;
    }
    // The entry holds the bare file name although the picture was set by its full path, and the
    // number after the comma follows each change of style.
    EXPECT_EQ(BackgroundEntry("#styles"), "pic.bmp," + std::to_string(c.style));
  }
  // Stretch: the picture grows, keeping its shape, to the largest size that fits, centred.
  SetBackgroundStyle(record->hwnd, BG_STRETCH);
  const int W = record->bgCacheWidth, H = record->bgCacheHeight;
  // The window's size isn't fixed, so the expected place is computed from the cache's own size. An
  // area of 400 x 240 would give a picture of 320 x 240 at x 40. The probes stay just inside its
  // left and right edges.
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
  // Makes sure an entry exists before the removal; without it the check for an empty entry at the
  // end could pass with nothing deleted.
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
  // A query's default style is BG_PHOTO, while the channel above went back to BG_NORMAL.
  EXPECT_EQ(record->bgStyle, BG_PHOTO);
  ASSERT_EQ(SetBackgroundPicture(query, HomePath("pic.bmp").c_str()), 1);
  // Moves the style away from its default first, so that finding BG_PHOTO afterwards shows the
  // removal reset it.
  SetBackgroundStyle(query, BG_TILE);
  RemoveBackgroundPicture(query);
  EXPECT_EQ(record->bgStyle, BG_PHOTO);
}

TEST_F(Backgrounds, AFileThatIsNotAPictureLoadsNothing) {
  WriteHomeFile("text.bmp", "just text, no picture");
  WindowInfo* record = OpenChannel("#text");
  ASSERT_NE(record, nullptr);
  // Unreadable content and a missing file give the same result, 0, and the record's picture stays
  // null.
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
  // Renders the top window at its maximised size, so the checks below start from a cache that
  // fits.
  RenderBackground(top, 1);
  // A stale cache behind the maximised window is left for when it can be seen.
  behind->bgCacheWidth = 1;
  // RenderBackground returns 1 whether it draws or leaves the cache alone, so the tests compare
  // bitmap handles to tell the two apart.
  HBITMAP behindCache = behind->bgCache;
  EXPECT_EQ(RenderBackground(behind, 0), 1);
  EXPECT_EQ(behind->bgCache, behindCache);
  // A tiled cache at least as large as the top window's area is not rendered again.
  HBITMAP topCache = top->bgCache;
  // Only the recorded width changes, not the bitmap. Tiles start at the top left, so a cache that
  // is too large still has the right pixels in the visible part.
  top->bgCacheWidth += 5;
  EXPECT_EQ(RenderBackground(top, 0), 1);
  EXPECT_EQ(top->bgCache, topCache);
  // Other styles are.
  SetBackgroundStyle(top->hwnd, BG_FILL);
  topCache = top->bgCache;
  // The same 5 extra pixels matter for BG_FILL, whose picture is scaled to the area: a cache of
  // another size would show it at the wrong scale.
  top->bgCacheWidth += 5;
  EXPECT_EQ(RenderBackground(top, 0), 1);
  EXPECT_NE(top->bgCache, topCache);
}

TEST_F(Backgrounds, BarPicturesAreCutToTheBarHeight) {
  WriteHomeFile("tall.bmp", HalvesPicture(30, 80));
  EXPECT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  // With 1 as the last argument the file name is also written to the settings, under the key
  // toolbar and without a style. The same argument makes ClearBarPicture delete that entry below.
  SetBarPicture(&gToolbarPicture, HomePath("tall.bmp").c_str(), 1);
  // The 80-pixel picture is cut to 50 for the toolbar and its width stays 30; the switchbar keeps
  // the full 80.
  EXPECT_EQ(gToolbarPicture.height, 50);
  EXPECT_EQ(gToolbarPicture.width, 30);
  EXPECT_EQ(BackgroundEntry("toolbar"), "tall.bmp");
  SetBarPicture(&gSwitchbarPicture, HomePath("tall.bmp").c_str(), 0);
  EXPECT_EQ(gSwitchbarPicture.height, 80);
  ClearBarPicture(&gToolbarPicture, 1);
  EXPECT_EQ(gToolbarPicture.bitmap, nullptr);
  EXPECT_EQ(BackgroundEntry("toolbar"), "");
}

// One channel window per style, tiled: each shows the picture where its style puts it, the workspace
// colour around it. With WYST_SCREENSHOT naming a folder, the frame is saved there as backgrounds.png.
TEST_F(Backgrounds, EachWindowShowsThePictureWhereItsStylePutsIt) {
  struct Probe {
    HWND window;
    int x, y;  // client coordinates
    COLORREF colour;
  };
  const COLORREF back = ColourOf(gColourBackground);
  const char* names[] = {"#center", "#fill", "#normal", "#stretch", "#tile", "#photo"};
  std::vector<WindowInfo*> records;
  // The style doubles as the index into names, so the order of that array must follow the BG_
  // constants, from BG_CENTER to BG_PHOTO.
  for (int style = BG_CENTER; style <= BG_PHOTO; ++style) {
    WindowInfo* record = OpenChannel(names[style]);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(SetBackgroundPicture(record->hwnd, HomePath("pic.bmp").c_str()), 1);
    SetBackgroundStyle(record->hwnd, style);
    records.push_back(record);
  }
  // Tiling resizes the windows and so changes their caches, which is why the probes are worked out
  // only afterwards.
  SendMessage(gMdiClient, WM_MDITILE, 0, 0);
  // Where each window must show what, by the size its text area has now.
  const auto probesNow = [&] {
    // Built afresh on each call, because the cache sizes can still change while the message loop
    // runs; a list made once could point at the wrong places.
    std::vector<Probe> probes;
    for (WindowInfo* record : records) {
      const int W = record->bgCacheWidth, H = record->bgCacheHeight;
      const auto at = [&](int x, int y, COLORREF colour) { probes.push_back({record->hwnd, x, y, colour}); };
      if (record->bgStyle == BG_TILE) {
        // With tiles of 40 x 30, x 10 and x 50 are both column 10 of a copy and so red, and x 30
        // is blue. The probe at y 35 is row 5 of the second row of tiles.
        for (int x : {10, 50}) at(x, 5, kRed);
        at(30, 5, kBlue);
        at(10, 35, kRed);
        continue;
      }
      const PictureRect place = PlaceBackground(record->bgStyle, W, H, 40, 30);
      // A quarter and three quarters of the width are the middles of the red and blue halves at
      // any scale: 10 and 30 for a picture 40 wide.
      at(place.x + place.width / 4, place.y + place.height / 2, kRed);
      at(place.x + place.width * 3 / 4, place.y + place.height / 2, kBlue);
      // Background is probed only where there is room beside the picture, on the left first and
      // otherwise on the right. A picture that spans the full width, as with fill, gets no such
      // probe.
      if (place.x > 2) at(1, place.y + 1, back);
      else if (place.x + place.width < W - 2) at(W - 2, place.y + 1, back);
    }
    return probes;
  };
  // A point of the text area as the screen shows it: the grab holds the frame around the client area.
  const auto shown = [](const Probe& p) {
    WindowInfo* record = FindWindowByHandle(p.window);
    // The point goes from text area to client to screen coordinates, and the window's outer corner
    // is then subtracted. With a text area at 2, a point at 10, a client area at screen x 104 and
    // a window at 100, the grab is read at x 16.
    POINT origin{record->textArea.left + p.x, record->textArea.top + p.y};
    ClientToScreen(p.window, &origin);
    RECT outer{};
    GetWindowRect(p.window, &outer);
    return GrabbedPixel(p.window, origin.x - outer.left, origin.y - outer.top) & 0xFFFFFF;
  };
  RunLoopUntil(
      [&] {
        // One wrong pixel keeps the loop waiting. The checks after the wait repeat the comparison,
        // so that a failure names the window and the point.
        for (const Probe& p : probesNow())
          if (shown(p) != p.colour) return false;
        return true;
      },
      10000, "every window to show its picture");
  for (WindowInfo* record : records) {
    // The tile probes reach x 50 and y 35, so a smaller text area would make them meaningless.
    EXPECT_GT(record->bgCacheWidth, 60) << record->name;
    EXPECT_GT(record->bgCacheHeight, 40) << record->name;
  }
  for (const Probe& p : probesNow())
    EXPECT_EQ(shown(p), p.colour) << FindWindowByHandle(p.window)->name << " at " << p.x << "," << p.y;
  if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
    EXPECT_TRUE(GrabWindowPng(gMainWnd, std::string(folder) + "/backgrounds.png"));
  }
}

}  // namespace
