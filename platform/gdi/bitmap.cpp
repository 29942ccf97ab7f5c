// Bitmaps: creation, device-independent bitmaps, and block transfers with raster operations.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// Both bounds are checked in 64 bits, so the product of two large sides cannot overflow. A width
// of 32767 passes with height 1024 (33553408 pixels) and fails with 1025, because the limit is
// 33554432 pixels of four bytes each.
constexpr int kMaxSide = 32767;
constexpr long long kMaxPixels = 32LL * 1024 * 1024;  // 128 MB of pixels

bool sizeAllowed(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

HBITMAP makeBitmap(QImage image, int bitsPixel) {
  // Accepting a null image lets callers pass the result of a failed allocation straight in; they
  // get a null handle and nothing is registered.
  if (image.isNull()) return nullptr;
  auto* object = new GdiObject;
  object->kind = OBJ_BITMAP;
  object->image = std::move(image);
  // The image holds 32-bit pixels in any case. This field is what marks a bitmap as monochrome,
  // and transfer and CreateCompatibleBitmap choose their behaviour by it.
  object->bitsPixel = bitsPixel;
  return reinterpret_cast<HBITMAP>(GdiRegister(object));
}

QImage blankImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // A fresh QImage has undefined contents, so the fill is needed: DecodeRle and CreateBitmap leave
  // pixels they do not write as they find them.
  if (!image.isNull()) image.fill(Qt::black);
  return image;
}

// The colour table of a DIB as RGB values (palette indexes resolved through the DC's palette).
std::vector<QRgb> colourTable(const BITMAPINFO* info, UINT usage, DcRecord* dc) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  std::vector<QRgb> table;
  // Deeper formats carry their colours in the pixels, so they get an empty table and the bytes
  // after the header are not read as colours here.
  if (h.biBitCount > 8) return table;
  // A zero biClrUsed means the full table: 2, 16 or 256 entries for 1, 4 or 8 bits. The cap of 256
  // bounds the read for large values, but the caller's block must really hold the resulting number
  // of entries.
  std::size_t count = h.biClrUsed != 0 ? std::min<DWORD>(h.biClrUsed, 256) : (1u << h.biBitCount);
  const auto* base = reinterpret_cast<const unsigned char*>(info) + sizeof(BITMAPINFOHEADER);
  for (std::size_t i = 0; i < count; ++i) {
    if (usage == DIB_PAL_COLORS) {
      WORD index;
      // Copying by memcpy avoids any alignment demand on the caller's block. Palette indexes take
      // two bytes each, while RGBQUAD entries take four.
      std::memcpy(&index, base + i * 2, 2);
      const GdiObject* palette = dc != nullptr ? dc->palette : nullptr;
      if (palette != nullptr && index < palette->entries.size()) {
        const PALETTEENTRY& e = palette->entries[index];
        table.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
      } else {
        // An index outside the palette, or a missing palette, still adds an entry. Skipping it
        // would shift the later colours to wrong pixel values.
        table.push_back(qRgb(0, 0, 0));
      }
    } else {
      RGBQUAD q;
      std::memcpy(&q, base + i * 4, 4);
      table.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
  }
  return table;
}

// One colour channel of a bit-field pixel, scaled to 0-255.
struct ChannelMask {
  unsigned mask = 0;
  int shift = 0;
  unsigned long long top = 0;  // largest value of the channel

  explicit ChannelMask(unsigned m) : mask(m) {
    // A zero mask has no lowest set bit, so the shift loop below would never end. Leaving top at
    // zero makes Scale return 0 for such a channel.
    if (m == 0) return;
    while (((m >> shift) & 1) == 0) ++shift;
    top = static_cast<unsigned long long>(m >> shift);
  }
  int Scale(unsigned value) const {
    // With mask 0x7C00 the shift is 10 and top is 31, so a channel value of 16 becomes 16 * 255 /
    // 31 = 131, and 31 becomes exactly 255. The 64-bit product matters for wide masks, where
    // multiplying by 255 would overflow 32 bits.
    return top == 0 ? 0 : static_cast<int>(((value & mask) >> shift) * 255ULL / top);
  }
};

// The red, green and blue masks of a DIB: BI_BITFIELDS takes them after the 40-byte header.
void PixelMasks(const BITMAPINFOHEADER* header, const BITMAPINFO* info, unsigned masks[3]) {
  if (header->biCompression == BI_BITFIELDS) {
    std::memcpy(masks, reinterpret_cast<const unsigned char*>(info) + sizeof(BITMAPINFOHEADER), 12);
  } else if (header->biBitCount == 16) {
    // Without explicit masks a 16-bit pixel has five bits per channel and an unused top bit. The
    // final branch serves 32-bit pixels; for the other depths decodeDib never uses the masks.
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else {
    masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
  }
}

// Run-length encoded rows (bottom-up): runs of one index (RLE8) or of two alternating ones (RLE4), escapes
// for line end, bitmap end, a move and literal runs padded to 16 bits. Every read stays inside size bytes;
// pixels outside the image are dropped and pixels never written stay black.
void DecodeRle(QImage& image, const unsigned char* data, std::size_t size, bool fourBits,
               const std::vector<QRgb>& table) {
  const int width = image.width(), height = image.height();
  auto lookup = [&](unsigned index) { return index < table.size() ? table[index] : qRgb(0, 0, 0); };
  long long x = 0, y = 0;
  auto put = [&](unsigned index) {
    if (x >= 0 && x < width && y >= 0 && y < height)
      reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(height - 1 - y)))[x] = lookup(index);
    // The column advances even when the pixel was dropped, so the positions that follow stay in
    // step with the data.
    ++x;
  };
  std::size_t at = 0;
  while (at + 2 <= size && y < height) {
    const unsigned count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      // For RLE4, count 5 with value 0x3A gives the indexes 3, A, 3, A, 3: the high half goes to
      // even positions. A run stops at the right edge and does not wrap into the next row; only an
      // escape changes y.
      for (unsigned i = 0; i < count && x < width; ++i) put(fourBits ? ((i & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (at + 2 > size) return;
      // Both offsets are unsigned bytes, so a move can only go right and up. The pixels it skips
      // keep the black of the blank image.
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else {
      // A literal run holds 3 to 255 indexes, since 0, 1 and 2 are the other escapes. Five RLE4
      // indexes need (5 + 1) / 2 = 3 bytes.
      const std::size_t bytes = fourBits ? (value + 1) / 2 : value;
      if (at + bytes > size) return;
      for (unsigned i = 0; i < value; ++i) {
        const unsigned byte = data[at + (fourBits ? i / 2 : i)];
        put(fourBits ? ((i & 1) ? byte & 0x0F : byte >> 4) : byte);
      }
      // Rounds up to an even count, so 3 literal bytes advance the position by 4. If the padding
      // byte is missing at the end of the data, the loop condition simply ends the decoding.
      at += (bytes + 1) & ~static_cast<std::size_t>(1);
    }
  }
}

// Decodes DIB pixel data (rows bottom-up unless the height is negative) into an image; the data holds
// DibImageSize bytes.
QImage decodeDib(const BITMAPINFOHEADER* header, const void* bits, const BITMAPINFO* info, UINT usage, DcRecord* dc) {
  // DibImageSize does the validation for the rest of the function: after it, the depth is one of
  // six known values and both sides are within 32767. That is also why the height can be negated
  // as a plain int below.
  if (header == nullptr || bits == nullptr || DibImageSize(header) == 0) return QImage();
  int width = header->biWidth;
  bool topDown = header->biHeight < 0;
  int height = topDown ? -header->biHeight : header->biHeight;
  int bpp = header->biBitCount;
  // Without a separate info block, the colour table or masks are read from the memory right after
  // the header itself.
  const BITMAPINFO* layout = info != nullptr ? info : reinterpret_cast<const BITMAPINFO*>(header);
  std::vector<QRgb> table = colourTable(layout, usage, dc);
  QImage image = blankImage(width, height);
  if (image.isNull()) return image;
  const auto* data = static_cast<const unsigned char*>(bits);
  if (header->biCompression == BI_RLE8 || header->biCompression == BI_RLE4) {
    // An encoded image has no fixed row size, so its length comes from biSizeImage by way of
    // DibImageSize, and the decoder stops there.
    DecodeRle(image, data, DibImageSize(header), header->biCompression == BI_RLE4, table);
    return image;
  }
  unsigned masks[3];
  PixelMasks(header, layout, masks);
  const ChannelMask red(masks[0]), green(masks[1]), blue(masks[2]);
  // Rows are padded to 32 bits. Five pixels of 24 bits are 120 bits, or 15 bytes, and the formula
  // gives (120 + 31) / 32 * 4 = 16.
  std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
  auto lookup = [&](unsigned index) { return index < table.size() ? table[index] : qRgb(0, 0, 0); };
  for (int row = 0; row < height; ++row) {
    const unsigned char* src = data + stride * static_cast<std::size_t>(row);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(topDown ? row : height - 1 - row));
    for (int x = 0; x < width; ++x) {
      unsigned v = 0;
      // The indexed and 24-bit cases write the pixel and go on to the next column with continue.
      // The 16-bit and 32-bit cases only assemble v, low byte first, and break out to the mask
      // scaling after the switch.
      switch (bpp) {
        // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 and shifts by 5.
        case 1: out[x] = lookup((src[x >> 3] >> (7 - (x & 7))) & 1); continue;
        case 4: out[x] = lookup((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)); continue;
        case 8: out[x] = lookup(src[x]); continue;
        case 24: out[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); continue;
        case 16: v = src[2 * x] | (src[2 * x + 1] << 8); break;
        default: v = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) | (static_cast<unsigned>(src[4 * x + 3]) << 24); break;
      }
      out[x] = qRgb(red.Scale(v), green.Scale(v), blue.Scale(v));
    }
  }
  return image;
}

// A ternary raster operation of pattern, source and destination: bit (P * 4 + S * 2 + D) of the code.
QRgb applyRop3(QRgb p, QRgb s, QRgb d, unsigned code) {
  QRgb result = 0;
  // Each set bit of the code adds the pixels' bits where pattern, source and destination have that
  // combination. Code 0xCC sets bits 2, 3, 6 and 7, exactly those with S = 1, so the result is the
  // source; 0xF0 gives the pattern in the same way.
  for (unsigned i = 0; i < 8; ++i) {
    if (((code >> i) & 1) == 0) continue;
    result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  // The complements also disturb the top byte, so it is set to opaque again after the operation.
  return 0xFF000000 | (result & 0xFFFFFF);
}

// Compares the code bits for S = 0 with those for S = 1 at the same P and D; any difference means
// the source matters. 0xCC gives 0x33 ^ 0xCC = 0xFF and passes, while 0xF0 gives 0x3C ^ 0xF0 =
// 0xCC, which has no bit in 0x33.
bool ropUsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }

// Transfers an image (already at the destination's size) onto the DC at (x, y) of DC coordinates.
// Monochrome sources take the destination's text (0) and background (1) colours; a monochrome destination
// takes white where the source shows the source DC's background colour and black elsewhere.
void transfer(DcRecord* dest, int x, int y, const QImage* source, int sourceBits, COLORREF sourceBk, DWORD rop) {
  QImage* target = DcSurface(dest);
  // A DC without a surface is skipped silently, so the callers' success result does not prove that
  // pixels were written.
  if (target == nullptr || target->isNull()) return;
  unsigned code = (rop >> 16) & 0xFF;
  BrushPaint pattern = BrushPaintOf(reinterpret_cast<HBRUSH>(dest->brush));
  int width = source != nullptr ? source->width() : 0, height = source != nullptr ? source->height() : 0;
  // The rectangle takes its size from the source image and lies in surface coordinates, as do the
  // visible parts. Operations that need no source therefore still pass a blank image of the wanted
  // size.
  QRect rect(x + dest->origin.x(), y + dest->origin.y(), width, height);
  bool destMono = dest->kind == OBJ_MEMDC && dest->bitmap != nullptr && dest->bitmap->bitsPixel == 1;
  // Conversion applies only when exactly one side is monochrome. Between two monochrome bitmaps
  // the black and white pixels pass unchanged.
  bool monoSource = sourceBits == 1 && !destMono;
  bool monoDest = destMono && sourceBits != 1;
  QRgb fore = RgbOf(dest->textColour), back = RgbOf(dest->bkColour), key = RgbOf(sourceBk) & 0xFFFFFF;
  for (const QRect& part : DcVisibleRegion(dest)) {
    QRect area = part & rect;
    for (int ty = area.top(); ty <= area.bottom(); ++ty) {
      auto* row = reinterpret_cast<QRgb*>(target->scanLine(ty));
      const auto* from = reinterpret_cast<const QRgb*>(source->constScanLine(ty - rect.top()));
      // A plain copy without colour conversion needs no per-pixel work. The memcpy relies on the
      // source being a separate image, which holds because callers pass copies or newly made
      // images, even when both DCs are the same.
      if (code == 0xCC && !monoSource && !monoDest) {
        std::memcpy(row + area.left(), from + (area.left() - rect.left()),
                    static_cast<std::size_t>(area.width()) * sizeof(QRgb));
        continue;
      }
      for (int tx = area.left(); tx <= area.right(); ++tx) {
        QRgb s = from[tx - rect.left()];
        // Monochrome pixels are stored as black or white in 32 bits, so anything other than black
        // counts as a 1 bit. The top byte is masked off because opaque black is not zero.
        if (monoSource) s = (s & 0xFFFFFF) != 0 ? back : fore;
        else if (monoDest) s = (s & 0xFFFFFF) == key ? 0xFFFFFFFF : 0xFF000000;
        // Subtracting the origin anchors the pattern to the DC's coordinates, not to the surface
        // or to the rectangle being drawn.
        row[tx] = applyRop3(BrushPixel(pattern, tx - dest->origin.x(), ty - dest->origin.y()), s, row[tx], code);
      }
    }
  }
  DcChanged(dest, rect);
}

// The part of a DC's surface at (x, y, width, height) of DC coordinates; outside pixels come out black.
QImage sourcePart(DcRecord* source, int x, int y, int width, int height) {
  QImage* image = DcSurface(source);
  // Callers pass sizes already made positive; zero or oversized ones are refused before copy
  // allocates anything. The result is a separate image, which is what lets ScrollDC and
  // overlapping blits read pixels they are about to overwrite.
  if (image == nullptr || image->isNull() || !sizeAllowed(width, height)) return QImage();
  return image->copy(x + source->origin.x(), y + source->origin.y(), width, height);
}

// Nearest-neighbour scaling of an image to width x height (negative: mirrored on that axis); only the part
// `want` of the scaled result (in its own coordinates) is made.
QImage scaled(const QImage& image, int width, int height, QRect want) {
  int w = std::abs(width), h = std::abs(height);
  // Clipping comes before the allocation, so a huge scaled size costs only the memory of its
  // visible part.
  want &= QRect(0, 0, w, h);
  if (want.isEmpty() || image.isNull()) return QImage();
  QImage out(want.width(), want.height(), QImage::Format_RGB32);
  if (out.isNull()) return QImage();
  long long sw = image.width(), sh = image.height();
  std::vector<int> columns(static_cast<std::size_t>(want.width()));
  for (int i = 0; i < want.width(); ++i) {
    // Samples at the centre of each output pixel. Scaling 2 columns to 4 gives 0, 0, 1, 1, and 4
    // to 2 gives 1 and 3. The numerator's factor stays below 2 * w, so the index never reaches sw.
    int sx = static_cast<int>((2LL * (want.left() + i) + 1) * sw / (2LL * w));
    // Mirroring flips the source index, not the output position, so `want` keeps its meaning. The
    // 2 to 4 example becomes 1, 1, 0, 0. The columns are worked out once and reused for each row.
    columns[static_cast<std::size_t>(i)] = width < 0 ? static_cast<int>(sw) - 1 - sx : sx;
  }
  for (int j = 0; j < want.height(); ++j) {
    int sy = static_cast<int>((2LL * (want.top() + j) + 1) * sh / (2LL * h));
    if (height < 0) sy = static_cast<int>(sh) - 1 - sy;
    const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
    auto* to = reinterpret_cast<QRgb*>(out.scanLine(j));
    for (int i = 0; i < want.width(); ++i) to[i] = from[columns[static_cast<std::size_t>(i)]];
  }
  return out;
}

// Scales a source part onto a destination rectangle of DC coordinates, making only what can be seen.
// The destination (x, y, width, height) may be given with negative sizes; flipX and flipY mirror the picture.
void stretchOnto(DcRecord* dest, int x, int y, int width, int height, bool flipX, bool flipY, const QImage& part,
                 int bits, COLORREF bk, DWORD rop) {
  // The sign of a size only says on which side of (x, y) the rectangle lies: x = 10 with width -4
  // covers 6 to 9. From here on the sign is replaced by the flip flags, which scaled reads as
  // mirroring.
  int left = std::min(x, x + width), top = std::min(y, y + height);
  width = flipX ? -std::abs(width) : std::abs(width);
  height = flipY ? -std::abs(height) : std::abs(height);
  QRect visible = DcVisibleRegion(dest).boundingRect().translated(-dest->origin);
  // Moves the visible box into the scaled picture's own coordinates. With left = 100 and
  // visibility starting at 130, the wanted part starts at column 30.
  QRect want = visible.translated(-left, -top);
  QImage fitted = scaled(part, width, height, want);
  if (fitted.isNull()) return;
  // Repeats the clipping that scaled applied to its own copy of `want`, because the offset of the
  // piece is needed to place it. In the example above it lands at 100 + 30 = 130.
  QRect made = want & QRect(0, 0, std::abs(width), std::abs(height));
  transfer(dest, left + made.left(), top + made.top(), &fitted, bits, bk, rop);
}

}  // namespace

// Zero means that the header is refused, and decodeDib relies on that before it reads any pixel.
// Otherwise the result is the number of bytes that the pixel data must hold.
std::size_t DibImageSize(const BITMAPINFOHEADER* header) {
  if (header == nullptr) return 0;
  int bpp = header->biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  long long width = header->biWidth;
  // The height is widened before it is negated, since the lowest 32-bit value has no positive
  // counterpart in 32 bits. A negative width is not a direction and fails the size check.
  long long height = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
  if (!sizeAllowed(width, height)) return 0;
  switch (header->biCompression) {
    case BI_RGB: break;
    case BI_BITFIELDS:
      if (bpp != 16 && bpp != 32) return 0;
      break;
    case BI_RLE8:
    case BI_RLE4:
      // Encoded rows run bottom-up and say their own length.
      if (bpp != (header->biCompression == BI_RLE8 ? 8 : 4) || header->biHeight < 0) return 0;
      // The value is taken from the header as it stands. If it is zero, decodeDib treats the
      // encoded image as refused.
      return header->biSizeImage;
    default: return 0;
  }
  std::size_t stride = ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 31) / 32) * 4;
  return stride * static_cast<std::size_t>(height);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return nullptr;
  // One zero side is enough to make the whole bitmap 1 x 1, so a 0 x 50 request does not give a 1
  // x 50 bitmap. Negative sides fail the check below.
  if (width == 0 || height == 0) {
    width = 1;
    height = 1;
  }
  if (!sizeAllowed(width, height)) return nullptr;
  // A memory DC still holding its monochrome default bitmap makes monochrome bitmaps.
  int bits = dc->kind == OBJ_MEMDC && dc->bitmap != nullptr && dc->bitmap->bitsPixel == 1 ? 1 : 32;
  return makeBitmap(blankImage(width, height), bits);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (!sizeAllowed(width, height) || planes != 1) return nullptr;
  QImage image = blankImage(width, height);
  if (image.isNull()) return nullptr;
  if (bits != nullptr) {
    // Rows are padded to 16 bits.
    const auto* data = static_cast<const unsigned char*>(bits);
    // Rows here are padded to 2 bytes, unlike the 4 bytes of a DIB: 17 monochrome pixels take (17
    // + 15) / 16 * 2 = 4 bytes, and 16 pixels take 2. They are stored from the top down.
    std::size_t stride = ((static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
      const unsigned char* src = data + stride * static_cast<std::size_t>(y);
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        switch (bitsPerPixel) {
          case 1: out[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFFFF : 0xFF000000; break;
          case 24: out[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
          case 32: out[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]); break;
          default: break;
        }
      }
    }
  }
  return makeBitmap(std::move(image), bitsPerPixel == 1 ? 1 : 32);
}

HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  // The DC is not required to exist. It only supplies the palette for DIB_PAL_COLORS, and
  // colourTable copes with a null one.
  DcRecord* dc = DcLookup(handle);
  if (header == nullptr) return nullptr;
  long long height = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
  if (!sizeAllowed(header->biWidth, height)) return nullptr;
  // Without initial data only the header's size counts, so its depth and compression are not
  // examined. The new bitmap is black.
  if ((init & CBM_INIT) == 0 || bits == nullptr) return makeBitmap(blankImage(header->biWidth, static_cast<int>(height)), 32);
  QImage image = decodeDib(header, bits, info, usage, dc);
  return image.isNull() ? nullptr : makeBitmap(std::move(image), 32);
}

int StretchDIBits(HDC handle, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || info == nullptr) return 0;
  QImage image = decodeDib(&info->bmiHeader, bits, info, usage, dc);
  if (image.isNull() || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return 0;
  // Source coordinates count from the bottom-left corner of a bottom-up DIB.
  int top = info->bmiHeader.biHeight > 0 ? image.height() - srcY - std::abs(srcHeight) : srcY;
  QImage part = image.copy(std::min(srcX, srcX + srcWidth), top, std::abs(srcWidth), std::abs(srcHeight));
  if (part.isNull()) return 0;
  // Only a difference in sign mirrors the picture; negative sizes on both sides cancel out.
  bool flipX = (width < 0) != (srcWidth < 0), flipY = (height < 0) != (srcHeight < 0);
  stretchOnto(dc, x, y, width, height, flipX, flipY, part, 32, 0, rop);
  // The result is the source height asked for, even if clipping left nothing to draw.
  return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC handle, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  (void)startScan;
  (void)scanLines;
  // Equal source and destination sizes make the scaling a one-to-one copy.
  return StretchDIBits(handle, x, y, static_cast<int>(width), static_cast<int>(height), srcX, srcY,
                       static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY) != 0
             ? static_cast<int>(height)
             : 0;
}

BOOL BitBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int srcX, int srcY, DWORD rop) {
  DcRecord* dest = DcLookup(destHandle);
  if (dest == nullptr) return FALSE;
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
  // Only the part that can be seen is transferred.
  QRect visible = DcVisibleRegion(dest).boundingRect().translated(-dest->origin);
  QRect area = QRect(x, y, width, height) & visible;
  // Nothing visible counts as success, and this is decided before the source handle is looked up.
  if (area.isEmpty()) return TRUE;
  // The source moves by as much as clipping cut off at the left and top. If x = -5 and visibility
  // starts at 0, the copy starts 5 columns further into the source.
  srcX += area.left() - x;
  srcY += area.top() - y;
  x = area.left();
  y = area.top();
  width = area.width();
  height = area.height();
  if (!ropUsesSource(rop)) {
    // The pixels of the blank image do not affect the result; it only gives transfer the rectangle
    // to work on.
    QImage blank = blankImage(width, height);
    transfer(dest, x, y, &blank, 32, 0, rop);
    return TRUE;
  }
  DcRecord* source = DcLookup(sourceHandle);
  if (source == nullptr) return FALSE;
  QImage part = sourcePart(source, srcX, srcY, width, height);
  if (part.isNull()) return FALSE;
  // Only a memory DC with a bitmap can be a monochrome source; any other DC counts as 32 bits.
  int bits = source->kind == OBJ_MEMDC && source->bitmap != nullptr ? source->bitmap->bitsPixel : 32;
  transfer(dest, x, y, &part, bits, source->bkColour, rop);
  return TRUE;
}

BOOL StretchBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
  DcRecord* dest = DcLookup(destHandle);
  if (dest == nullptr || width == 0 || height == 0) return dest != nullptr;
  // The null source is fine here because BitBlt returns before looking it up when the operation
  // ignores the source.
  if (!ropUsesSource(rop)) return BitBlt(destHandle, x, y, width, height, nullptr, 0, 0, rop);
  DcRecord* source = DcLookup(sourceHandle);
  if (source == nullptr || srcWidth == 0 || srcHeight == 0) return FALSE;
  // Negative source sizes are turned into a rectangle from its lower corner, and the lost
  // direction survives in the flip flags.
  QImage part = sourcePart(source, std::min(srcX, srcX + srcWidth), std::min(srcY, srcY + srcHeight),
                           std::abs(srcWidth), std::abs(srcHeight));
  if (part.isNull()) return FALSE;
  bool flipX = (width < 0) != (srcWidth < 0), flipY = (height < 0) != (srcHeight < 0);
  int bits = source->kind == OBJ_MEMDC && source->bitmap != nullptr ? source->bitmap->bitsPixel : 32;
  stretchOnto(dest, x, y, width, height, flipX, flipY, part, bits, source->bkColour, rop);
  return TRUE;
}

BOOL ScrollDC(HDC handle, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect) {
  DcRecord* dc = DcLookup(handle);
  QImage* image = dc != nullptr ? DcSurface(dc) : nullptr;
  if (image == nullptr || image->isNull()) return FALSE;
  QRect whole = image->rect().translated(-dc->origin);
  // Both the scrolled area and the clip are cut to the surface, in DC coordinates, so target never
  // leaves it.
  QRect area = scroll != nullptr ? RectOf(*scroll) & whole : whole;
  QRect limit = clip != nullptr ? RectOf(*clip) & whole : whole;
  QRect target = area.translated(dx, dy) & limit;
  if (!target.isEmpty()) {
    // The pixels are copied out first because old and new positions usually overlap. Subtracting
    // the offsets leads from each target pixel back to where it came from.
    QImage moved = sourcePart(dc, target.left() - dx, target.top() - dy, target.width(), target.height());
    transfer(dc, target.left(), target.top(), &moved, 32, 0, SRCCOPY);
  }
  // What remains is the old area not covered by moved pixels. Scrolling a 100-pixel-wide surface
  // by dx = 10 leaves columns 0 to 9 for the caller to repaint.
  QRegion uncovered = QRegion(area & limit) - QRegion(target);
  if (GdiObject* out = GdiLookup(update, OBJ_REGION)) out->region = uncovered;
  if (updateRect != nullptr) {
    // QRect's right and bottom are the last pixels inside, while a RECT excludes them, hence the
    // added 1.
    QRect box = uncovered.boundingRect();
    *updateRect = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  }
  return TRUE;
}
