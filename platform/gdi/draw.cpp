// Drawing primitives: lines, rectangles, ellipses, fills, frames, inversion, pixels and flood fill.
#include "platform/gdi/gdi_internal.h"

#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The pixels a DC may touch, in surface coordinates.
struct Visible {
  // Borrowed from the DC, and null when there is nothing to draw on. Users of this record must
  // test it before touching a pixel.
  QImage* image = nullptr;
  // The box around all the rectangles, used for a quick refusal; a point within it may still lie
  // in a gap between them.
  QRect bounds;
  std::vector<QRect> rects;
};

Visible visibleOf(DcRecord* dc) {
  Visible v;
  v.image = DcSurface(dc);
  if (v.image == nullptr || v.image->isNull()) {
    v.image = nullptr;
    return v;
  }
  QRegion region = DcVisibleRegion(dc);
  v.bounds = region.boundingRect();
  // The rectangles of a QRegion do not overlap, so a loop over them touches each pixel once.
  // Inverting and XOR operations depend on that.
  for (const QRect& r : region) v.rects.push_back(r);
  return v;
}

bool inside(const Visible& v, int x, int y) {
  if (!v.bounds.contains(x, y)) return false;
  // With a single rectangle the bounds are that rectangle, so the first test already decided.
  if (v.rects.size() == 1) return true;
  for (const QRect& r : v.rects) {
    if (r.contains(x, y)) return true;
  }
  return false;
}

// Makes no range check: y must be a valid line, and x must be tested or clipped by the caller.
// Pixels are taken to be 32 bits wide.
QRgb* pixelAt(QImage* image, int x, int y) { return reinterpret_cast<QRgb*>(image->scanLine(y)) + x; }

// A binary raster operation (R2_*) of pen and destination: bit (pen * 2 + dest) of mode - 1.
QRgb applyRop2(QRgb pen, QRgb dest, int mode) {
  // Modes run from 1 to 16, so subtracting 1 gives a four-bit truth table. R2_XORPEN is 7, which
  // gives 6: the bits for pen without destination and destination without pen.
  unsigned table = static_cast<unsigned>(mode - 1);
  QRgb result = 0;
  if (table & 1) result |= ~pen & ~dest;
  if (table & 2) result |= ~pen & dest;
  if (table & 4) result |= pen & ~dest;
  if (table & 8) result |= pen & dest;
  return 0xFF000000 | (result & 0xFFFFFF);
}

void plot(const Visible& v, int x, int y, QRgb colour, int rop2) {
  // Clipping is done per pixel, so a line that is partly hidden keeps the same steps as one that
  // is fully visible.
  if (!inside(v, x, y)) return;
  QRgb* p = pixelAt(v.image, x, y);
  *p = rop2 == R2_COPYPEN ? (0xFF000000 | colour) : applyRop2(colour, *p, rop2);
}

// Bresenham from (x0, y0) towards (x1, y1), the end point excluded, in surface coordinates.
void plotLine(const Visible& v, int x0, int y0, int x1, int y1, QRgb colour, int rop2) {
  // From (0, 0) to (4, 2) dx is 4, dy is -2 and the error starts at 2. The pixels drawn are (0,
  // 0), (1, 1), (2, 1) and (3, 2). Leaving out the end lets joined segments share a point without
  // drawing it twice, which XOR would undo.
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (x0 != x1 || y0 != y1) {
    plot(v, x0, y0, colour, rop2);
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

// Setting paints is essential, since fillRect does nothing without it. This gives callers a paint
// that does not depend on the DC's current brush.
BrushPaint solid(QRgb colour) {
  BrushPaint paint;
  paint.paints = true;
  paint.colour = colour;
  return paint;
}

// Fills a rectangle of DC coordinates (right and bottom excluded) with a brush through a raster operation.
void fillRect(DcRecord* dc, QRect rect, const BrushPaint& brush, int rop2) {
  Visible v = visibleOf(dc);
  if (v.image == nullptr || rop2 == R2_NOP || !brush.paints) return;
  // From here on the rectangle is in surface coordinates, matching the visible parts and the area
  // reported to DcChanged. BrushPixel gets DC coordinates again, so a pattern stays fixed to the
  // DC's origin.
  rect.translate(dc->origin);
  for (const QRect& part : v.rects) {
    QRect area = part & rect;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      QRgb* row = pixelAt(v.image, 0, y);
      for (int x = area.left(); x <= area.right(); ++x) {
        QRgb colour = BrushPixel(brush, x - dc->origin.x(), y - dc->origin.y());
        row[x] = rop2 == R2_COPYPEN ? (0xFF000000 | colour) : applyRop2(colour, row[x], rop2);
      }
    }
  }
  DcChanged(dc, rect);
}

bool thinSolidPen(const GdiObject* pen) {
  // Width 0 counts as one pixel. Dashed and dotted pens are never thin in this sense, even at
  // width 1, so they go through the painter.
  return pen->pen.lopnStyle == PS_SOLID || pen->pen.lopnStyle == PS_INSIDEFRAME ? pen->pen.lopnWidth.x <= 1 : false;
}

// Composition mode standing for a binary raster operation when the painter draws (wide pens, ellipses).
QPainter::CompositionMode compositionOf(int rop2) {
  switch (rop2) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    // This covers R2_COPYPEN, and also R2_BLACK and R2_WHITE when the caller has replaced the
    // colour through penColourFor, as strokeLine does.
    default: return QPainter::CompositionMode_Source;
  }
}

QPen qtPen(const GdiObject* pen) {
  if (pen->pen.lopnStyle == PS_NULL) return QPen(Qt::NoPen);
  QPen out(ColourOf(pen->pen.lopnColor));
  out.setWidth(std::max<LONG>(1, pen->pen.lopnWidth.x));
  out.setCapStyle(Qt::FlatCap);
  out.setJoinStyle(Qt::MiterJoin);
  // The order follows the PS_ values from PS_SOLID (0) to PS_INSIDEFRAME (6). The clamp below
  // turns larger styles into the last entry, a solid line.
  constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine,
                                      Qt::NoPen,     Qt::SolidLine};
  out.setStyle(kStyles[std::min<UINT>(pen->pen.lopnStyle, PS_INSIDEFRAME)]);
  return out;
}

QRgb penColourFor(int rop2, QRgb colour) {
  if (rop2 == R2_BLACK) return 0xFF000000;
  if (rop2 == R2_WHITE) return 0xFFFFFFFF;
  return colour;
}

void strokeLine(DcRecord* dc, int x0, int y0, int x1, int y1) {
  GdiObject* pen = dc->pen;
  // Nothing is drawn with a null pen or R2_NOP, yet callers still report success and LineTo still
  // moves the position.
  if (pen == nullptr || pen->pen.lopnStyle == PS_NULL || dc->rop2 == R2_NOP) return;
  if (thinSolidPen(pen)) {
    Visible v = visibleOf(dc);
    if (v.image == nullptr) return;
    // The direct path adds the DC's origin itself, while the painter path below passes DC
    // coordinates unchanged.
    plotLine(v, x0 + dc->origin.x(), y0 + dc->origin.y(), x1 + dc->origin.x(), y1 + dc->origin.y(),
             RgbOf(pen->pen.lopnColor), dc->rop2);
    // The two corners are sorted because QRect expects top-left first. The box includes the end
    // point although that pixel is not drawn.
    DcChanged(dc, QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)))
                      .translated(dc->origin));
    return;
  }
  QPainter painter;
  if (!DcBeginPainter(dc, painter)) return;
  QPen qpen = qtPen(pen);
  qpen.setColor(QColor::fromRgb(penColourFor(dc->rop2, RgbOf(pen->pen.lopnColor))));
  painter.setCompositionMode(compositionOf(dc->rop2));
  painter.setPen(qpen);
  painter.drawLine(x0, y0, x1, y1);
  DcEndPainter(dc, painter);
}

BrushPaint brushOf(DcRecord* dc) { return BrushPaintOf(reinterpret_cast<HBRUSH>(dc->brush)); }

QBrush qtBrush(DcRecord* dc) {
  BrushPaint paint = brushOf(dc);
  // A brush that paints nothing must become NoBrush; otherwise its colour would fill the shape. A
  // pattern, if present, takes precedence over the colour.
  if (!paint.paints) return QBrush(Qt::NoBrush);
  if (paint.pattern != nullptr) return QBrush(*paint.pattern);
  return QBrush(QColor::fromRgb(paint.colour));
}

void normalise(int& a, int& b) {
  if (a > b) std::swap(a, b);
}

}  // namespace

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return FALSE;
  // The old position is handed out before it is overwritten.
  if (previous != nullptr) *previous = dc->pos;
  dc->pos = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC handle, POINT* out) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || out == nullptr) return FALSE;
  *out = dc->pos;
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return FALSE;
  strokeLine(dc, dc->pos.x, dc->pos.y, x, y);
  dc->pos = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  // Each segment leaves out its end, which the next one draws as its start, so the last point of
  // the whole line stays unpainted. The DC's current position is neither used nor changed.
  for (int i = 1; i < count; ++i) strokeLine(dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return FALSE;
  normalise(left, right);
  normalise(top, bottom);
  if (right - left < 1 || bottom - top < 1) return TRUE;
  GdiObject* pen = dc->pen;
  bool outline = pen != nullptr && pen->pen.lopnStyle != PS_NULL;
  int inset = outline ? std::max<LONG>(1, pen->pen.lopnWidth.x) : 0;
  BrushPaint brush = brushOf(dc);
  if (dc->rop2 == R2_BLACK || dc->rop2 == R2_WHITE) brush = solid(penColourFor(dc->rop2, 0));
  // The interior leaves out the outline, so no pixel gets both brush and pen. For a 10 x 10
  // rectangle at 0 with a one-pixel pen it covers 1 to 8, and with a pen of width 5 nothing is
  // left.
  if (right - left > 2 * inset && bottom - top > 2 * inset)
    fillRect(dc, QRect(QPoint(left + inset, top + inset), QPoint(right - 1 - inset, bottom - 1 - inset)), brush,
             dc->rop2);
  if (!outline) return TRUE;
  if (thinSolidPen(pen)) {
    // Four edges meeting exactly at the corners, each corner drawn once.
    strokeLine(dc, left, top, right - 1, top);
    // Each edge starts at the corner that the previous edge left out, and the last one stops
    // before the first corner.
    strokeLine(dc, right - 1, top, right - 1, bottom - 1);
    strokeLine(dc, right - 1, bottom - 1, left, bottom - 1);
    strokeLine(dc, left, bottom - 1, left, top);
    // For a single pixel all four lines have equal start and end, so they draw nothing and the
    // pixel has to be filled separately.
    if (right - left == 1 && bottom - top == 1) fillRect(dc, QRect(left, top, 1, 1), solid(RgbOf(pen->pen.lopnColor)), dc->rop2);
    return TRUE;
  }
  QPainter painter;
  if (!DcBeginPainter(dc, painter)) return TRUE;
  painter.setCompositionMode(compositionOf(dc->rop2));
  // The bands lie wholly inside the rectangle. With width 3 and sides 0 to 10, they cover 0 to 2
  // and 7 to 9.
  int w = inset;
  QColor c = ColourOf(pen->pen.lopnColor);
  painter.fillRect(QRect(left, top, right - left, w), c);
  painter.fillRect(QRect(left, bottom - w, right - left, w), c);
  painter.fillRect(QRect(left, top, w, bottom - top), c);
  painter.fillRect(QRect(right - w, top, w, bottom - top), c);
  DcEndPainter(dc, painter);
  return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return FALSE;
  normalise(left, right);
  normalise(top, bottom);
  if (right - left < 1 || bottom - top < 1) return TRUE;
  QPainter painter;
  if (!DcBeginPainter(dc, painter)) return TRUE;
  painter.setCompositionMode(compositionOf(dc->rop2));
  painter.setBrush(qtBrush(dc));
  painter.setPen(dc->pen != nullptr ? qtPen(dc->pen) : QPen(Qt::NoPen));
  // Qt's outline with a one-pixel pen is one pixel larger than the rectangle given. For 0 to 10
  // the size 9 therefore makes it cover pixels 0 to 9, keeping right and bottom excluded.
  painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
  DcEndPainter(dc, painter);
  return TRUE;
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return FALSE;
  // Moves the corner so that the same area is described with a positive width; x = 10 with width
  // -4 becomes x = 6 with width 4.
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
  BrushPaint brush = brushOf(dc);
  QRect rect(x, y, width, height);
  switch (rop) {
    case PATCOPY: fillRect(dc, rect, brush, R2_COPYPEN); return TRUE;
    case PATINVERT: fillRect(dc, rect, brush, R2_XORPEN); return TRUE;
    // The operation ignores the colour here and in the next two cases, so any painting brush will
    // do. Using solid makes them work even if the DC's own brush paints nothing.
    case DSTINVERT: fillRect(dc, rect, solid(0), R2_NOT); return TRUE;
    case BLACKNESS: fillRect(dc, rect, solid(0), R2_BLACK); return TRUE;
    case WHITENESS: fillRect(dc, rect, solid(0), R2_WHITE); return TRUE;
    default: return FALSE;
  }
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DcRecord* dc = DcLookup(handle);
  BrushPaint paint = BrushPaintOf(brush);
  if (dc == nullptr || rect == nullptr || !paint.paints) return 0;
  // An empty or reversed rectangle draws nothing but still returns 1; 0 is kept for a bad DC, a
  // null rectangle or a brush that does not paint.
  if (rect->right > rect->left && rect->bottom > rect->top) fillRect(dc, RectOf(*rect), paint, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DcRecord* dc = DcLookup(handle);
  BrushPaint c = BrushPaintOf(brush);
  if (dc == nullptr || rect == nullptr || !c.paints) return 0;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  QRect r = RectOf(*rect);
  // Four strips one pixel thick, all inside the rectangle. They share the corners, which does no
  // harm because copying the same brush pixel twice gives the same result.
  fillRect(dc, QRect(r.left(), r.top(), r.width(), 1), c, R2_COPYPEN);
  fillRect(dc, QRect(r.left(), r.bottom(), r.width(), 1), c, R2_COPYPEN);
  fillRect(dc, QRect(r.left(), r.top(), 1, r.height()), c, R2_COPYPEN);
  fillRect(dc, QRect(r.right(), r.top(), 1, r.height()), c, R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC handle, const RECT* rect) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || rect == nullptr) return FALSE;
  // R2_NOT uses only the destination, so a second call with the same rectangle restores the
  // picture.
  if (rect->right > rect->left && rect->bottom > rect->top) fillRect(dc, RectOf(*rect), solid(0), R2_NOT);
  return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || rect == nullptr) return FALSE;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  Visible v = visibleOf(dc);
  if (v.image == nullptr) return TRUE;
  QRect r = RectOf(*rect).translated(dc->origin);
  // Every other pixel of the outline, each one once (corners included), inverted.
  std::vector<QPoint> points;
  for (int x = r.left(); x <= r.right(); ++x) {
    points.emplace_back(x, r.top());
    // In a rectangle one pixel high, top and bottom are the same row. Adding its points twice
    // would invert them twice and make them vanish; the test for one-pixel width below serves the
    // same purpose.
    if (r.bottom() != r.top()) points.emplace_back(x, r.bottom());
  }
  // The top and bottom rows are left out because the first loop has already added the corners.
  for (int y = r.top() + 1; y < r.bottom(); ++y) {
    points.emplace_back(r.left(), y);
    if (r.right() != r.left()) points.emplace_back(r.right(), y);
  }
  for (const QPoint& p : points) {
    // The pattern depends on surface coordinates, not on the rectangle's corner: (4, 6) is
    // inverted and (5, 6) is not. Drawing the same rectangle again with an unchanged origin
    // removes it.
    if (((p.x() + p.y()) & 1) == 0) plot(v, p.x(), p.y(), 0, R2_NOT);
  }
  DcChanged(dc, r);
  return TRUE;
}

BOOL FillRgn(HDC handle, HRGN region, HBRUSH brush) {
  DcRecord* dc = DcLookup(handle);
  GdiObject* record = GdiLookup(region, OBJ_REGION);
  BrushPaint paint = BrushPaintOf(brush);
  if (dc == nullptr || record == nullptr || !paint.paints) return FALSE;
  // The region is taken in DC coordinates, and each of its rectangles is clipped and reported
  // separately by fillRect.
  for (const QRect& r : record->region) fillRect(dc, r, paint, R2_COPYPEN);
  return TRUE;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return CLR_INVALID;
  Visible v = visibleOf(dc);
  int sx = x + dc->origin.x(), sy = y + dc->origin.y();
  // A pixel outside the visible region is an error here, not a silent skip as in plot.
  if (v.image == nullptr || !inside(v, sx, sy)) return CLR_INVALID;
  *pixelAt(v.image, sx, sy) = 0xFF000000 | RgbOf(colour);
  DcChanged(dc, QRect(sx, sy, 1, 1));
  return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC handle, int x, int y) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return CLR_INVALID;
  Visible v = visibleOf(dc);
  int sx = x + dc->origin.x(), sy = y + dc->origin.y();
  if (v.image == nullptr || !inside(v, sx, sy)) return CLR_INVALID;
  // Reads under the same visibility rule as SetPixel, so a clipped pixel gives CLR_INVALID even if
  // the surface holds it.
  return ColourRefOf(*pixelAt(v.image, sx, sy));
}

BOOL ExtFloodFill(HDC handle, int x, int y, COLORREF colour, UINT type) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return FALSE;
  BrushPaint fill = brushOf(dc);
  if (!fill.paints) return FALSE;
  Visible v = visibleOf(dc);
  int sx = x + dc->origin.x(), sy = y + dc->origin.y();
  if (v.image == nullptr || !inside(v, sx, sy)) return FALSE;
  QRgb key = RgbOf(colour) & 0xFFFFFF;
  auto fillable = [&](int px, int py) {
    QRgb here = *pixelAt(v.image, px, py) & 0xFFFFFF;
    // For FLOODFILLSURFACE the colour is the one to replace; for other types it is the border at
    // which the fill stops. Both sides are compared without the top byte.
    return type == FLOODFILLSURFACE ? here == key : here != key;
  };
  if (!fillable(sx, sy)) return FALSE;
  // Scan lines from a stack; a visited map keeps a fill of the border's own colour from looping.
  int w = v.image->width(), h = v.image->height();
  // One byte per pixel of the whole surface, whatever the size of the filled area.
  std::vector<unsigned char> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  auto ok = [&](int px, int py) {
    // The order matters: the range test must precede the index into the map and the read of the
    // pixel.
    return px >= 0 && py >= 0 && px < w && py < h && !seen[static_cast<std::size_t>(py) * w + px] &&
           inside(v, px, py) && fillable(px, py);
  };
  std::vector<QPoint> stack{QPoint(sx, sy)};
  while (!stack.empty()) {
    QPoint p = stack.back();
    stack.pop_back();
    // The same point can be pushed from several neighbours before it is filled, so it is tested
    // again when taken off the stack.
    if (!ok(p.x(), p.y())) continue;
    int left = p.x(), right = p.x();
    while (ok(left - 1, p.y())) --left;
    while (ok(right + 1, p.y())) ++right;
    // The run's ends are found before anything is painted. Each pixel is then marked as seen,
    // because its new colour could still pass the fillable test.
    for (int px = left; px <= right; ++px) {
      seen[static_cast<std::size_t>(p.y()) * w + px] = 1;
      *pixelAt(v.image, px, p.y()) = 0xFF000000 | BrushPixel(fill, px - dc->origin.x(), p.y() - dc->origin.y());
      // Only the rows directly above and below are queued, so the fill spreads through edges and
      // never through diagonal corners.
      if (ok(px, p.y() - 1)) stack.emplace_back(px, p.y() - 1);
      if (ok(px, p.y() + 1)) stack.emplace_back(px, p.y() + 1);
    }
  }
  // The filled extent is not tracked, so the change is reported without a rectangle.
  DcChanged(dc);
  return TRUE;
}

BOOL FloodFill(HDC dc, int x, int y, COLORREF border) { return ExtFloodFill(dc, x, y, border, FLOODFILLBORDER); }
