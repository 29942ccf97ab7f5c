// Bitmap resources built into the program: the bytes of each .bmp file of resources/bitmaps, by number.
#pragma once

#include <cstddef>

struct EmbeddedBitmap {
  int number;
  const unsigned char* bytes;  // a whole .bmp file: file header, 40-byte header, colour table, bits
  std::size_t size;
};

// The bitmap resource of that number, or null.
const EmbeddedBitmap* FindBitmapResource(int number);
