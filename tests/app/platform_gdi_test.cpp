// Drawing on bitmaps: text colour and clipping, shapes, raster operations, scaling, clips, fills, objects.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks GDI drawing by painting on off-screen bitmaps and reading the pixels back. MakeCanvas
// supplies a filled bitmap in a memory DC, the test selects its pens, brushes or fonts and draws,
// and GetPixel or BoxOf shows which pixels took an exact colour. Pens, brushes and fonts are
// normally deselected before they are deleted, and FreeCanvas then releases the DC and its bitmap.
// Some tests need no canvas: they measure text on a screen DC, decode bitmaps from memory or do
// rectangle arithmetic.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC with a white bitmap of the given size selected.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // The bitmap the DC was created with. It has to be selected again before the canvas's own bitmap
  // can be deleted.
  HBITMAP old = nullptr;
  int width = 0;
  int height = 0;
};

// The caller owns the result and must pass it to FreeCanvas, since the struct has no destructor
// and its copies share the same handles.
Canvas MakeCanvas(int width, int height, COLORREF fill = kWhite) {
  Canvas c;
  HDC screen = GetDC(nullptr);
  c.dc = CreateCompatibleDC(screen);
  // Made from the screen DC rather than c.dc, because a new memory DC holds a monochrome bitmap
  // and a bitmap compatible with it would be monochrome too.
  c.bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  c.old = SelectObject(c.dc, c.bitmap);
  c.width = width;
  c.height = height;
  // A new bitmap's contents are not defined, so it is painted before any test compares pixels.
  HBRUSH brush = CreateSolidBrush(fill);
  RECT all{0, 0, width, height};
  FillRect(c.dc, &all, brush);
  DeleteObject(brush);
  return c;
}

// Deselects the bitmap, deletes it, and deletes the DC last. The handles in the struct are left as
// they were, and the object lifetime test uses that to try deleting the DC a second time.
void FreeCanvas(Canvas& c) {
  SelectObject(c.dc, c.old);
  DeleteObject(c.bitmap);
  DeleteDC(c.dc);
}

// Bounding box of the pixels of one colour; right and bottom exclusive; empty when none.
RECT BoxOf(const Canvas& c, COLORREF colour) {
  // Starts inside out, with left and top at their largest and right and bottom at 0, so that the
  // first match sets all four sides. With no match it stays inverted, which Empty recognises.
  RECT box{c.width, c.height, 0, 0};
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      // Only exact matches count. Pixels blended between text and background at the edges of a
      // glyph are ignored.
      if (GetPixel(c.dc, x, y) != colour) continue;
      box.left = std::min<LONG>(box.left, x);
      box.top = std::min<LONG>(box.top, y);
      box.right = std::max<LONG>(box.right, x + 1);
      box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  }
  return box;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The caller must delete the font. Its fixed pitch lets the DrawText test count widths in
// characters.
HFONT FixedFont() { return CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0, "FixedSys"); }

TEST(PlatformGdi, TextIsDrawnInItsColourInsideItsCell) {
  Canvas c = MakeCanvas(200, 40);
  HFONT font = FixedFont();
  HFONT oldFont = SelectObject(c.dc, font);
  SetTextColor(c.dc, kRed);
  // Transparent mode leaves the ground white, so the red found below is ink alone.
  SetBkMode(c.dc, TRANSPARENT);
  const char* text = "Hello WM";
  ASSERT_TRUE(TextOut(c.dc, 20, 10, text, static_cast<int>(std::strlen(text))));
  SIZE extent{};
  GetTextExtentPoint32(c.dc, text, static_cast<int>(std::strlen(text)), &extent);
  RECT red = BoxOf(c, kRed);
  ASSERT_FALSE(Empty(red)) << "no pixel has the text colour";
  // The ink must stay within the measured extent, from x = 20 to 20 + cx and from y = 10 to 10 +
  // cy.
  EXPECT_GE(red.left, 20);
  EXPECT_GE(red.top, 10);
  EXPECT_LE(red.right, 20 + extent.cx);
  EXPECT_LE(red.bottom, 10 + extent.cy);
  SelectObject(c.dc, oldFont);
  DeleteObject(font);
  FreeCanvas(c);
}

TEST(PlatformGdi, OpaqueTextFillsItsCellWithTheBackgroundColour) {
  Canvas c = MakeCanvas(200, 40);
  HFONT font = FixedFont();
  HFONT oldFont = SelectObject(c.dc, font);
  SetTextColor(c.dc, kRed);
  SetBkColor(c.dc, kBlue);
  SetBkMode(c.dc, OPAQUE);
  TextOut(c.dc, 5, 5, "ab", 2);
  SIZE extent{};
  GetTextExtentPoint32(c.dc, "ab", 2, &extent);
  // The blue must reach all four edges of the cell, including those the letters do not touch.
  RECT blue = BoxOf(c, kBlue);
  EXPECT_EQ(blue.left, 5);
  EXPECT_EQ(blue.top, 5);
  EXPECT_EQ(blue.right, 5 + extent.cx);
  EXPECT_EQ(blue.bottom, 5 + extent.cy);
  SelectObject(c.dc, oldFont);
  DeleteObject(font);
  FreeCanvas(c);
}

TEST(PlatformGdi, ClippedOpaqueTextStaysInsideItsRectangle) {
  Canvas c = MakeCanvas(200, 40);
  HFONT font = FixedFont();
  HFONT oldFont = SelectObject(c.dc, font);
  SetTextColor(c.dc, kRed);
  SetBkColor(c.dc, kBlue);
  // The box is 30 pixels wide, far too narrow for twenty capital Ms, so the text is certain to run
  // into the clip.
  RECT box{10, 10, 40, 30};
  const char* text = "MMMMMMMMMMMMMMMMMMMM";
  ExtTextOut(c.dc, 12, 12, ETO_CLIPPED | ETO_OPAQUE, &box, text, static_cast<UINT>(std::strlen(text)), nullptr);
  RECT red = BoxOf(c, kRed);
  ASSERT_FALSE(Empty(red));
  EXPECT_LE(red.right, box.right);
  RECT blue = BoxOf(c, kBlue);
  // ETO_OPAQUE fills the whole box and not only the text's cell, so the blue begins at 10 although
  // the text starts at 12.
  EXPECT_EQ(blue.left, box.left);
  EXPECT_EQ(blue.top, box.top);
  EXPECT_EQ(blue.right, box.right);
  EXPECT_EQ(blue.bottom, box.bottom);
  // This pixel lies to the right of the box at the height of the text, where unclipped text or
  // background would show.
  EXPECT_EQ(GetPixel(c.dc, 45, 15), kWhite);
  SelectObject(c.dc, oldFont);
  DeleteObject(font);
  FreeCanvas(c);
}

TEST(PlatformGdi, TextBytesMeasureTheSameWholeAndInPieces) {
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HFONT old = SelectObject(dc, font);
  // Measures by byte count, so strings holding incomplete UTF-8 sequences can be passed as they
  // are.
  auto width = [&](const std::string& s) {
    SIZE size{};
    GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &size);
    return size.cx;
  };
  const std::string utf8 = "caf\xC3\xA9 na\xC3\xAFve";
  EXPECT_EQ(width(utf8), width("caf\xC3\xA9") + width(" na\xC3\xAFve"));
  EXPECT_EQ(width("\xC3\xA9"), width("\xE9")) << "UTF-8 and CP-1252 e-acute differ";
  EXPECT_EQ(width("\x80"), width("\xE2\x82\xAC")) << "CP-1252 0x80 is the euro sign";
  EXPECT_EQ(width("\xC3"), width("\xC3\x83")) << "a lone lead byte is CP-1252 A-tilde";
  // The length is that of the first character in bytes. A complete pair gives 2, while a lead byte
  // with a wrong follower or a sequence cut short by the end of the text counts as one single-byte
  // character.
  EXPECT_EQ(TextCharLength("\xC3\xA9x", 3), 2);
  EXPECT_EQ(TextCharLength("\xC3x", 2), 1);
  EXPECT_EQ(TextCharLength("\xE2\x82", 2), 1);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

// Wrapping adds up the widths of single characters; what is drawn must end where that sum says.
TEST(PlatformGdi, DrawnTextEndsWhereItsMeasuredCharactersEnd) {
  for (const char* face : {"Arial", "Times New Roman", "FixedSys"}) {
    Canvas c = MakeCanvas(300, 30);
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    HFONT old = SelectObject(c.dc, font);
    // Pairs such as "fi", "fl" and "ffl" are often joined into ligatures or moved closer by
    // kerning, either of which would make the whole narrower than the sum of its letters.
    const std::string text = "office fifl waffle flow";
    int sum = 0;
    for (char ch : text) {
      SIZE one{};
      GetTextExtentPoint32(c.dc, &ch, 1, &one);
      sum += one.cx;
    }
    SIZE whole{};
    GetTextExtentPoint32(c.dc, text.data(), static_cast<int>(text.size()), &whole);
    EXPECT_EQ(whole.cx, sum) << face;
    SetTextColor(c.dc, RGB(0, 0, 0));
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 0, 5, text.data(), static_cast<int>(text.size()));
    // The rightmost column holding any ink. It stays -1 if nothing was drawn, and the lower bound
    // below then fails.
    int right = -1;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 300; ++x)
        if (GetPixel(c.dc, x, y) != kWhite) right = std::max(right, x);
    EXPECT_LT(right, sum) << face;
    // The last letter may leave a little blank space at the right of its cell, so up to three
    // pixels are allowed.
    EXPECT_GE(right, sum - 3) << face << ": the drawn text is shorter than measured";
    SelectObject(c.dc, old);
    DeleteObject(font);
    FreeCanvas(c);
  }
}

// Opaque clipped text is drawn from cached character cells; it must look exactly like text drawn by the
// painter on the same ground, for every font kind, for characters whose ink leaves their cell, and in a
// box that cuts through the characters' rows and ends inside the text.
TEST(PlatformGdi, OpaqueClippedTextLooksLikePainterText) {
  // Holds all printable ASCII characters, then some two-byte ones, then runs of f and j, letters
  // whose ink tends to leave the cell.
  std::string all;
  for (int c = 0x20; c < 0x7F; ++c) all += static_cast<char>(c);
  all += "\xC3\xA9\xC3\xBF\xC2\xB1 fij jjj ";
  // The third text adds control bytes, a stray 0xAD that is not valid UTF-8 on its own, and a tab,
  // so both paths must treat odd bytes alike.
  const std::string texts[] = {all, "Hello Nurse 0123 mmm ooo", "\x01\x7F\xAD tab\there"};
  const char* faces[] = {"FixedSys", "Arial", "Times New Roman"};
  // The text starts at y = 4. The first box leaves its rows whole, while the second shows only
  // rows 9 to 15 and ends at x = 203.
  const RECT boxes[] = {{3, 4, 880, 24}, {3, 9, 203, 16}};
  for (const std::string& text : texts) {
    for (const char* face : faces) {
      for (int weight : {FW_NORMAL, FW_BOLD}) {
        for (const RECT& box : boxes) {
          HFONT font = CreateFont(-13, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
          // Both grounds start out in the text's background colour. The painter can then draw
          // transparently and still blend its edges against the same blue as the opaque text.
          Canvas cells = MakeCanvas(900, 30, kBlue);
          Canvas painter = MakeCanvas(900, 30, kBlue);
          for (Canvas* c : {&cells, &painter}) {
            SelectObject(c->dc, font);
            SetTextColor(c->dc, kRed);
            SetBkColor(c->dc, kBlue);
          }
          ExtTextOut(cells.dc, 3, 4, ETO_CLIPPED | ETO_OPAQUE, &box, text.data(), static_cast<UINT>(text.size()),
                     nullptr);
          SetBkMode(painter.dc, TRANSPARENT);
          HRGN clip = CreateRectRgn(box.left, box.top, box.right, box.bottom);
          SelectClipRgn(painter.dc, clip);
          DeleteObject(clip);
          TextOut(painter.dc, 3, 4, text.data(), static_cast<int>(text.size()));
          // The clip must go before the comparison: GetPixel gives CLR_INVALID outside it, and
          // every such pixel would count as a difference.
          SelectClipRgn(painter.dc, nullptr);
          int differing = 0;
          for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 900; ++x) differing += GetPixel(cells.dc, x, y) != GetPixel(painter.dc, x, y);
          EXPECT_EQ(differing, 0) << face << " weight " << weight << " box top " << box.top << ": " << text;
          // The font is still selected in both DCs, so the canvases are freed first and the font
          // is deleted after them.
          FreeCanvas(cells);
          FreeCanvas(painter);
          DeleteObject(font);
        }
      }
    }
  }
}

TEST(PlatformGdi, LinesLeaveOutTheirEndPoint) {
  struct Case {
    POINT from, to;
  };
  // Horizontal, vertical, diagonal and right-to-left lines, so the omitted point must be the end
  // of the line and not simply its rightmost pixel.
  const Case cases[] = {{{2, 5}, {12, 5}}, {{5, 2}, {5, 12}}, {{2, 2}, {12, 12}}, {{12, 3}, {3, 8}}};
  for (const Case& k : cases) {
    Canvas c = MakeCanvas(20, 20);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HPEN old = SelectObject(c.dc, pen);
    MoveToEx(c.dc, k.from.x, k.from.y, nullptr);
    LineTo(c.dc, k.to.x, k.to.y);
    EXPECT_EQ(GetPixel(c.dc, k.from.x, k.from.y), kRed);
    EXPECT_EQ(GetPixel(c.dc, k.to.x, k.to.y), kWhite);
    POINT now{};
    // Though the end point is not drawn, the current position moves there, so the next LineTo
    // would begin by drawing it.
    GetCurrentPositionEx(c.dc, &now);
    EXPECT_EQ(now.x, k.to.x);
    EXPECT_EQ(now.y, k.to.y);
    SelectObject(c.dc, old);
    DeleteObject(pen);
    FreeCanvas(c);
  }
}

TEST(PlatformGdi, RectangleHasPenOutlineAndBrushInsideWithoutItsRightAndBottom) {
  Canvas c = MakeCanvas(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kBlue);
  HPEN oldPen = SelectObject(c.dc, pen);
  HBRUSH oldBrush = SelectObject(c.dc, brush);
  Rectangle(c.dc, 2, 3, 10, 12);
  RECT red = BoxOf(c, kRed);
  // BoxOf reports right and bottom as exclusive, so its values equal the arguments to Rectangle.
  // The last outline pixel is (9, 11), and (10, 12) is already outside.
  EXPECT_EQ(red.left, 2);
  EXPECT_EQ(red.top, 3);
  EXPECT_EQ(red.right, 10);
  EXPECT_EQ(red.bottom, 12);
  EXPECT_EQ(GetPixel(c.dc, 9, 11), kRed);
  EXPECT_EQ(GetPixel(c.dc, 5, 6), kBlue);
  EXPECT_EQ(GetPixel(c.dc, 10, 12), kWhite);
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  FreeCanvas(c);
}

TEST(PlatformGdi, FillsFramesAndInversions) {
  Canvas c = MakeCanvas(20, 20);
  RECT r{4, 4, 10, 9};
  // FillRect takes a system colour index plus one in place of a brush handle. The added one keeps
  // colour 0 from looking like a null handle.
  ASSERT_TRUE(FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_HIGHLIGHT + 1))));
  EXPECT_EQ(GetPixel(c.dc, 4, 4), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(c.dc, 10, 9), kWhite);
  FrameRect(c.dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
  // The frame is one pixel wide and lies inside the rectangle, so its last corner is (9, 8), and
  // (5, 5) keeps the fill.
  EXPECT_EQ(GetPixel(c.dc, 9, 8), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(GetPixel(c.dc, 5, 5), GetSysColor(COLOR_HIGHLIGHT));
  RECT all{0, 0, 20, 20};
  InvertRect(c.dc, &all);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0));
  // A focus rectangle drawn twice leaves nothing behind.
  RECT focus{1, 1, 15, 12};
  // The ground is black here, because the inversion above turned the white canvas over.
  DrawFocusRect(c.dc, &focus);
  int changed = 0;
  for (int x = 1; x < 15; ++x) changed += GetPixel(c.dc, x, 1) != RGB(0, 0, 0);
  // The outline is dotted, so only some of the 14 columns change, and the test does not fix which
  // ones.
  EXPECT_GT(changed, 3);
  DrawFocusRect(c.dc, &focus);
  // Two neighbours are read because a dotted line may pass over one of them both times, and that
  // pixel alone would prove nothing.
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 2, 1), RGB(0, 0, 0));
  FreeCanvas(c);
}

TEST(PlatformGdi, BitBltAppliesRasterOperations) {
  constexpr COLORREF kSource = RGB(0xF0, 0x0F, 0x33);
  constexpr COLORREF kDest = RGB(0x3C, 0xC3, 0x55);
  constexpr COLORREF kPattern = RGB(0x12, 0x34, 0x56);
  struct Case {
    DWORD rop;
    COLORREF expected;
  };
  // The expected values are worked out on whole colours. In the red channel, 0xF0 and 0x3C give
  // 0x30 for SRCAND, 0xFC for SRCPAINT and 0xCC for SRCINVERT. A COLORREF uses only its low 24
  // bits, so results with a complement are masked with 0xFFFFFF.
  const Case cases[] = {
      {SRCCOPY, kSource},
      {SRCAND, kSource & kDest},
      {SRCPAINT, kSource | kDest},
      {SRCINVERT, kSource ^ kDest},
      {NOTSRCCOPY, ~kSource & 0xFFFFFF},
      {SRCERASE, kSource & ~kDest & 0xFFFFFF},
      {MERGEPAINT, (~kSource | kDest) & 0xFFFFFF},
      {DSTINVERT, ~kDest & 0xFFFFFF},
      {BLACKNESS, 0},
      {WHITENESS, 0xFFFFFF},
      {PATCOPY, kPattern},
      {PATINVERT, kPattern ^ kDest},
  };
  Canvas source = MakeCanvas(4, 4, kSource);
  for (const Case& k : cases) {
    // Several operations read the destination, so each one needs a fresh canvas. The source is
    // only read and can be shared.
    Canvas dest = MakeCanvas(8, 8, kDest);
    HBRUSH brush = CreateSolidBrush(kPattern);
    HBRUSH old = SelectObject(dest.dc, brush);
    ASSERT_TRUE(BitBlt(dest.dc, 2, 2, 4, 4, source.dc, 0, 0, k.rop));
    EXPECT_EQ(GetPixel(dest.dc, 3, 3), k.expected) << std::hex << k.rop;
    // The copied block covers 2 to 5 in both directions, so (6, 6) is the first diagonal pixel
    // beyond it and must be unchanged.
    EXPECT_EQ(GetPixel(dest.dc, 6, 6), kDest) << std::hex << k.rop;
    SelectObject(dest.dc, old);
    DeleteObject(brush);
    FreeCanvas(dest);
  }
  FreeCanvas(source);
}

TEST(PlatformGdi, StretchBltScalesByNearestNeighbourAndMirrors) {
  Canvas source = MakeCanvas(2, 2);
  SetPixel(source.dc, 0, 0, kRed);
  SetPixel(source.dc, 1, 0, kBlue);
  SetPixel(source.dc, 0, 1, RGB(0, 255, 0));
  SetPixel(source.dc, 1, 1, RGB(0, 0, 0));
  Canvas dest = MakeCanvas(8, 8);
  // Each source pixel becomes a 4 x 4 block: columns 0 to 3 come from source column 0 and columns
  // 4 to 7 from column 1. Exact colours right up to the block edges show that nothing was blended.
  ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 8, 8, source.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(GetPixel(dest.dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(dest.dc, 3, 3), kRed);
  EXPECT_EQ(GetPixel(dest.dc, 4, 0), kBlue);
  EXPECT_EQ(GetPixel(dest.dc, 7, 7), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dest.dc, 0, 7), RGB(0, 255, 0));
  // A negative source width mirrors left and right.
  ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 8, 8, source.dc, 2, 0, -2, 2, SRCCOPY));
  // The source is read leftwards from x = 2, so the leftmost destination columns take source
  // column 1, which is blue in the top row.
  EXPECT_EQ(GetPixel(dest.dc, 0, 0), kBlue);
  EXPECT_EQ(GetPixel(dest.dc, 7, 0), kRed);
  // A source far larger than any surface is refused, not allocated.
  EXPECT_FALSE(StretchBlt(dest.dc, 0, 0, 8, 8, source.dc, 0, 0, 30000, 30000, SRCCOPY));
  // The refused call must leave the result of the mirrored copy untouched.
  EXPECT_EQ(GetPixel(dest.dc, 0, 0), kBlue);
  FreeCanvas(dest);
  FreeCanvas(source);
}

TEST(PlatformGdi, ClipRegionsLimitDrawing) {
  Canvas c = MakeCanvas(20, 20);
  HBRUSH brush = CreateSolidBrush(kRed);
  RECT all{0, 0, 20, 20};
  EXPECT_EQ(IntersectClipRect(c.dc, 5, 5, 10, 10), SIMPLEREGION);
  FillRect(c.dc, &all, brush);
  EXPECT_EQ(GetPixel(c.dc, 5, 5), kRed);
  EXPECT_EQ(GetPixel(c.dc, 10, 10), CLR_INVALID) << "outside the clip reads as invalid";
  RECT box{};
  GetClipBox(c.dc, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  // A null region removes the clip, after which pixels outside it can be read again and show that
  // the fill did not reach them.
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(GetPixel(c.dc, 10, 10), kWhite);
  HRGN a = CreateRectRgn(0, 0, 4, 4);
  HRGN b = CreateRectRgn(16, 16, 20, 20);
  // CombineRgn writes into a region that already exists, so an empty one is created to receive the
  // result.
  HRGN both = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
  SelectClipRgn(c.dc, both);
  DeleteObject(both);  // the DC keeps its own copy
  HBRUSH blue = CreateSolidBrush(kBlue);
  // The fill is asked to cover everything but reaches only the two corner squares. The middle
  // keeps the red of the first fill, and the rest stays white.
  FillRect(c.dc, &all, blue);
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), kBlue);
  EXPECT_EQ(GetPixel(c.dc, 18, 18), kBlue);
  EXPECT_EQ(GetPixel(c.dc, 7, 7), kRed);
  EXPECT_EQ(GetPixel(c.dc, 12, 12), kWhite);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(brush);
  DeleteObject(blue);
  FreeCanvas(c);
}

TEST(PlatformGdi, FloodFillStopsAtTheBorderColour) {
  Canvas c = MakeCanvas(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HPEN oldPen = SelectObject(c.dc, pen);
  // With no brush, Rectangle draws only the outline and leaves the inside white, ready to be
  // filled.
  HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, 3, 3, 12, 12);
  HBRUSH blue = CreateSolidBrush(kBlue);
  SelectObject(c.dc, blue);
  // The outline occupies 3 and 11 in both directions. The fill spreads from (6, 6) until it meets
  // red, so it reaches the inner corners (4, 4) and (10, 10) but not the ground outside.
  EXPECT_TRUE(FloodFill(c.dc, 6, 6, kRed));
  EXPECT_EQ(GetPixel(c.dc, 4, 4), kBlue);
  EXPECT_EQ(GetPixel(c.dc, 10, 10), kBlue);
  EXPECT_EQ(GetPixel(c.dc, 3, 3), kRed);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), kWhite);
  EXPECT_FALSE(FloodFill(c.dc, 3, 3, kRed)) << "starting on the border fills nothing";
  // Surface mode replaces the connected run of one colour.
  EXPECT_TRUE(ExtFloodFill(c.dc, 0, 0, kWhite, FLOODFILLSURFACE));
  // From (0, 0) the white ground is connected all the way around the outline, so the fill arrives
  // at the opposite corner.
  EXPECT_EQ(GetPixel(c.dc, 19, 19), kBlue);
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(blue);
  FreeCanvas(c);
}

TEST(PlatformGdi, ObjectsLiveUntilDeletedAndDeselected) {
  Canvas c = MakeCanvas(4, 4);
  HBRUSH brush = CreateSolidBrush(kRed);
  HBRUSH old = SelectObject(c.dc, brush);
  // Deleting a selected brush succeeds, but takes effect only when the DC lets go of it.
  EXPECT_TRUE(DeleteObject(brush));
  LOGBRUSH info{};
  EXPECT_GT(GetObject(brush, sizeof info, &info), 0) << "a selected brush stays until deselected";
  SelectObject(c.dc, old);
  // Selecting the old brush released the last use, so the handle is now dead and a second delete
  // fails.
  EXPECT_EQ(GetObject(brush, sizeof info, &info), 0);
  EXPECT_FALSE(DeleteObject(brush));
  // Deleting a stock object reports success and does nothing; the next line finds the brush still
  // there.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
  BITMAP bm{};
  ASSERT_EQ(GetObject(c.bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 4);
  // Valid coordinates on this bitmap run from 0 to 3, so 4 and -1 are both refused.
  EXPECT_EQ(GetPixel(c.dc, 4, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(c.dc, -1, 0, kRed), CLR_INVALID);
  FreeCanvas(c);
  // FreeCanvas has already deleted this DC, so deleting the same handle again must fail.
  EXPECT_FALSE(DeleteDC(c.dc));
}

TEST(PlatformGdi, DeviceIndependentBitmapsDecode) {
  // 8 bits, bottom-up, 2 x 2, two colours in the table; rows padded to 4 bytes.
  struct Dib8 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } dib8{};
  dib8.header = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  // RGBQUAD stores blue, green, red and a reserved byte, in that order.
  dib8.colours[0] = {0, 0, 255, 0};  // red
  dib8.colours[1] = {255, 0, 0, 0};  // blue
  const unsigned char pixels8[] = {0, 1, 0, 0, 1, 1, 0, 0};  // bottom row first
  // A row of two 8-bit pixels is padded from 2 bytes to 4, and two rows make 8.
  EXPECT_EQ(DibImageSize(&dib8.header), 8u);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &dib8.header, CBM_INIT, pixels8,
                                  reinterpret_cast<const BITMAPINFO*>(&dib8), DIB_RGB_COLORS);
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP old = SelectObject(dc, bitmap);
  // The first bytes, 0 and 1, are the bottom row: red at (0, 1) and blue at (1, 1). The second
  // row, 1 and 1, makes the top blue.
  EXPECT_EQ(GetPixel(dc, 0, 1), kRed);
  EXPECT_EQ(GetPixel(dc, 1, 1), kBlue);
  EXPECT_EQ(GetPixel(dc, 0, 0), kBlue);
  // 24 bits top-down.
  BITMAPINFO info{};
  // The negative height means that the first row in memory is the top one. Each row is a single
  // 3-byte pixel padded to 4 bytes.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const unsigned char pixels24[] = {0, 255, 0, 0, 0, 0, 0, 0};  // green (B G R) then black
  HBITMAP top = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, pixels24, &info, DIB_RGB_COLORS);
  // Selecting this bitmap also takes the first one out of the DC.
  SelectObject(dc, top);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteObject(top);
  // Sizes that cannot be real are refused rather than read.
  BITMAPINFOHEADER huge = {sizeof(BITMAPINFOHEADER), 1 << 20, 1 << 20, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // The header asks for 2^20 x 2^20 pixels of 3 bytes, about 3 x 2^40 bytes, which does not fit in
  // 32 bits. The size is reported as 0.
  EXPECT_EQ(DibImageSize(&huge), 0u);
  // The pixel array has only eight bytes, so the call must refuse the header before it reads any
  // image data.
  EXPECT_EQ(CreateDIBitmap(screen, &huge, CBM_INIT, pixels24, nullptr, DIB_RGB_COLORS), nullptr);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST(PlatformGdi, PalettesAreKeptInOrderAndChangeNothing) {
  Canvas c = MakeCanvas(4, 4);
  // LOGPALETTE ends in an array of entries that continues past the struct, so the buffer is
  // allocated with room for both of them.
  std::vector<unsigned char> storage(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 2;
  logical->palPalEntry[0] = {10, 20, 30, 0};
  logical->palPalEntry[1] = {200, 100, 50, 0};
  HPALETTE palette = CreatePalette(logical);
  ASSERT_NE(palette, nullptr);
  HPALETTE first = SelectPalette(c.dc, palette, FALSE);
  EXPECT_NE(first, nullptr);
  // Realizing changes no entries, because the canvas stores full colours and does not look them up
  // in a palette.
  EXPECT_EQ(RealizePalette(c.dc), 0u);
  // SelectPalette returns the palette it replaces. Putting the first one back also frees ours to
  // be deleted below.
  EXPECT_EQ(SelectPalette(c.dc, first, FALSE), palette);
  PALETTEENTRY entries[2];
  EXPECT_EQ(GetPaletteEntries(palette, 0, 2, entries), 2u);
  EXPECT_EQ(entries[1].peRed, 200);
  // The colour differs from entry 1 by 10, 0 and 10 but from entry 0 by 180, 80 and 30, so index 1
  // is nearer.
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(190, 100, 60)), 1u);
  EXPECT_EQ(GetNearestColor(c.dc, RGB(1, 2, 3)), RGB(1, 2, 3));
  DeleteObject(palette);
  FreeCanvas(c);
}

TEST(PlatformGdi, PatternBrushesRepeatTheirBitmapFromTheOrigin) {
  Canvas tile = MakeCanvas(2, 1, kRed);
  SetPixel(tile.dc, 1, 0, kBlue);
  HBRUSH pattern = CreatePatternBrush(tile.bitmap);
  FreeCanvas(tile);  // the brush keeps its own copy
  ASSERT_NE(pattern, nullptr);
  Canvas c = MakeCanvas(10, 4);
  RECT r{3, 1, 9, 3};
  FillRect(c.dc, &r, pattern);
  // The pattern is counted from the surface's origin and not from the rectangle's left edge: even
  // columns are red and odd ones blue, so column 3 starts with blue.
  EXPECT_EQ(GetPixel(c.dc, 3, 1), kBlue);
  EXPECT_EQ(GetPixel(c.dc, 4, 1), kRed);
  EXPECT_EQ(GetPixel(c.dc, 8, 2), kRed);
  // Flood fill takes the pattern too.
  HBRUSH old = SelectObject(c.dc, pattern);
  // The white ground around the filled rectangle is one connected area, and the fill keeps the
  // same column phase there.
  EXPECT_TRUE(ExtFloodFill(c.dc, 0, 0, kWhite, FLOODFILLSURFACE));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(c.dc, 1, 3), kBlue);
  SelectObject(c.dc, old);
  DeleteObject(pattern);
  FreeCanvas(c);
}

TEST(PlatformGdi, ScrollDcMovesPixelsInsideTheRectangle) {
  Canvas c = MakeCanvas(10, 10);
  SetPixel(c.dc, 5, 5, kRed);
  SetPixel(c.dc, 5, 9, kBlue);
  // Rows 8 and 9 are left out, so the blue pixel at y = 9 must stay where it is.
  RECT box{0, 0, 10, 8};
  RECT uncovered{};
  ASSERT_TRUE(ScrollDC(c.dc, 0, -2, &box, &box, nullptr, &uncovered));
  // Moving up by 2 takes the red pixel from y = 5 to y = 3. Its old place receives the white that
  // was at y = 7.
  EXPECT_EQ(GetPixel(c.dc, 5, 3), kRed);
  EXPECT_EQ(GetPixel(c.dc, 5, 5), kWhite);
  EXPECT_EQ(GetPixel(c.dc, 5, 9), kBlue) << "outside the rectangle nothing moves";
  // Nothing inside the rectangle can move into its last two rows, 6 and 7, so these are reported
  // as uncovered, with 8 as the exclusive bottom.
  EXPECT_EQ(uncovered.top, 6);
  EXPECT_EQ(uncovered.bottom, 8);
  FreeCanvas(c);
}

TEST(PlatformGdi, DrawTextMeasuresAlignsAndBreaks) {
  Canvas c = MakeCanvas(200, 60);
  HFONT font = FixedFont();
  HFONT oldFont = SelectObject(c.dc, font);
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc, &tm);
  int w = tm.tmAveCharWidth;
  RECT measure{0, 0, 0, 0};
  // DT_CALCRECT draws nothing: it writes the size into the rectangle and returns the height. The
  // visible text is "File & more", which has 11 characters.
  EXPECT_EQ(DrawText(c.dc, "&File && more", -1, &measure, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  EXPECT_EQ(measure.right, 11 * w) << "the marker is not drawn, && is one &";
  // Six characters are too few for "one two", which needs seven, so each word gets its own line
  // and the height is three lines.
  RECT narrow{0, 0, 6 * w, 0};
  EXPECT_EQ(DrawText(c.dc, "one two three", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
  RECT box{0, 0, 200, 60};
  SetTextColor(c.dc, kRed);
  SetBkMode(c.dc, TRANSPARENT);
  DrawText(c.dc, "HH", 2, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT red = BoxOf(c, kRed);
  ASSERT_FALSE(Empty(red));
  // The two letters are 2 * w wide and centred on x = 100, half of the 200-pixel box, so their ink
  // lies within w on either side.
  EXPECT_GE(red.left, 100 - w);
  EXPECT_LE(red.right, 100 + w);
  EXPECT_GE(red.top, 30 - tm.tmHeight / 2);
  // The extra pixel allows for an odd text height, where halving rounds down.
  EXPECT_LE(red.bottom, 30 + tm.tmHeight / 2 + 1);
  SelectObject(c.dc, oldFont);
  DeleteObject(font);
  FreeCanvas(c);
}

TEST(PlatformGdi, RectangleArithmetic) {
  RECT a{}, b{}, out{};
  SetRect(&a, 0, 0, 10, 10);
  SetRect(&b, 5, 5, 20, 20);
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  RECT expected{5, 5, 10, 10};
  EXPECT_TRUE(EqualRect(&out, &expected));
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.bottom, 10);
  UnionRect(&out, &a, &b);
  EXPECT_EQ(out.right, 20);
  RECT far{30, 30, 40, 40};
  // Rectangles that do not meet return FALSE and leave an empty result, replacing the union stored
  // in out before.
  EXPECT_FALSE(IntersectRect(&out, &a, &far));
  EXPECT_TRUE(IsRectEmpty(&out));
  struct Case {
    POINT p;
    BOOL inside;
  };
  // The right and bottom edges are outside: with a rectangle from 0 to 10, (9, 9) is inside and
  // (10, 5) is not.
  for (Case k : {Case{{0, 0}, TRUE}, Case{{9, 9}, TRUE}, Case{{10, 5}, FALSE}, Case{{5, 10}, FALSE}, Case{{-1, 0}, FALSE}})
    EXPECT_EQ(PtInRect(&a, k.p), k.inside) << k.p.x << "," << k.p.y;
  // Each side moves outwards, by 2 horizontally and 1 vertically, giving -2, -1, 12, 11. The
  // offset by the same amounts below then brings left and top back to 0.
  InflateRect(&a, 2, 1);
  EXPECT_EQ(a.left, -2);
  EXPECT_EQ(a.bottom, 11);
  OffsetRect(&a, 2, 1);
  EXPECT_EQ(a.left, 0);
  EXPECT_EQ(a.top, 0);
}

}  // namespace
