// Entry of the in-process program tests: the toolkit runs offscreen, and every test gets its own WYST_HOME.
#include "platform/app.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  if (!PlatformInit(argc, argv)) return 2;
  return RUN_ALL_TESTS();
}
