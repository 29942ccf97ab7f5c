// Coded text drawn into a bitmap and measured in the running program: segments in their colours, reverse,
// plain, colour codes without digits, the fill of the rest of the line, selected items, bold widths.
#include "support/app_fixture.h"

#include "commands/codedtext.h"
#include "core/colours.h"
#include "core/window.h"
#include "platform/font.h"
#include "platform/gdi.h"

#include <set>
#include <string>

namespace {

constexpr int kWidth = 300, kHeight = 20;

class CodedTextTest : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    font = CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    SelectObject(dc, font);
    Fill(RGB(1, 2, 3));
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(dc);
    WystAppTest::TearDown();
  }

  void Fill(COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, kWidth, kHeight};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }

  // The colours found in columns from..to of the bitmap.
  std::set<COLORREF> Colours(int from, int to) {
    std::set<COLORREF> found;
    for (int x = from; x < to; ++x)
      for (int y = 0; y < kHeight; ++y) found.insert(GetPixel(dc, x, y));
    return found;
  }

  int Width(const char* text) { return GetTextWidth(text); }
  int GetTextWidth(const char* text) {
    SIZE size{};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::string(text).size()), &size);
    return size.cx;
  }

  void Draw(const char* text, int fg, int bg, int selected, int fill) {
    RECT r = {0, 0, kWidth, kHeight};
    DrawCodedText(dc, text, &r, fg, bg, 12, "Arial", selected, fill);
  }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP old = nullptr;
  HFONT font = nullptr;
};

TEST_F(CodedTextTest, PlainTextInStartingColours) {
  Draw("plain words", 4, 8, 0, 0);
  const int w = Width("plain words");
  std::set<COLORREF> inside = Colours(0, w);
  EXPECT_TRUE(inside.count(ColourOf(4)));
  EXPECT_TRUE(inside.count(ColourOf(8)));
  // Without the fill the rest of the line is left as it was.
  EXPECT_EQ(Colours(w + 2, kWidth), (std::set<COLORREF>{RGB(1, 2, 3)}));
  Draw("plain words", 4, 8, 0, 1);
  EXPECT_EQ(Colours(w + 2, kWidth), (std::set<COLORREF>{ColourOf(8)}));
}

TEST_F(CodedTextTest, CodesChangeAndPlainRestores) {
  // "\x03" "12,9" then a code without digits: back to the starting colours.
  Draw("\x03" "12,9HH\x03HH", 4, 8, 0, 0);
  const int xx = Width("HH");
  std::set<COLORREF> first = Colours(0, xx);
  EXPECT_TRUE(first.count(ColourOf(12)));
  EXPECT_TRUE(first.count(ColourOf(9)));
  std::set<COLORREF> second = Colours(xx + 1, xx + Width("HH"));
  EXPECT_TRUE(second.count(ColourOf(4)));
  EXPECT_FALSE(second.count(ColourOf(12)));
  // Reverse swaps the starting colours; the plain code ends bold, reverse and colour together.
  Fill(RGB(1, 2, 3));
  Draw("\x16\x02\x03" "5RR\x0fNN", 4, 8, 0, 0);
  std::set<COLORREF> reversed = Colours(0, Width("RR") - 1);
  EXPECT_TRUE(reversed.count(ColourOf(4)));
  EXPECT_TRUE(reversed.count(ColourOf(8)));
  // Background 99 keeps the background.
  Fill(RGB(1, 2, 3));
  Draw("\x03" "4,99AB", 2, 8, 0, 0);
  std::set<COLORREF> kept = Colours(0, Width("AB"));
  EXPECT_TRUE(kept.count(ColourOf(4)));
  EXPECT_TRUE(kept.count(ColourOf(8)));
}

TEST_F(CodedTextTest, SelectedIgnoresColourCodes) {
  Draw("\x03" "4,9red on blue", 1, 0, 1, 1);
  std::set<COLORREF> all = Colours(0, kWidth);
  EXPECT_FALSE(all.count(ColourOf(4)));
  EXPECT_FALSE(all.count(ColourOf(9)));
  EXPECT_TRUE(all.count(GetSysColor(COLOR_HIGHLIGHT)));
}

TEST_F(CodedTextTest, MeasureWidthsAndHeight) {
  const int plain = MeasureText("abc def", "Arial", 12, 0, 0, 0);
  EXPECT_GT(plain, 0);
  EXPECT_EQ(MeasureText("abc\x03" "4 def", "Arial", 12, 0, 0, 0), plain);
  const int bold = MeasureText("abc\x02 def\x02", "Arial", 12, 0, 0, 0);
  const int boldAll = MeasureText("abc def", "Arial", 12, 1, 0, 0);
  EXPECT_GT(bold, plain);
  EXPECT_GT(boldAll, bold);  // the bold span leaves "abc" in the base font
  EXPECT_EQ(MeasureText("\x02" "ab\x02 cd", "Arial", 12, 0, 0, 0) - MeasureText("\x02" "ab\x02", "Arial", 12, 0, 0, 0),
            MeasureText(" cd", "Arial", 12, 0, 0, 0));
  EXPECT_GT(MeasureText("ignored", "Arial", 20, 0, 0, 1), MeasureText("", "Arial", 10, 0, 0, 1));
  EXPECT_EQ(MeasureText("x", "Arial", 12, 0, 0, 1), MeasureText("longer text", "Arial", 12, 0, 0, 1));
}

}  // namespace
