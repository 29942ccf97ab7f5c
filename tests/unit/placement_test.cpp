// Dialog placement: centred kinds, offset kinds and keeping the dialog on the desktop.
#include "core/util.h"

#include <gtest/gtest.h>

namespace {

// The reference rectangle has its centre at (400, 300), and the frame, caption and menu sizes are
// the numbers used in the sums below.
DialogPlacementInput Input(int kind, int width, int height) {
  DialogPlacementInput in = {};
  in.kind = kind;
  in.reference = RECT{100, 100, 700, 500};
  in.width = width;
  in.height = height;
  in.desktop = RECT{0, 0, 1280, 1024};
  in.frameX = 4;
  in.frameY = 4;
  in.captionButton = 18;
  in.caption = 18;
  in.menu = 19;
  in.newShell = 1;
  return in;
}

}  // namespace

TEST(PlaceDialog, Kinds) {
  // dx = 2*4 + 18 + 2 + 1 = 29; dy = 4 + 18 + 19 + 4 + 2 + 1 = 48
  struct Case {
    int kind, x, y;
  } cases[] = {
      {0, 350, 250}, {30, 350, 250}, {3, 129, 148}, {1, 129 + 14 + 29, 148},
      {6, 129, 148 - 24}, {7, 129 - 14, 148 - 24}, {16, 229, 148}, {25, 296, 148},
  };
  // Kinds 0 and 30 are centred: 400 - 50 = 350 and 300 - 50 = 250. Kind 3 starts at the reference
  // corner plus dx and dy, 100 + 29 and 100 + 48.
  for (const Case& c : cases) {
    POINT at = ComputeDialogPlacement(Input(c.kind, 100, 100));
    EXPECT_EQ(at.x, c.x) << c.kind;
    EXPECT_EQ(at.y, c.y) << c.kind;
  }
}

TEST(PlaceDialog, KeptOnTheDesktop) {
  POINT huge = ComputeDialogPlacement(Input(16, 2000, 2000));
  // A dialog larger than the desktop cannot fit at both ends, so the top left limit of 1 wins.
  EXPECT_EQ(huge.x, 1);
  EXPECT_EQ(huge.y, 1);
  DialogPlacementInput low = Input(3, 200, 200);
  // The plain offset would be (1229, 948), past both limits, so the dialog is pulled back to
  // (1070, 794).
  low.reference = RECT{1200, 900, 1300, 1000};
  POINT at = ComputeDialogPlacement(low);
  EXPECT_EQ(at.x, 1280 - 10 - 200);
  EXPECT_EQ(at.y, 1024 - 20 - 10 - 200);  // room for the task bar on the newer shell
}
