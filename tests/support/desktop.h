// A desktop of the tests' own: a virtual display (Xvfb) with a window manager (openbox) on it, so that
// what only a real desktop shows (window frames, placement, activation) can be tested.
#pragma once

#include <string>

#include <sys/types.h>

#include "support/tempdir.h"

struct VirtualDesktop {
  std::string display;  // ":N", for DISPLAY
  std::string problem;  // why the start failed, with the programs' output
  TempDir folder;       // the programs' output and the window manager's own home
  pid_t server = 0;
  pid_t windowManager = 0;
};

// Starts the display and, once it takes clients, the window manager; true when both run and the window
// manager has finished its start. On false, desktop->problem says why and nothing is left running.
bool StartVirtualDesktop(VirtualDesktop* desktop);
void StopVirtualDesktop(VirtualDesktop* desktop);
