// Window DCs over the backing images, painting, invalid regions, updating and scrolling.
#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstring>

namespace {

// The surface of the DC of no window (GetDC(null)): drawing there is lost, measuring works.
QImage* screenImage() {
  // Static, so it is made on the first call and shared by the DCs of no window; such a DC borrows
  // it.
  static QImage image(1, 1, QImage::Format_RGB32);
  return &image;
}

// The rectangle's right and bottom are exclusive and QRect's corners inclusive: {0, 0, 10, 5}
// becomes the corners (0, 0) and (9, 4). The pointer is dereferenced, so callers check for null
// first.
QRegion regionOfRect(const RECT* rect) { return QRegion(RectOf(*rect)); }

// Moves the pixels that land on target by (dx, dy) in place, row by row in an order that never reads
// a row already overwritten.
void moveRows(QImage& image, const QRect& target, int dx, int dy) {
  // Leaves before the width is cast: a negative one would become a huge byte count.
  if (target.isEmpty()) return;
  // The row code below counts four bytes to a pixel. Other depths go through a copy of the source,
  // so the painter never reads pixels it has just written.
  if (image.depth() != 32) {
    QImage moved = image.copy(target.translated(-dx, -dy));
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target.topLeft(), moved);
    return;
  }
  // Signed, so that dy * stride can point backwards as well as forwards.
  const qsizetype stride = image.bytesPerLine();
  const size_t bytes = static_cast<size_t>(target.width()) * 4;
  uchar* bits = image.bits();
  auto row = [&](int y) {
    uchar* to = bits + y * stride + target.left() * 4;
    // The source lies dy rows up and dx pixels left. With dy == 0 it overlaps the target in the
    // same row, which memmove allows and memcpy does not.
    std::memmove(to, to - dy * stride - dx * 4, bytes);
  };
  // Whole rows without padding are one block of memory, and a purely vertical move needs a single
  // memmove, which copes with the overlap itself.
  if (target.left() == 0 && target.width() == image.width() && stride == static_cast<qsizetype>(bytes) && dx == 0) {
    uchar* to = bits + target.top() * stride;
    std::memmove(to, to - dy * stride, static_cast<size_t>(target.height()) * bytes);
  } else if (dy > 0) {
    // Moving down reads from rows above, so the lowest row goes first. With dy = 2, row 9 takes
    // row 7 before row 7 is overwritten from row 5.
    for (int y = target.bottom(); y >= target.top(); --y) row(y);
  } else {
    // Moving up reads from rows below, so the top row goes first; for dy == 0 the order does not
    // matter.
    for (int y = target.top(); y <= target.bottom(); ++y) row(y);
  }
}

HDC windowDc(HWND window) {
  if (window == nullptr) {
    auto* dc = new DcRecord;
    dc->image = screenImage();
    dc->screen = true;
    return DcRegister(dc);
  }
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return nullptr;
  SyncBackingImage(record);
  auto* dc = new DcRecord;
  dc->window = window;
  // Registered before the font is chosen, because SelectObject works on a handle. A window without
  // a font leaves the DC's font null, and DcFont then falls back to the default.
  HDC handle = DcRegister(dc);
  if (record->font != nullptr) SelectObject(handle, reinterpret_cast<HGDIOBJ>(record->font));
  return handle;
}

}  // namespace

// The pointer leads into the window's record, so it must not be kept beyond the life of that
// record.
QImage* WindowSurface(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->image.isNull()) return nullptr;
  return &record->image;
}

void DcChanged(DcRecord* dc, const QRect& drawn) {
  if (dc->window == nullptr) return;
  // Grows one bounding box: (0, 0) sized 10 by 10 and (90, 0) sized 10 by 10 give 100 by 10, the
  // gap included.
  dc->drawn |= drawn.isNull() ? DcVisibleRegion(dc).boundingRect() : drawn;
}

void ShowDrawnPart(DcRecord* dc) {
  if (dc->window == nullptr || dc->drawn.isEmpty()) return;
  WindowRecord* record = FindWindowRecord(dc->window);
  // Only the drawn part, in one rectangle: a repaint of the whole client widget would repaint its
  // children (a scroll bar) with it, and many small ones make the toolkit's region slow.
  QRect shown = record != nullptr && record->client != nullptr ? dc->drawn & record->image.rect() : QRect();
  // Cleared even when there is nothing to show, so a second call does not repeat the update.
  dc->drawn = QRect();
  // A rectangle that is not empty implies that record and client were found above, hence no
  // further null check.
  if (!shown.isEmpty()) record->client->update(shown);
}

// Writes colour on success alone; a null colour just asks whether the brush paints.
BOOL GetBrushColour(HBRUSH brush, COLORREF* colour) {
  COLORREF c;
  if (!BrushColour(brush, &c)) return FALSE;
  if (colour != nullptr) *colour = c;
  return TRUE;
}

HDC GetDC(HWND window) { return windowDc(window); }

HDC GetWindowDC(HWND window) { return windowDc(window); }

int ReleaseDC(HWND, HDC handle) {
  DcRecord* dc = DcLookup(handle);
  // Memory DCs are refused here and stay alive; the window argument plays no part.
  if (dc == nullptr || dc->kind != OBJ_DC) return 0;
  DcRelease(dc);
  return 1;
}

// Moves the window's invalid region into the DC's paint clip, which also validates the window. The
// DC lives until EndPaint releases it.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || paint == nullptr) return nullptr;
  HDC handle = windowDc(window);
  if (handle == nullptr) return nullptr;
  DcRecord* dc = DcLookup(handle);
  QRegion update = record->invalid & QRegion(PaintArea(record));
  bool erase = record->erase;
  // Both fields are cleared before WM_ERASEBKGND goes out, so whatever the handler invalidates is
  // kept for the next paint.
  record->invalid = QRegion();
  record->erase = false;
  // Set before the erase message, so that the background is drawn inside the update region alone.
  dc->hasPaintClip = true;
  dc->paintClip = update;
  *paint = PAINTSTRUCT{};
  paint->hdc = handle;
  QRect box = update.boundingRect();
  paint->rcPaint = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  paint->fErase = FALSE;
  // The handler runs before BeginPaint returns. If it answers 0 the background is not erased yet,
  // and fErase tells the caller to do it.
  if (erase && !update.isEmpty()) paint->fErase = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(handle), 0) == 0;
  return handle;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  DcRecord* dc = DcLookup(paint->hdc);
  if (dc != nullptr) {
    // Counts the whole update region as drawn, and must precede DcRelease, which frees the record.
    DcChanged(dc, dc->paintClip.boundingRect());
    DcRelease(dc);  // shows what was drawn
  }
  (void)window;
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  if (rect == nullptr) {
    InvalidateRecord(record, nullptr, erase != FALSE);
  } else {
    QRegion region = regionOfRect(rect);
    InvalidateRecord(record, &region, erase != FALSE);
  }
  return TRUE;
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  GdiObject* object = GdiLookup(region, OBJ_REGION);
  if (object == nullptr) {
    InvalidateRecord(record, nullptr, erase != FALSE);
  } else {
    InvalidateRecord(record, &object->region, erase != FALSE);
  }
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  if (rect == nullptr) record->invalid = QRegion();
  else record->invalid -= regionOfRect(rect);
  // With nothing invalid left there is nothing to erase; a leftover flag could make a later
  // BeginPaint send WM_ERASEBKGND without a request.
  if (record->invalid.isEmpty()) record->erase = false;
  return TRUE;
}

BOOL ValidateRgn(HWND window, HRGN region) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  GdiObject* object = GdiLookup(region, OBJ_REGION);
  if (object == nullptr) record->invalid = QRegion();
  else record->invalid -= object->region;
  if (record->invalid.isEmpty()) record->erase = false;
  return TRUE;
}

// Reports the bounds of the invalid region without validating it, so WM_PAINT is still due
// afterwards.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  QRect box = (record->invalid & QRegion(PaintArea(record))).boundingRect();
  if (rect != nullptr) {
    *rect = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  }
  if (erase && record->erase && !box.isEmpty()) {
    HDC dc = GetDC(window);
    // The request is dropped once the handler reports that it erased; after a 0 it stays for
    // BeginPaint.
    if (SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0) record->erase = false;
    ReleaseDC(window, dc);
  }
  return !box.isEmpty();
}

namespace {
// While set, UpdateWindow sends no WM_PAINT.
bool gPaintsHeld = false;
}  // namespace

void HoldPaintsUntilIdle() { gPaintsHeld = true; }
BOOL PaintsHeld() { return gPaintsHeld ? TRUE : FALSE; }
void ReleaseHeldPaints() {
  if (!gPaintsHeld) return;
  // Cleared before the two calls, so an UpdateWindow made during them paints at once.
  gPaintsHeld = false;
  GiveDueDefaultFonts();
  ApplyDueCursor();
}

BOOL UpdateWindow(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  // Reports success, but the invalid region stays recorded for a later paint.
  if (gPaintsHeld) return TRUE;
  SyncBackingImage(record);
  // WM_PAINT is sent directly, so the window has handled it when UpdateWindow returns.
  if (!(record->invalid & QRegion(PaintArea(record))).isEmpty()) SendMessage(window, WM_PAINT, 0, 0);
  return TRUE;
}

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return ERROR;
  SyncBackingImage(record);
  QImage& image = record->image;
  QRect area = scroll != nullptr ? RectOf(*scroll) & image.rect() : image.rect();
  QRect limit = clip != nullptr ? RectOf(*clip) & image.rect() : image.rect();
  // Pixels move inside the scrolled area and the clip; what they leave behind becomes invalid.
  QRect target = area.translated(dx, dy) & area & limit;
  // With an area of rows 0 to 99 and dy = -10, target is rows 0 to 89, filled from rows 10 to 99;
  // rows 90 to 99 are exposed. A scroll by the full height leaves target empty and exposes
  // everything.
  moveRows(image, target, dx, dy);
  QRegion exposed = QRegion(area & limit) - QRegion(target);
  if (GdiObject* out = GdiLookup(update, OBJ_REGION)) out->region = exposed;
  if (updateRect != nullptr) {
    QRect box = exposed.boundingRect();
    *updateRect = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  }
  // Invalid parts move with the pixels.
  QRegion invalidInside = record->invalid & QRegion(area);
  // Done before the exposed strip is invalidated below, or that strip would be shifted too.
  // Invalid rows 50 to 59 scrolled by -10 become 40 to 49; what leaves the area is dropped.
  record->invalid = (record->invalid - QRegion(area)) | (invalidInside.translated(dx, dy) & QRegion(area));
  if ((flags & SW_INVALIDATE) != 0 && !exposed.isEmpty()) InvalidateRecord(record, &exposed, (flags & SW_ERASE) != 0);
  // The moved pixels changed on screen as well, so the widget is updated for more than the exposed
  // strip.
  if (record->client != nullptr && !(area & limit).isEmpty()) record->client->update(area & limit);
  if (exposed.isEmpty()) return NULLREGION;
  return exposed.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // Uncovered parts are invalidated with an erase request, so the next BeginPaint has their
  // background drawn.
  return ScrollWindowEx(window, dx, dy, scroll, clip, nullptr, nullptr, SW_INVALIDATE | SW_ERASE) != ERROR;
}
