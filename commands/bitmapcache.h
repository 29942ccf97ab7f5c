// The bitmap cache of /drawpic: up to 30 loaded pictures kept by their path.
#pragma once

#include <string>

#include "platform/gdi.h"

constexpr int kBitmapCacheMax = 30;
constexpr std::size_t kCachedNameMax = 256;

struct BitmapCacheEntry {
  std::string fileName;  // the full path, at most 256 characters, compared exactly
  HBITMAP bitmap = nullptr;    // owned
  HPALETTE palette = nullptr;  // owned, also held by the windows that drew the picture
  int useCount = 0;            // 1 when cached, plus 1 at every use
  BitmapCacheEntry* next = nullptr;
};

extern BitmapCacheEntry* gBitmapCache;  // insertion order, null when empty

// 1 when the name is cached (already, or now); 0 without memory (the caller keeps its handles).
int CacheBitmap(const char* fileName, HBITMAP bitmap, HPALETTE palette);
// The cached bitmap (use count + 1) and its palette; null when absent, or always with drop (the entry
// is then evicted).
HBITMAP FindCachedBitmap(const char* fileName, HPALETTE* palette, int drop);
// Removes the least used entry (the first of equals).
void EvictCachedBitmap();
