// Regions and the clip region of device contexts.
#include "platform/gdi/gdi_internal.h"

namespace {

// Accepts the corners in either order: (10, 10, 0, 0) gives the box at (0, 0) sized 10 by 10.
// Equal edges give an empty box.
QRect boxOf(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return QRect(left, top, right - left, bottom - top);
}

// Stores the region in a new record; the caller owns the handle returned.
HRGN makeRegion(const QRegion& region) {
  auto* object = new GdiObject;
  object->kind = OBJ_REGION;
  object->region = region;
  return reinterpret_cast<HRGN>(GdiRegister(object));
}

int complexity(const QRegion& region) {
  if (region.isEmpty()) return NULLREGION;
  // QRegion keeps its area as separate rectangles, so an L shape needs two and is complex.
  return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The clip a DC reports and narrows: its own clip, else everything it can draw on.
QRegion currentClip(DcRecord* dc) {
  if (dc->hasClip) return dc->clip;
  QImage* image = DcSurface(dc);
  // Surface coordinates become DC coordinates by taking off the origin: with the origin at (20, 5)
  // the surface starts at (-20, -5). Without a surface the clip is empty.
  return image != nullptr ? QRegion(image->rect().translated(-dc->origin)) : QRegion();
}

int setClip(DcRecord* dc, const QRegion& clip) {
  dc->hasClip = true;
  dc->clip = clip;
  QRegion visible = clip;
  // The paint clip narrows the reported result but is not stored in clip, so choosing a new clip
  // cannot widen what BeginPaint allowed.
  if (dc->hasPaintClip) visible &= dc->paintClip;
  return complexity(visible);
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return makeRegion(QRegion(boxOf(left, top, right, bottom))); }

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect != nullptr ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return makeRegion(QRegion(boxOf(left, top, right, bottom), QRegion::Ellipse));
}

// The destination must already be a live region, whose content is replaced. It may also be one of
// the sources, as each operation finishes its result before the assignment.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  GdiObject* out = GdiLookup(dest, OBJ_REGION);
  GdiObject* first = GdiLookup(a, OBJ_REGION);
  GdiObject* second = GdiLookup(b, OBJ_REGION);
  // RGN_COPY ignores the second source, so that one may be missing.
  if (out == nullptr || first == nullptr || (mode != RGN_COPY && second == nullptr)) return ERROR;
  switch (mode) {
    case RGN_AND: out->region = first->region & second->region; break;
    case RGN_OR: out->region = first->region | second->region; break;
    case RGN_XOR: out->region = first->region ^ second->region; break;
    case RGN_DIFF: out->region = first->region - second->region; break;
    case RGN_COPY: out->region = first->region; break;
    // An unknown mode leaves the destination as it was.
    default: return ERROR;
  }
  return complexity(out->region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  GdiObject* record = GdiLookup(region, OBJ_REGION);
  if (record == nullptr) return ERROR;
  record->region.translate(dx, dy);
  return complexity(record->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  GdiObject* record = GdiLookup(region, OBJ_REGION);
  return record != nullptr && record->region.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  GdiObject* record = GdiLookup(region, OBJ_REGION);
  if (record == nullptr || rect == nullptr) return FALSE;
  // One shared point is enough; the rectangle need not lie inside the region.
  return record->region.intersects(boxOf(rect->left, rect->top, rect->right, rect->bottom));
}

int GetRgnBox(HRGN region, RECT* out) {
  GdiObject* record = GdiLookup(region, OBJ_REGION);
  if (record == nullptr || out == nullptr) return ERROR;
  QRect box = record->region.boundingRect();
  *out = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  return complexity(record->region);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  GdiObject* record = GdiLookup(region, OBJ_REGION);
  if (record == nullptr) return FALSE;
  record->region = QRegion(boxOf(left, top, right, bottom));
  return TRUE;
}

// Compares the areas covered, so two different handles can be equal.
BOOL EqualRgn(HRGN a, HRGN b) {
  GdiObject* first = GdiLookup(a, OBJ_REGION);
  GdiObject* second = GdiLookup(b, OBJ_REGION);
  return first != nullptr && second != nullptr && first->region == second->region;
}

int SelectClipRgn(HDC handle, HRGN region) { return ExtSelectClipRgn(handle, region, RGN_COPY); }

int ExtSelectClipRgn(HDC handle, HRGN region, int mode) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return ERROR;
  GdiObject* record = GdiLookup(region, OBJ_REGION);
  if (record == nullptr) {
    // A null handle with RGN_COPY removes the clip. A null handle in another mode, or a handle
    // that names no region, is an error and changes nothing.
    if (mode != RGN_COPY || region != nullptr) return ERROR;
    dc->hasClip = false;
    dc->clip = QRegion();
    // Inside BeginPaint the update region still limits drawing, so its shape is reported.
    return dc->hasPaintClip ? complexity(dc->paintClip) : SIMPLEREGION;
  }
  // Works on a copy, so an unknown mode leaves the DC unchanged. A DC without a clip starts from
  // its whole surface, which gives RGN_DIFF something to cut from.
  QRegion clip = currentClip(dc);
  switch (mode) {
    case RGN_AND: clip &= record->region; break;
    case RGN_OR: clip |= record->region; break;
    case RGN_XOR: clip ^= record->region; break;
    case RGN_DIFF: clip -= record->region; break;
    case RGN_COPY: clip = record->region; break;
    default: return ERROR;
  }
  return setClip(dc, clip);
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return ERROR;
  // Can only narrow: a fresh DC on a 100 by 100 surface with its origin at (0, 0), cut to (10, 10,
  // 50, 50), keeps 40 by 40 pixels, and later calls cut from those.
  return setClip(dc, currentClip(dc) & QRegion(boxOf(left, top, right, bottom)));
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr) return ERROR;
  return setClip(dc, currentClip(dc) - QRegion(boxOf(left, top, right, bottom)));
}

int GetClipBox(HDC handle, RECT* out) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || out == nullptr) return ERROR;
  // DcVisibleRegion answers in surface coordinates, so the origin is taken off to report DC
  // coordinates.
  QRegion visible = DcVisibleRegion(dc).translated(-dc->origin);
  QRect box = visible.boundingRect();
  *out = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  return complexity(visible);
}

// Returns -1 for a bad handle, 0 when no clip is set, leaving out untouched, and 1 after copying
// the clip. The paint clip is not included.
int GetClipRgn(HDC handle, HRGN out) {
  DcRecord* dc = DcLookup(handle);
  GdiObject* record = GdiLookup(out, OBJ_REGION);
  if (dc == nullptr || record == nullptr) return -1;
  if (!dc->hasClip) return 0;
  record->region = dc->clip;
  return 1;
}

BOOL PtVisible(HDC handle, int x, int y) {
  DcRecord* dc = DcLookup(handle);
  // The point is moved by the origin to match the visible region's surface coordinates.
  return dc != nullptr && DcVisibleRegion(dc).contains(QPoint(x, y) + dc->origin);
}

BOOL RectVisible(HDC handle, const RECT* rect) {
  DcRecord* dc = DcLookup(handle);
  if (dc == nullptr || rect == nullptr) return FALSE;
  // True as soon as part of the rectangle is visible; it is moved to surface coordinates first.
  return DcVisibleRegion(dc).intersects(boxOf(rect->left, rect->top, rect->right, rect->bottom).translated(dc->origin));
}
