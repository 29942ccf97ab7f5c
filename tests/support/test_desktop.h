// A desktop of the test's own: its settings and applications folders in a temporary folder, naming a web
// browser and a mail program (small scripts that write their arguments to a file) as the defaults.
#pragma once

#include <string>

#include "support/tempdir.h"

struct TestDesktop {
  TempDir dir;
  std::string browser;      // the default browser's program
  std::string mailProgram;  // the default mail program's program
  std::string saved[3];     // XDG_CONFIG_HOME, XDG_DATA_DIRS and BROWSER before
  bool had[3] = {};
};

// Points XDG_CONFIG_HOME and XDG_DATA_DIRS at a fresh folder; with defaults, its mimeapps.list names the
// two programs for web pages and mailto: addresses, without, it names none. False when it cannot.
bool StartTestDesktop(TestDesktop& desktop, bool defaults);
// Puts the environment back and removes the folder.
void StopTestDesktop(TestDesktop& desktop);
// What the program last started wrote: its arguments, each followed by "|"; waits up to five seconds.
std::string TestProgramArguments(const TestDesktop& desktop);
