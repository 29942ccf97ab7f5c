// Where each background style puts a picture in a text area.
#include "core/background.h"

#include <gtest/gtest.h>

// Checks rectangle arithmetic: a row hands PlaceBackground a style, the text area's size W x H and
// the picture's size w x h, and the four returned fields are compared one by one, with the row's
// text naming the failing case. The second test gives up exact numbers and asks only that extreme
// shapes keep a positive size in a 1 x 1 area.
TEST(BackgroundPlace, EachStyle) {
  struct Case {
    const char* what;
    int style, W, H, w, h;
    PictureRect expected;
  };
  // Centre halves the difference in integers: (101 - 40) / 2 gives 30, and (100 - 300) / 2 gives
  // -100. Photo sets x to the area's width less the shown width, but not below 0: 300 - 60 = 240,
  // while 50 - 80 gives 0.
  const Case cases[] = {
      {"centre", BG_CENTER, 200, 100, 40, 30, {80, 35, 40, 30}},
      {"centre, larger picture cut evenly", BG_CENTER, 100, 100, 300, 200, {-100, -50, 300, 200}},
      {"centre, odd difference toward zero", BG_CENTER, 101, 100, 40, 30, {30, 35, 40, 30}},
      {"fill", BG_FILL, 200, 100, 40, 30, {0, 0, 200, 100}},
      {"normal", BG_NORMAL, 200, 100, 40, 30, {0, 0, 40, 30}},
      {"tile", BG_TILE, 200, 100, 40, 30, {0, 0, 40, 30}},
      // 40 x 30 grows by (4/3, 1) steps while it fits both ways, then shrinks until it fits.
      {"stretch, grows to the height", BG_STRETCH, 200, 100, 40, 30, {33, 0, 133, 100}},
      {"stretch, shrinks a larger picture", BG_STRETCH, 100, 100, 400, 200, {0, 25, 100, 50}},
      {"photo keeps a small picture at the top right", BG_PHOTO, 300, 200, 80, 100, {220, 0, 80, 100}},
      {"photo shows a tall picture 120 high", BG_PHOTO, 300, 200, 150, 300, {240, 0, 60, 120}},
      {"photo wider than the window", BG_PHOTO, 50, 200, 80, 100, {0, 0, 80, 100}},
  };
  for (const Case& c : cases) {
    const PictureRect got = PlaceBackground(c.style, c.W, c.H, c.w, c.h);
    EXPECT_EQ(got.x, c.expected.x) << c.what;
    EXPECT_EQ(got.y, c.expected.y) << c.what;
    EXPECT_EQ(got.width, c.expected.width) << c.what;
    EXPECT_EQ(got.height, c.expected.height) << c.what;
  }
}

TEST(BackgroundPlace, ShrunkSizesNeverReachZero) {
  // Keeping the shape of 5000 x 1 at width 1 would make the height 1/5000, which integers cut to
  // 0.
  const int shapes[][2] = {{5000, 1}, {1, 5000}, {1, 1}, {3, 2}};
  for (const auto& shape : shapes) {
    for (int style : {BG_STRETCH, BG_PHOTO}) {
      const PictureRect got = PlaceBackground(style, 1, 1, shape[0], shape[1]);
      EXPECT_GT(got.width, 0) << shape[0] << "x" << shape[1] << " style " << style;
      EXPECT_GT(got.height, 0) << shape[0] << "x" << shape[1] << " style " << style;
    }
  }
}
