// A frame with an MDI client and the text window classes, for tests of text windows.
#pragma once

#include "core/window.h"

#include <string>

#include "support/tempdir.h"

struct TextWindowFixture {
  TempDir home;
  void SetUp();
  void TearDown();
  // Closes every text window as at exit.
  void CloseAll();
};

// The colour of a pixel in a window's client area (its backing image).
COLORREF PixelAt(HWND window, int x, int y);
// How many pixels of one colour lie in a band of rows of a window's client area.
int CountPixels(HWND window, int top, int bottom, int right, COLORREF colour);
// Runs the message loop until nothing is waiting.
void PumpMessages();
