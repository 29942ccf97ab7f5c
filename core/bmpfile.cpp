// Bitmap files and picture previews.
#include "core/bmpfile.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/core.h"
#include "platform/controls.h"
#include "platform/files.h"

namespace {

// Turns the bytes of a .bmp file into a GDI bitmap and palette, and paints such a picture with a
// sunken frame inside a dialog. LoadBmpFile reads the whole file into memory and has ParseBmpFile
// prove that header, colour table and pixels fit its length. Only then does it hand pointers into
// that buffer to GDI. DrawPictureInControl works on its own with handles the caller keeps: it
// measures the control, lets PlacePicture fit the picture, blits it and draws the frame lines.
// DCs, pens and brushes obtained here are given back before each function returns.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kMaskBytes = 12;
constexpr unsigned kMaxPaletteColours = 256;

// Builds the value from its last byte down, so bytes 36 04 00 00 give 0x436. There is no range
// check: the caller must know that at + size lies inside the view, and size may not exceed 4.
unsigned ReadLe(std::string_view bytes, std::size_t at, int size) {
  unsigned value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

bool ReadWholeFile(const char* path, std::string* bytes) {
  FILE* file = OpenFileNoWait(path, "rb");
  if (file == nullptr) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(file) : -1;
  // The length is capped before the buffer is sized, so an oversized file costs no memory. An
  // empty file passes here and is turned down by the length test in ParseBmpFile.
  ok = ok && size >= 0 && size <= kMaxBmpFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(static_cast<std::size_t>(size));
    ok = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
  }
  std::fclose(file);
  return ok;
}

}  // namespace

// Works through the file front to back, and each offset is compared with the bytes left before it
// is used. The layout is filled as it goes, so after a false return its contents mean nothing.
bool ParseBmpFile(std::string_view file, BmpLayout* layout) {
  if (file.size() < kFileHeaderBytes + kInfoHeaderBytes || file.substr(0, 2) != "BM") return false;
  const std::size_t block = file.size() - kFileHeaderBytes;  // bytes from the info header on
  const std::string_view info = file.substr(kFileHeaderBytes);
  // Only the low 16 bits of the header size count; headers shorter than the 40-byte one are not read.
  const std::size_t headerBytes = ReadLe(info, 0, 4) & 0xFFFF;
  if (headerBytes < kInfoHeaderBytes || headerBytes > block) return false;
  BITMAPINFOHEADER& h = layout->header;
  std::memcpy(&h, info.data(), kInfoHeaderBytes);
  h.biSize = kInfoHeaderBytes;
  // A negative height marks a top-down image and is accepted. INT_MIN is refused because its
  // absolute value does not fit an int.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN || h.biPlanes != 1) return false;
  const bool bitFields = h.biCompression == BI_BITFIELDS;
  // Images up to 8 bits have a table of biClrUsed colours, or of all their colours when it is 0; others
  // carry one only when biClrUsed says so.
  const unsigned bits = h.biBitCount;
  // An 8-bit image with biClrUsed 0 gets 1 << 8 = 256 colours. With a 40-byte header its table
  // then runs from 40 to 40 + 1024 = 1064, and the pixels start at file offset 14 + 1064 = 1078.
  const std::size_t colours = h.biClrUsed != 0 ? h.biClrUsed : (bits >= 1 && bits <= 8 ? 1u << bits : 0);
  if (bits <= 8 && colours > kMaxPaletteColours) return false;
  std::size_t tableStart = headerBytes;
  // With a plain 40-byte header the three colour masks follow it and push the table back to 52.
  // Headers of 52 bytes or more already hold the masks within their own length.
  if (bitFields && headerBytes < kInfoHeaderBytes + kMaskBytes) tableStart += kMaskBytes;
  // Dividing the space left, instead of multiplying the count, keeps a huge biClrUsed from
  // overflowing. The std::min stops the subtraction from wrapping when the masks already run past
  // the end; with no colours that case gets through here and is caught by the tableEnd test.
  if (colours > (block - std::min(block, tableStart)) / 4) return false;
  const std::size_t tableEnd = tableStart + colours * 4;
  if (tableEnd > block) return false;
  const std::size_t pixelBytes = DibImageSize(&h);
  if (pixelBytes == 0) return false;
  // 32-bit and bit-field images start their pixels where the file header says, when it says something
  // that can be; others right after their colour table.
  std::size_t pixelStart = tableEnd;
  const std::size_t stated = ReadLe(file, 10, 4);
  if ((bits == 32 || bitFields) && stated >= kFileHeaderBytes + tableEnd && stated <= file.size())
    pixelStart = stated - kFileHeaderBytes;
  // Both ways of choosing pixelStart leave it no greater than block, so this subtraction cannot
  // wrap.
  if (pixelBytes > block - pixelStart) return false;

  layout->info.assign(info.data(), info.data() + kInfoHeaderBytes);
  std::memcpy(layout->info.data(), &h, kInfoHeaderBytes);
  if (bitFields) {
    // The masks sit at offset 40 for short and long headers alike. Those 12 bytes exist because
    // tableStart is at least 52 for bit fields and tableEnd was held within block.
    layout->info.insert(layout->info.end(), info.data() + kInfoHeaderBytes, info.data() + kInfoHeaderBytes + kMaskBytes);
  } else if (bits <= 8) {
    layout->info.insert(layout->info.end(), info.data() + tableStart, info.data() + tableEnd);
  }
  layout->paletteColours.clear();
  // A deeper image may state more than 256 colours; its list then stays empty and LoadBmpFile
  // makes no palette.
  if (colours >= 1 && colours <= kMaxPaletteColours) {
    for (std::size_t i = 0; i < colours; ++i) {
      const unsigned char* entry = reinterpret_cast<const unsigned char*>(info.data()) + tableStart + i * 4;
      // The file stores a colour as blue, green, red and a spare byte, while PALETTEENTRY begins
      // with red, hence the reversed indexes.
      layout->paletteColours.push_back(PALETTEENTRY{entry[2], entry[1], entry[0], 0});
    }
  }
  layout->pixelOffset = kFileHeaderBytes + pixelStart;
  layout->pixelBytes = pixelBytes;
  return true;
}

void LoadBmpFile(const char* path, HWND window, HBITMAP* bitmap, HPALETTE* palette) {
  *bitmap = nullptr;
  *palette = nullptr;
  if (path == nullptr || *path == '\0') return;
  HWND owner = window != nullptr ? window : gMainWnd;
  HDC dc = GetDC(owner);
  if (dc == nullptr) return;
  std::string file;
  BmpLayout layout;
  if (ReadWholeFile(path, &file) && ParseBmpFile(file, &layout)) {
    HPALETTE previous = nullptr;
    if (!layout.paletteColours.empty()) {
      // LOGPALETTE already contains one entry, so the buffer is one entry larger than needed.
      std::vector<unsigned char> record(sizeof(LOGPALETTE) + layout.paletteColours.size() * sizeof(PALETTEENTRY));
      auto* logical = reinterpret_cast<LOGPALETTE*>(record.data());
      logical->palVersion = 0x300;
      logical->palNumEntries = static_cast<WORD>(layout.paletteColours.size());
      std::memcpy(logical->palPalEntry, layout.paletteColours.data(), layout.paletteColours.size() * sizeof(PALETTEENTRY));
      *palette = CreatePalette(logical);
      if (*palette != nullptr) {
        // The palette has to be selected and realized before CreateDIBitmap, which converts the
        // pixels to the colours this DC can show at that moment.
        previous = SelectPalette(dc, *palette, FALSE);
        RealizePalette(dc);
      }
    }
    *bitmap = CreateDIBitmap(dc, &layout.header, CBM_INIT, file.data() + layout.pixelOffset,
                             reinterpret_cast<const BITMAPINFO*>(layout.info.data()), DIB_RGB_COLORS);
    // The old palette goes back first, so that the new one is no longer selected when the failure
    // path below deletes it.
    if (previous != nullptr) SelectPalette(dc, previous, FALSE);
    if (*bitmap == nullptr && *palette != nullptr) {
      DeleteObject(*palette);
      *palette = nullptr;
    }
  }
  ReleaseDC(owner, dc);
}

// Brings the palette's colours into the system palette on behalf of the window. The mapping
// outlasts the DC, which is why the old palette can be selected again at once.
void RealizeWindowPalette(HWND window, HPALETTE palette) {
  if (window == nullptr || palette == nullptr) return;
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  HPALETTE previous = SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  SelectPalette(dc, previous, FALSE);
  ReleaseDC(window, dc);
}

namespace {

// Joins the points in order and needs at least one of them. LineTo leaves out its end pixel, so an
// open line stops one pixel short of its last point.
void DrawLine(HDC dc, int colour, const POINT* points, int count) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
  HPEN old = SelectObject(dc, pen);
  MoveToEx(dc, points[0].x, points[0].y, nullptr);
  for (int i = 1; i < count; ++i) LineTo(dc, points[i].x, points[i].y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The frame of a control in the dialog's client coordinates (the dialog's own window rectangle for 0).
RECT ControlFrame(HWND dialog, int control) {
  RECT frame{};
  HWND item = control != 0 ? GetDlgItem(dialog, control) : dialog;
  GetWindowRect(item != nullptr ? item : dialog, &frame);
  POINT corners[2] = {{frame.left, frame.top}, {frame.right, frame.bottom}};
  ScreenToClient(dialog, &corners[0]);
  ScreenToClient(dialog, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Where a picture of w x h goes in the frame: scaled down to fit keeping its shape, centred, cut to the frame.
struct PicturePlace {
  double x, y, width, height;
  bool scaled;
};

// Width is fitted first, then height if it is still too large. A 400 x 300 picture in a 100 x 50
// frame becomes 100 x 75, then 66.7 x 50, and starts 16 pixels from the left. A picture that fits
// keeps its size and is only centred.
PicturePlace PlacePicture(const RECT& frame, int pictureWidth, int pictureHeight) {
  const double frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  PicturePlace place{0, 0, static_cast<double>(pictureWidth), static_cast<double>(pictureHeight), false};
  if (pictureWidth > frameWidth || pictureHeight > frameHeight) {
    place.scaled = true;
    const double ratio = pictureHeight > 0 ? static_cast<double>(pictureWidth) / pictureHeight : 1.0;
    if (frameWidth < pictureWidth) {
      place.width = frameWidth;
      place.height = place.width / ratio;
    }
    if (place.height > frameHeight) {
      place.height = frameHeight;
      place.width = place.height * ratio;
    }
  }
  place.x = frame.left + static_cast<int>((frameWidth - place.width) / 2);
  place.y = frame.top + static_cast<int>((frameHeight - place.height) / 2);
  if (place.x < frame.left) place.x = frame.left;
  if (place.y < frame.top) place.y = frame.top;
  if (place.x + place.width > frame.right) place.width = frame.right - place.x;
  if (place.y + place.height > frame.bottom) place.height = frame.bottom - place.y;
  return place;
}

}  // namespace

int DrawPictureInControl(HWND dialog, int control, HBITMAP bitmap, HPALETTE palette, int mode) {
  HDC dc = GetDC(dialog);
  if (dc == nullptr) return 0;
  const RECT frame = ControlFrame(dialog, control);
  HWND prompt = GetDlgItem(dialog, IDC_PICTURE_PROMPT);
  int x = frame.left, y = frame.top, w = frame.right - frame.left, h = frame.bottom - frame.top;
  // With the prompt already on screen and no picture to show, clearing and drawing are skipped and
  // only the frame lines are renewed.
  const bool promptShowing = control != 0 && bitmap == nullptr && prompt != nullptr && IsWindowVisible(prompt);
  if (!promptShowing) {
    if (mode > 0 || bitmap == nullptr) {
      RECT clear{frame.left - 1, frame.top - 1, frame.right + 4, frame.bottom + 4};
      if (control != 0 && prompt != nullptr) {
        // The outline drawn around the prompt reaches past the frame; clearing takes it too.
        const RECT around = ControlFrame(dialog, IDC_PICTURE_PROMPT);
        // These margins match the lines drawn below around the prompt. The outermost line lies at
        // right + 6 and bottom + 10, and a rectangle excludes its right and bottom edges, hence 7
        // and 11.
        const RECT outline{around.left - 6, around.top - 11, around.right + 7, around.bottom + 11};
        UnionRect(&clear, &clear, &outline);
      }
      HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
      FillRect(dc, &clear, face);
      DeleteObject(face);
      if (mode == 2) {
        ReleaseDC(dialog, dc);
        return 1;
      }
    }
    if (bitmap != nullptr) {
      if (control != 0 && prompt != nullptr) ShowWindow(prompt, SW_HIDE);
      HPALETTE oldPalette = nullptr;
      if (palette != nullptr) {
        oldPalette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
      }
      HDC memory = CreateCompatibleDC(dc);
      if (memory == nullptr) {
        if (oldPalette != nullptr) SelectPalette(dc, oldPalette, FALSE);
        ReleaseDC(dialog, dc);
        return 0;
      }
      HBITMAP oldBitmap = SelectObject(memory, bitmap);
      BITMAP info{};
      GetObject(bitmap, sizeof info, &info);
      const PicturePlace place = PlacePicture(frame, info.bmWidth, info.bmHeight);
      x = static_cast<int>(place.x);
      y = static_cast<int>(place.y);
      w = static_cast<int>(place.width);
      h = static_cast<int>(place.height);
      if (place.scaled) {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, x, y, w + 1, h + 1, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
      } else {
        BitBlt(dc, x, y, w, h, memory, 0, 0, SRCCOPY);
      }
      // The caller's bitmap must leave the memory DC before that is deleted, since a bitmap can be
      // selected into only one DC at a time.
      SelectObject(memory, oldBitmap);
      DeleteDC(memory);
      if (oldPalette != nullptr) SelectPalette(dc, oldPalette, FALSE);
    }
  }
  if (control != 0 && bitmap == nullptr && prompt != nullptr) {
    ShowWindow(prompt, SW_SHOW);
    const RECT around = ControlFrame(dialog, IDC_PICTURE_PROMPT);
    x = around.left - 5;
    y = around.top - 10;
    w = around.right - around.left + 10;
    h = around.bottom - around.top + 19;
  }
  // The frame lies just outside the picture: a closed shadow line, then a highlight one pixel
  // further out at the right and bottom. Without a picture a second highlight runs inside the top
  // and left.
  const POINT outline[] = {{x - 1, y - 1}, {x + w, y - 1}, {x + w, y + h}, {x - 1, y + h}, {x - 1, y - 1}};
  DrawLine(dc, COLOR_BTNSHADOW, outline, 5);
  const POINT outer[] = {{x + w + 1, y - 1}, {x + w + 1, y + h + 1}, {x - 1, y + h + 1}};
  DrawLine(dc, COLOR_BTNHIGHLIGHT, outer, 3);
  if (bitmap == nullptr) {
    const POINT inner[] = {{x, y + h}, {x, y}, {x + w, y}};
    DrawLine(dc, COLOR_BTNHIGHLIGHT, inner, 3);
  }
  ReleaseDC(dialog, dc);
  return 1;
}
