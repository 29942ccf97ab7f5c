// Fonts: Windows faces mapped to installed families, pixel heights, metrics and extents.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks which installed family, size and glyphs a font request ends up with. Make passes on
// height, weight, face and pitch and fixes the remaining CreateFont arguments, and its caller must
// delete the font. The metric tests select such a font into a DC, compare its metrics with
// measured text, and select the old font again before deleting theirs. The last test compares
// pixels instead, drawing characters into a small bitmap to see whether a fallback font supplied
// them.
HFONT Make(int height, int weight, const char* face, int pitch = 0) {
  return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, pitch, face);
}

TEST(PlatformFont, WindowsFacesMapToInstalledFamilies) {
  struct Case {
    const char* face;
    int pitch;
    const char* family;
  };
  // Known Windows names map whatever their case, and an installed family maps to itself. For an
  // unknown name the pitch and family bits decide: FIXED_PITCH or FF_MODERN gives the monospaced
  // family, FF_ROMAN the serif one, and 0 the sans one.
  const Case cases[] = {
      {"FixedSys", 0, "DejaVu Sans Mono"},
      {"fixedsys", 0, "DejaVu Sans Mono"},
      {"Courier New", 0, "DejaVu Sans Mono"},
      {"Arial", 0, "DejaVu Sans"},
      {"MS Sans Serif", 0, "DejaVu Sans"},
      {"Times New Roman", 0, "DejaVu Serif"},
      {"DejaVu Serif", 0, "DejaVu Serif"},
      {"No Such Face", FIXED_PITCH, "DejaVu Sans Mono"},
      {"No Such Face", FF_MODERN, "DejaVu Sans Mono"},
      {"No Such Face", FF_ROMAN, "DejaVu Serif"},
      {"No Such Face", 0, "DejaVu Sans"},
      {"", 0, "DejaVu Sans"},
  };
  for (const Case& k : cases) EXPECT_STREQ(MapFontFace(k.face, k.pitch), k.family) << k.face;
}

TEST(PlatformFont, NegativeHeightIsTheCharacterHeight) {
  HDC dc = GetDC(nullptr);
  for (int height : {9, 12, 16, 20}) {
    HFONT font = Make(-height, FW_NORMAL, "FixedSys");
    HFONT old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    // Internal leading is the part of the cell above the character height, so a request for -12
    // must give a cell that is 12 pixels high once the leading is taken off.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, height);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmOverhang, 0);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  // A positive height is the whole cell, which the font never exceeds.
  HFONT cell = Make(16, FW_NORMAL, "Arial");
  HFONT old = SelectObject(dc, cell);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  EXPECT_LE(tm.tmHeight, 16);
  // Fitting a font into a cell of 16 may lose a pixel or two to rounding, but not more.
  EXPECT_GE(tm.tmHeight, 14);
  SelectObject(dc, old);
  DeleteObject(cell);
  ReleaseDC(nullptr, dc);
}

TEST(PlatformFont, ABitmapFaceIsNeverDrawnBelowItsSmallestSize) {
  struct Case {
    int height;
    const char* face;
    int cell;  // the whole cell drawn
  };
  // MS Sans Serif's smallest bitmap has a 13-pixel cell; faces that scale and larger sizes keep theirs.
  const Case cases[] = {{-8, "MS Sans Serif", 13}, {8, "ms sans serif", 13}, {-16, "MS Sans Serif", 19},
                        {-8, "Arial", 9},          {-8, "FixedSys", 9}};
  HDC dc = GetDC(nullptr);
  for (const Case& c : cases) {
    HFONT font = Make(c.height, FW_NORMAL, c.face);
    HFONT old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // A height of 8 raises MS Sans Serif to its 13-pixel cell with either sign, while Arial at -8
    // keeps a cell of 9. At -16 the request is already above the minimum, and the cell is 19.
    EXPECT_EQ(tm.tmHeight, c.cell) << c.face << " " << c.height;
    SelectObject(dc, old);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, dc);
}

TEST(PlatformFont, FixedFaceAdvancesEveryCharacterByTheAverageWidth) {
  HDC dc = GetDC(nullptr);
  // Bold must keep the fixed advance as well, so each weight is compared with its own average
  // width.
  for (int weight : {FW_NORMAL, FW_BOLD}) {
    HFONT font = Make(-12, weight, "FixedSys");
    HFONT old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the bit is set for variable pitch";
    EXPECT_EQ(tm.tmWeight, weight);
    ASSERT_GT(tm.tmAveCharWidth, 0);
    // Mixes narrow, wide, blank and punctuation characters, which would differ in width in a
    // proportional font.
    for (char c : std::string("iWm0 .@")) {
      SIZE size{};
      GetTextExtentPoint32(dc, &c, 1, &size);
      EXPECT_EQ(size.cx, tm.tmAveCharWidth) << c;
      EXPECT_EQ(size.cy, tm.tmHeight);
    }
    SIZE ten{};
    GetTextExtentPoint(dc, "0123456789", 10, &ten);
    // A run must be exactly the sum of its cells, with no kerning or rounding building up along
    // the line.
    EXPECT_EQ(ten.cx, 10 * tm.tmAveCharWidth);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  HFONT proportional = Make(-12, FW_NORMAL, "Arial");
  HFONT old = SelectObject(dc, proportional);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  SIZE narrow{}, wide{}, empty{};
  GetTextExtentPoint32(dc, "i", 1, &narrow);
  GetTextExtentPoint32(dc, "W", 1, &wide);
  GetTextExtentPoint32(dc, "", 0, &empty);
  EXPECT_LT(narrow.cx, wide.cx);
  EXPECT_EQ(empty.cx, 0);
  // Empty text has no width but still has the height of a line.
  EXPECT_EQ(empty.cy, tm.tmHeight);
  SelectObject(dc, old);
  DeleteObject(proportional);
  ReleaseDC(nullptr, dc);
}

TEST(PlatformFont, LogicalFontReadsBackAsGiven) {
  LOGFONT in{};
  in.lfHeight = -14;
  in.lfWeight = FW_BOLD;
  in.lfUnderline = 1;
  std::string face = "A face name much longer than the thirty-one characters a LOGFONT holds";
  face.copy(in.lfFaceName, LF_FACESIZE);  // not terminated: the font ends it itself
  HFONT font = CreateFontIndirect(&in);
  ASSERT_NE(font, nullptr);
  LOGFONT out{};
  // GetObject returns the number of bytes it wrote, here the whole structure.
  ASSERT_EQ(GetObject(font, sizeof out, &out), static_cast<int>(sizeof out));
  EXPECT_EQ(out.lfHeight, -14);
  EXPECT_EQ(out.lfWeight, FW_BOLD);
  EXPECT_EQ(out.lfUnderline, 1);
  // The copy above filled all LF_FACESIZE places. One of them has to hold the terminator, so the
  // last copied character is dropped.
  EXPECT_EQ(std::string(out.lfFaceName), face.substr(0, LF_FACESIZE - 1));
  HDC dc = GetDC(nullptr);
  HFONT old = SelectObject(dc, font);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(tm.tmUnderlined, 1);
  char drawn[64];
  // No installed font has this made-up name, yet the DC must still report some face for it.
  EXPECT_GT(GetTextFace(dc, sizeof drawn, drawn), 0);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

// What one piece of UTF-8 text looks like drawn opaque and clipped (as text windows draw their rows) in
// the window font: its pixels, and whether any of them is coloured.
struct Drawn {
  // Stored row by row from the top left, 64 x 32 = 2048 entries, so two drawings can be compared
  // as plain vectors.
  std::vector<COLORREF> pixels;
  bool inked = false;
  bool coloured = false;
};

// Draws the text on a bitmap of its own and frees every GDI object before returning, so the result
// holds only copied colours.
Drawn DrawInWindowFont(const char* utf8) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 32);
  HBITMAP oldBitmap = SelectObject(dc, bitmap);
  HFONT font = Make(-16, FW_NORMAL, "FixedSys");
  HFONT oldFont = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  RECT box = {0, 0, 64, 32};
  // ETO_OPAQUE paints the whole box white first. Without that the new bitmap's contents would be
  // undefined and could count as ink.
  ExtTextOut(dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &box, utf8, static_cast<UINT>(std::strlen(utf8)), nullptr);
  Drawn drawn;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      drawn.pixels.push_back(c);
      if (c != RGB(255, 255, 255)) drawn.inked = true;
      // Black text blended onto white gives only greys, whose three channels are equal. Unequal
      // channels therefore mean that the glyph brought its own colour.
      if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) drawn.coloured = true;
    }
  }
  // Font and bitmap leave the DC before they are deleted, as an object should not be deleted while
  // it is selected.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return drawn;
}

// Characters that the window's font lacks come from an installed font that has them (Japanese, Chinese,
// emoji), not as the empty box every missing glyph draws as.
TEST(PlatformFont, CharactersTheFontLacksFallBackToAnInstalledFont) {
  // This picture of the missing-glyph box is the reference that each fallback character must
  // differ from.
  Drawn missing = DrawInWindowFont("\xEE\x80\x80");  // a private-use character no font here has
  struct Case {
    const char* what;
    const char* utf8;
    bool coloured;
  } cases[] = {
      {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC", false},  // 日本
      {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", false},  // 中文
      {"emoji", "\xF0\x9F\x98\x80", true},                // grinning face, in colour
  };
  for (const Case& c : cases) {
    Drawn drawn = DrawInWindowFont(c.utf8);
    EXPECT_TRUE(drawn.inked) << c.what << " drew nothing";
    EXPECT_NE(drawn.pixels, missing.pixels) << c.what << " drew as the missing-glyph box";
    // Colour is demanded only of the emoji; the other cases need only ink that differs from the
    // box.
    if (c.coloured) {
      EXPECT_TRUE(drawn.coloured) << c.what << " drew without its colours";
    }
  }
}

}  // namespace
