// Entry of the app and peer tests: the toolkit runs offscreen, before any test starts.
#include "platform/app.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The font library keeps caches for the life of the process, which the leak checker reports at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  if (!PlatformInit(argc, argv)) return 2;
  return RUN_ALL_TESTS();
}
