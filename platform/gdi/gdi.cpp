// Drawing objects and device contexts: handles, stock objects, selection, colours, modes and palettes.
#include "platform/gdi/gdi_internal.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// Handles out pens, brushes, fonts, bitmaps and palettes as handles that are plain record
// addresses, and keeps device contexts that select them. These two sets hold the addresses that
// are live, and the public calls check a handle against them before reading it. A DC counts a hold
// on each object it selects, and each saved state counts its own, so an object deleted while
// selected is freed when the last hold goes. Drawing code asks a DC for its surface, paints
// through a painter set up with clip and origin, then reports the changed area.
std::unordered_set<const void*> gLiveObjects;
std::unordered_set<const void*> gLiveDcs;

// Classic system colours, as RGB.
constexpr COLORREF kSysColours[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE (before the toolkit starts)
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
};
// The table's order is the COLOR_ index order, so this count (25) is also the bound for index
// checks, the size of gSysBrushes and the highest brush value BrushPaintOf reads as a system
// colour.
constexpr int kSysColourCount = static_cast<int>(sizeof(kSysColours) / sizeof(kSysColours[0]));

// A system colour; the button face is the colour the toolkit paints dialogs and windows with, so that
// what the program fills with it matches the dialogs around it.
COLORREF sysColour(int index) {
  // Before the application object exists there is no palette to ask, so the table's grey is used.
  // The index is not checked here; callers keep it within 0 to kSysColourCount - 1.
  if (index == COLOR_BTNFACE && QGuiApplication::instance() != nullptr) {
    QColor face = QGuiApplication::palette().color(QPalette::Window);
    return RGB(face.red(), face.green(), face.blue());
  }
  return kSysColours[index];
}

// Indexed by the stock constants. A null slot means not made yet: makeStock fills the pens,
// brushes and palette together, stockFontAt fills the fonts one by one.
GdiObject* gStock[DEFAULT_GUI_FONT + 1];
GdiObject* gSysBrushes[kSysColourCount];
GdiObject* gDefaultBitmap;  // the 1 x 1 bitmap of a fresh memory DC

// The stock mark makes DeleteObject report success and leave the object alone, so a program may
// delete what GetStockObject gave it without harming other users of it.
GdiObject* newStock(DWORD kind) {
  auto* object = new GdiObject;
  object->kind = kind;
  object->stock = true;
  GdiRegister(object);
  return object;
}

GdiObject* stockBrush(COLORREF colour, UINT style) {
  GdiObject* object = newStock(OBJ_BRUSH);
  object->brush = LOGBRUSH{style, colour, 0};
  return object;
}

GdiObject* stockPen(COLORREF colour, UINT style) {
  GdiObject* object = newStock(OBJ_PEN);
  object->pen = LOGPEN{style, POINT{1, 0}, colour};
  return object;
}

// A negative height is a font size in pixels, a positive one a cell height (see MakeFont). The
// font comes out of CreateFont already registered and measured; the mark added afterwards is what
// keeps DeleteObject from freeing it.
GdiObject* stockFont(const char* face, int height) {
  GdiObject* font = reinterpret_cast<GdiObject*>(CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0,
                                                            0, 0, DEFAULT_PITCH, face));
  font->stock = true;
  return font;
}

// Runs its body once, with the white brush as the sign that it was done. Whatever reads gStock,
// gSysBrushes or gDefaultBitmap has to call this first, as CreateCompatibleDC does before it
// selects the default bitmap.
void makeStock() {
  if (gStock[WHITE_BRUSH] != nullptr) return;
  gStock[WHITE_BRUSH] = stockBrush(RGB(255, 255, 255), BS_SOLID);
  gStock[LTGRAY_BRUSH] = stockBrush(RGB(192, 192, 192), BS_SOLID);
  gStock[GRAY_BRUSH] = stockBrush(RGB(128, 128, 128), BS_SOLID);
  gStock[DKGRAY_BRUSH] = stockBrush(RGB(64, 64, 64), BS_SOLID);
  gStock[BLACK_BRUSH] = stockBrush(RGB(0, 0, 0), BS_SOLID);
  // BS_NULL is the style BrushPaintOf answers with no paint at all, so the colour given here has
  // no effect.
  gStock[NULL_BRUSH] = stockBrush(0, BS_NULL);
  gStock[WHITE_PEN] = stockPen(RGB(255, 255, 255), PS_SOLID);
  gStock[BLACK_PEN] = stockPen(RGB(0, 0, 0), PS_SOLID);
  gStock[NULL_PEN] = stockPen(0, PS_NULL);
  gStock[DEFAULT_PALETTE] = newStock(OBJ_PAL);
  gStock[DEFAULT_PALETTE]->entries = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // The button face brush may be made here before the toolkit starts; GetSysColorBrush sets its
  // colour again at each request.
  for (int i = 0; i < kSysColourCount; ++i) gSysBrushes[i] = stockBrush(sysColour(i), BS_SOLID);
  gDefaultBitmap = newStock(OBJ_BITMAP);
  gDefaultBitmap->image = QImage(1, 1, QImage::Format_RGB32);
  gDefaultBitmap->image.fill(Qt::black);
  // The reported depth is kept apart from the image's real format: the pixels are 32-bit, yet
  // GetObject and GetDeviceCaps answer 1 for a memory DC that has no other bitmap selected.
  gDefaultBitmap->bitsPixel = 1;
}

// The stock fonts are made when first asked for: each one loads and measures its face, which a start
// that never uses it need not pay for.
GdiObject* stockFontAt(int index) {
  // A reference into the table, so that the assignments below fill the slot itself and the next
  // request returns the same font.
  GdiObject*& slot = gStock[index];
  if (slot != nullptr) return slot;
  switch (index) {
    case OEM_FIXED_FONT: slot = stockFont("Terminal", -12); break;
    case ANSI_FIXED_FONT: slot = stockFont("Courier", -12); break;
    case ANSI_VAR_FONT: slot = stockFont("MS Sans Serif", -12); break;
    case SYSTEM_FONT:
    // Both indexes share one font: whichever is asked for first fills both slots, so the two
    // requests return equal handles.
    case DEVICE_DEFAULT_FONT: slot = gStock[SYSTEM_FONT] = gStock[DEVICE_DEFAULT_FONT] = stockFont("System", -12); break;
    case SYSTEM_FIXED_FONT: slot = stockFont("FixedSys", -12); break;
    case DEFAULT_GUI_FONT: slot = stockFont("MS Sans Serif", -11); break;
    default: break;
  }
  return slot;
}

// The address leaves the live set before the memory goes, so a handle the program still keeps
// fails its lookup from then on instead of reaching freed memory.
void freeObject(GdiObject* object) {
  gLiveObjects.erase(object);
  delete object;
}

// Takes one DC's hold off an object, freeing it when it was deleted meanwhile.
void letGo(GdiObject* object) {
  if (object == nullptr) return;
  --object->selectCount;
  // Both conditions are needed: an object no DC holds stays alive until the program deletes it,
  // and a deleted one stays until its last hold ends. Stock objects are never marked pending, so
  // they survive reaching zero.
  if (object->selectCount <= 0 && object->deletePending) freeObject(object);
}

void hold(GdiObject* object) {
  if (object != nullptr) ++object->selectCount;
}

// The DC's font as callers see it: the default one once anything asks for it.
GdiObject* heldFont(DcRecord* dc) {
  if (dc->font == nullptr) {
    dc->font = GdiDefaultFont();
    hold(dc->font);
  }
  return dc->font;
}

// Replaces one selected object of a DC, returning the old one.
GdiObject* swapSelected(GdiObject*& slot, GdiObject* object) {
  GdiObject* old = slot;
  // The new object is held before the old one is let go. Selecting the same object again would
  // otherwise drop its count to zero and free it if its deletion was pending.
  hold(object);
  slot = object;
  letGo(old);
  // The old object may have been freed by letGo just above, so callers pass this pointer on as a
  // handle value and do not read through it.
  return old;
}

// Overwrites the four slots without letting go of what was in them, so it is for fresh records
// only. The bitmap is not touched, which lets CreateCompatibleDC set it beforehand.
void initialiseDc(DcRecord* dc) {
  makeStock();
  dc->pen = gStock[BLACK_PEN];
  dc->brush = gStock[WHITE_BRUSH];
  // No font: the default one, made when the DC first measures, draws or hands out its font (DcFont,
  // heldFont), since making it loads a face that many DCs (a palette read, a fill) never use.
  dc->font = nullptr;
  dc->palette = gStock[DEFAULT_PALETTE];
  hold(dc->pen);
  hold(dc->brush);
  hold(dc->font);
  hold(dc->palette);
}

}  // namespace

// ---- Handles ----

GdiObject* GdiLookup(const void* object, DWORD kind) {
  // Membership is tested on the address alone, before the record is read, so a stale or made-up
  // handle gives null. A kind of 0 accepts an object of any kind.
  if (object == nullptr || gLiveObjects.count(object) == 0) return nullptr;
  auto* record = static_cast<GdiObject*>(const_cast<void*>(object));
  if (kind != 0 && record->kind != kind) return nullptr;
  return record;
}

DcRecord* DcLookup(HDC dc) {
  if (dc == nullptr || gLiveDcs.count(dc) == 0) return nullptr;
  return reinterpret_cast<DcRecord*>(dc);
}

// The record must come from new, since freeObject deletes it once the program and the DCs are done
// with it.
HGDIOBJ GdiRegister(GdiObject* object) {
  gLiveObjects.insert(object);
  return reinterpret_cast<HGDIOBJ>(object);
}

// Sets the default objects before the handle becomes valid. Anything else to be selected must wait
// until after this call, or initialiseDc would replace it and lose its hold.
HDC DcRegister(DcRecord* dc) {
  initialiseDc(dc);
  gLiveDcs.insert(dc);
  return reinterpret_cast<HDC>(dc);
}

void DcRelease(DcRecord* dc) {
  // Comes first, while the DC is still registered and still holds its bitmap and other objects.
  ShowDrawnPart(dc);
  gLiveDcs.erase(dc);
  letGo(dc->pen);
  letGo(dc->brush);
  letGo(dc->font);
  letGo(dc->palette);
  letGo(dc->bitmap);
  // Saved states that were never restored have holds of their own. Skipping them would leave those
  // counts too high, and an object deleted later would stay pending for good.
  for (DcState& state : dc->saved) {
    letGo(state.pen);
    letGo(state.brush);
    letGo(state.font);
    letGo(state.palette);
  }
  delete dc;
}

// Only the LOGFONT is filled in; the face is loaded when ReadyFont finds no shared data. This
// record is separate from the SYSTEM_FONT stock object, so the two have different handles.
GdiObject* GdiDefaultFont() {
  static GdiObject* font = nullptr;
  if (font == nullptr) {
    font = new GdiObject;
    font->kind = OBJ_FONT;
    font->stock = true;
    font->logFont.lfHeight = -12;
    font->logFont.lfWeight = FW_NORMAL;
    font->logFont.lfCharSet = DEFAULT_CHARSET;
    font->logFont.lfPitchAndFamily = DEFAULT_PITCH;
    std::strncpy(font->logFont.lfFaceName, "System", LF_FACESIZE - 1);
    GdiRegister(font);
  }
  return font;
}

// A memory DC draws on its selected bitmap, an item DC on the caller's image and a window DC on
// its window's surface. The pointer is borrowed, and selecting another bitmap changes the answer.
QImage* DcSurface(DcRecord* dc) {
  if (dc->kind == OBJ_MEMDC) return dc->bitmap != nullptr ? &dc->bitmap->image : nullptr;
  if (dc->image != nullptr) return dc->image;
  return dc->window != nullptr ? WindowSurface(dc->window) : nullptr;
}

// The result is in surface pixels. Both clips are kept in the DC's own coordinates, so each is
// moved by the origin before it is cut with the surface's rectangle; no surface gives an empty
// region.
QRegion DcVisibleRegion(DcRecord* dc) {
  QImage* image = DcSurface(dc);
  if (image == nullptr) return QRegion();
  QRegion visible(image->rect());
  if (dc->hasClip) visible &= dc->clip.translated(dc->origin);
  if (dc->hasPaintClip) visible &= dc->paintClip.translated(dc->origin);
  return visible;
}

bool DcBeginPainter(DcRecord* dc, QPainter& painter) {
  QImage* image = DcSurface(dc);
  if (image == nullptr || image->isNull()) return false;
  if (!painter.begin(image)) return false;
  // Must come before the translate: the region is already in surface pixels, and a clip set
  // afterwards would be shifted by the origin a second time.
  if (dc->hasClip || dc->hasPaintClip) painter.setClipRegion(DcVisibleRegion(dc));
  painter.translate(dc->origin);
  return true;
}

// The drawn rectangle is in DC coordinates and is moved to surface pixels for DcChanged; a null
// one is passed on as null. The painter ends first, so that nothing is still painting on the image
// when the change is reported.
void DcEndPainter(DcRecord* dc, QPainter& painter, const QRect& drawn) {
  if (painter.isActive()) painter.end();
  DcChanged(dc, drawn.isNull() ? QRect() : drawn.translated(dc->origin));
}

// ---- Device contexts ----

HDC CreateCompatibleDC(HDC) {
  makeStock();
  auto* dc = new DcRecord;
  dc->kind = OBJ_MEMDC;
  dc->bitmap = gDefaultBitmap;
  hold(dc->bitmap);
  return DcRegister(dc);
}

BOOL DeleteDC(HDC handle) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return FALSE;
  DcRelease(dc);
  return TRUE;
}

HDC CreateItemDC(QImage* image, QPoint origin, HFONT font) {
  auto* dc = new DcRecord;
  dc->image = image;
  // The item's origin becomes a negative shift: with an origin of (40, 20), what is drawn at (40,
  // 20) lands on pixel (0, 0) of the image. The DC keeps only a pointer to the image, which must
  // outlive its use.
  dc->origin = -origin;
  HDC handle = DcRegister(dc);
  // Done after DcRegister, which clears the font slot. A null or unknown font leaves the slot
  // empty, which means the default font.
  if (GdiObject* record = GdiLookup(font, OBJ_FONT)) swapSelected(dc->font, record);
  return handle;
}

HWND WindowFromDC(HDC handle) {
  DcRecord* dc = DcLookup(handle);
  return dc != nullptr ? dc->window : nullptr;
}

int GetDeviceCaps(HDC handle, int index) {
  DcRecord* dc = DcLookup(handle);
  QImage* image = dc != nullptr ? DcSurface(dc) : nullptr;
  QSize size = image != nullptr ? image->size() : QSize();
  // A screen DC answers with the primary screen's size, whatever surface it has.
  if (dc != nullptr && dc->screen && QGuiApplication::primaryScreen() != nullptr)
    size = QGuiApplication::primaryScreen()->size();
  switch (index) {
    case HORZRES: return size.width();
    case VERTRES: return size.height();
    case BITSPIXEL: return dc != nullptr && dc->kind == OBJ_MEMDC && dc->bitmap != nullptr ? dc->bitmap->bitsPixel : 32;
    case PLANES: return 1;
    // By Win32 convention, -1 says that the device has more than 8 bits per pixel and so no colour
    // table to count.
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}

int SaveDC(HDC handle) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return 0;
  // The values are given by position and must follow the order of DcState's fields. The bitmap,
  // the origin and the paint clip are not part of a saved state, so RestoreDC leaves them as they
  // are.
  DcState state{dc->pen,   dc->brush,       dc->font,  dc->palette, dc->textColour, dc->bkColour, dc->bkMode,
                dc->rop2, dc->stretchMode, dc->align, dc->pos,     dc->hasClip,    dc->clip};
  hold(state.pen);
  hold(state.brush);
  hold(state.font);
  hold(state.palette);
  dc->saved.push_back(state);
  // The new depth is the number RestoreDC takes to come back to this state; the first save gives
  // 1.
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || dc->saved.empty()) return FALSE;
  int depth = static_cast<int>(dc->saved.size());
  // Negative numbers count back from the newest state. At depth 3, -1 gives 3 (the last save) and
  // -2 gives 2, which also discards state 3. Zero gives 0 and is refused by the range check.
  int target = saved < 0 ? depth + saved + 1 : saved;
  if (target < 1 || target > depth) return FALSE;
  while (static_cast<int>(dc->saved.size()) > target) {
    DcState& drop = dc->saved.back();
    letGo(drop.pen);
    letGo(drop.brush);
    letGo(drop.font);
    letGo(drop.palette);
    dc->saved.pop_back();
  }
  DcState state = dc->saved.back();
  dc->saved.pop_back();
  // The saved state's holds pass to the DC; the DC's current holds end.
  letGo(dc->pen);
  // Letting go before the slots are refilled is harmless even when the saved object is the current
  // one, because the state's own hold still counts.
  letGo(dc->brush);
  letGo(dc->font);
  letGo(dc->palette);
  dc->pen = state.pen;
  dc->brush = state.brush;
  dc->font = state.font;
  dc->palette = state.palette;
  dc->textColour = state.textColour;
  dc->bkColour = state.bkColour;
  dc->bkMode = state.bkMode;
  dc->rop2 = state.rop2;
  dc->stretchMode = state.stretchMode;
  dc->align = state.align;
  dc->pos = state.pos;
  dc->hasClip = state.hasClip;
  dc->clip = state.clip;
  return TRUE;
}

// ---- Objects ----

HGDIOBJ GetStockObject(int index) {
  makeStock();
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  // The font indexes begin at OEM_FIXED_FONT, but DEFAULT_PALETTE lies among them and was already
  // made by makeStock, so it is read straight from the table.
  if (index >= OEM_FIXED_FONT && index != DEFAULT_PALETTE) return reinterpret_cast<HGDIOBJ>(stockFontAt(index));
  return reinterpret_cast<HGDIOBJ>(gStock[index]);
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  DcRecord* dc = DcLookup(handle);
  GdiObject* record = GdiLookup(object, 0);
  // An object waiting for its last hold to end can no longer be selected, though its handle is
  // still live.
  if (dc == nullptr || record == nullptr || record->deletePending) return nullptr;
  GdiObject* old = nullptr;
  switch (record->kind) {
    case OBJ_PEN: old = swapSelected(dc->pen, record); break;
    case OBJ_BRUSH: old = swapSelected(dc->brush, record); break;
    case OBJ_FONT:
      // Puts the default font in an empty slot first. Otherwise the first font selected would
      // return null, which callers read as failure, and they would have no handle to select back.
      heldFont(dc);
      old = swapSelected(dc->font, record);
      break;
    case OBJ_BITMAP:
      // Other DCs draw on an image or a window, so a bitmap selected into them would have no
      // effect.
      if (dc->kind != OBJ_MEMDC) return nullptr;
      old = swapSelected(dc->bitmap, record);
      break;
    // For a region the answer is SelectClipRgn's result code carried in a handle, not a previous
    // object.
    case OBJ_REGION: return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(SelectClipRgn(handle, reinterpret_cast<HRGN>(object))));
    default: return nullptr;
  }
  return reinterpret_cast<HGDIOBJ>(old);
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* record = GdiLookup(object, 0);
  if (record == nullptr) return FALSE;
  if (record->stock) return TRUE;
  // A DC or a saved state still uses the object, so it is only marked; letGo frees it when the
  // last of them drops it.
  if (record->selectCount > 0) {
    record->deletePending = true;
    return TRUE;
  }
  freeObject(record);
  return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* out) {
  GdiObject* record = GdiLookup(object, 0);
  if (record == nullptr) return 0;
  auto give = [&](const void* data, int bytes) {
    // Without a buffer the answer is the size needed; with one, at most size bytes are copied and
    // their number is returned.
    if (out == nullptr || size == 0) return bytes;
    int n = std::min(size, bytes);
    std::memcpy(out, data, static_cast<std::size_t>(n));
    return n;
  };
  switch (record->kind) {
    case OBJ_BITMAP: {
      BITMAP bm{};
      bm.bmWidth = record->image.width();
      bm.bmHeight = record->image.height();
      bm.bmPlanes = 1;
      bm.bmBitsPixel = static_cast<WORD>(record->bitsPixel);
      // Rows are rounded up to whole 16-bit words. A 1-bit bitmap 17 pixels wide gives (17 + 15) /
      // 16 = 2 words, so 4 bytes.
      bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
      return give(&bm, sizeof bm);
    }
    case OBJ_PEN: return give(&record->pen, sizeof record->pen);
    case OBJ_BRUSH: return give(&record->brush, sizeof record->brush);
    case OBJ_FONT: return give(&record->logFont, sizeof record->logFont);
    case OBJ_PAL: {
      // A palette reports just its number of entries; the colours themselves come from
      // GetPaletteEntries.
      WORD count = static_cast<WORD>(record->entries.size());
      return give(&count, sizeof count);
    }
    default: return 0;
  }
}

DWORD GetObjectType(HGDIOBJ object) {
  // DCs live in a set of their own, which GdiLookup does not search, so they are tried separately.
  if (DcRecord* dc = DcLookup(reinterpret_cast<HDC>(object))) return dc->kind;
  GdiObject* record = GdiLookup(object, 0);
  return record != nullptr ? record->kind : 0;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT kind) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return nullptr;
  switch (kind) {
    case OBJ_PEN: return reinterpret_cast<HGDIOBJ>(dc->pen);
    case OBJ_BRUSH: return reinterpret_cast<HGDIOBJ>(dc->brush);
    // Stores the default font if none is selected yet, so the caller gets a handle it can pass to
    // GetObject or select again.
    case OBJ_FONT: return reinterpret_cast<HGDIOBJ>(heldFont(dc));
    case OBJ_PAL: return reinterpret_cast<HGDIOBJ>(dc->palette);
    case OBJ_BITMAP: return reinterpret_cast<HGDIOBJ>(dc->bitmap);
    default: return nullptr;
  }
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  LOGPEN pen{static_cast<UINT>(style), POINT{width, 0}, colour};
  return CreatePenIndirect(&pen);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  // The style is unsigned, so a negative one given to CreatePen arrives as a very large number and
  // is refused here too.
  if (pen == nullptr || pen->lopnStyle > PS_INSIDEFRAME) return nullptr;
  auto* object = new GdiObject;
  object->kind = OBJ_PEN;
  object->pen = *pen;
  return reinterpret_cast<HPEN>(GdiRegister(object));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  LOGBRUSH brush{BS_SOLID, colour, 0};
  return CreateBrushIndirect(&brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr) return nullptr;
  auto* object = new GdiObject;
  object->kind = OBJ_BRUSH;
  object->brush = *brush;
  // Pattern styles turn solid here as well, since no bitmap is stored by this path;
  // CreatePatternBrush is the one that makes a brush with an image.
  if (object->brush.lbStyle != BS_NULL) object->brush.lbStyle = BS_SOLID;  // hatches paint solid
  return reinterpret_cast<HBRUSH>(GdiRegister(object));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  GdiObject* source = GdiLookup(bitmap, OBJ_BITMAP);
  if (source == nullptr || source->image.isNull()) return nullptr;
  auto* object = new GdiObject;
  object->kind = OBJ_BRUSH;
  // The top left pixel stands for the whole pattern where a single colour is wanted, as in
  // BrushColour. The image is copied below, so the brush does not depend on the bitmap afterwards.
  object->brush = LOGBRUSH{BS_PATTERN, ColourRefOf(source->image.pixel(0, 0)), 0};
  object->image = source->image.copy();
  return reinterpret_cast<HBRUSH>(GdiRegister(object));
}

BrushPaint BrushPaintOf(HBRUSH brush) {
  BrushPaint paint;
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  // Win32 lets a program pass a system colour index plus one in place of a brush handle.
  // COLOR_WINDOW is 5, so the value 6 gives index 5, white. The plus one keeps index 0 apart from
  // a null brush.
  if (value >= 1 && value <= static_cast<std::uintptr_t>(kSysColourCount)) {
    paint.paints = true;
    paint.colour = RgbOf(sysColour(static_cast<int>(value) - 1));
    return paint;
  }
  GdiObject* record = GdiLookup(brush, OBJ_BRUSH);
  if (record == nullptr || record->brush.lbStyle == BS_NULL) return paint;
  paint.paints = true;
  paint.colour = RgbOf(record->brush.lbColor);
  // The pattern is borrowed from the brush record and is valid only as long as the brush is.
  if (record->brush.lbStyle == BS_PATTERN && !record->image.isNull()) paint.pattern = &record->image;
  return paint;
}

bool BrushColour(HBRUSH brush, COLORREF* out) {
  BrushPaint paint = BrushPaintOf(brush);
  if (!paint.paints) return false;
  *out = ColourRefOf(paint.colour);
  return true;
}

// ---- Colours and modes ----

DWORD GetSysColor(int index) {
  if (index < 0 || index >= kSysColourCount) return 0;
  return sysColour(index);
}

HBRUSH GetSysColorBrush(int index) {
  makeStock();
  if (index < 0 || index >= kSysColourCount) return nullptr;
  gSysBrushes[index]->brush.lbColor = sysColour(index);  // the toolkit's colours may come after the stock
  return reinterpret_cast<HBRUSH>(gSysBrushes[index]);
}

// Every RGB value can be shown, so only the top byte, which may carry palette flags, is cleared:
// 0x02FF8000 becomes 0x00FF8000.
COLORREF GetNearestColor(HDC, COLORREF colour) { return colour & 0xFFFFFF; }

// Makes a setter that returns the previous value and a getter, both answering bad for a handle
// that is not a live DC. Values are stored unchecked; SetBkMode and SetROP2 are written out
// because they refuse some.
#define DC_FIELD_ACCESS(setName, getName, type, field, bad) \
  type setName(HDC handle, type value) {                    \
    DcRecord* dc = DcLookup(handle);                        \
    if (dc == nullptr) return bad;                          \
    type old = dc->field;                                   \
    dc->field = value;                                      \
    return old;                                             \
  }                                                         \
  type getName(HDC handle) {                                \
    DcRecord* dc = DcLookup(handle);                        \
    return dc != nullptr ? dc->field : bad;                 \
  }

DC_FIELD_ACCESS(SetTextColor, GetTextColor, COLORREF, textColour, CLR_INVALID)
DC_FIELD_ACCESS(SetBkColor, GetBkColor, COLORREF, bkColour, CLR_INVALID)
DC_FIELD_ACCESS(SetTextAlign, GetTextAlign, UINT, align, 0)
DC_FIELD_ACCESS(SetStretchBltMode, GetStretchBltMode, int, stretchMode, 0)
#undef DC_FIELD_ACCESS

int SetBkMode(HDC handle, int mode) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

int GetBkMode(HDC handle) {
  DcRecord* dc = DcLookup(handle);
  return dc != nullptr ? dc->bkMode : 0;
}

int SetROP2(HDC handle, int mode) {
  DcRecord* dc = DcLookup(handle);
  // Valid modes run from R2_BLACK (1) to R2_WHITE (16), so 0 is free to mean failure.
  if (dc == nullptr || mode < R2_BLACK || mode > R2_WHITE) return 0;
  int old = dc->rop2;
  dc->rop2 = mode;
  return old;
}

int GetROP2(HDC handle) {
  DcRecord* dc = DcLookup(handle);
  return dc != nullptr ? dc->rop2 : 0;
}

// ---- Palettes: true colour needs none, so they are kept, selected and reported, and change nothing ----

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palNumEntries == 0) return nullptr;
  auto* object = new GdiObject;
  object->kind = OBJ_PAL;
  object->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return reinterpret_cast<HPALETTE>(GdiRegister(object));
}

HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL) {
  DcRecord* dc = DcLookup(handle);
  GdiObject* record = GdiLookup(palette, OBJ_PAL);
  if (dc == nullptr || record == nullptr) return nullptr;
  return reinterpret_cast<HPALETTE>(swapSelected(dc->palette, record));
}

// Zero says that no entries had to be remapped; an unknown DC gets the all-ones error value.
UINT RealizePalette(HDC handle) { return DcLookup(handle) != nullptr ? 0 : static_cast<UINT>(-1); }

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out) {
  GdiObject* record = GdiLookup(palette, OBJ_PAL);
  if (record == nullptr) return 0;
  UINT size = static_cast<UINT>(record->entries.size());
  if (out == nullptr) return size;
  if (start >= size) return 0;
  // The start is below the size by now, so the subtraction cannot wrap. With 2 entries, a start of
  // 1 and a count of 5, one entry is copied.
  UINT n = std::min(count, size - start);
  std::copy_n(record->entries.begin() + start, n, out);
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  GdiObject* record = GdiLookup(palette, OBJ_PAL);
  if (record == nullptr || record->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  // Marks that nothing has been compared yet, so the first entry is taken whatever its distance.
  long bestDistance = -1;
  for (UINT i = 0; i < record->entries.size(); ++i) {
    const PALETTEENTRY& e = record->entries[i];
    long dr = e.peRed - GetRValue(colour), dg = e.peGreen - GetGValue(colour), db = e.peBlue - GetBValue(colour);
    long distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index on a tie. In the default palette, grey 128 is 3
    // * 128 * 128 = 49152 from black and 3 * 127 * 127 = 48387 from white, so index 1 is returned.
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}
