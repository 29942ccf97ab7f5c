// Stored window positions: reading the seven fields and fitting them to their area.
#include "core/winsettings.h"

#include <gtest/gtest.h>

TEST(WindowPosition, ParsesUpToSevenFields) {
  WindowPosition p = ParseWindowPosition("500,300,-8,200,2,1,1");
  EXPECT_EQ(p.left, 500);
  EXPECT_EQ(p.width, 300);
  EXPECT_EQ(p.top, -8);
  EXPECT_EQ(p.height, 200);
  EXPECT_EQ(p.state, 2);
  EXPECT_EQ(p.inside, 1);
  EXPECT_EQ(p.onTop, 1);
  WindowPosition shortEntry = ParseWindowPosition("10,20,30");
  EXPECT_EQ(shortEntry.top, 30);
  EXPECT_EQ(shortEntry.height, 0);
  EXPECT_EQ(shortEntry.onTop, 0);
  WindowPosition broken = ParseWindowPosition("10,x,30");
  EXPECT_EQ(broken.left, 10);
  EXPECT_EQ(broken.width, 0);
  EXPECT_EQ(broken.top, 0);  // reading stops at the first field that is no number
}

TEST(WindowPosition, FitsEdgesIntoTheArea) {
  const RECT area = {0, 0, 400, 300};
  struct Case {
    int left, top, fittedLeft, fittedTop;
  } cases[] = {
      {500, -8, 0, -8},   // beyond the right edge minus 10; -8 is not below -10
      {100, -40, 100, 0},  // far above
      {389, 289, 389, 289},
      {390, 290, 0, 0},    // at the far edges minus 10
      {-11, -10, 0, -10},
  };
  for (const Case& c : cases) {
    WindowPosition p;
    p.left = c.left;
    p.top = c.top;
    FitWindowPosition(&p, area);
    EXPECT_EQ(p.left, c.fittedLeft) << c.left << "," << c.top;
    EXPECT_EQ(p.top, c.fittedTop) << c.left << "," << c.top;
  }
}

TEST(WindowPosition, SizesAreBoundedToTheArea) {
  const RECT area = {0, 0, 400, 300};
  struct Case {
    int width, height, fittedWidth, fittedHeight;
  } cases[] = {
      {99999, 99999, 400, 300},
      {640, 200, 400, 200},
      {120, 80, 120, 80},
      {-5, -7, 0, 0},
  };
  for (const Case& c : cases) {
    WindowPosition p;
    p.left = 10;
    p.top = 10;
    p.width = c.width;
    p.height = c.height;
    FitWindowPosition(&p, area);
    EXPECT_EQ(p.width, c.fittedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(p.height, c.fittedHeight) << c.width << "x" << c.height;
  }
}
