// Bitmap files and picture previews: the loader of .bmp files, palette realising, and the framed picture
// drawn into a dialog control.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gdi.h"
#include "platform/window.h"

constexpr long long kMaxBmpFileBytes = 256LL * 1024 * 1024;
constexpr int IDC_PICTURE_PROMPT = 139;  // a dialog's "Click here to select a picture"

// What a bitmap file holds, checked against its length before anything is read.
struct BmpLayout {
  BITMAPINFOHEADER header{};               // the 40-byte header (biSize 40 whatever the file's)
  std::vector<unsigned char> info;         // header, then the masks or the colour table, as the DIB calls read it
  std::vector<PALETTEENTRY> paletteColours;  // the colour table of an image with 1 to 256 colours
  std::size_t pixelOffset = 0;             // of the pixel data, from the start of the file
  std::size_t pixelBytes = 0;
};

// Checks a whole file's bytes; false for anything that is not a usable bitmap or does not fit its length.
bool ParseBmpFile(std::string_view file, BmpLayout* layout);

// Loads a bitmap file against the DC of the window (the main frame when null). Both outputs are null
// after any failure; the palette is set only for images of 1 to 256 colours. The caller owns both.
void LoadBmpFile(const char* path, HWND window, HBITMAP* bitmap, HPALETTE* palette);
void RealizeWindowPalette(HWND window, HPALETTE palette);
// Mode 0 draws without clearing first, 1 clears first, 2 only clears. 0 when no DC could be had.
int DrawPictureInControl(HWND dialog, int control, HBITMAP bitmap, HPALETTE palette, int mode);
