// Frame layout figures for each switchbar side, with and without the toolbar; toolbar button mapping.
#include "core/frame.h"

#include <gtest/gtest.h>

namespace {

// Feeds ComputeFrameLayout fixed sizes and compares the switchbar rectangle and the space left for
// the MDI area, needing no window.
struct LayoutCase {
  int side;
  int toolbar;  // toolbar shown
  // right and bottom hold a width and a height, not edges: side 3 has left 520 and right 80 in a
  // client area 600 wide.
  RECT switchbar;
  int mdiLeft, mdiTop, sideWidth, barsHeight;
};

}  // namespace

TEST(FrameLayout, SwitchbarSides) {
  // Client area 600 x 400, toolbar 30 high, switchbar size 24 (24 + 1 gap).
  const LayoutCase cases[] = {
      {0, 1, {0, 375, 602, 25}, 0, 30, 0, 55},
      {1, 1, {0, 30, 602, 25}, 0, 55, 0, 55},
      {2, 1, {0, 30, 80, 370}, 80, 30, 80, 30},
      {3, 1, {520, 30, 80, 370}, 0, 30, 80, 30},
      {7, 1, {0, 375, 602, 25}, 0, 30, 0, 55},  // unknown sides are the bottom
      {2, 0, {0, 0, 80, 400}, 80, 0, 80, 0},
      {1, 0, {0, 0, 602, 25}, 0, 25, 0, 25},
  };
  for (const LayoutCase& c : cases) {
    FrameLayoutInput in = {600, 400, 1, c.toolbar, 30, 1, 1, c.side, 24};
    FrameLayout out = ComputeFrameLayout(in);
    EXPECT_EQ(out.switchbar.left, c.switchbar.left) << c.side;
    EXPECT_EQ(out.switchbar.top, c.switchbar.top) << c.side;
    EXPECT_EQ(out.switchbar.right, c.switchbar.right) << c.side;
    EXPECT_EQ(out.switchbar.bottom, c.switchbar.bottom) << c.side;
    EXPECT_EQ(out.mdiLeft, c.mdiLeft) << c.side;
    EXPECT_EQ(out.mdiTop, c.mdiTop) << c.side;
    EXPECT_EQ(out.sideWidth, c.sideWidth) << c.side;
    EXPECT_EQ(out.barsHeight, c.barsHeight) << c.side;
  }
}

TEST(FrameLayout, HiddenOrMissingBarsTakeNothing) {
  FrameLayoutInput hidden = {600, 400, 1, 0, 30, 1, 0, 2, 24};
  FrameLayout out = ComputeFrameLayout(hidden);
  EXPECT_EQ(out.mdiLeft, 0);
  EXPECT_EQ(out.mdiTop, 0);
  EXPECT_EQ(out.sideWidth, 0);
  EXPECT_EQ(out.barsHeight, 0);
  // Here the bars are marked as shown but do not exist, which must take no more space than hidden
  // ones.
  FrameLayoutInput missing = {600, 400, 0, 1, 30, 0, 1, 1, 24};
  out = ComputeFrameLayout(missing);
  EXPECT_EQ(out.mdiTop, 0);
  EXPECT_EQ(out.barsHeight, 0);
}
