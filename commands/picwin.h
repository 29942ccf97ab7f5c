// Picture windows: the backing bitmap that drawing commands fill, its paint, clear and growth, and the
// helpers the drawing commands share (finding the window, colour words, the memory surface).
#pragma once

#include <string>

#include "platform/gdi.h"
#include "script/interp.h"

struct WindowInfo;

// Switch letters of the drawing commands, as bits.
enum DrawSwitch : unsigned {
  DS_B = 1u << ('b' - 'a'), DS_C = 1u << ('c' - 'a'), DS_E = 1u << ('e' - 'a'), DS_F = 1u << ('f' - 'a'),
  DS_H = 1u << ('h' - 'a'), DS_I = 1u << ('i' - 'a'), DS_N = 1u << ('n' - 'a'), DS_O = 1u << ('o' - 'a'),
  DS_P = 1u << ('p' - 'a'), DS_R = 1u << ('r' - 'a'), DS_S = 1u << ('s' - 'a'), DS_T = 1u << ('t' - 'a'),
};

constexpr std::size_t kDrawFileMax = 256;  // picture file and font name words
// Coordinates and sizes of drawing are held within this, the largest side a bitmap can have, and widths
// and heights within twice it, so that sums of them stay within int and no loop runs for more than a
// bitmap can show.
constexpr int kDrawCoordMax = 32767;
constexpr int kDrawLengthMax = 2 * kDrawCoordMax;

// The open custom picture window that a word names (never "@mdi", never list-only), or null.
WindowInfo* FindPictureWindow(const char* name);
// The switch bits of a "-letters" word, 0 for any other word.
unsigned ParseDrawSwitches(const char* word);
// A colour word: a palette colour (absolute value modulo 16), or with rgb a 0x00BBGGRR decimal value.
COLORREF DrawColour(const char* word, bool rgb);
// The width and height of a bitmap; 0, 0 for none.
void GetBitmapSize(HBITMAP bitmap, int* width, int* height);
// Grows the record's drawn extent to include right, bottom.
void GrowDrawnExtent(WindowInfo* record, int right, int bottom);
// 1 when a window record other than `except` holds the palette.
int PaletteHeldByOtherWindow(HPALETTE palette, const WindowInfo* except);

// The memory DC holding a picture window's bitmap and, unless only the bitmap is drawn, the window's DC.
struct PictureSurface {
  WindowInfo* record = nullptr;
  HDC screen = nullptr;  // null with the n switch
  HDC memory = nullptr;
  HBITMAP oldBitmap = nullptr;
};
// False when a device context cannot be had (nothing is left open then).
bool OpenPictureSurface(WindowInfo* record, bool screenToo, PictureSurface* surface);
void ClosePictureSurface(PictureSurface* surface);
// Copies the box (left, top, right, bottom, exclusive) of the bitmap to the window, when it has a DC.
void ShowPictureBox(const PictureSurface& surface, int left, int top, int right, int bottom);

// Steps 1 and 2 of every drawing command: switches at word 1, the window after them, the h mark and the
// repaint of a bare window word. Returns the index of the first word after the window, or -1 with the
// command's result in *result.
int StartDrawCommand(const CommandCall& call, unsigned* switches, WindowInfo** record, CommandResult* result,
                     bool bareWindowRepaints);
