// Picture windows: the backing bitmap that drawing commands fill, its paint, clear and growth, and the
// helpers the drawing commands share (finding the window, colour words, the memory surface).
#include "commands/picwin.h"

#include <cstdlib>
#include <cstring>

#include "commands/commands.h"
#include "commands/echo.h"
#include "core/bmpfile.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/texthelpers.h"

// Keeps each picture window's image in an off-screen bitmap, record->bgCache, and copies boxes of
// it to the window. A drawing command finds its window through StartDrawCommand, opens a
// PictureSurface, draws into the memory DC, shows the changed box and closes the surface. The
// close must come before the bitmap is deleted or selected elsewhere, because GDI lets a bitmap
// sit in one DC at a time. The drawn extent in the record grows with drawing, returns to 0 on a
// clear, and tells GrowPictureBitmap how much of the old image it has to keep.
WindowInfo* FindPictureWindow(const char* name) {
  if (name == nullptr || EqualsNoCase(name, "@mdi")) return nullptr;
  WindowInfo* record = FindWindowByName(name);
  if (record == nullptr || record->type != WT_CUSTOM || record->bgCache == nullptr ||
      record->subType == WST_CUSTOM_LIST)
    return nullptr;
  return record;
}

// Letters are folded to lower case and other characters are skipped, so "-Hn" and "-h5n" both give
// bits 7 and 13, 0x2080.
unsigned ParseDrawSwitches(const char* word) {
  if (word == nullptr || word[0] != '-') return 0;
  unsigned bits = 0;
  for (const char* c = word + 1; *c != '\0'; ++c) {
    const char letter = FoldLower(*c);
    if (letter >= 'a' && letter <= 'z') bits |= 1u << (letter - 'a');
  }
  return bits;
}

COLORREF DrawColour(const char* word, bool rgb) {
  const long long value = std::atoll(word);
  // The mask drops the high byte, which in a COLORREF would select a palette form instead of a
  // plain colour.
  if (rgb) return static_cast<COLORREF>(value) & 0xFFFFFF;
  // A word of -17 gives 17 % 16, palette entry 1; a word that is no number reads as 0 and gives
  // entry 0.
  return gColourPalette[std::llabs(value) % 16];
}

void GetBitmapSize(HBITMAP bitmap, int* width, int* height) {
  BITMAP info{};
  // Both outputs are set on failure too, so callers can use them without a check of their own.
  if (bitmap == nullptr || GetObject(bitmap, sizeof info, &info) == 0) {
    *width = *height = 0;
    return;
  }
  *width = info.bmWidth;
  *height = info.bmHeight;
}

void GrowDrawnExtent(WindowInfo* record, int right, int bottom) {
  if (right > record->drawnRight) record->drawnRight = right;
  if (bottom > record->drawnBottom) record->drawnBottom = bottom;
}

// Palette handles can be shared between window records, so this is asked before one is deleted. A
// null palette counts as not held.
int PaletteHeldByOtherWindow(HPALETTE palette, const WindowInfo* except) {
  if (palette == nullptr) return 0;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next)
    if (w != except && w->bgPalette == palette) return 1;
  return 0;
}

// With no record excepted, the whole window list is searched.
int IsWindowPalette(HPALETTE palette) { return PaletteHeldByOtherWindow(palette, nullptr); }

bool OpenPictureSurface(WindowInfo* record, bool screenToo, PictureSurface* surface) {
  *surface = PictureSurface{};
  surface->record = record;
  // The window's DC is needed even when only the bitmap is drawn, because the memory DC is made
  // compatible with it; in that case it is released again below.
  HDC screen = GetDC(record->hwnd);
  if (screen == nullptr) return false;
  HDC memory = CreateCompatibleDC(screen);
  if (memory == nullptr) {
    ReleaseDC(record->hwnd, screen);
    return false;
  }
  surface->memory = memory;
  // The bitmap that was in the DC is remembered, since ClosePictureSurface has to put it back
  // before the DC is deleted.
  surface->oldBitmap = SelectObject(memory, record->bgCache);
  if (screenToo) {
    surface->screen = screen;
  } else {
    ReleaseDC(record->hwnd, screen);
  }
  return true;
}

// Needs surface->record still alive when a window DC is held, as its handle is used for the
// release. The surface is reset at the end, so a second close does nothing.
void ClosePictureSurface(PictureSurface* surface) {
  if (surface->memory != nullptr) {
    SelectObject(surface->memory, surface->oldBitmap);
    DeleteDC(surface->memory);
  }
  if (surface->screen != nullptr) ReleaseDC(surface->record->hwnd, surface->screen);
  *surface = PictureSurface{};
}

void ShowPictureBox(const PictureSurface& surface, int left, int top, int right, int bottom) {
  // Without a window DC this does nothing, which lets callers draw the same way whether or not the
  // screen is wanted.
  if (surface.screen == nullptr || right <= left || bottom <= top) return;
  BitBlt(surface.screen, left, top, right - left, bottom - top, surface.memory, left, top, SRCCOPY);
}

int StartDrawCommand(const CommandCall& call, unsigned* switches, WindowInfo** record, CommandResult* result,
                     bool bareWindowRepaints) {
  int index = 1;
  *switches = 0;
  // The index moves on only when a switch word is present. For the words "command -h @pic 4" the
  // result is 3, and for "command @pic 4" it is 2.
  if (WordAt(call, index)[0] == '-') *switches = ParseDrawSwitches(call.words[index++]);
  *record = FindPictureWindow(call.words[index] ? call.words[index] : nullptr);
  if (*record == nullptr) {
    *result = static_cast<CommandResult>(ReportCommandError(nullptr, call.words[0], nullptr, CE_INVALID_WINDOW));
    return -1;
  }
  if (*switches & DS_H) MarkWindowActivity((*record)->hwnd);
  ++index;
  if (call.words[index] == nullptr) {
    // A window word with nothing after it repaints only if the command allows that and the n
    // switch, which keeps drawing off the screen, is absent.
    if (!bareWindowRepaints || (*switches & DS_N)) {
      *result = static_cast<CommandResult>(
          ReportCommandError(nullptr, call.words[0], nullptr, CE_INSUFFICIENT_PARAMS));
    } else {
      PaintPictureWindow(*record);
      *result = CR_CONTINUE;
    }
    return -1;
  }
  return index;
}

void PaintPictureWindow(WindowInfo* record) {
  if (record == nullptr || record->bgCache == nullptr || record->hwnd == nullptr) return;
  // Nothing is lost by skipping a minimised or hidden window, as its image stays in the bitmap for
  // a later paint.
  if (IsIconic(record->hwnd) || !IsWindowVisible(record->hwnd)) return;
  PictureSurface surface;
  if (!OpenPictureSurface(record, true, &surface)) return;
  int width = 0, height = 0;
  GetBitmapSize(record->bgCache, &width, &height);
  ShowPictureBox(surface, 0, 0, width, height);
  ClosePictureSurface(&surface);
  // The palette is realized only while the application is active and this window is the topmost
  // MDI child, the first one GW_CHILD returns.
  if (gAppActive != nullptr && record->bgPalette != nullptr && gMdiClient != nullptr &&
      GetWindow(gMdiClient, GW_CHILD) == record->hwnd)
    RealizeWindowPalette(record->hwnd, record->bgPalette);
}

// Fills the box with the "Background" colour.
static void FillBackground(HDC dc, int left, int top, int right, int bottom) {
  // The modulo brings a colour number past the end of the palette back inside it.
  HBRUSH brush = CreateSolidBrush(gColourPalette[gColourBackground % kPaletteSize]);
  RECT box{left, top, right, bottom};
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

// The bitmap is filled whether or not repaint is set; with 0 no window DC is opened and the copy
// to the screen falls away.
void ClearPictureWindow(WindowInfo* record, int repaint) {
  if (record == nullptr || record->bgCache == nullptr) return;
  record->drawnRight = record->drawnBottom = 0;
  GetBitmapSize(record->bgCache, &record->bgCacheWidth, &record->bgCacheHeight);
  PictureSurface surface;
  if (OpenPictureSurface(record, repaint != 0, &surface)) {
    FillBackground(surface.memory, 0, 0, record->bgCacheWidth, record->bgCacheHeight);
    ShowPictureBox(surface, 0, 0, record->bgCacheWidth, record->bgCacheHeight);
    ClosePictureSurface(&surface);
  }
  if (record->bgPalette != nullptr) {
    // The palette is deleted only when neither the palette cache nor another window record still
    // uses it; this record lets go of it either way.
    if (!IsCachedPalette(record->bgPalette) && !PaletteHeldByOtherWindow(record->bgPalette, record))
      DeleteObject(record->bgPalette);
    record->bgPalette = nullptr;
  }
}

// Fits the bitmap to the text area without cutting off what was drawn, so it can shrink as well as
// grow. With a bitmap 400 wide and drawing up to x 299, a window narrowed to 200 gets a bitmap 300
// wide, and one widened to 500 gets 500.
void GrowPictureBitmap(WindowInfo* record) {
  if (record == nullptr || record->bgCache == nullptr || record->hwnd == nullptr) return;
  RECT area{};
  GetTextArea(record->hwnd, &area, 1);
  int oldWidth = 0, oldHeight = 0;
  GetBitmapSize(record->bgCache, &oldWidth, &oldHeight);
  if (oldWidth == area.right && oldHeight == area.bottom) return;
  // The extent holds the last drawn coordinate, so one is added to make it a size, which is then
  // capped at the old bitmap's.
  int keptRight = record->drawnRight + 1, keptBottom = record->drawnBottom + 1;
  if (keptRight > oldWidth) keptRight = oldWidth;
  if (keptBottom > oldHeight) keptBottom = oldHeight;
  const int width = area.right > keptRight ? area.right : keptRight;
  const int height = area.bottom > keptBottom ? area.bottom : keptBottom;
  HDC screen = GetDC(record->hwnd);
  if (screen == nullptr) return;
  HBITMAP grown = CreateCompatibleBitmap(screen, width > 0 ? width : 1, height > 0 ? height : 1);
  HDC fresh = grown ? CreateCompatibleDC(screen) : nullptr;
  HDC old = fresh ? CreateCompatibleDC(screen) : nullptr;
  // Each handle is created only if the one before it was, so this single test covers a failure at
  // any step. The old bitmap then stays in use unchanged.
  if (old == nullptr) {
    if (fresh) DeleteDC(fresh);
    if (grown) DeleteObject(grown);
    ReleaseDC(record->hwnd, screen);
    return;
  }
  HBITMAP freshOld = SelectObject(fresh, grown);
  HBITMAP oldOld = SelectObject(old, record->bgCache);
  // The background goes down first, so the part that the old image does not cover is not left
  // undefined.
  FillBackground(fresh, area.left, area.top, width, height);
  BitBlt(fresh, 0, 0, oldWidth, oldHeight, old, 0, 0, SRCCOPY);
  BitBlt(screen, 0, 0, oldWidth, oldHeight, old, 0, 0, SRCCOPY);
  // Both bitmaps leave their DCs before the old one is deleted, since GDI does not delete a bitmap
  // that is still selected.
  SelectObject(old, oldOld);
  SelectObject(fresh, freshOld);
  DeleteDC(old);
  DeleteDC(fresh);
  ReleaseDC(record->hwnd, screen);
  DeleteObject(record->bgCache);
  record->bgCache = grown;
  record->bgCacheWidth = width;
  record->bgCacheHeight = height;
}
