// Toolbar drawing and bitmaps: the bar and its buttons, the image bitmaps, transparent copies.
#include <algorithm>
#include <string_view>

#include "core/background.h"
#include "core/bmpfile.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/options.h"
#include "resources/bitmaps.h"
#include "ui/switchbar.h"
#include "ui/toolbar.h"
#include "ui/ui.h"

namespace {

// Paints the toolbar and looks after the GDI objects this takes. CreateToolbarMask has to run
// before a paint, since it makes the image and mask contexts that the drawing helpers share.
// PaintToolbar then drives the work: it checks the colours, walks the buttons from left to right
// and hands the visible ones in the dirty area to DrawToolbarButton, which fetches the image
// through SelectToolbarImage and copies it with transparency or as a greyed shape. Bitmaps are
// loaded on first use and stay in the ToolbarData record until FreeToolbarBitmaps or a changed
// button picture drops them.
constexpr int kWatchedColours = 4;  // ColourPalette entries 20 to 23
// The pattern-source-destination codes of the disabled look: paint the brush where the source is black.
constexpr DWORD kBrushWhereSourceBlack = 0x00B8074A;

HDC gImageDc = nullptr;
HDC gMaskDc = nullptr;
HBITMAP gMaskBitmap = nullptr;
HBITMAP gMaskDcDefault = nullptr;
HBITMAP gImageDcDefault = nullptr;
int gSelectedBitmap = -1;
COLORREF gSeenColours[kWatchedColours] = {};
// False until the first check, so the zeros in gSeenColours are not mistaken for colours already
// seen.
bool gColoursSeen = false;

COLORREF Palette(int entry) { return gColourPalette[entry]; }

// LineTo leaves out the end pixel, so a caller that wants the corner passes one more, as
// DrawButtonEdge does with right + 1.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HPEN old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Selects the bitmap holding an image into the image context; the x of the image in it, or -1.
int SelectToolbarImage(ToolbarData* data, int image) {
  // Image numbers run on across the bitmaps in the order of the list. With 37 images in the first,
  // image 40 skips it, first becomes 37, and the result is (40 - 37) * gToolbarImageWidth in the
  // second.
  int first = 0;
  for (size_t i = 0; i < data->bitmaps.size(); ++i) {
    ToolbarBitmap& entry = data->bitmaps[i];
    if (image >= first + entry.images) {
      first += entry.images;
      continue;
    }
    bool picture = gToolButtonsPicture.bitmap != nullptr;
    // A cached handle is out of date in two cases: it came from the user's picture and that has
    // since changed or gone, or it is the built-in button bitmap while a picture is now set.
    bool stale = entry.fromPicture ? entry.loaded != gToolButtonsPicture.bitmap
                                   : picture && entry.module != nullptr && entry.id == kToolbarBitmap && entry.loaded != nullptr;
    if (stale) {
      // A picture handle belongs to gToolButtonsPicture and is only forgotten; a bitmap made by
      // LoadBitmapResource is owned here and would leak.
      if (!entry.fromPicture) DeleteObject(entry.loaded);
      entry.loaded = nullptr;
      entry.fromPicture = false;
    }
    if (entry.loaded == nullptr) {
      entry.loaded = entry.module != nullptr ? LoadBitmapResource(entry.module, static_cast<int>(entry.id))
                                             : reinterpret_cast<HBITMAP>(entry.id);
      entry.fromPicture = entry.loaded != nullptr && entry.loaded == gToolButtonsPicture.bitmap;
    }
    if (entry.loaded == nullptr || SelectObject(gImageDc, entry.loaded) == nullptr) {
      if (picture) ClearBarPicture(&gToolButtonsPicture, 0);
      return -1;
    }
    gSelectedBitmap = static_cast<int>(i);
    return (image - first) * gToolbarImageWidth;
  }
  return -1;
}

// A mask of the image at (sx, 0): white where it has the button-face colour or white, black elsewhere.
void BuildDisabledMask(int sx, int width, int height) {
  // Copying from colour to monochrome turns pixels of the source's background colour white and the
  // others black. The second pass ORs in the white pixels, so only the drawn shape stays black.
  SetBkColor(gImageDc, Palette(kPaletteButtonFace));
  BitBlt(gMaskDc, 0, 0, width, height, gImageDc, sx, 0, SRCCOPY);
  SetBkColor(gImageDc, 0xFFFFFF);
  BitBlt(gMaskDc, 0, 0, width, height, gImageDc, sx, 0, SRCPAINT);
}

void PaintMaskInColour(HDC dc, int x, int y, int width, int height, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  HBRUSH old = SelectObject(dc, brush);
  // A monochrome source takes the target's text colour for its 0 bits and the background colour
  // for its 1 bits, so black and white keep the mask's meaning whatever the caller had set.
  COLORREF oldText = SetTextColor(dc, 0x000000);
  COLORREF oldBk = SetBkColor(dc, 0xFFFFFF);
  BitBlt(dc, x, y, width, height, gMaskDc, 0, 0, kBrushWhereSourceBlack);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  SelectObject(dc, old);
  DeleteObject(brush);
}

// Copies a part of the bar picture (tiled to the bar) into a context.
void CopyPicture(HDC dc, int x, int y, int width, int height, int sx, int sy) {
  if (gToolbarPicture.bitmap == nullptr) return;
  HDC picture = CreateCompatibleDC(dc);
  if (picture == nullptr) return;
  // A bitmap can be selected into only one context at a time, so the picture is let go again after
  // each copy.
  HBITMAP old = SelectObject(picture, gToolbarPicture.bitmap);
  BitBlt(dc, x, y, width, height, picture, sx, sy, SRCCOPY);
  SelectObject(picture, old);
  DeleteDC(picture);
}

}  // namespace

HBITMAP LoadBitmapResource(HINSTANCE, int id) {
  // This is the shared handle, not a copy, so the caller must not delete it. Any other non-null
  // result is a new bitmap that the caller owns.
  if (id == kToolbarBitmap && gToolButtonsPicture.bitmap != nullptr) return gToolButtonsPicture.bitmap;
  const EmbeddedBitmap* resource = FindBitmapResource(id);
  if (resource == nullptr) return nullptr;
  std::string_view file(reinterpret_cast<const char*>(resource->bytes), resource->size);
  BmpLayout layout;
  if (!ParseBmpFile(file, &layout) || layout.header.biBitCount > 8) return nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &layout.header, CBM_INIT, resource->bytes + layout.pixelOffset,
                                  reinterpret_cast<const BITMAPINFO*>(layout.info.data()), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Works on a mask and an off-screen copy of the target size, so the source pixels stay unchanged.
// Returns FALSE before anything is drawn if one of these objects cannot be made, which lets
// DrawToolbarButton fall back to a plain copy.
BOOL BlitTransparent(HDC source, int sx, int sy, int width, int height, HDC target, int tx, int ty, int tw, int th,
                     COLORREF transparent) {
  // A tw of -1 asks for a copy without scaling; th is then ignored.
  if (tw == -1) {
    tw = width;
    th = height;
  }
  HDC maskDc = CreateCompatibleDC(target);
  HDC imageDc = maskDc != nullptr ? CreateCompatibleDC(target) : nullptr;
  HBITMAP mask = imageDc != nullptr ? CreateBitmap(tw, th, 1, 1, nullptr) : nullptr;
  HBITMAP image = mask != nullptr ? CreateCompatibleBitmap(target, tw, th) : nullptr;
  if (image == nullptr) {
    if (mask != nullptr) DeleteObject(mask);
    if (imageDc != nullptr) DeleteDC(imageDc);
    if (maskDc != nullptr) DeleteDC(maskDc);
    return FALSE;
  }
  HBITMAP oldMask = SelectObject(maskDc, mask);
  HBITMAP oldImage = SelectObject(imageDc, image);
  // This mode drops pixels when shrinking instead of blending them; blended edges would no longer
  // equal the transparent colour.
  SetStretchBltMode(imageDc, COLORONCOLOR);
  SetStretchBltMode(maskDc, COLORONCOLOR);
  StretchBlt(imageDc, 0, 0, tw, th, source, sx, sy, width, height, SRCCOPY);
  // The mask is white where the image has the transparent colour.
  SetBkColor(imageDc, transparent);
  BitBlt(maskDc, 0, 0, tw, th, imageDc, 0, 0, SRCCOPY);
  // The image goes black there, the target black everywhere else; OR-ing them gives the result.
  SetTextColor(imageDc, 0xFFFFFF);
  SetBkColor(imageDc, 0x000000);
  BitBlt(imageDc, 0, 0, tw, th, maskDc, 0, 0, SRCAND);
  COLORREF oldText = SetTextColor(target, 0x000000);
  COLORREF oldBk = SetBkColor(target, 0xFFFFFF);
  BitBlt(target, tx, ty, tw, th, maskDc, 0, 0, SRCAND);
  SetTextColor(target, oldText);
  SetBkColor(target, oldBk);
  // At a transparent pixel the image holds 0 and the target keeps its own colour; at a drawn pixel
  // the target holds 0 and the image its colour. OR therefore picks the right one.
  BitBlt(target, tx, ty, tw, th, imageDc, 0, 0, SRCPAINT);
  SelectObject(imageDc, oldImage);
  SelectObject(maskDc, oldMask);
  DeleteObject(image);
  DeleteObject(mask);
  DeleteDC(imageDc);
  DeleteDC(maskDc);
  return TRUE;
}

void FillColourRect(HDC dc, int x, int y, int width, int height, COLORREF colour) {
  RECT r = {x, y, x + width, y + height};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Entries keep their image counts and ids, so the next SelectToolbarImage loads them again.
// Bitmaps given by handle and the user's picture are left to their owners.
void FreeToolbarBitmaps(ToolbarData* data) {
  // A bitmap still selected into a context cannot be deleted, so the default one goes back first.
  if (gImageDc != nullptr && gImageDcDefault != nullptr) SelectObject(gImageDc, gImageDcDefault);
  gSelectedBitmap = -1;
  for (ToolbarBitmap& entry : data->bitmaps) {
    if (entry.module != nullptr && entry.loaded != nullptr && !entry.fromPicture) DeleteObject(entry.loaded);
    entry.loaded = nullptr;
    entry.fromPicture = false;
  }
}

// Has to run before a paint selects an image, because a changed colour unloads the bitmaps. The
// first call takes that path too.
void CheckToolbarColours(ToolbarData* data) {
  bool same = gColoursSeen;
  for (int i = 0; i < kWatchedColours; ++i) same = same && gSeenColours[i] == Palette(kPaletteButtonFace + i);
  if (same) return;
  gColoursSeen = true;
  for (int i = 0; i < kWatchedColours; ++i) gSeenColours[i] = Palette(kPaletteButtonFace + i);
  FreeToolbarBitmaps(data);
}

// A repeated call keeps the contexts and replaces only the mask, to follow a new button size. If
// the new mask cannot be made, the previous one stays in place.
int CreateToolbarMask() {
  if (gImageDc == nullptr) {
    gImageDc = CreateCompatibleDC(nullptr);
    gMaskDc = CreateCompatibleDC(nullptr);
    if (gImageDc == nullptr || gMaskDc == nullptr) {
      ReleaseToolbarMask();
      return 0;
    }
    // SelectObject returns the bitmap it replaces, so a throwaway 1 by 1 bitmap reveals the
    // context's default one, which is needed later to release real bitmaps.
    HBITMAP probe = CreateBitmap(1, 1, 1, 1, nullptr);
    gImageDcDefault = SelectObject(gImageDc, probe);
    SelectObject(gImageDc, gImageDcDefault);
    DeleteObject(probe);
  }
  HBITMAP mask = CreateBitmap(gToolbarButtonWidth, gToolbarButtonHeight, 1, 1, nullptr);
  if (mask == nullptr) return 0;
  // The new mask goes in before the old one is deleted. Only on the first round is the replaced
  // bitmap the context's default.
  HBITMAP old = SelectObject(gMaskDc, mask);
  if (gMaskBitmap == nullptr)
    gMaskDcDefault = old;
  else
    DeleteObject(gMaskBitmap);
  gMaskBitmap = mask;
  return 1;
}

// Copes with a CreateToolbarMask that stopped halfway, where one context may be missing. Nulling
// the handles lets CreateToolbarMask start afresh.
void ReleaseToolbarMask() {
  if (gMaskDc != nullptr) {
    if (gMaskBitmap != nullptr) SelectObject(gMaskDc, gMaskDcDefault);
    DeleteDC(gMaskDc);
  }
  if (gMaskBitmap != nullptr) DeleteObject(gMaskBitmap);
  if (gImageDc != nullptr) {
    if (gImageDcDefault != nullptr) SelectObject(gImageDc, gImageDcDefault);
    DeleteDC(gImageDc);
  }
  gMaskDc = gImageDc = nullptr;
  gMaskBitmap = gMaskDcDefault = gImageDcDefault = nullptr;
  gSelectedBitmap = -1;
}

void DrawButtonEdge(HDC dc, int x, int y, int width, int height, int state) {
  FillColourRect(dc, x + 1, y + 1, width - 2, height - 2, Palette(kPaletteButtonFace));
  int right = x + width - 1, bottom = y + height - 1;
  // Tested before the pressed bit because 99 is 64 + 32 + 2 + 1 and so contains TBSTATE_PRESSED,
  // 2.
  if (state == kHotButtonEdge) {
    Line(dc, x, bottom, x, y, Palette(kPaletteButtonHighlight));
    Line(dc, x, y, right, y, Palette(kPaletteButtonHighlight));
    Line(dc, right, y, right, bottom, Palette(kPaletteButtonShadow));
    Line(dc, x, bottom, right + 1, bottom, Palette(kPaletteButtonShadow));
  } else if (state & TBSTATE_PRESSED) {
    Line(dc, x, bottom, x, y, Palette(kPaletteWindowFrame));
    Line(dc, x, y, right, y, Palette(kPaletteWindowFrame));
    Line(dc, x + 1, bottom - 1, x + 1, y + 1, Palette(kPaletteButtonShadow));
    Line(dc, x + 1, y + 1, right - 1, y + 1, Palette(kPaletteButtonShadow));
    Line(dc, right, y, right, bottom, Palette(kPaletteButtonHighlight));
    Line(dc, x, bottom, right + 1, bottom, Palette(kPaletteButtonHighlight));
  }
}

void DrawToolbarButton(HDC dc, int x, int y, int width, int height, ToolbarData* data, int button) {
  const ToolbarButton& b = data->buttons[button];
  int state = b.state;
  // An enabled indeterminate button that is not pressed is drawn greyed; otherwise the
  // indeterminate bit is dropped. Only the local copy changes, not the button's state.
  if ((state & TBSTATE_INDETERMINATE) && (state & TBSTATE_ENABLED) && !(state & TBSTATE_PRESSED))
    state &= ~TBSTATE_ENABLED;
  else
    state &= ~TBSTATE_INDETERMINATE;
  bool pressed = (state & TBSTATE_PRESSED) != 0;
  // The edge fills the button with the face colour, so it is left out when a bar picture has to
  // show behind the image.
  if (gToolbarPicture.bitmap == nullptr) DrawButtonEdge(dc, x, y, width, height, data->hot == button ? kHotButtonEdge : state);
  int areaWidth = width - 2 - 3;
  // A 25 pixel button with a 16 pixel image has an area of 20, so the image starts at x + 2 + 2 =
  // x + 4. Pressing moves it one pixel right and one down.
  int imageX = x + 2 + (areaWidth - gToolbarImageWidth) / 2 + (pressed ? 1 : 0);
  int imageY = y + 3 + (pressed ? 2 : 1);
  int sx = SelectToolbarImage(data, b.image);
  if (sx < 0) return;
  int w = gToolbarImageWidth, h = gToolbarImageHeight;
  if (state & TBSTATE_ENABLED) {
    if (!BlitTransparent(gImageDc, sx, 0, w, h, dc, imageX, imageY, -1, -1, kTransparentGrey))
      BitBlt(dc, imageX, imageY, w, h, gImageDc, sx, 0, SRCCOPY);
    return;
  }
  BuildDisabledMask(sx, w, h);
  // The highlight, one pixel right and down, must come before the shadow that partly covers it;
  // together they look engraved. An indeterminate button gets the flat shadow shape alone.
  if (!(state & TBSTATE_INDETERMINATE))
    PaintMaskInColour(dc, imageX + 1, imageY + 1, w, h, Palette(kPaletteButtonHighlight));
  PaintMaskInColour(dc, imageX, imageY, w, h, Palette(kPaletteButtonShadow));
}

int GetToolbarButtonRect(const ToolbarData* data, int index, RECT* out) {
  if (data == nullptr || index < 0 || index >= static_cast<int>(data->buttons.size())) return 0;
  if (data->buttons[index].state & TBSTATE_HIDDEN) return 0;
  int x = 4;
  for (int i = 0; i < index; ++i) {
    const ToolbarButton& b = data->buttons[i];
    if (b.state & TBSTATE_HIDDEN) continue;
    // Neighbouring buttons share a one-pixel border. After a 25 pixel button and a 5 pixel
    // separator the next one starts at 4 + 24 + 5 = 33. PaintToolbar steps the same way, and the
    // two have to agree.
    x += (b.style & TBSTYLE_SEP) ? b.image : ToolbarButtonWidth(data, i) - 1;
  }
  int top = (gToolbarHeight - gToolbarButtonHeight) / 2;
  out->left = x;
  out->top = top;
  out->right = x + ToolbarButtonWidth(data, index);
  out->bottom = top + gToolbarButtonHeight;
  return 1;
}

void InvalidateToolbarButton(HWND window, const ToolbarData* data, int button) {
  RECT r = {};
  if (GetToolbarButtonRect(data, button, &r)) {
    // PaintToolbar places the buttons one pixel lower on the newer shell, which
    // GetToolbarButtonRect does not count.
    if (gNewShell) OffsetRect(&r, 0, 1);
    InvalidateRect(window, &r, FALSE);
  }
}

void PaintToolbar(HWND window, ToolbarData* data) {
  PAINTSTRUCT paint = {};
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  CheckToolbarColours(data);
  RECT client = {};
  GetClientRect(window, &client);
  bool picture = gToolbarPicture.bitmap != nullptr;
  gSelectedBitmap = -1;
  if (Palette(kPaletteButtonHighlight) == 0 || client.right <= 0 || data->buttons.empty() ||
      SelectToolbarImage(data, 0) < 0) {
    EndPaint(window, &paint);
    return;
  }
  if (picture) TileBarPicture(&gToolbarPicture, client.right, client.bottom);
  if (gNewShell && !picture) {
    Line(dc, 0, 1, client.right, 1, Palette(kPaletteButtonShadow));
    Line(dc, 0, 2, client.right, 2, Palette(kPaletteButtonHighlight));
  }
  int y0 = (client.bottom - gToolbarButtonHeight) / 2 + (gNewShell ? 1 : 0);
  if (picture) {
    CopyPicture(dc, 0, 0, 4, client.bottom, 4, 0);
    CopyPicture(dc, 0, 0, client.right, y0, 0, 0);
  }
  // Each button is put together off screen and copied in one go, which avoids flicker; if that is
  // not possible it is drawn straight into the window.
  HDC buttonDc = CreateCompatibleDC(dc);
  int x = 4;
  for (int i = 0; i < static_cast<int>(data->buttons.size()); ++i) {
    const ToolbarButton& b = data->buttons[i];
    if (b.state & TBSTATE_HIDDEN) continue;
    if (b.style & TBSTYLE_SEP) {
      if (picture) {
        CopyPicture(dc, x, y0, b.image, client.bottom - y0, x, y0);
      } else {
        // For a 5 pixel separator middle is x + 1, so the shadow line falls on x + 1 and the
        // highlight on x + 2.
        int middle = x + b.image / 2 - 1;
        Line(dc, middle, y0 + 2, middle, y0 + 2 + gToolbarButtonHeight - 9, Palette(kPaletteButtonShadow));
        Line(dc, middle + 1, y0 + 2, middle + 1, y0 + 2 + gToolbarButtonHeight - 9, Palette(kPaletteButtonHighlight));
      }
      x += b.image;
      continue;
    }
    int width = ToolbarButtonWidth(data, i);
    RECT place = {x, y0, x + width, y0 + gToolbarButtonHeight};
    RECT overlap = {};
    // A button outside the dirty area is not drawn, but x still has to advance past it.
    if (IntersectRect(&overlap, &place, &paint.rcPaint)) {
      HBITMAP bitmap = buttonDc != nullptr ? CreateCompatibleBitmap(dc, width, gToolbarButtonHeight) : nullptr;
      if (bitmap != nullptr) {
        HBITMAP old = SelectObject(buttonDc, bitmap);
        if (picture)
          CopyPicture(buttonDc, 0, 0, width, gToolbarButtonHeight, x, y0);
        else
          FillColourRect(buttonDc, 0, 0, width, gToolbarButtonHeight, Palette(kPaletteButtonFace));
        DrawToolbarButton(buttonDc, 0, 0, width, gToolbarButtonHeight, data, i);
        BitBlt(dc, x, y0, width, gToolbarButtonHeight, buttonDc, 0, 0, SRCCOPY);
        SelectObject(buttonDc, old);
        DeleteObject(bitmap);
      } else {
        DrawToolbarButton(dc, x, y0, width, gToolbarButtonHeight, data, i);
      }
    }
    x += width - 1;
  }
  if (buttonDc != nullptr) DeleteDC(buttonDc);
  if (picture) {
    CopyPicture(dc, x, y0, client.right - x, client.bottom - y0, x, y0);
  }
  // Drawn last, since the picture copies above reach down to the bottom edge and would cover these
  // lines.
  Line(dc, 0, client.bottom - 2, client.right, client.bottom - 2, Palette(kPaletteButtonShadow));
  COLORREF last = gSwitchbarSide == SBS_BOTTOM ? Palette(kPaletteWindowFrame) : Palette(kPaletteButtonHighlight);
  Line(dc, 0, client.bottom - 1, client.right, client.bottom - 1, last);
  // Lets go of the last image bitmap, so that it can be deleted before or during the next paint.
  if (gImageDcDefault != nullptr) SelectObject(gImageDc, gImageDcDefault);
  gSelectedBitmap = -1;
  EndPaint(window, &paint);
}
