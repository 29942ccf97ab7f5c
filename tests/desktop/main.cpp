// Entry of the desktop tests: the program runs on a virtual display of their own under a window manager.
#include "platform/app.h"
#include "support/desktop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// The font library keeps caches for the life of the process, and so does the toolkit's desktop bus
// connection of the real display, which the leak checker reports at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as the build does) needs no desktop.
  if (GTEST_FLAG_GET(list_tests)) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return PlatformInit(argc, argv) ? RUN_ALL_TESTS() : 2;
  }
  VirtualDesktop desktop;
  if (!StartVirtualDesktop(&desktop)) {
    std::fprintf(stderr, "No virtual desktop: %s\n", desktop.problem.c_str());
    return 2;
  }
  setenv("DISPLAY", desktop.display.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("WAYLAND_DISPLAY");
  int result = PlatformInit(argc, argv) ? RUN_ALL_TESTS() : 2;
  // The toolkit's connection stays open to the end of the process; nothing of it runs after the tests.
  StopVirtualDesktop(&desktop);
  return result;
}
