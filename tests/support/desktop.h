// A desktop of the tests' own: a virtual display (Xvfb) with a window manager (openbox) on it, so that
// what only a real desktop shows (window frames, placement, activation, where typed keys go) can be tested.
#pragma once

#include <string>
#include <vector>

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

// A user's keys on the display that DISPLAY names, made by the display's test extension (xdotool without
// a target window): they go wherever the window manager and the program have put the keyboard. `keys` is
// in xdotool's key syntax ("Return", "ctrl+Tab"). True when xdotool ran and succeeded.
bool TypeOnDesktop(const std::string& text);
bool PressKeysOnDesktop(const std::vector<std::string>& keys);
