// Records behind drawing handles, shared by the drawing, font, bitmap, region and control files of the layer.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QStringList>

#include "platform/gdi.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

constexpr int kAdvanceCacheSize = 0x300;  // code points below the combining marks add up exactly

// Characters drawn on a plain ground: their cells (advance by cell height), of which only the box that
// holds every pixel other than the ground is kept, row by row; the rest is the ground.
// A character whose ink leaves its cell sideways (spill) is drawn in a block with its neighbours;
// one whose ink leaves it upwards or downwards (tall) is only drawn by the painter.
struct FontCell {
  bool tall = false;
  int spillLeft = 0, spillRight = 0;
  int width = 0;
  int inkLeft = 0, inkTop = 0, inkWidth = 0, inkHeight = 0;  // the kept box, inside the cell
  std::vector<QRgb> pixels;                                   // inkWidth by inkHeight
};

// What all fonts made alike share: character advances and drawn cells.
struct FontShared {
  std::vector<short> advances;  // pixel advance of code points below kAdvanceCacheSize, -1 until measured
  std::unordered_map<uint64_t, FontCell> cells;  // key: code point, text colour, ground colour
  std::unordered_map<std::u16string, FontCell> blocks;  // key: both colours, then the characters
};

// One record for every kind of drawing object; kind says which fields are in use.
struct GdiObject {
  DWORD kind = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION, OBJ_PAL
  bool stock = false;          // shared: DeleteObject leaves it alone
  bool deletePending = false;  // deleted while selected: freed when the last DC lets go of it
  int selectCount = 0;         // DCs that have it selected
  LOGPEN pen{};
  LOGBRUSH brush{};
  LOGFONT logFont{};
  QFont font;
  TEXTMETRIC metrics{};
  FontShared* shared = nullptr;  // fonts: never freed, one per distinct font
  QImage image;     // bitmaps: always Format_RGB32
  int bitsPixel = 32;
  QRegion region;
  std::vector<PALETTEENTRY> entries;
};

struct DcState {
  GdiObject* pen;
  GdiObject* brush;
  GdiObject* font;
  GdiObject* palette;
  COLORREF textColour;
  COLORREF bkColour;
  int bkMode;
  int rop2;
  int stretchMode;
  UINT align;
  POINT pos;
  bool hasClip;
  QRegion clip;
};

struct DcRecord {
  DWORD kind = OBJ_DC;  // OBJ_DC (window or item) or OBJ_MEMDC
  bool screen = false;           // the DC of no window: measures like the screen, draws nowhere
  HWND window = nullptr;         // window DCs: the window whose backing image is drawn on
  QImage* image = nullptr;       // item DCs and the screen DC: the surface, owned by whoever made the DC
  QPoint origin;                 // DC (0, 0) lies at this point of the surface
  GdiObject* bitmap = nullptr;   // memory DCs: the selected bitmap
  GdiObject* pen = nullptr;
  GdiObject* brush = nullptr;
  GdiObject* font = nullptr;
  GdiObject* palette = nullptr;
  COLORREF textColour = 0;
  COLORREF bkColour = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  UINT align = 0;
  POINT pos{0, 0};
  bool hasClip = false;
  QRegion clip;          // DC coordinates
  bool hasPaintClip = false;
  QRegion paintClip;     // BeginPaint's update region, DC coordinates
  QRect drawn;           // window DCs: the bounds of what was drawn, shown when the DC is let go
  std::vector<DcState> saved;
};

// Handles are the records' addresses; these check that a handle is a live record before use.
GdiObject* GdiLookup(const void* object, DWORD kind);  // any handle type; kind 0: any kind
DcRecord* DcLookup(HDC dc);
HGDIOBJ GdiRegister(GdiObject* object);
HDC DcRegister(DcRecord* dc);
void DcRelease(DcRecord* dc);  // deselects its objects and frees the record
// The default font of a DC: its record exists at once, its face is loaded by ReadyFont when it measures
// or draws (DcFont does that).
GdiObject* GdiDefaultFont();
void MakeFont(GdiObject* font);
GdiObject* ReadyFont(GdiObject* font);
// The lines DrawText draws a text in with a format (DT_NOPREFIX, DT_EXPANDTABS, DT_SINGLELINE,
// DT_WORDBREAK) at a width, one line every tmHeight pixels.
QStringList DrawTextLines(GdiObject* font, QString text, UINT format, int width);

// The surface a DC draws on (null when it has none) and what it may touch there, in surface coordinates.
QImage* DcSurface(DcRecord* dc);
QRegion DcVisibleRegion(DcRecord* dc);
// The backing image of a window (null when it has none), supplied by the window layer.
QImage* WindowSurface(HWND window);
// Notes that the drawn rectangle of a window's image (surface coordinates; a null rectangle: all the
// DC may touch) changed. When the DC is let go, the window shows the bounds of what it drew, once.
void DcChanged(DcRecord* dc, const QRect& drawn = QRect());
void ShowDrawnPart(DcRecord* dc);

// Starts painter on the DC's surface, translated to DC coordinates and clipped; false when there is none.
// DcEndPainter ends it and shows the change: drawn (DC coordinates) when given, else all it may touch.
bool DcBeginPainter(DcRecord* dc, QPainter& painter);
void DcEndPainter(DcRecord* dc, QPainter& painter, const QRect& drawn = QRect());

inline QColor ColourOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline QRgb RgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF ColourRefOf(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }
inline QRect RectOf(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The colour a brush handle paints with; false for the null brush. Handles 1..25 stand for system colours.
// A pattern brush gives the colour of its first pixel.
bool BrushColour(HBRUSH brush, COLORREF* out);

// How a brush paints: not at all, in one colour, or with an image repeated from the DC's (0, 0).
struct BrushPaint {
  bool paints = false;
  QRgb colour = 0xFF000000;
  const QImage* pattern = nullptr;
};
BrushPaint BrushPaintOf(HBRUSH brush);
// The brush's colour at a point of DC coordinates.
inline QRgb BrushPixel(const BrushPaint& brush, int x, int y) {
  if (brush.pattern == nullptr) return brush.colour;
  int w = brush.pattern->width(), h = brush.pattern->height();
  return brush.pattern->pixel(((x % w) + w) % w, ((y % h) + h) % h);
}

// Text as the layer draws it: UTF-8 sequences as characters, other bytes as CP-1252.
QString DecodeText(const char* text, int count);
// The font a DC draws with (the default font when none is selected), and the pixel width of decoded text.
GdiObject* DcFont(DcRecord* dc);
int TextWidth(GdiObject* font, const QString& text);
// A DC for an owner-drawn item: draws on image, whose (0, 0) is at origin of the control's client area.
HDC CreateItemDC(QImage* image, QPoint origin, HFONT font);
