// Drawing commands of picture windows: dots, lines, rectangles, fills, text, scrolls and copies, drawn
// into the window's bitmap and copied to the screen.
#include "commands/drawcmds.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/codedtext.h"
#include "commands/commands.h"
#include "commands/echo.h"
#include "commands/picwin.h"
#include "core/bmpfile.h"
#include "core/core.h"
#include "core/fonts.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/font.h"
#include "script/errors.h"
#include "script/texthelpers.h"

namespace {

CommandResult Fail(const CommandCall& call, int kind) {
  return static_cast<CommandResult>(ReportCommandError(nullptr, call.words[0], nullptr, kind));
}

// Words index .. index + count - 1 are all there.
bool HaveWords(const CommandCall& call, int index, int count) {
  for (int i = 0; i < count; ++i)
    if (call.words[index + i] == nullptr) return false;
  return true;
}

// A coordinate or size word.
int IntWord(const CommandCall& call, int index) { return ClampedNumber(call.words[index], -kDrawCoordMax, kDrawCoordMax); }
// A width or height word: long enough to span from the least coordinate to the largest.
int LengthWord(const CommandCall& call, int index) {
  return ClampedNumber(call.words[index], -kDrawLengthMax, kDrawLengthMax);
}

// A colour number word: its absolute value modulo the 16 palette colours, whatever its size.
int ColourNumberWord(const CommandCall& call, int index) {
  return static_cast<int>(std::llabs(std::atoll(call.words[index])) % 16);
}

// A pixel in the pen's mix: copy, or not-exclusive-or with the i switch.
void PenPixel(HDC dc, int x, int y, COLORREF colour, bool invert) {
  if (!invert) {
    SetPixel(dc, x, y, colour);
    return;
  }
  const COLORREF old = GetPixel(dc, x, y);
  if (old == CLR_INVALID) return;
  SetPixel(dc, x, y, ~(old ^ colour) & 0xFFFFFF);
}

// Every second pixel round the box: along the top edge from the left, down the right edge, back along
// the bottom and up the left edge, the alternation carried across the corners. Only the pixels inside
// the width x height bitmap are visited.
void DottedOutline(HDC dc, int l, int t, int r, int b, COLORREF colour, bool invert, int width, int height) {
  // Step `first` of the walk is at `from`; the pixels at steps of even number are drawn.
  auto edge = [&](int first, int from, int to, int step, int fixed, bool horizontal) {
    const int limit = horizontal ? width : height;
    if (fixed < 0 || fixed >= (horizontal ? height : width)) return;
    int low = step > 0 ? from : to, high = step > 0 ? to : from;  // inclusive
    low = std::max(low, 0);
    high = std::min(high, limit - 1);
    for (int at = low; at <= high; ++at) {
      const int number = first + (at - from) * step;
      if (number % 2 != 0) continue;
      if (horizontal) PenPixel(dc, at, fixed, colour, invert);
      else PenPixel(dc, fixed, at, colour, invert);
    }
  };
  const int across = r - l, down = b - t;
  edge(0, l, r - 1, 1, t, true);
  edge(across, t, b - 1, 1, r, false);
  edge(across + down, r, l + 1, -1, b, true);
  edge(2 * across + down, b, t + 1, -1, l, false);
}

void DrawDots(const CommandCall& call, int index, PictureSurface& s, COLORREF colour, int size, bool invert) {
  for (; HaveWords(call, index, 2); index += 2) {
    const int x = IntWord(call, index), y = IntWord(call, index + 1);
    if (size == 1) {
      PenPixel(s.memory, x, y, colour, invert);
      ShowPictureBox(s, x, y, x + 1, y + 1);
      GrowDrawnExtent(s.record, x, y);
      continue;
    }
    const int l = x - size - 1, t = y - size - 1, r = x + size - 1, b = y + size - 1;
    Ellipse(s.memory, l, t, r, b);
    ShowPictureBox(s, l, t, r + 1, b + 1);
    GrowDrawnExtent(s.record, r, b);
  }
}

void DrawLines(const CommandCall& call, int index, PictureSurface& s, COLORREF colour, int size) {
  HPEN pen = CreatePen(PS_SOLID, size, colour);
  HPEN old = SelectObject(s.memory, pen);
  int px = IntWord(call, index), py = IntWord(call, index + 1);
  MoveToEx(s.memory, px, py, nullptr);
  GrowDrawnExtent(s.record, px, py);
  for (index += 2; HaveWords(call, index, 2); index += 2) {
    const int x = IntWord(call, index), y = IntWord(call, index + 1);
    LineTo(s.memory, x, y);
    const int half = size / 2 + 1;
    ShowPictureBox(s, (px < x ? px : x) - half, (py < y ? py : y) - half, (px > x ? px : x) + half + 1,
                   (py > y ? py : y) + half + 1);
    GrowDrawnExtent(s.record, x, y);
    px = x;
    py = y;
  }
  SelectObject(s.memory, old);
  DeleteObject(pen);
}

// Whether a shape in the box (right and bottom inclusive) can change a pixel of a width x height bitmap:
// it must overlap the bitmap, and an outline must not run round the bitmap wholly outside it.
bool ShapeReachesBitmap(int l, int t, int r, int b, int width, int height, bool outline) {
  if (r < 0 || b < 0 || l >= width || t >= height) return false;
  return !(outline && l < 0 && t < 0 && r >= width && b >= height);
}

// Whether a filled shape in the box (right and bottom exclusive) covers every pixel of the bitmap.
bool ShapeCoversBitmap(int l, int t, int r, int b, int width, int height, bool ellipse) {
  if (l > 0 || t > 0 || r < width || b < height) return false;
  if (!ellipse) return true;
  // An ellipse is convex: it covers the bitmap when it holds the bitmap's four corners.
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, a = (r - l) / 2.0, bb = (b - t) / 2.0;
  for (const double x : {0.0, static_cast<double>(width)})
    for (const double y : {0.0, static_cast<double>(height)})
      if ((x - cx) * (x - cx) / (a * a) + (y - cy) * (y - cy) / (bb * bb) > 1.0) return false;
  return true;
}

void DrawRectShape(HDC dc, int l, int t, int r, int b, COLORREF colour, unsigned sw, HPEN outline, int width,
                   int height) {
  if (sw & DS_C) {
    DottedOutline(dc, l, t, r, b, colour, sw & DS_I, width, height);
  } else if (sw & DS_E) {
    Ellipse(dc, l, t, r + 2, b + 2);
  } else if (sw & DS_F) {
    Rectangle(dc, l, t, r + 2, b + 2);
  } else {
    HPEN old = SelectObject(dc, outline);
    const POINT corners[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    Polyline(dc, corners, 5);
    SelectObject(dc, old);
  }
}

// Nested shapes, innermost first. Only shapes that can change a pixel are drawn; filled shapes that
// cover the whole bitmap all paint it alike, so one stands for them (none for an even number of
// not-exclusive-or paints), and the outermost shape alone gives the drawn extent and the screen box.
void DrawRects(const CommandCall& call, int index, PictureSurface& s, COLORREF colour, int size, unsigned sw) {
  HPEN outline = CreatePen(PS_SOLID, 1, colour);
  int width = 0, height = 0;
  GetBitmapSize(s.record->bgCache, &width, &height);
  const bool filled = !(sw & DS_C) && (sw & (DS_E | DS_F));
  for (; HaveWords(call, index, 4); index += 4) {
    const int x = IntWord(call, index), y = IntWord(call, index + 1);
    const int w = LengthWord(call, index + 2), h = LengthWord(call, index + 3);
    if (w <= 0 || h <= 0) continue;
    // Shape k is empty once 2k reaches the width or height.
    const int deepest = std::min({size - 1, (w - 1) / 2, (h - 1) / 2});
    int covering = 0;
    for (int k = deepest; k >= 0; --k) {
      const int l = x + k, t = y + k, r = x + w - k, b = y + h - k;
      const int extra = filled ? 2 : 0;
      if (filled && ShapeCoversBitmap(l, t, r + extra - 1, b + extra - 1, width, height, sw & DS_E)) {
        ++covering;
        continue;
      }
      if (ShapeReachesBitmap(l, t, r + extra, b + extra, width, height, !filled))
        DrawRectShape(s.memory, l, t, r, b, colour, sw, outline, width, height);
    }
    // The covering shapes are the outermost ones, drawn last; what one paints is the whole bitmap.
    if (covering > 0 && (!(sw & DS_I) || covering % 2 == 1)) Rectangle(s.memory, -1, -1, width + 1, height + 1);
    const int extra = filled ? 2 : 0;
    GrowDrawnExtent(s.record, x + w + extra, y + h + extra);
    ShowPictureBox(s, x, y, x + w + extra + 1, y + h + extra + 1);
  }
  DeleteObject(outline);
}

// The fills; false after an error (the message is set). The whole bitmap is shown by the caller.
bool DrawFills(const CommandCall& call, int index, PictureSurface& s, COLORREF border, bool surface) {
  HBRUSH solid = reinterpret_cast<HBRUSH>(GetCurrentObject(s.memory, OBJ_BRUSH));
  while (HaveWords(call, index, 2)) {
    const int x = IntWord(call, index), y = IntWord(call, index + 1);
    index += 2;
    HBITMAP pattern = nullptr;
    if (call.words[index] != nullptr && !IsInteger(call.words[index])) {
      char file[kDrawFileMax + 1];
      const int last = TakeQuotedArg(call.words, index, file, sizeof file, 0);
      std::string path;
      std::string lower = file;
      for (char& c : lower) c = FoldLower(c);
      if (last < 0 || !ResolveFileArgument(file, &path) || lower.find(".bmp") == std::string::npos) {
        Fail(call, CE_INVALID_PARAMS);
        return false;
      }
      index = last + 1;
      HPALETTE palette = nullptr;
      LoadBmpFile(path.c_str(), s.record->hwnd, &pattern, &palette);
      if (palette != nullptr) DeleteObject(palette);
      if (pattern == nullptr) {
        std::snprintf(gScriptError, sizeof gScriptError, "* /%s: error loading '%s'", call.words[0], path.c_str());
        return false;
      }
    }
    HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
    if (brush) SelectObject(s.memory, brush);
    ExtFloodFill(s.memory, x, y, border, surface ? FLOODFILLSURFACE : FLOODFILLBORDER);
    if (brush) {
      SelectObject(s.memory, solid);
      DeleteObject(brush);
    }
    if (pattern) DeleteObject(pattern);
  }
  return true;
}

}  // namespace

CommandResult CmdDrawline(const CommandCall& call) {
  unsigned sw = 0;
  WindowInfo* record = nullptr;
  CommandResult result = CR_CONTINUE;
  int index = StartDrawCommand(call, &sw, &record, &result, true);
  if (index < 0) return result;
  const int shape = call.mode;
  // colour, then size (colour2 for fills), then the first group.
  const int groupWords = shape == DSH_RECT ? 4 : 2;
  if (!HaveWords(call, index, 2 + groupWords)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  const bool rgb = sw & DS_R;
  const COLORREF colour = DrawColour(call.words[index], rgb);
  int size = 1;
  COLORREF colour2 = 0;
  if (shape == DSH_FILL) {
    colour2 = DrawColour(call.words[index + 1], rgb);
  } else {
    size = IntWord(call, index + 1);
    if (size <= 0) size = 1;
  }
  index += 2;
  PictureSurface s;
  if (!OpenPictureSurface(record, !(sw & DS_N), &s)) return CR_ERROR;
  const int oldMix = SetROP2(s.memory, (sw & DS_I) ? R2_NOTXORPEN : R2_COPYPEN);
  HBRUSH brush = CreateSolidBrush(colour);
  HBRUSH oldBrush = SelectObject(s.memory, brush);
  HPEN oldPen = SelectObject(s.memory, reinterpret_cast<HPEN>(GetStockObject(NULL_PEN)));
  bool ok = true;
  switch (shape) {
    case DSH_DOT: DrawDots(call, index, s, colour, size, sw & DS_I); break;
    case DSH_LINE: DrawLines(call, index, s, colour, size); break;
    case DSH_RECT: DrawRects(call, index, s, colour, size, sw); break;
    default: {
      ok = DrawFills(call, index, s, colour2, sw & DS_S);
      int width = 0, height = 0;
      GetBitmapSize(record->bgCache, &width, &height);
      ShowPictureBox(s, 0, 0, width, height);
      record->drawnRight = width;
      record->drawnBottom = height;
      break;
    }
  }
  SelectObject(s.memory, oldPen);
  SelectObject(s.memory, oldBrush);
  DeleteObject(brush);
  SetROP2(s.memory, oldMix);
  ClosePictureSurface(&s);
  return ok ? CR_CONTINUE : CR_ERROR;
}

namespace {

// The background colour number the last /drawtext with b set, used by coded text without b.
int gCodedTextBackground = 0;

}  // namespace

CommandResult CmdDrawtext(const CommandCall& call) {
  unsigned sw = 0;
  WindowInfo* record = nullptr;
  CommandResult result = CR_CONTINUE;
  int index = StartDrawCommand(call, &sw, &record, &result, true);
  if (index < 0) return result;
  const bool coded = sw & DS_P, rgb = (sw & DS_R) && !coded;
  const int colourNumber = ColourNumberWord(call, index);
  const COLORREF colour = DrawColour(call.words[index++], rgb);
  COLORREF background = 0;
  int backgroundNumber = gCodedTextBackground;
  if (sw & DS_B) {
    if (call.words[index] == nullptr) return Fail(call, CE_INSUFFICIENT_PARAMS);
    backgroundNumber = gCodedTextBackground = ColourNumberWord(call, index);
    background = DrawColour(call.words[index++], rgb);
  }
  std::string face;
  int height = 0, sizeValue = 0;
  bool haveFont = false;
  if (call.words[index] != nullptr && !IsInteger(call.words[index])) {
    char name[kDrawFileMax + 1];
    const int last = TakeQuotedArg(call.words, index, name, sizeof name, 0);
    if (last < 0) return Fail(call, CE_INVALID_PARAMS);
    index = last + 1;
    if (call.words[index] == nullptr) return Fail(call, CE_INSUFFICIENT_PARAMS);
    sizeValue = ClampedNumber(call.words[index++], -INT_MAX, INT_MAX);
    int weightPart = 0;
    SplitFontSize(sizeValue, &weightPart, &height);
    face = name;
    haveFont = true;
  }
  const int boxWords = (sw & DS_C) ? 4 : 2;
  if (!HaveWords(call, index, boxWords + 1)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  const int x = IntWord(call, index), y = IntWord(call, index + 1);
  RECT box{x, y, x, y};
  if (sw & DS_C) {
    box.right = x + LengthWord(call, index + 2);
    box.bottom = y + LengthWord(call, index + 3);
  }
  const std::string text = JoinWordsFrom(call, index + boxWords);

  PictureSurface s;
  if (!OpenPictureSurface(record, !(sw & DS_N), &s)) return CR_ERROR;
  const int weight = (sw & DS_O) ? 700 : 400;
  HFONT font = nullptr;
  if (haveFont) {
    font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, face.c_str());
  } else if (coded || (sw & DS_O)) {
    const int size = record->fontSize;
    int weightPart = 0, h = 0;
    SplitFontSize(size < 0 ? -size : size, &weightPart, &h);
    font = CreateFont(size < 0 ? -h : h, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, record->fontFace.c_str());
  }
  HFONT oldFont = font ? SelectObject(s.memory, font) : nullptr;
  const std::string codedFace = haveFont ? face : record->fontFace;
  const int codedSize = haveFont ? sizeValue : record->fontSize;
  if (!(sw & DS_C)) {
    TEXTMETRIC metrics{};
    GetTextMetrics(s.memory, &metrics);
    if (coded) {
      box.right = x + MeasureText(text.c_str(), codedFace.c_str(), codedSize, (sw & DS_O) ? 1 : 0, 0, 0);
    } else {
      SIZE extent{};
      GetTextExtentPoint32(s.memory, text.c_str(), static_cast<int>(text.size()), &extent);
      box.right = x + extent.cx;
    }
    box.bottom = y + metrics.tmHeight;
  }
  GrowDrawnExtent(record, box.right, box.bottom);
  SetTextColor(s.memory, colour);
  SetBkColor(s.memory, coded ? DrawColour(std::to_string(backgroundNumber).c_str(), false) : background);
  SetBkMode(s.memory, (sw & DS_B) ? OPAQUE : TRANSPARENT);
  if (coded) {
    DrawCodedText(s.memory, text.c_str(), &box, colourNumber, backgroundNumber, codedSize, codedFace.c_str(), 0, 0);
  } else {
    ExtTextOut(s.memory, x, y, ETO_CLIPPED | ((sw & DS_B) ? ETO_OPAQUE : 0), &box, text.c_str(),
               static_cast<UINT>(text.size()), nullptr);
  }
  ShowPictureBox(s, box.left, box.top, box.right + 1, box.bottom + 1);
  if (font) {
    SelectObject(s.memory, oldFont);
    DeleteObject(font);
  }
  ClosePictureSurface(&s);
  return CR_CONTINUE;
}

CommandResult CmdDrawscroll(const CommandCall& call) {
  unsigned sw = 0;
  WindowInfo* record = nullptr;
  CommandResult result = CR_CONTINUE;
  int index = StartDrawCommand(call, &sw, &record, &result, true);
  if (index < 0) return result;
  if (!HaveWords(call, index, 6)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  PictureSurface s;
  if (!OpenPictureSurface(record, !(sw & DS_N), &s)) return CR_ERROR;
  int bitmapWidth = 0, bitmapHeight = 0;
  GetBitmapSize(record->bgCache, &bitmapWidth, &bitmapHeight);
  const RECT bitmap{0, 0, bitmapWidth, bitmapHeight};
  for (; HaveWords(call, index, 6); index += 6) {
    const int dx = IntWord(call, index), dy = IntWord(call, index + 1);
    const int x = IntWord(call, index + 2), y = IntWord(call, index + 3);
    const int w = LengthWord(call, index + 4), h = LengthWord(call, index + 5);
    if (w <= 0 || h <= 0) continue;
    // Pixels outside the bitmap do not exist: neither moved nor overwritten.
    const RECT given{x, y, x + w, y + h};
    RECT area{};
    if (!IntersectRect(&area, &given, &bitmap)) continue;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    RECT moved = area;
    OffsetRect(&moved, dx, dy);
    RECT target{};
    if (IntersectRect(&target, &moved, &area)) {
      // Through a copy, so that the overlapping move reads the old pixels.
      HBITMAP copy = CreateCompatibleBitmap(s.memory, areaWidth, areaHeight);
      HDC copyDc = copy ? CreateCompatibleDC(s.memory) : nullptr;
      if (copyDc != nullptr) {
        HBITMAP old = SelectObject(copyDc, copy);
        BitBlt(copyDc, 0, 0, areaWidth, areaHeight, s.memory, area.left, area.top, SRCCOPY);
        BitBlt(s.memory, target.left, target.top, target.right - target.left, target.bottom - target.top, copyDc,
               target.left - dx - area.left, target.top - dy - area.top, SRCCOPY);
        SelectObject(copyDc, old);
        DeleteDC(copyDc);
      }
      if (copy) DeleteObject(copy);
    }
    ShowPictureBox(s, area.left, area.top, area.right, area.bottom);
  }
  ClosePictureSurface(&s);
  return CR_CONTINUE;
}

void BlitPicture(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                 bool merge, bool transparent, COLORREF key) {
  const int oldMode = SetStretchBltMode(dest, COLORONCOLOR);
  if (!transparent) {
    StretchBlt(dest, x, y, width, height, source, sx, sy, sw, sh, merge ? MERGEPAINT : SRCCOPY);
    SetStretchBltMode(dest, oldMode);
    return;
  }
  HBITMAP copy = CreateCompatibleBitmap(dest, sw, sh);
  HBITMAP mask = CreateBitmap(sw, sh, 1, 1, nullptr);
  HDC copyDc = CreateCompatibleDC(dest), maskDc = CreateCompatibleDC(dest);
  if (copy && mask && copyDc && maskDc) {
    HBITMAP oldCopy = SelectObject(copyDc, copy), oldMask = SelectObject(maskDc, mask);
    BitBlt(copyDc, 0, 0, sw, sh, source, sx, sy, SRCCOPY);
    // The mask: set where the source has the key colour.
    SetBkColor(copyDc, key);
    BitBlt(maskDc, 0, 0, sw, sh, copyDc, 0, 0, SRCCOPY);
    // Those pixels of the copy become black.
    SetBkColor(copyDc, RGB(0, 0, 0));
    SetTextColor(copyDc, RGB(255, 255, 255));
    BitBlt(copyDc, 0, 0, sw, sh, maskDc, 0, 0, SRCAND);
    const COLORREF oldBack = SetBkColor(dest, RGB(255, 255, 255)), oldText = SetTextColor(dest, RGB(0, 0, 0));
    StretchBlt(dest, x, y, width, height, maskDc, 0, 0, sw, sh, SRCAND);
    StretchBlt(dest, x, y, width, height, copyDc, 0, 0, sw, sh, SRCPAINT);
    SetBkColor(dest, oldBack);
    SetTextColor(dest, oldText);
    SelectObject(copyDc, oldCopy);
    SelectObject(maskDc, oldMask);
  }
  if (copyDc) DeleteDC(copyDc);
  if (maskDc) DeleteDC(maskDc);
  if (copy) DeleteObject(copy);
  if (mask) DeleteObject(mask);
  SetStretchBltMode(dest, oldMode);
}

CommandResult CmdDrawcopy(const CommandCall& call) {
  unsigned sw = 0;
  WindowInfo* from = nullptr;
  CommandResult result = CR_CONTINUE;
  int index = StartDrawCommand(call, &sw, &from, &result, false);
  if (index < 0) return result;
  COLORREF key = 0;
  if (sw & DS_T) key = DrawColour(call.words[index++], true);
  if (!HaveWords(call, index, 7)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  const int sx = IntWord(call, index), sy = IntWord(call, index + 1);
  const int swidth = LengthWord(call, index + 2) + 1, sheight = LengthWord(call, index + 3) + 1;
  WindowInfo* to = FindPictureWindow(call.words[index + 4]);
  if (to == nullptr) return Fail(call, CE_INVALID_WINDOW);
  const int dx = IntWord(call, index + 5), dy = IntWord(call, index + 6);
  int dwidth = swidth, dheight = sheight;
  if (HaveWords(call, index + 7, 2)) {
    dwidth = LengthWord(call, index + 7) + 1;
    dheight = LengthWord(call, index + 8) + 1;
  }
  PictureSurface target;
  if (!OpenPictureSurface(to, !(sw & DS_N), &target)) return CR_ERROR;
  PictureSurface source;
  if (!OpenPictureSurface(from, false, &source)) {
    ClosePictureSurface(&target);
    return CR_ERROR;
  }
  HDC sourceDc = source.memory;
  int sourceX = sx, sourceY = sy;
  HBITMAP copy = nullptr;
  HDC copyDc = nullptr;
  HBITMAP copyOld = nullptr;
  if (from == to) {  // an exact copy of the source first, so overlapping copies read old pixels
    copy = CreateCompatibleBitmap(source.memory, swidth, sheight);
    copyDc = copy ? CreateCompatibleDC(source.memory) : nullptr;
    if (copyDc != nullptr) {
      copyOld = SelectObject(copyDc, copy);
      BitBlt(copyDc, 0, 0, swidth, sheight, source.memory, sx, sy, SRCCOPY);
      sourceDc = copyDc;
      sourceX = sourceY = 0;
    }
  }
  BlitPicture(target.memory, dx, dy, dwidth, dheight, sourceDc, sourceX, sourceY, swidth, sheight, sw & DS_I,
              sw & DS_T, key);
  if (copyDc) {
    SelectObject(copyDc, copyOld);
    DeleteDC(copyDc);
  }
  if (copy) DeleteObject(copy);
  ShowPictureBox(target, dx, dy, dx + dwidth, dy + dheight);
  GrowDrawnExtent(to, dx + dwidth, dy + dheight);
  ClosePictureSurface(&source);
  ClosePictureSurface(&target);
  return CR_CONTINUE;
}
