// Bitmap files made by tests.
#include "support/bmp_writer.h"

namespace {

// Appends the low bytes of a value, lowest first, as the .bmp format wants; MakeBmp24 builds its
// headers with it and then adds the pixel rows.
void Put(std::string& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string MakeBmp24(int width, int height, const std::function<COLORREF(int x, int y)>& colour) {
  // Rows are padded to a multiple of 4 bytes: width 3 needs 9 bytes and takes 12.
  const int stride = (width * 3 + 3) & ~3;
  std::string file = "BM";
  // 54 is the 14-byte file header plus the 40-byte info header.
  Put(file, static_cast<unsigned>(54 + stride * height), 4);
  Put(file, 0, 4);
  Put(file, 54, 4);
  Put(file, 40, 4);
  Put(file, static_cast<unsigned>(width), 4);
  Put(file, static_cast<unsigned>(height), 4);
  Put(file, 1, 2);
  Put(file, 24, 2);
  for (int i = 0; i < 6; ++i) Put(file, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const COLORREF c = colour(x, y);
      row.push_back(static_cast<char>(GetBValue(c)));
      row.push_back(static_cast<char>(GetGValue(c)));
      row.push_back(static_cast<char>(GetRValue(c)));
    }
    row.resize(static_cast<std::size_t>(stride), '\0');
    file += row;
  }
  return file;
}
