// The bitmap cache of /drawpic and the command itself: pictures drawn whole or in part, stretched or
// with a transparent colour, kept loaded by their path.
#include "commands/bitmapcache.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "commands/commands.h"
#include "commands/drawcmds.h"
#include "commands/echo.h"
#include "commands/picwin.h"
#include "core/bmpfile.h"
#include "core/core.h"
#include "core/util.h"
#include "core/window.h"
#include "script/errors.h"
#include "script/texthelpers.h"

// Keeps loaded pictures and their palettes in a linked list keyed by path, and draws them for
// /drawpic. CmdDrawpic reads the arguments, takes the picture from the list or loads it, blits it
// to the window's surface, and finally hands it to the list or deletes it. Windows and the list
// can hold the same palette, so other holders are checked before one is deleted, except when
// FreeBitmapCache is told to take the palettes along.
BitmapCacheEntry* gBitmapCache = nullptr;

namespace {

int CountEntries() {
  int count = 0;
  for (BitmapCacheEntry* e = gBitmapCache; e != nullptr; e = e->next) ++count;
  return count;
}

BitmapCacheEntry* FindEntry(const char* fileName) {
  for (BitmapCacheEntry* e = gBitmapCache; e != nullptr; e = e->next)
    if (e->fileName == fileName) return e;
  return nullptr;
}

void Unlink(BitmapCacheEntry* entry) {
  // Walks the links instead of the nodes, so the head comes out the same way as any later entry.
  // The entry itself is left for FreeEntry.
  for (BitmapCacheEntry** link = &gBitmapCache; *link != nullptr; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      return;
    }
  }
}

// Without paletteAlways, a palette that a window still holds survives its entry, and
// ReleaseWindowPalette can delete it later.
void FreeEntry(BitmapCacheEntry* entry, bool paletteAlways) {
  if (entry->bitmap) DeleteObject(entry->bitmap);
  if (entry->palette && (paletteAlways || !IsWindowPalette(entry->palette))) DeleteObject(entry->palette);
  delete entry;
}

}  // namespace

// Entries are evicted until there is room below kBitmapCacheMax, and the new one goes to the tail.
// On 0 nothing was taken over and the caller still owns both handles.
int CacheBitmap(const char* fileName, HBITMAP bitmap, HPALETTE palette) {
  if (FindEntry(fileName) != nullptr) return 1;
  while (CountEntries() >= kBitmapCacheMax) EvictCachedBitmap();
  BitmapCacheEntry* entry = new (std::nothrow) BitmapCacheEntry;
  if (entry == nullptr) return 0;
  // Cut to the same length as the name CmdDrawpic looks up, so a very long path is still found.
  entry->fileName.assign(fileName, 0, kCachedNameMax);
  entry->bitmap = bitmap;
  entry->palette = palette;
  entry->useCount = 1;
  BitmapCacheEntry** tail = &gBitmapCache;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = entry;
  return 1;
}

// A hit raises the use count that eviction goes by, and the returned handles stay the cache's to
// delete. With drop set, the entry is freed and the result is null, as for a name that is not
// there.
HBITMAP FindCachedBitmap(const char* fileName, HPALETTE* palette, int drop) {
  *palette = nullptr;
  BitmapCacheEntry* entry = FindEntry(fileName);
  if (entry == nullptr) return nullptr;
  if (drop) {
    entry->useCount = 0;
    Unlink(entry);
    FreeEntry(entry, false);
    return nullptr;
  }
  ++entry->useCount;
  *palette = entry->palette;
  return entry->bitmap;
}

void EvictCachedBitmap() {
  // The comparison is strict and new entries go to the tail, so among equals the oldest goes: with
  // counts 3, 1, 1 it is the second.
  BitmapCacheEntry* least = gBitmapCache;
  for (BitmapCacheEntry* e = gBitmapCache; e != nullptr; e = e->next)
    if (e->useCount < least->useCount) least = e;
  if (least == nullptr) return;
  Unlink(least);
  FreeEntry(least, false);
}

void FreeBitmapCache(int withPalettes) {
  while (gBitmapCache != nullptr) {
    BitmapCacheEntry* entry = gBitmapCache;
    // The head moves on first, so the list does not hold an entry that is being freed.
    gBitmapCache = entry->next;
    FreeEntry(entry, withPalettes != 0);
  }
}

int IsCachedPalette(HPALETTE palette) {
  if (palette == nullptr) return 0;
  for (BitmapCacheEntry* e = gBitmapCache; e != nullptr; e = e->next)
    if (e->palette == palette) return 1;
  return 0;
}

namespace {

CommandResult Fail(const CommandCall& call, int kind) {
  return static_cast<CommandResult>(ReportCommandError(nullptr, call.words[0], nullptr, kind));
}

bool IntegerAt(const CommandCall& call, int index) {
  return call.words[index] != nullptr && IsInteger(call.words[index]);
}

// Stops at the first null, so it does not read beyond the end of the words.
bool WordsFrom(const CommandCall& call, int index, int count) {
  for (int i = 0; i < count; ++i)
    if (call.words[index + i] == nullptr) return false;
  return true;
}

// A palette a window gives up: deleted unless the cache or another window still holds it.
void ReleaseWindowPalette(WindowInfo* record) {
  if (record->bgPalette != nullptr && !IsCachedPalette(record->bgPalette) &&
      !PaletteHeldByOtherWindow(record->bgPalette, record))
    DeleteObject(record->bgPalette);
  record->bgPalette = nullptr;
}

}  // namespace

namespace {

// A coordinate, and a width or height, held as drawing holds them.
int Coordinate(const char* word) { return ClampedNumber(word, -kDrawCoordMax, kDrawCoordMax); }
int Length(const char* word) { return ClampedNumber(word, -kDrawLengthMax, kDrawLengthMax); }

}  // namespace

CommandResult CmdDrawpic(const CommandCall& call) {
  const unsigned first = ParseDrawSwitches(WordAt(call, 1));
  // A switch word on its own is accepted only with DS_C and empties the cache, sparing palettes
  // that windows still hold.
  if (WordAt(call, 1)[0] == '-' && call.words[2] == nullptr) {
    if (!(first & DS_C)) return Fail(call, CE_INSUFFICIENT_PARAMS);
    FreeBitmapCache(0);
    return CR_CONTINUE;
  }
  unsigned sw = 0;
  WindowInfo* record = nullptr;
  CommandResult result = CR_CONTINUE;
  int index = StartDrawCommand(call, &sw, &record, &result, true);
  if (index < 0) return result;
  COLORREF key = 0;
  if (sw & DS_T) key = DrawColour(call.words[index++], true);
  if (!WordsFrom(call, index, 2)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  const int x = Coordinate(call.words[index]), y = Coordinate(call.words[index + 1]);
  index += 2;
  // -1 stands for no size given; it is filled in once the picture's own size is known.
  int width = -1, height = -1;
  if ((sw & DS_S) && IntegerAt(call, index) && call.words[index + 1] != nullptr) {
    width = Length(call.words[index]);
    height = Length(call.words[index + 1]);
    index += 2;
  }
  bool part = false;
  int sx = 0, sy = 0, sWidth = 0, sHeight = 0;
  // Only the first of the four words is tested as a number, which tells a source rectangle from a
  // file name.
  if (IntegerAt(call, index) && WordsFrom(call, index, 4)) {
    part = true;
    sx = Coordinate(call.words[index]);
    sy = Coordinate(call.words[index + 1]);
    sWidth = Length(call.words[index + 2]);
    sHeight = Length(call.words[index + 3]);
    index += 4;
  }
  if (call.words[index] == nullptr) return Fail(call, CE_INSUFFICIENT_PARAMS);
  char file[kDrawFileMax + 1];
  std::string path;
  if (TakeQuotedArg(call.words, index, file, sizeof file, 0) < 0 || !ResolveFileArgument(file, &path))
    return Fail(call, CE_INVALID_PARAMS);
  // Paths keep their case (the file system tells case apart), so the cache compares them exactly.
  const std::string name = path.substr(0, kCachedNameMax);
  // The lower-case copy serves this test alone: Photo.BMP passes, while the cache sees the name as
  // written.
  std::string lower = name;
  for (char& c : lower) c = FoldLower(c);
  if (lower.find(".bmp") == std::string::npos) return Fail(call, CE_INVALID_PARAMS);

  const bool useCache = sw & DS_C;
  HPALETTE palette = nullptr;
  HBITMAP picture = nullptr;
  bool fromCache = false;
  if (useCache) {
    picture = FindCachedBitmap(name.c_str(), &palette, 0);
    fromCache = picture != nullptr;
  } else {
    // Drawing without DS_C throws out a cached copy, so the file is read from disk now and by the
    // next cached draw.
    FindCachedBitmap(name.c_str(), &palette, 1);
  }
  if (picture == nullptr) {
    // Each failed load costs the cache its least used entry before the next try, so the loop ends
    // at the latest when the cache is empty.
    for (;;) {
      LoadBmpFile(path.c_str(), record->hwnd, &picture, &palette);
      if (picture != nullptr || gBitmapCache == nullptr) break;
      EvictCachedBitmap();
    }
    if (picture == nullptr) {
      std::snprintf(gScriptError, sizeof gScriptError, "* /%s: error loading '%s'", call.words[0], path.c_str());
      return CR_ERROR;
    }
  }
  // The window takes the palette over before drawing starts. One it already holds is skipped,
  // since releasing it could delete the handle about to be used.
  if (palette != nullptr && palette != record->bgPalette) {
    ReleaseWindowPalette(record);
    record->bgPalette = palette;
  }
  int pictureWidth = 0, pictureHeight = 0;
  GetBitmapSize(picture, &pictureWidth, &pictureHeight);
  // Without a source rectangle the whole picture is the source, and without a size the source is
  // drawn unstretched: a 50 by 40 part of a 200 by 100 picture covers 50 by 40. A negative width
  // counts as no size and replaces the height too.
  if (!part) {
    sWidth = pictureWidth;
    sHeight = pictureHeight;
  }
  if (width < 0) {
    width = sWidth;
    height = sHeight;
  }

  PictureSurface s;
  const bool opened = OpenPictureSurface(record, !(sw & DS_N), &s);
  CommandResult outcome = opened ? CR_CONTINUE : CR_ERROR;
  if (opened) {
    HDC pictureDc = CreateCompatibleDC(s.memory);
    if (pictureDc != nullptr) {
      HBITMAP old = SelectObject(pictureDc, picture);
      BlitPicture(s.memory, x, y, width, height, pictureDc, sx, sy, sWidth, sHeight, sw & DS_I, sw & DS_T, key);
      // The picture has to leave the device context before it can be deleted, which may happen
      // below.
      SelectObject(pictureDc, old);
      DeleteDC(pictureDc);
      if (s.screen != nullptr) {
        // The window's palette is selected just for the copy to the screen, then the previous one
        // is put back.
        HPALETTE previous = record->bgPalette ? SelectPalette(s.screen, record->bgPalette, FALSE) : nullptr;
        if (record->bgPalette) RealizePalette(s.screen);
        ShowPictureBox(s, x, y, x + width, y + height);
        if (record->bgPalette) SelectPalette(s.screen, previous, FALSE);
      }
      GrowDrawnExtent(record, x + width, y + height);
    }
    ClosePictureSurface(&s);
  }
  // A picture that came from the cache or was just accepted by it stays; any other is deleted
  // here, also when the surface could not be opened. Its palette outlives it while the window or
  // the cache holds it.
  if (!fromCache && !(useCache && CacheBitmap(name.c_str(), picture, palette))) {
    DeleteObject(picture);
    if (palette != nullptr && !IsCachedPalette(palette) && !IsWindowPalette(palette)) DeleteObject(palette);
  }
  return outcome;
}
