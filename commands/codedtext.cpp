// Drawing and measuring one line that carries control codes into any device context.
#include "commands/codedtext.h"

#include "core/colours.h"
#include "core/fonts.h"
#include "core/paint.h"
#include "core/window.h"
#include "platform/font.h"
#include "platform/gdi.h"

#include <cstring>

namespace {

// Splits a line into runs of text and runs of control codes, byte by byte. Drawing collects codes
// in a state and applies colours and font once, when ordinary text resumes, then paints that run
// and moves x on by its width. Measuring walks the same codes but lets bold alone change the font.
// Both take the font's overhang off the widths and fetch it again when a font is switched between
// characters.
constexpr int kPaletteColours = 16;

// The remainder keeps the sign of the number in C++, so negatives are lifted into range: 17 gives
// 1 and -1 gives 15.
int PaletteIndex(int number) {
  number %= kPaletteColours;
  return number < 0 ? number + kPaletteColours : number;
}

// A font of the face with the height and weight of the size value; bold switches the weight.
HFONT MakeCodedFont(const char* face, int size, int bold, int underline, int characterHeight) {
  int weight = 0, height = 0;
  SplitFontSize(size, &weight, &height);
  // A size value that is already bold (700) turns normal (400) here, so a bold code still shows
  // inside bold text.
  if (bold) weight = weight <= 400 ? 700 : 400;
  // CreateFont reads a negative height as character height and a positive one as cell height.
  if (characterHeight && height > 0) height = -height;
  return CreateFont(height, 0, 0, 0, weight, 0, underline ? 1 : 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face != nullptr ? face : "");
}

struct CodedState {
  int fg = 0, bg = 0;
  int bold = 0, underline = 0, reverse = 0;
};

}  // namespace

void DrawCodedText(HDC dc, const char* text, const RECT* rect, int fg, int bg, int size, const char* face,
                   int selected, int fill) {
  if (dc == nullptr || text == nullptr || rect == nullptr) return;
  const int startFg = PaletteIndex(fg), startBg = PaletteIndex(bg);
  const COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT), highlight = GetSysColor(COLOR_HIGHLIGHT);
  CodedState state;
  state.fg = startFg;
  state.bg = startBg;
  // Selection overrides the codes altogether. Reverse swaps the starting colours, not the current
  // ones, so a colour code read while reverse is on shows only once reverse is off again.
  auto applyColours = [&] {
    if (selected) {
      SetTextColor(dc, highlightText);
      SetBkColor(dc, highlight);
    } else if (state.reverse) {
      SetTextColor(dc, ColourOf(startBg));
      SetBkColor(dc, ColourOf(startFg));
    } else {
      SetTextColor(dc, ColourOf(state.fg));
      SetBkColor(dc, ColourOf(state.bg));
    }
  };
  applyColours();
  int overhang = GetFontOverhang(dc);
  HFONT own = nullptr, callers = nullptr;
  int x = rect->left;
  int fontBold = 0, fontUnderline = 0;

  auto drawSegment = [&](const char* from, int count) {
    if (count <= 0) return;
    // The next run starts at x plus this width, so leaving the overhang in would open a gap after
    // each run. The opaque clip rectangle also paints the background behind the run.
    int width = GetTextWidth(dc, from, count) - overhang;
    if (width < 0) width = 0;
    RECT clip = {x, rect->top, x + width, rect->bottom};
    ExtTextOut(dc, x, rect->top, ETO_OPAQUE | ETO_CLIPPED, &clip, from, static_cast<UINT>(count), nullptr);
    x += width;
  };
  auto replaceFont = [&] {
    // Colour and reverse codes need no new font; only a changed bold or underline gets past this
    // line.
    if (state.bold == fontBold && state.underline == fontUnderline) return;
    if (own != nullptr) {
      // A font must not be deleted while a device context has it selected, so the caller's font
      // goes back in first.
      SelectObject(dc, callers);
      DeleteObject(own);
      own = nullptr;
    }
    fontBold = state.bold;
    fontUnderline = state.underline;
    if (state.bold || state.underline) {
      own = MakeCodedFont(face, size, state.bold, state.underline, fill);
      if (own != nullptr) {
        HFONT previous = SelectObject(dc, own);
        if (callers == nullptr) callers = previous;
      }
    }
    overhang = GetFontOverhang(dc);
  };

  const char* segment = text;
  const char* p = text;
  bool inCodes = false;
  while (*p != '\0') {
    const char c = *p;
    if (c == kCodeBold || c == kCodeColour || c == kCodePlain || c == kCodeReverse || c == kCodeUnderline) {
      // Only the first code of a group draws the text before it, still in the old attributes. Bold
      // followed directly by underline therefore costs one font, not two.
      if (!inCodes) {
        drawSegment(segment, static_cast<int>(p - segment));
        inCodes = true;
      }
      ++p;
      switch (c) {
        case kCodeBold: state.bold ^= 1; break;
        case kCodeUnderline: state.underline ^= 1; break;
        case kCodeReverse: state.reverse ^= 1; break;
        case kCodePlain:
          state.bold = state.underline = state.reverse = 0;
          state.fg = startFg;
          state.bg = startBg;
          break;
        default: {
          int newFg = state.fg, newBg = state.bg;
          // p already stands past the code byte, so the call gets p - 1 and the returned count
          // covers just the digits and comma after it.
          p += ParseColourCode(p - 1, &newFg, &newBg, startFg, startBg);
          state.fg = PaletteIndex(newFg);
          state.bg = PaletteIndex(newBg);
          break;
        }
      }
      continue;
    }
    if (inCodes) {
      // Waiting for an ordinary character means that codes at the end of the line never build a
      // font.
      applyColours();
      replaceFont();
      segment = p;
      inCodes = false;
    }
    ++p;
  }
  if (!inCodes) drawSegment(segment, static_cast<int>(p - segment));
  // The rest of the line takes the starting background, whatever colour the last code set.
  SetBkColor(dc, selected ? highlight : ColourOf(startBg));
  if (fill && x < rect->right) {
    RECT rest = {x, rect->top, rect->right, rect->bottom};
    ExtTextOut(dc, x, rect->top, ETO_OPAQUE, &rest, "", 0, nullptr);
  }
  if (own != nullptr) {
    SelectObject(dc, callers);
    DeleteObject(own);
  }
}

int MeasureText(const char* text, const char* face, int size, int bold, int plain, int mode) {
  if (gWindowList == nullptr || gWindowList->hwnd == nullptr || text == nullptr) return 0;
  HWND window = gWindowList->hwnd;
  HDC dc = GetDC(window);
  if (dc == nullptr) return 0;
  HFONT base = MakeCodedFont(face, size, bold, 0, 0);
  if (base == nullptr) {
    ReleaseDC(window, dc);
    return 0;
  }
  HFONT callers = SelectObject(dc, base);
  int overhang = GetFontOverhang(dc);
  int result = 0;
  if (mode == 1) {
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    result = metrics.tmHeight;
  } else if (plain) {
    // The codes are measured here like any other characters.
    result = GetTextWidth(dc, text, static_cast<int>(std::strlen(text))) - overhang;
  } else {
    HFONT boldFont = nullptr;
    int boldOn = 0, fontBold = 0, changed = 0;
    for (const char* p = text; *p != '\0'; ++p) {
      const char c = *p;
      if (c == kCodeBold) {
        boldOn ^= 1;
        changed = 1;
        continue;
      }
      if (c == kCodePlain) {
        boldOn = 0;
        changed = 1;
        continue;
      }
      if (c == kCodeColour) {
        int fg = 0, bg = 0;
        // The colours are thrown away; only the count of bytes to skip matters, and the loop's own
        // step passes the code byte.
        p += ParseColourCode(p, &fg, &bg, 0, 0);
        continue;
      }
      if (c == kCodeReverse || c == kCodeUnderline) continue;
      // Checked at a visible character, so two bold codes in a row cancel out without a font
      // switch.
      if (changed && boldOn != fontBold) {
        if (boldOn) {
          // Made at the first bold span and kept for later ones. The weight is the opposite of the
          // base font's, as in drawing.
          if (boldFont == nullptr) boldFont = MakeCodedFont(face, size, !bold, 0, 0);
          SelectObject(dc, boldFont != nullptr ? boldFont : gWindowList->font);
        } else {
          SelectObject(dc, base);
        }
        fontBold = boldOn;
        overhang = GetFontOverhang(dc);
      }
      changed = 0;
      result += GetTextWidth(dc, p, 1) - overhang;
    }
    // Takes the bold font out of the device context so that it can be deleted.
    SelectObject(dc, base);
    if (boldFont != nullptr) DeleteObject(boldFont);
  }
  SelectObject(dc, callers);
  DeleteObject(base);
  ReleaseDC(window, dc);
  return result;
}
